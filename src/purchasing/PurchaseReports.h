#pragma once
// The purchase reports over a date range (both bounds inclusive, dates without a time of
// day): the monthly report's totals, its summary sentence and its rows of documents with
// their lines, and the three statements of the purchase summary query. Only posted
// documents and lines count, apart from the payment rows' 欠款余额.
#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <utility>
#include <vector>

namespace db {
class Query;
}

namespace PurchaseReports {

// The range's values as text; an empty sum (no rows) is an empty text.
struct Summary {
    QString total;  // 销售总额: the sum of 本次总额
    QString pieces; // 销量: the sum of 件数
    QString count;  // 订单量: the number of documents
    QString owed;   // 挂账余额: the sum of 欠款余额 over every payment row dated in the range
};
// Throws db::Error.
Summary summary(db::Query& q, const QDate& start, const QDate& end);
// "从<start>到<end>日,有效进货单:<count>张,进货总额：<total>元,共:<pieces>件,挂账总额:<owed>元".
QString sentence(const QString& start, const QString& end, const Summary& s);
// Opens q on the range's posted documents joined with their lines (a document without
// lines gives one row with empty line columns); the columns both tables have are named
// "表.列". Throws db::Error.
void openRows(db::Query& q, const QDate& start, const QDate& end);

enum class Kind {
    Documents, // 进货汇总
    Lines,     // 进货明细
    Ranking,   // 进货量排名
};
// A statement for the query viewer: its title, text and bound values, and the sum footers.
struct Statement {
    QString title;
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
    std::array<int, 7> sumColumns{}; // design indexes; 0: none
};
// byWriteTime: the lines are chosen by the moment they were written (时间) instead of
// their document's date (短日期); the documents' statement is not affected.
Statement statement(Kind kind, bool byWriteTime, const QDate& start, const QDate& end);

} // namespace PurchaseReports
