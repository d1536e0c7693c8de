/*
 * Works out a party's new balance from its first row by ID, inserts a journal row carrying that
 * figure, then updates the party table. Both writes share one transaction, so the journal and the
 * balance change together or not at all.
 */
#include "core/ledgers/BalanceJournal.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace BalanceJournal {

static Currency adjustOnce(db::Query& q, const Ledger& l, const Adjustment& a) {
    db::Transaction t(q.connection());
    const QString party = db::quoteName(l.partyTable);
    const QString code = db::quoteName(l.codeColumn);
    q.Open(QStringLiteral("SELECT 余额 FROM %1 WHERE %2 = :code ORDER BY ID LIMIT 1").arg(party, code),
           {{"code", a.code}});
    const Currency before = q.IsEmpty() ? Currency() : q.asCurrency(QStringLiteral("余额"));
    q.Close();
    const Currency after = before + a.amount;
    q.ExecSQL(QStringLiteral("INSERT INTO %1 (日期, 操作金额, 余额, 备注, %2, 操作员, %3) "
                             "VALUES (:d, :amount, :after, :memo, :code, :op, :name)")
                  .arg(db::quoteName(l.journalTable), code, db::quoteName(l.nameColumn)),
              {{"d", a.date},
               {"amount", db::money(a.amount)},
               {"after", db::money(after)},
               {"memo", a.memo},
               {"code", a.code},
               {"op", a.operatorName},
               {"name", a.name}});
    // Adds the amount to each row instead of storing the computed figure, so rows sharing a code
    // keep their differences. With rows of 100 and 40 and an amount of -30, they end at 70 and 10,
    // and the journal shows 70.
    q.ExecSQL(QStringLiteral("UPDATE %1 SET 余额 = money(IFNULL(余额, 0) + :amount) WHERE %2 = :code").arg(party, code),
              {{"amount", db::money(a.amount)}, {"code", a.code}});
    t.commit();
    return after;
}

Currency adjust(db::Query& q, const Ledger& l, const Adjustment& a) {
    return db::Transaction::run(q.connection(), [&] { return adjustOnce(q, l, a); });
}

} // namespace BalanceJournal
