#include "purchasing/PurchasePayment.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "purchasing/PurchasePosting.h"

namespace PurchasePayment {
namespace {

using db::money;

// The payment row of amount on document h leaving owed, and its money row through the
// paying account with the 收入总额 and 支出总额 the caller books. Returns the row's 编号.
qint64 book(db::Query& q, const PurchasePosting::Header& h, Currency amount, Currency owed, Currency moneyIn,
            Currency moneyOut, const QString& date, const QString& account, const QString& operatorName) {
    q.ExecSQL(QStringLiteral(
                  "INSERT INTO 采购挂账记录表 (进货单号, 支付金额, 欠款余额, 支付日期, 付款账户, 操作员, 商号, 商名) "
                  "VALUES (:n, :paid, :owed, :day, :a, :op, :s, :sn)"),
              {{"n", h.number},
               {"paid", money(amount)},
               {"owed", money(owed)},
               {"day", date},
               {"a", account},
               {"op", operatorName},
               {"s", h.supplier},
               {"sn", h.supplierName}});
    const qint64 id = q.lastInsertId();
    MoneyMovement m;
    m.account = account;
    m.in = moneyIn;
    m.out = moneyOut;
    m.kind = QStringLiteral("付款单");
    m.number = h.number;
    m.summary = QString::number(id);
    m.date = date;
    m.operatorName = operatorName;
    Money::move(q, m);
    return id;
}

} // namespace

static Outcome payOnce(db::Query& q, const Payment& p) {
    db::Transaction t(q.connection());
    Outcome out;
    const PurchasePosting::Header h = PurchasePosting::header(q, p.number);
    if (!h.found)
        return out;
    if (!h.effective) {
        out.result = Result::NotEffective;
        return out;
    }
    // A fully paid document takes a payment too (a reversal puts its debt back). A positive
    // amount leaves the account; zero or a negative one comes back into it as 收入总额.
    out.owed = h.owed - p.amount;
    const bool paying = p.amount > Currency();
    out.paymentId = book(q, h, p.amount, out.owed, paying ? Currency() : -p.amount, paying ? p.amount : Currency(),
                         p.date, p.account, p.operatorName);
    q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 欠款余额 = :owed WHERE 编号 = :id"),
              {{"owed", money(out.owed)}, {"id", h.id}});
    t.commit();
    out.result = Result::Paid;
    return out;
}

Outcome pay(db::Query& q, const Payment& p) {
    return db::Transaction::run(q.connection(), [&] { return payOnce(q, p); });
}

static std::vector<Settled> settleOnce(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                                       const QString& date, const QString& operatorName) {
    db::Transaction t(q.connection());
    std::vector<Settled> settled;
    for (const QString& number : numbers) {
        const PurchasePosting::Header h = PurchasePosting::header(q, number);
        if (!h.found || !h.effective || h.paidOff)
            continue;
        q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 已清款 = :on, 欠款余额 = 0 WHERE 编号 = :id"),
                  {{"on", true}, {"id", h.id}});
        // What it owed is paid out: 支出总额 A, also when A is negative (the account then rises).
        book(q, h, h.owed, Currency(), Currency(), h.owed, date, account, operatorName);
        settled.push_back({number, h.owed});
    }
    t.commit();
    return settled;
}

std::vector<Settled> settle(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                            const QString& date, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return settleOnce(q, numbers, account, date, operatorName); });
}

} // namespace PurchasePayment
