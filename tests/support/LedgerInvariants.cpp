/*
 * Checks that stock and money moved only as their ledgers say, by comparing two readings of the
 * database. The constructor stores the first reading, and broken takes a second and works out the
 * difference. For stock it adds up, per product, what the lots moved by and what the new rows say,
 * then compares the sums. For money it replays the new rows of each account from the balance in
 * the snapshot. The flags given to broken relax single rules, and kept turns the resulting texts
 * into a test result.
 */
#include "LedgerInvariants.h"

#include "platform/db/Query.h"

#include <set>

namespace {

// A NULL amount counts as zero, so the sums and comparisons below need no case for it.
Currency currency(const db::Query& q, const char* name) {
    const QString field = QString::fromUtf8(name);
    return q.isNull(field) ? Currency() : q.asCurrency(field);
}

QString text(Currency c) {
    return c.toString();
}

} // namespace

LedgerInvariants::State LedgerInvariants::State::read(db::Connection& c) {
    State s;
    db::Query q(&c);
    q.Open(QStringLiteral("SELECT ID, 商品编号, 数量 FROM 库存表"), {});
    for (q.First(); !q.Eof(); q.Next())
        s.lots[q.asInteger(QStringLiteral("ID"))] = {q.asString(QStringLiteral("商品编号")), currency(q, "数量")};
    q.Open(QStringLiteral("SELECT 编号, 分类, 商品编号, 摘要, 商品ID, 操作数量 FROM 库存明细账"), {});
    for (q.First(); !q.Eof(); q.Next())
        s.stockRows[q.asInteger(QStringLiteral("编号"))] = {
            q.asString(QStringLiteral("分类")), q.asString(QStringLiteral("商品编号")),
            q.asString(QStringLiteral("摘要")), q.asInteger(QStringLiteral("商品ID")), currency(q, "操作数量")};
    q.Open(QStringLiteral("SELECT 编号, 操作账户, 摘要, 收入总额, 支出总额, 账户余额 FROM 钱流明细账"), {});
    for (q.First(); !q.Eof(); q.Next())
        s.moneyRows[q.asInteger(QStringLiteral("编号"))] = {q.asString(QStringLiteral("操作账户")),
                                                            q.asString(QStringLiteral("摘要")), currency(q, "收入总额"),
                                                            currency(q, "支出总额"), currency(q, "账户余额")};
    // The order by 编号 matters: try_emplace leaves an entry that is already there, so of several
    // accounts with one name the lowest 编号 supplies the amount.
    q.Open(QStringLiteral("SELECT 帐号名称, 金额 FROM 现金银行表 ORDER BY 编号"), {});
    for (q.First(); !q.Eof(); q.Next())
        s.accounts.try_emplace(q.asString(QStringLiteral("帐号名称")), currency(q, "金额"));
    q.Close();
    return s;
}

// The connection is held by reference and read again by broken, so it must outlive this object.
LedgerInvariants::LedgerInvariants(db::Connection& c) : m_conn(c), m_before(State::read(c)) {}

