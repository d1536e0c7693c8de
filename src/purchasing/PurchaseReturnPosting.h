#pragma once
// Posting a purchase return (goods sent back to a supplier) and deleting a posted one,
// through the return posting (ReturnPosting) under the purchase side's design: each line's
// quantity comes off the lot it came from (or the product's first lot of the return
// warehouse when that lot is gone) and off the lines of the purchase document it names,
// the line records the lot it lowered, the optional refund comes into an account, and that
// purchase document can be deleted afterwards. The deletion puts each line's quantity back
// into the lot its line records and takes a refund out again. Each runs in one
// transaction: a failure leaves the database as it was.
#include "core/ledgers/Postings.h"
#include "core/ledgers/ReturnPosting.h"
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace PurchaseReturnPosting {

struct Line : Stock::Goods {
    qint64 lot = 0;    // ID: the stock lot the line was picked from
    QString warehouse; // the lot's 仓库
    Currency quantity, danjia, jinjia;
};

// 单号, 日期 (the date box's text "yyyy-MM-dd"), 操作账户, 摘要, 金额, 退款 (供应商退款) and:
struct Return : ReturnPosting::Common {
    QString supplier, supplierName, warehouse, purchaseNumber, note, buyer;
    Currency freight;
    bool deletePurchase = false; // 删除整个进货单
    std::vector<Line> lines;
};

// The purchase side of the return posting: 采购退货表 and its lines, goods out of their lots
// and the refund into the account, a gone lot replaced by the warehouse's first of the
// product, the purchase document (采购明细表) lowered.
const ReturnPosting::Design& design();

// How much each of the purchase lines is lowered by for a returned quantity.
using ReturnPosting::reductions;

// The refund the window proposes: the sum of 进价 × 数量 over the lines, less the freight.
// Throws CurrencyOverflow when it does not fit.
Currency proposedAmount(const std::vector<Line>& lines, Currency freight);

// The placeholder this operator holds for the number is missing or already filled.
using Postings::placeholderMessage;
// The purchase document to delete with the return is not a posted one of its supplier.
QString notSupplierPurchaseMessage(const QString& number);

// Posts the return into its placeholder (this operator's header row with that 单号 and no
// 退货仓库). Throws db::Error (placeholderMessage(), notSupplierPurchaseMessage(), or a
// database error); nothing is then written.
void post(db::Query& q, const Return& r, const QString& operatorName);

// Deletes the posted return: the stock of each line back into its recorded lot (while that
// lot holds the product), a refund out of the account with a 销毁单 row, its 采购退货单
// money rows, lines, 采购退货 stock rows and header. False when no such return exists.
// Throws db::Error; nothing is then written.
bool remove(db::Query& q, const QString& number, const QString& operatorName, const QString& today);

} // namespace PurchaseReturnPosting
