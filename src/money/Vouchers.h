#pragma once
// Income and expense vouchers (收支单, 临时收支表 with its lines 临时收支明细记录): saving one
// into the operator's placeholder, making a pending one valid, deleting one with the
// reversal of what it booked, and the summary statement. Each write runs in one
// transaction on the caller's query and books money only through Money::move.
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Query;
}

namespace Vouchers {

struct Line {
    QString name;   // 费用名称
    Currency in;    // 收入金额
    Currency out;   // 支出金额
    QString remark; // 费用备注
};

struct Voucher {
    QString number; // 单号, as the number box holds it
    QString date;   // 日期, "yyyy-MM-dd"
    QString kind;   // 收支类别
    QString unit;   // 收支单位
    QString user;   // 使用人
    QString account;
    QString note;    // 附加说明
    QString summary; // 摘要
    bool valid = true;
    std::vector<Line> lines;
};

// A template variable of a voucher's print (单号, 日期, 收支类别, 操作账户, 收支单位, 使用人,
// 附加说明, 摘要, 操作员 = the operator printing it); nullopt for every other name: voucher
// templates get no company variables.
std::optional<QString> reportVariable(const Voucher& v, const QString& operatorName, const QString& name);

// The totals of the lines; throws CurrencyOverflow when a sum does not fit.
std::pair<Currency, Currency> totals(const std::vector<Line>& lines);

// The refusal of a number that is not the operator's open placeholder.
QString placeholderMessage();

// Fills the operator's placeholder bearing v.number (操作账户 still empty) and writes the
// lines; a valid voucher books its totals on its account, dated by the voucher. Exactly
// one placeholder must change, otherwise nothing is written and db::Error
// (placeholderMessage()) is thrown. Throws db::Error; nothing is then written.
void save(db::Query& q, const Voucher& v, const QString& operatorName);

enum class MakeValid { Booked, AlreadyValid, NotFound };
// Books the pending voucher of that 编号 dated today and marks it valid with the balance
// after; a voucher already valid (as read inside the transaction) or gone books nothing.
MakeValid makeValid(db::Query& q, qint64 id, const QString& operatorName, const QString& today);

// Deletes the voucher of that 编号 with its lines and its 收支单 ledger rows; a valid one
// is first reversed by a 销毁单 movement dated today. False when no filled voucher bears
// the 编号 (nothing written). Runs inside the caller's transaction when there is one.
bool remove(db::Query& q, qint64 id, const QString& operatorName, const QString& today);

// The summary of valid vouchers dated from..to (both included), optionally narrowed to
// one value of a dimension; one row per voucher.
enum class Dimension { Kind, Unit, User };
struct Statement {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};
// The dimension's value "全部" lists every valid voucher of the range.
Statement summary(Dimension d, const QString& value, const QDate& from, const QDate& to);
QString allValues(); // "全部"

} // namespace Vouchers
