#pragma once
// A money movement: one account's balance changes and one row of the money ledger
// 钱流明细账 records it with the balance after. Every writer of money (sales, receipts,
// purchases, returns, vouchers, fund adjustments and transfers, reversals of deleted
// documents) and of money-ledger rows (also their deletion) goes through here. It runs
// on the caller's query and inside the caller's transaction; it opens none of its own,
// and refuses to run outside one (db::Error "资金变动只能在事务中进行。").
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Query;
}

struct MoneyMovement {
    QString account;  // 帐号名称; a name no account bears changes nothing, the row is still written
    Currency in, out; // 收入总额, 支出总额
    QString kind; // 类别: 销售单, 退货单, 回款单, 进货单, 付款单, 采购退货单, 收支单, 调整单, 销毁单
    QString number;       // 单号 ("0" for 调整单)
    QString summary;      // 摘要
    QString date;         // 日期, "yyyy-MM-dd"
    QString operatorName; // 制单 (LoginName)
};

namespace Money {

// 金额 + in - out on every account of that name (an empty 金额 counts as 0), then the
// ledger row; returns the balance after (the first account of that name by 编号, 0 when
// none). Throws db::Error.
Currency move(db::Query& q, const MoneyMovement& m);

// Sets the account's 金额 to newBalance, then writes the ledger row of m (its in and out
// as the caller computed them); returns the balance read back. Throws db::Error.
Currency setAndRecord(db::Query& q, const MoneyMovement& m, Currency newBalance);

// The balance of the first account of that name by 编号; 0 when none bears it.
Currency balance(db::Query& q, const QString& account);

// The names of the accounts in the order they were made (the paying-account lists).
// Throws db::Error.
QStringList accountNames(db::Query& q);

// The reversal of a movement: the same with in and out swapped, kind 销毁单.
MoneyMovement reversal(const MoneyMovement& m, const QString& summary);

// A deleted document as its 销毁单 row names it.
struct Undone {
    QString account;      // 帐号名称
    QString number;       // 单号
    QString summary;      // 摘要
    QString date;         // 日期, "yyyy-MM-dd"
    QString operatorName; // 制单
};
// The 销毁单 movement undoing a deleted document's own movement of amount (cameIn: it came
// into the account; else it went out): the amount in the other column, or, for a document
// of a negative total, the amount negated in the same column. Returns the balance after.
// Throws db::Error.
Currency undo(db::Query& q, const Undone& d, Currency amount, bool cameIn, bool negativeTotal);

// Deletes a deleted document's ledger rows of that 类别 and 单号; no balance changes (a
// reversal writes its own 销毁单 row). Throws db::Error.
void unrecord(db::Query& q, const QString& kind, const QString& number);

// Deletes one ledger row by its 编号 (the money ledger list's "清除这条记录"); no balance
// changes. Throws db::Error.
void unrecordRow(db::Query& q, const QVariant& row);

} // namespace Money
