#pragma once
// Posting a purchase return (goods sent back to a supplier) and deleting a posted one.
// The posting takes each line's quantity off the lot it came from (or the product's first
// lot of the return warehouse when that lot is gone) and off the lines of the purchase
// document it names, records the lot it lowered, puts the optional refund into an account,
// and can delete that purchase document afterwards. The deletion puts each line's quantity
// back into the lot its line records and takes a refund out again. Each runs in one
// transaction: a failure leaves the database as it was.
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace PurchaseReturnPosting {

struct Line {
    qint64 lot = 0; // ID: the stock lot the line was picked from
    QString code;   // 商品编号
    QString name, guige, barcode, unit, category, pinyin, brand, remark, warehouse; // warehouse: the lot's 仓库
    Currency quantity, danjia, jinjia;
};

struct Return {
    QString number, date; // 单号, the date box's text "yyyy-MM-dd"
    QString supplier, supplierName, account, warehouse, purchaseNumber, note, summary, buyer;
    Currency amount, freight;
    bool refund = true;          // 供应商退款
    bool deletePurchase = false; // 删除整个进货单
    std::vector<Line> lines;
};

// How much each of the purchase lines (quantities n, in order) is lowered by for a
// returned quantity q: one line takes all; several are walked from the first, each giving
// up to what it holds, and the last takes what is left (it may go below 0). A negative q
// goes to the first line holding at least q, else to the last.
std::vector<Currency> reductions(const std::vector<Currency>& lineQuantities, Currency q);

// The refund the window proposes: the sum of 进价 × 数量 over the lines, less the freight.
// Throws CurrencyOverflow when it does not fit.
Currency proposedAmount(const std::vector<Line>& lines, Currency freight);

// The placeholder this operator holds for the number is missing or already filled.
QString placeholderMessage();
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
