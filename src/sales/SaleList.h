#pragma once
// What the sales list does to a saved sale: the later posting of a sale saved without
// posting, the deletion with the optional put-back of its stock, points and money, and
// the switches of its paid state. The later posting and the reversal of a posted sale
// stand beside the posting they mirror (SalePosting). Each runs in one transaction on the
// caller's query and reads the sale's header inside it, so a second press never posts or
// pays twice; a failure leaves the database as it was. Questions, backup and messages
// belong to the caller.
#include "platform/Currency.h"
#include "sales/SalePosting.h"

#include <QString>

namespace db {
class Query;
}

namespace SaleList {

// The filled header of a sale, and the later posting of a sale saved without it.
using Header = SalePosting::Header;
using SalePosting::header;
using LaterResult = SalePosting::LaterResult;
using SalePosting::postLater;

struct Removal {
    bool found = false;
    Currency restored; // the amount received that went back out of the account (0 without restore)
    Currency balance;  // the account's balance written into the 销毁单 row
};
// Deletes the sale. A posted one is reversed first (SalePosting::reverse: with restore
// each line's quantity goes back into the lot it names and the amount received comes off
// the customer's points and out of 收款账户; either way one 销毁单 money row, and the sale's
// 销售单 money rows, its own 出库 stock-ledger rows and its receipt rows are deleted). Every
// sale loses its lines and its header; the log row names it. Throws db::Error.
Removal remove(db::Query& q, const QString& number, bool restore, const QString& operatorName, const QString& today);

// Deletes the lines and the header of the sale and nothing else, inside the caller's
// transaction.
void deleteDocument(db::Query& q, const QString& number);

// 已清款 set, and with zeroOwed 欠款余额 0 in the header and in every receipt row; the log
// row. False (nothing written) when the sale is missing or already paid.
bool setPaid(db::Query& q, const QString& number, bool zeroOwed, const QString& operatorName);
// 已清款 cleared; the log row. False (nothing written) when missing or already unpaid.
bool setUnpaid(db::Query& q, const QString& number, const QString& operatorName);

} // namespace SaleList
