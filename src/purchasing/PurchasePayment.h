#pragma once
// Payments against purchase documents: one amount paid on one document (a negative one
// books a reversal), and the settlement of several documents of a supplier at once. A
// payment is a row of 采购挂账记录表 with the amount still owed after it, the document's
// 欠款余额 following, and the money through the paying account with one 付款单 row whose
// 摘要 is the payment row's 编号. Each runs in one transaction on the caller's query (a
// savepoint when the caller has one open): a failure leaves the database as it was.
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace PurchasePayment {

struct Payment {
    QString number;       // the purchase document's 单号
    Currency amount;      // paid; negative: put back
    QString date;         // 支付日期, "yyyy-MM-dd"
    QString account;      // 付款账户
    QString operatorName; // LoginName
};

enum class Result {
    Paid,
    NotFound,     // no filled header of that number
    NotEffective, // the document is not posted
};

struct Outcome {
    Result result = Result::NotFound;
    Currency owed;        // 欠款余额 after the payment
    qint64 paymentId = 0; // 编号 of the new payment row
};

// Pays p.amount on the document, fully paid or not: what it owes, read inside the
// transaction, less the amount. The money row carries a positive amount as 支出总额, zero or
// a negative one as 收入总额 (its absolute value). 商号 and 商名 of the payment row come from
// the document's header. Throws db::Error.
Outcome pay(db::Query& q, const Payment& p);

struct Settled {
    QString number;
    Currency amount; // what the document owed and was paid
};

// Settles the documents in the order given from one account on one date: each one still
// effective and not fully paid, with what it owes as read inside the transaction, is paid in
// full (已清款 set, 欠款余额 0, a payment row owing 0, the money row with 收入总额 0 and
// 支出总额 what it owed, a negative amount too); the others are skipped. Returns what was
// settled. Throws db::Error.
std::vector<Settled> settle(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                            const QString& date, const QString& operatorName);

} // namespace PurchasePayment