// The snapshot is not renewed here, so a second call again covers everything since construction.
// Kinds of Unledgered can be combined with |.
QStringList LedgerInvariants::broken(unsigned unledgered) const {
    const State after = State::read(m_conn);
    const State& before = m_before;
    QStringList out;

    // --- Stock ---
    std::map<QString, Currency> moved, said, removed;
    // Taking off the old quantities and adding the new ones leaves the movement per product: lots
    // of 5 and 3 that become 5 and 1 give -8 + 6 = -2. Merging 5 and 3 into one lot of 8 gives 0.
    for (const auto& [id, lot] : before.lots)
        moved[lot.code] -= lot.quantity;
    for (const auto& [id, lot] : after.lots)
        moved[lot.code] += lot.quantity;
    std::set<qint64> deletedLots;
    // New rows are those numbered above the highest number in the snapshot: after 41 the loop
    // starts at the first number from 42 on. With no earlier rows it starts above 0.
    for (auto it = after.stockRows.upper_bound(before.stockRows.empty() ? 0 : before.stockRows.rbegin()->first);
         it != after.stockRows.end(); ++it) {
        const auto& [number, row] = *it;
        // An opening row must match its lot in the second reading. Its quantity stays out of said,
        // since the lot did not move and the sums would otherwise differ by it.
        if ((unledgered & OpeningRecorded) && row.summary == QStringLiteral("期初库存")) {
            const auto lot = after.lots.find(row.lot);
            if (lot == after.lots.end() || lot->second.quantity != row.quantity || lot->second.code != row.code)
                out << QStringLiteral("opening stock row %1 does not record lot %2 as it stands")
                           .arg(number)
                           .arg(row.lot);
            continue;
        }
        if (row.kind != QStringLiteral("删除")) {
            said[row.code] += row.quantity;
            continue;
        }
        // A lot's deletion: the product loses what the lot held.
        const auto held = before.lots.find(row.lot);
        // What a deleted lot held can only be read from the snapshot, so the lot must have existed
        // when that was taken.
        if (held == before.lots.end()) {
            out << QStringLiteral("stock row %1 deletes lot %2, which did not exist").arg(number).arg(row.lot);
            continue;
        }
        // Remembered so that the EmptyLotsRemoved pass does not take the same lot off twice.
        deletedLots.insert(row.lot);
        // The lot's own quantity is used and not the row's, because the two differ in sign for a
        // lot below zero: deleting a lot of -3 raises the product's stock by 3, while its row
        // records -3.
        said[row.code] -= held->second.quantity;
        const Currency q = held->second.quantity;
        // The expected record is minus the absolute value: -5 for a lot of 5, and -3 for a lot of
        // -3.
        if (row.quantity != (q < Currency() ? q : -q))
            out << QStringLiteral("stock row %1 deletes lot %2 holding %3 but records %4")
                       .arg(number)
                       .arg(row.lot)
                       .arg(text(q), text(row.quantity));
        if (after.lots.count(row.lot))
            out << QStringLiteral("stock row %1 deletes lot %2, which is still there").arg(number).arg(row.lot);
    }
    // Lots that vanished without a 删除 row are accounted for here if they held zero or less; one of
    // -2 adds 2 to said. A vanished lot that held more is left out, so its loss shows up in the
    // comparison by product.
    if (unledgered & EmptyLotsRemoved)
        for (const auto& [id, lot] : before.lots)
            if (!after.lots.count(id) && !deletedLots.count(id) && !(Currency() < lot.quantity))
                said[lot.code] -= lot.quantity;
    for (const auto& [number, row] : before.stockRows)
        if (!after.stockRows.count(number)) {
            // Summed by product for the comparison below: when a sale's row of -4 went and no new
            // row came, the stock may have moved by 0 - (-4) = 4.
            if (unledgered & DocumentRemoved)
                removed[row.code] += row.quantity;
            else
                out << QStringLiteral("stock row %1 (%2, %3) went away").arg(number).arg(row.kind, row.code);
        }
    // Codes are gathered from all three sums, so a product that moved without a row is compared as
    // well as one with a row that did not move.
    std::set<QString> codes;
    for (const auto& m : {moved, said, removed})
        for (const auto& [code, qty] : m)
            codes.insert(code);
    for (const QString& code : codes) {
        const Currency m = moved[code], s = said[code];
        if (m == s)
            continue;
        // A removed document's reversal put back what its rows said (when it puts back nothing,
        // the stock moved as the new rows say, which passed above).
        if (removed.count(code) && m == s - removed[code])
            continue;
        out << QStringLiteral("stock of %1 moved by %2 but its new ledger rows say %3")
                   .arg(code.isEmpty() ? QStringLiteral("<no code>") : code, text(m), text(s));
    }

    // --- Money ---
    const qint64 lastMoney = before.moneyRows.empty() ? 0 : before.moneyRows.rbegin()->first;
    // The balance each account should have after the rows replayed so far. An account enters with
    // its first new row, so a missing entry means that it had none.
    std::map<QString, Currency> running;
    for (auto it = after.moneyRows.upper_bound(lastMoney); it != after.moneyRows.end(); ++it) {
        const auto& [number, row] = *it;
        if (!after.accounts.count(row.account))
            continue;
        auto r = running.find(row.account);
        // The replay starts from the snapshot's amount, or from zero for an account that was not
        // there yet.
        if (r == running.end()) {
            const auto b = before.accounts.find(row.account);
            r = running.emplace(row.account, b == before.accounts.end() ? Currency() : b->second).first;
        }
        // An opening row states the balance and does not change it, so the replay goes on from the
        // same amount.
        if ((unledgered & OpeningRecorded) && row.summary == QStringLiteral("期初资金设定")) {
            if (row.in != r->second || row.balance != r->second || row.out != Currency())
                out << QStringLiteral("opening money row %1 of %2 records %3 but the account holds %4")
                           .arg(number)
                           .arg(row.account, text(row.balance), text(r->second));
            continue;
        }
        // From 100, a row with 30 in must record 130, and a next one with 50 out must record 80.
        // The replay carries on from the computed balance even when the recorded one differs.
        r->second += row.in - row.out;
        if (row.balance != r->second)
            out << QStringLiteral("money row %1 of %2 records the balance %3 but %4 follows from the rows before")
                       .arg(number)
                       .arg(row.account, text(row.balance), text(r->second));
    }
    for (const auto& [account, amount] : after.accounts) {
        const auto r = running.find(account);
        const auto b = before.accounts.find(account);
        // The replayed balance comes first, then the snapshot's amount for an account without new
        // rows. A new account without rows has nothing to be compared with, so its own amount is
        // taken and it passes.
        const Currency expected = r != running.end() ? r->second : b != before.accounts.end() ? b->second : amount;
        if (amount != expected)
            out << QStringLiteral("account %1 holds %2 but its money ledger says %3")
                       .arg(account, text(amount), text(expected));
    }
    // Unlike for stock, no sum of the removed rows is kept: with DocumentRemoved their absence is
    // accepted, but the account must still end where its new rows lead.
    if (!(unledgered & DocumentRemoved))
        for (const auto& [number, row] : before.moneyRows)
            if (!after.moneyRows.count(number))
                out << QStringLiteral("money row %1 of %2 went away").arg(number).arg(row.account);
    return out;
}

::testing::AssertionResult LedgerInvariants::kept(unsigned unledgered) const {
    const QStringList b = broken(unledgered);
    if (b.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << b.join(u'\n').toStdString();
}
