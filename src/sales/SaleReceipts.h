#pragma once
// Receipts on a sale: one amount received on one sale (a negative one reverses an earlier
// receipt), and the settlement of several sales of a customer at once. A receipt is a row
// of 欠款明细记录表 with the amount still open after it, the sale's 欠款余额 following, and
// the money into the chosen account with one 回款单 row whose 摘要 is the receipt's 编号.
// Each runs in one transaction on the caller's query (a savepoint when the caller has one
// open) and reads the sale's header inside it: a failure leaves the database as it was.
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace SaleReceipts {

// Who the receipt is booked for and by, as the caller holds them.
struct Booking {
    QString account;      // 操作账户
    QString date;         // 入账日期 "yyyy-MM-dd"
    QString customerName; // 客户名称 of the receipt row
    QString customerCode; // 客户编号 of the receipt row
    QString operatorName; // LoginName
};

enum class Result {
    Booked,
    NotFound,  // no filled header of that number
    NotPosted, // the sale is not posted: its money comes with its later posting
};

struct Outcome {
    Result result = Result::NotFound;
    Currency owed;        // 欠款余额 after the receipt
    qint64 receiptId = 0; // 编号 of the new receipt row
};

// Books amount on the sale number: its 欠款余额, read inside the transaction, less the
// amount. Throws db::Error.
Outcome receive(db::Query& q, const QString& number, Currency amount, const Booking& b);

// Sets 已清款 on the sale (the answer to the question after a receipt); false when no filled
// header bears the number. Throws db::Error.
bool markPaid(db::Query& q, const QString& number);

struct Settled {
    QString number;
    Currency amount; // what the sale owed and was received
};

// Settles the sales in the order given: each one still posted and not paid, with its
// 欠款余额 as read inside the transaction, gets 已清款 and 欠款余额 0, a receipt row of that
// amount owing 0, and the money row with the amount as 收入总额 (also a negative one, of a
// sale left overpaid); the others are skipped. Returns what was settled. Throws db::Error.
std::vector<Settled> settle(db::Query& q, const std::vector<QString>& numbers, const Booking& b);

} // namespace SaleReceipts
