#pragma once
// What the sales list does to a saved sale: the later posting of a sale saved without
// posting, the deletion with the optional put-back of its stock, points and money, and
// the switches of its paid state. Each runs in one transaction on the caller's query and
// reads the sale's header inside it, so a second press never posts or pays twice; a
// failure leaves the database as it was. Questions, backup and messages belong to the
// caller.
#include "platform/Currency.h"

#include <QString>

namespace db {
class Query;
}

namespace SaleList {

// The filled header of a sale (placeholders, whose 仓库 is empty, are never found).
struct Header {
    bool found = false;
    QString number, customerCode, customerName, warehouse, account, summary; // 单号 ... 收款账户, 摘要
    Currency received, debt;                                                 // 实收总额, 欠款余额
    bool posted = false, paid = false;                                       // 已过账, 已清款
};
Header header(db::Query& q, const QString& number);

enum class LaterResult { Posted, AlreadyPosted, NotFound };
// Posts a sale saved without posting: a receipt row for the whole amount, 已过账 on the
// header and its lines, 已清款, the amount as points and into 收款账户 (a 销售单 money
// row), each line consumed from its lot and the sale's warehouse with an 出库 row
// "销售单改为有效", and the log row. 进价总额, 利润 and 欠款余额 stay as saved.
// AlreadyPosted and NotFound write nothing. Throws db::Error.
LaterResult postLater(db::Query& q, const QString& number, const QString& operatorName, const QString& today);

struct Removal {
    bool found = false;
    Currency restored; // the amount received that went back out of the account (0 without restore)
    Currency balance;  // the account's balance written into the 销毁单 row
};
// Deletes the sale. A posted one first: with restore each line's quantity goes back into
// the lot it names (when that lot still holds the product; no ledger row) and the amount
// received (实收总额 - 欠款余额) comes off the customer's points and out of 收款账户;
// either way one 销毁单 money row whose in minus out is the account's change, and the
// sale's 销售单 money rows, its own 出库 stock-ledger rows and its receipt rows are
// deleted. Every sale loses its lines and its header; the log row names it. Throws db::Error.
Removal remove(db::Query& q, const QString& number, bool restore, const QString& operatorName, const QString& today);

// 已清款 set, and with zeroOwed 欠款余额 0 in the header and in every receipt row; the log
// row. False (nothing written) when the sale is missing or already paid.
bool setPaid(db::Query& q, const QString& number, bool zeroOwed, const QString& operatorName);
// 已清款 cleared; the log row. False (nothing written) when missing or already unpaid.
bool setUnpaid(db::Query& q, const QString& number, const QString& operatorName);

} // namespace SaleList
