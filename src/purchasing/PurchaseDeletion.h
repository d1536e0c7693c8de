#pragma once
// Deleting a purchase document, with the optional reversal of its stock and money, and
// the switches of its paid state. Each runs in one transaction on the caller's query
// (a savepoint when the caller has one open): a failure leaves the database as it was.
#include "platform/Currency.h"

#include <QString>

namespace db {
class Query;
}

namespace PurchaseDeletion {

// The filled header of a document (placeholders are never found).
struct Header {
    bool found = false;
    qint64 id = 0; // 编号
    QString number, warehouse, account;
    Currency total, owed;
    bool effective = false, paidOff = false;
};
Header header(db::Query& q, const QString& number);

struct Result {
    Currency restored; // put back into the paying account (0 without restore)
    Currency balance;  // the account's balance written into the 销毁单 row
};

// Deletes the document h. An effective one, when restore: each line's quantity leaves
// its lot (or, when that lot is gone, the product's lot with the largest quantity in
// the header's warehouse; none when the product has none there), and the amount paid
// (本次总额 - 欠款余额) goes back into the paying account. An effective one, either way:
// one 销毁单 money row (amounts 0 without restore), its 进货单 money rows, its 入库 stock
// ledger rows and its payment rows are deleted. Every document loses its lines and its
// header. Throws db::Error.
Result remove(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today);

// 已清款 set, and with zeroOwed 欠款余额 0 in the header and in every payment row.
void setPaid(db::Query& q, const QString& number, bool zeroOwed);
// 已清款 cleared; 欠款余额 unchanged.
void setUnpaid(db::Query& q, const QString& number);

} // namespace PurchaseDeletion
