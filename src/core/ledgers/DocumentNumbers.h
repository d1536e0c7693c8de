#pragma once
// Document numbers: reserving the next 单号 of a header table as a placeholder row,
// claiming it when the document is saved, and releasing an operator's placeholders that
// were never filled.
//
// A placeholder is a header row holding only its date column, 单号 and 操作员; its
// completion column (a warehouse or account column) stays NULL until the document is saved.
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <utility>
#include <vector>

// The document header tables, their lines tables, date and completion columns.
struct DocumentTable {
    QStringView header;
    QStringView lines;
    QStringView dateColumn;
    QStringView completionColumn;
    bool releasedOnExit; // the main window releases its placeholders when the program closes
};

inline constexpr DocumentTable DocumentTables[] = {
    {u"采购明细表", u"采购明细记录表", u"日期", u"仓库", true},
    {u"采购退货表", u"采购退货明细表", u"日期", u"退货仓库", true},
    {u"销售记录表", u"销售记录明细表", u"日期", u"仓库", true},
    {u"退货明细记录", u"退货明细记录表", u"日期", u"收货仓库", true},
    {u"盘点记录表", u"盘点明细记录表", u"盘点日期", u"盘点仓库", true},
    {u"调拨表", u"调拨明细表", u"日期", u"目标仓库", true},
    {u"拆装记录表", u"拆装记录明细表", u"日期", u"存放仓库", false},
    {u"临时收支表", u"临时收支明细记录", u"日期", u"操作账户", false},
};

// The entry of a header table, nullptr when it is none.
const DocumentTable* findDocumentTable(QStringView header);

struct DanhaoRequest {
    QString table;            // header table
    QString dateColumn;       // date column of the header table
    QString completionColumn; // NULL in a placeholder
    QString operatorName;     // LoginName
    QDate date;               // the document date (the window's date box)
    bool withDate = false;    // DanhaoWithDate: "yymmdd" prefix, counted per day
    QString length;           // DanhaoLength: minimum digits of the running count

    // A request for a header table of DocumentTables (its columns filled in).
    static DanhaoRequest forTable(const DocumentTable& t, const QString& operatorName, const QDate& date = {},
                                  bool withDate = false, const QString& length = {});
};

// Deletes the operator's unfilled placeholders of the table, works out the next free number
// and inserts the new placeholder (date column = date, 单号, 操作员), in one transaction
// (db::Transaction::run: db::Busy when another program keeps the file past the busy limit).
// Returns the number for the window's number box. Throws db::Error.
QString Makenewdanhao(db::Query& q, const DanhaoRequest& r);

// Deletes the operator's unfilled placeholders of the table. Does nothing before the query's
// connection is open; errors are ignored.
void ClearEmptyDan(db::Query& q, const DanhaoRequest& r);

// The number text: "yymmdd" of date when withDate, followed by count zero-padded to at
// least length digits (a longer count keeps every digit; a length that is not a whole number
// pads nothing).
QString formatDanhao(qint64 count, const QString& length, bool withDate, const QDate& date);

namespace DocumentNumbers {

// The placeholder a save fills: the operator's row of that 单号 in a header table of
// DocumentTables whose completion column is still NULL.
struct Placeholder {
    QStringView table;    // the header table
    QString number;       // 单号
    QString operatorName; // 操作员 (LoginName)
};

// Values bound by name (without the ':') into the assignments.
using Values = std::vector<std::pair<QString, QVariant>>;

// Fills the placeholder inside the caller's transaction: UPDATE table SET assignments
// (program-chosen columns, the completion column among them with a value that is never
// empty) on exactly that row. Unless exactly one row changed, throws db::Error(refusal): the
// number was saved already or released meanwhile, and the caller's transaction takes back
// whatever it wrote. Throws db::Error.
void claim(db::Query& q, const Placeholder& p, const QString& assignments, const Values& values,
           const QString& refusal);

} // namespace DocumentNumbers
