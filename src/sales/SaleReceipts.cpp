/*
 * Books money received against sales. Each booking inserts a receipt row, takes that row's key for
 * the money movement, and sets the sale's open amount. receive and settle share book and setOwed,
 * and run their Once function through Transaction::run, so the header read and the writes belong
 * to one attempt. markPaid is a single UPDATE that leaves the amounts alone.
 */
#include "sales/SaleReceipts.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sales/SaleList.h"

namespace SaleReceipts {
namespace {

using db::money;

// How the money row shows the amount: a receipt splits it by its sign (a positive amount
// comes in, zero or a negative one goes out as its absolute value); a settlement always
// books it as income, so a sale left overpaid is settled with a negative 收入总额.
enum class MoneyColumns { BySign, AsIncome };

// The receipt row of amount on the sale leaving owed, and its money. Returns the row's 编号.
qint64 book(db::Query& q, const QString& number, Currency amount, Currency owed, const Booking& b,
            MoneyColumns columns) {
    q.ExecSQL(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, "
                             "客户名称, 客户编号) VALUES (:n, :in, :owed, :d, :a, :op, :name, :code)"),
              {{"n", number},
               {"in", money(amount)},
               {"owed", money(owed)},
               {"d", b.date},
               {"a", b.account},
               {"op", b.operatorName},
               {"name", b.customerName},
               {"code", b.customerCode}});
    // Read straight after the INSERT: the money row written by Money::move below would otherwise
    // replace the last id, and the summary would point at the wrong row.
    const qint64 id = q.lastInsertId();
    MoneyMovement m;
    m.account = b.account;
    // With an amount of -30, BySign books 0 - (-30) = 30 as going out, while AsIncome books -30 as
    // coming in.
    if (columns == MoneyColumns::AsIncome || amount > Currency())
        m.in = amount;
    else
        m.out = Currency() - amount;
    m.kind = QStringLiteral("回款单");
    m.number = number;
    m.summary = QString::number(id);
    m.date = b.date;
    m.operatorName = b.operatorName;
    Money::move(q, m);
    return id;
}

// paid = false leaves 已清款 as it is, it does not clear it. The test on 仓库 keeps reserved, unfilled
// headers out of the update.
void setOwed(db::Query& q, const QString& number, Currency owed, bool paid) {
    q.ExecSQL(paid ? QStringLiteral("UPDATE 销售记录表 SET 欠款余额 = :owed, 已清款 = -1 WHERE 单号 = :n AND 仓库 IS "
                                    "NOT NULL AND 仓库 <> ''")
                   : QStringLiteral("UPDATE 销售记录表 SET 欠款余额 = :owed WHERE 单号 = :n AND 仓库 IS NOT NULL AND "
                                    "仓库 <> ''"),
              {{"owed", money(owed)}, {"n", number}});
}

} // namespace

static Outcome receiveOnce(db::Query& q, const QString& number, Currency amount, const Booking& b) {
    db::Transaction t(q.connection());
    Outcome out;
    const SaleList::Header h = SaleList::header(q, number);
    if (!h.found)
        return out;
    if (!h.posted) {
        out.result = Result::NotPosted;
        return out;
    }
    // Not limited at zero: a debt of 100 less 120 leaves -20, and a reversal of -30 raises it to
    // 130.
    out.owed = h.debt - amount;
    out.receiptId = book(q, number, amount, out.owed, b, MoneyColumns::BySign);
    setOwed(q, number, out.owed, false);
    t.commit();
    out.result = Result::Booked;
    return out;
}

Outcome receive(db::Query& q, const QString& number, Currency amount, const Booking& b) {
    return db::Transaction::run(q.connection(), [&] { return receiveOnce(q, number, amount, b); });
}

bool markPaid(db::Query& q, const QString& number) {
    return q.ExecSQL(
               QStringLiteral("UPDATE 销售记录表 SET 已清款 = -1 WHERE 单号 = :n AND 仓库 IS NOT NULL AND 仓库 <> ''"),
               {{"n", number}}) > 0;
}

static std::vector<Settled> settleOnce(db::Query& q, const std::vector<QString>& numbers, const Booking& b) {
    db::Transaction t(q.connection());
    // Built inside the attempt, so a repeated run starts with an empty list.
    std::vector<Settled> settled;
    for (const QString& number : numbers) {
        const SaleList::Header h = SaleList::header(q, number);
        // The header is read anew for each number, so a number listed twice is found paid the
        // second time and is booked once.
        if (!h.found || !h.posted || h.paid)
            continue;
        // h is a copy read earlier, so h.debt still holds the old debt after the sale's row is set
        // to 0.
        setOwed(q, number, Currency(), true);
        book(q, number, h.debt, Currency(), b, MoneyColumns::AsIncome);
        settled.push_back({number, h.debt});
    }
    t.commit();
    return settled;
}

std::vector<Settled> settle(db::Query& q, const std::vector<QString>& numbers, const Booking& b) {
    return db::Transaction::run(q.connection(), [&] { return settleOnce(q, numbers, b); });
}

} // namespace SaleReceipts
