/*
 * Changes account balances and keeps the money ledger in step with them. move and setAndRecord
 * follow the same path: demand an open transaction, update the account, read the balance back, and
 * insert a ledger row with that balance. undo builds a movement and sends it through move, while
 * reversal only builds one for the caller to post. The unrecord functions delete ledger rows and
 * leave balances alone.
 */
#include "core/ledgers/MoneyMovement.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QVariant>

namespace Money {
namespace {

using db::money;

// A movement is always part of a posting that succeeds or leaves nothing behind.
void requireTransaction(db::Query& q) {
    const db::Connection* c = q.connection();
    if (!c || c->transactionDepth() == 0)
        throw db::Error(QStringLiteral("资金变动只能在事务中进行。"));
}

void record(db::Query& q, const MoneyMovement& m, Currency after) {
    q.Close();
    q.clearParams();
    q.setSql(QStringLiteral("INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, "
                            "日期) VALUES (:kind, :number, :summary, :in, :out, :after, :account, :op, :date)"));
    q.setParam(QStringLiteral("kind"), m.kind);
    q.setParam(QStringLiteral("number"), m.number);
    q.setParam(QStringLiteral("summary"), m.summary);
    q.setParam(QStringLiteral("in"), money(m.in));
    q.setParam(QStringLiteral("out"), money(m.out));
    q.setParam(QStringLiteral("after"), money(after));
    q.setParam(QStringLiteral("account"), m.account);
    q.setParam(QStringLiteral("op"), m.operatorName);
    q.setParam(QStringLiteral("date"), m.date);
    q.ExecSQL();
}

} // namespace

Currency balance(db::Query& q, const QString& account) {
    q.Open(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = :a ORDER BY 编号 LIMIT 1"), {{"a", account}});
    const Currency b = q.IsEmpty() ? Currency() : q.asCurrency(QStringLiteral("金额"));
    q.Close();
    return b;
}

QStringList accountNames(db::Query& q) {
    QStringList names;
    q.Open(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号"), {});
    for (q.First(); !q.Eof(); q.Next())
        names << q.asString(QStringLiteral("帐号名称"));
    q.Close();
    return names;
}

Currency move(db::Query& q, const MoneyMovement& m) {
    requireTransaction(q);
    q.Close();
    q.clearParams();
    // An account whose 金额 was left empty counts as 0, so its balance does not stay empty for good.
    q.setSql(QStringLiteral("UPDATE 现金银行表 SET 金额 = money(IFNULL(金额, 0) + :in - :out) WHERE 帐号名称 = :a"));
    q.setParam(QStringLiteral("in"), money(m.in));
    q.setParam(QStringLiteral("out"), money(m.out));
    q.setParam(QStringLiteral("a"), m.account);
    q.ExecSQL();
    // Read back instead of computed, so the ledger shows what the table holds after the empty-as-0
    // rule and money() have been applied. With no such account this is 0, and the row is still
    // recorded.
    const Currency after = balance(q, m.account);
    record(q, m, after);
    return after;
}

// Overwrites the balance where move adds to it, so a change made since the caller worked out
// newBalance is lost. The in and out of m are not checked against the actual difference.
Currency setAndRecord(db::Query& q, const MoneyMovement& m, Currency newBalance) {
    requireTransaction(q);
    q.ExecSQL(QStringLiteral("UPDATE 现金银行表 SET 金额 = :b WHERE 帐号名称 = :a"),
              {{"b", money(newBalance)}, {"a", m.account}});
    const Currency after = balance(q, m.account);
    record(q, m, after);
    return after;
}

// Writes nothing itself. An in of 50 becomes an out of 50, so posting both through move cancels
// out; account, number, date and operator stay those of the original.
MoneyMovement reversal(const MoneyMovement& m, const QString& summary) {
    MoneyMovement r = m;
    r.in = m.out;
    r.out = m.in;
    r.kind = QStringLiteral("销毁单");
    r.summary = summary;
    return r;
}

// The column is chosen by comparing the two flags. An amount of 50 that came in is booked as out
// 50, lowering the balance by 50. For a negative total of -50 that came in, in becomes 50, which
// raises the balance by the 50 the document had taken off.
Currency undo(db::Query& q, const Undone& d, Currency amount, bool cameIn, bool negativeTotal) {
    MoneyMovement m;
    m.account = d.account;
    m.kind = QStringLiteral("销毁单");
    m.number = d.number;
    m.summary = d.summary;
    m.date = d.date;
    m.operatorName = d.operatorName;
    (cameIn != negativeTotal ? m.out : m.in) = negativeTotal ? Currency() - amount : amount;
    return move(q, m);
}

void unrecord(db::Query& q, const QString& kind, const QString& number) {
    requireTransaction(q);
    // The number alone would not identify a document: numbers are counted per header table, so two
    // kinds can bear the same one. Every row matching the pair is deleted.
    q.ExecSQL(QStringLiteral("DELETE FROM 钱流明细账 WHERE 类别 = :k AND 单号 = :n"), {{"k", kind}, {"n", number}});
}

void unrecordRow(db::Query& q, const QVariant& row) {
    requireTransaction(q);
    q.ExecSQL(QStringLiteral("DELETE FROM 钱流明细账 WHERE 编号 = :id"), {{"id", row}});
}

} // namespace Money
