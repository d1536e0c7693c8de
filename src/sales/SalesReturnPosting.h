#pragma once
// Posting a sales return (goods a customer brings back) and deleting a posted one. The
// posting fills the reserved 退货明细记录 header, writes one 退货明细记录表 row per line,
// puts each line back into the lot it was sold from (or into a new lot of the receiving
// warehouse when that lot is gone) with a 退货 stock-ledger row, lowers the returned
// sale's lines and pieces, refunds the amount from an account (its money row is written
// with or without a refund), takes the refund off the customer's points and the sale's
// amounts, and can delete the returned sale's rows. The deletion takes the lines back out
// of their lots, reverses a refund and removes the return's rows. Each runs in one
// transaction: a failure leaves the database as it was.
#include "core/ledgers/ReturnPosting.h"
#include "platform/Currency.h"

#include <QString>
#include <vector>

class LineTable;
namespace db {
class Query;
}

namespace SalesReturnPosting {

struct Line : Stock::Goods {
    qint64 lot = 0;         // ID: the lot the goods were sold from
    QString purchaseNumber; // jinhuodanhao
    QString supplier;       // gybianhao
    Currency quantity;      // shuliang
    Currency shijia;        // the price the customer paid: the refund's basis
    Currency danjia;        // the list price: a new lot's 单价
    Currency jinjia, pifajia, huiyuanjia, zhekou, ticheng;
};

// The lines of the return window's line table, in table order (empty numbers read as 0).
std::vector<Line> linesFrom(const LineTable& table);

// The amount the window proposes: the sum of 数量 × 实价. Throws CurrencyOverflow.
Currency amountOf(const std::vector<Line>& lines);
// The cost taken off the returned sale: the sum of 数量 × 进价, plus the price once for
// every line without a cost. Throws CurrencyOverflow.
Currency costOf(const std::vector<Line>& lines);

// 单号, 日期 (the date box's text "yyyy-MM-dd"), 操作账户, 摘要, 金额, 退款 (金额退款处理) and:
struct Return : ReturnPosting::Common {
    QString customerName, customerCode, customerAddress, customerContact;
    QString fromWarehouse;   // 发货仓库
    QString toWarehouse;     // 收货仓库 (the completion column)
    QString saleNumber;      // 销售单号, may be empty
    QString salesperson;     // 业务员
    QString note;            // 附加说明
    bool deleteSale = false; // 删除整个销售单
    std::vector<Line> lines;
};

struct Context {
    QString operatorName; // LoginName
    double kucunMax = 0;  // KucunMaxDefault: a new lot's limit where the product has none
    double kucunMin = 0;  // KucunMinDefault
};

// The sales side of the return posting: 退货明细记录 and its lines, goods back into their
// lots and the refund out of the account, a gone lot replaced by a new one, the sale
// (销售记录表) lowered and the customer's points on a refund.
const ReturnPosting::Design& design();

// The sale to delete with the return is not a filled sale of the return's customer.
QString notCustomerSaleMessage(const QString& number);

// Posts the return into this operator's placeholder of that 单号. Throws db::Error
// (SalePosting::placeholderMessage(), notCustomerSaleMessage(), a database error) or
// CurrencyOverflow; nothing is then written.
void post(db::Query& q, const Return& r, const Context& ctx);

// Deletes the posted return: each line's quantity out of the lot it names (while that lot
// holds the product; no ledger row), a refund back into its account with a 销毁单 row, the
// return's 退货单 money rows, lines, 退货 stock rows and header, and the log row. What the
// return did to the sale stays. False (nothing written) when no such return exists.
// Throws db::Error; nothing is then written.
bool remove(db::Query& q, const QString& number, const QString& operatorName, const QString& today);

} // namespace SalesReturnPosting
