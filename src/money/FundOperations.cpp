/*
 * Changes account balances together with their ledger rows, one transaction per operation. The
 * public adjust and transfer pass a lambda to Transaction::run; the matching Once function does
 * the work and commits as its last write step, so an exception on the way never reaches the
 * commit. Both take their rows from adjustmentRow, which leaves the amounts unset for them to fill
 * in.
 */
#include "money/FundOperations.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace FundOperations {
namespace {

MoneyMovement adjustmentRow(const QString& account, const QString& summary, const QString& operatorName,
                            const QString& date) {
    MoneyMovement m;
    m.account = account;
    m.kind = QStringLiteral("调整单");
    m.number = QStringLiteral("0");
    m.summary = summary;
    m.date = date;
    m.operatorName = operatorName;
    return m;
}

} // namespace

bool accountExists(db::Query& q, const QString& account) {
    q.Open(QStringLiteral("SELECT 编号 FROM 现金银行表 WHERE 帐号名称 = :a ORDER BY 编号 LIMIT 1"), {{"a", account}});
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}

static bool adjustOnce(db::Query& q, const QString& account, Currency newBalance, const QString& summary,
                       const QString& operatorName, const QString& date) {
    db::Transaction t(q.connection());
    const Currency current = Money::balance(q, account);
    // An unchanged balance leaves here without a commit; up to this point the balance has only
    // been read.
    if (newBalance == current)
        return false;
    MoneyMovement m = adjustmentRow(account, QStringLiteral("资金调整：") + summary, operatorName, date);
    // The difference goes into one column and is positive either way: from 100 to 130 gives in =
    // 30, from 100 to 80 gives out = 20.
    if (newBalance > current)
        m.in = newBalance - current;
    else
        m.out = current - newBalance;
    Money::setAndRecord(q, m, newBalance);
    t.commit();
    return true;
}

bool adjust(db::Query& q, const QString& account, Currency newBalance, const QString& summary,
            const QString& operatorName, const QString& date) {
    return db::Transaction::run(q.connection(),
                                [&] { return adjustOnce(q, account, newBalance, summary, operatorName, date); });
}

static void transferOnce(db::Query& q, const QString& source, const QString& target, Currency amount,
                         const QString& summary, const QString& operatorName, const QString& date) {
    db::Transaction t(q.connection());
    // The source's row first, then the target's; with two different accounts the order of
    // the balance changes does not change either balance.
    MoneyMovement out = adjustmentRow(source, summary, operatorName, date);
    out.out = amount;
    Money::move(q, out);
    MoneyMovement in = adjustmentRow(target, summary, operatorName, date);
    in.in = amount;
    Money::move(q, in);
    // One commit covers both moves. If the second throws, this line is not reached, so the source
    // is not debited without the target being credited.
    t.commit();
}

void transfer(db::Query& q, const QString& source, const QString& target, Currency amount, const QString& summary,
              const QString& operatorName, const QString& date) {
    return db::Transaction::run(q.connection(),
                                [&] { return transferOnce(q, source, target, amount, summary, operatorName, date); });
}

} // namespace FundOperations
