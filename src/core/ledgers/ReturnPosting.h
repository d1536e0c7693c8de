#pragma once
// A return of goods against the document they came with, posted and removed. A purchase
// return (goods sent back to a supplier, the refund coming into an account) and a sales
// return (goods a customer brings back, the refund going out of one) are one posting; a
// Design says which tables and texts a side writes, which way goods and money go, and
// where goods go whose lot is gone.
//
// post(), in this order, in one transaction (a savepoint inside the caller's), run again
// from its start while another program holds the file (db::Transaction::run):
//  1. the reserved header is filled: exactly one row, this operator's of that 单号 whose
//     completion column is NULL, else the design's placeholder message and nothing written;
//  2. per line, in order: its line row, then its goods through the lot it names while that
//     lot exists (the returned document's lines of the product lowered as reductions()
//     walks them), otherwise as the design's MissingLot says; each line writes one
//     stock-ledger row; every row names the code the lot holds at the posting (the line's
//     own while the lot is gone: ProductCodes::current);
//  3. the returned document's 件数 (when a number is given); on a refund the party's points,
//     then the returned document's refundLowers columns;
//  4. one money row of the design's kind, also without a refund (amounts 0 then);
//  5. the returned document deleted, when asked and a number is given (the design's step;
//     its refusal stops the posting);
//  6. the log row.
// remove() undoes a posted return: each line's quantity back through the lot its line row
// records, as the design's RemovalLot says (no ledger row), a refund reversed with one 销毁单
// row, then the return's own money rows, lines, stock-ledger rows, the log row and the
// header, in one transaction run as post()'s is. What the return did to the returned
// document stays.
//
// Invariants: every stock and money change goes through Stock and Money; a line row's lot
// column and its stock-ledger row's 商品ID name the same lot; the money row's 收入总额 −
// 支出总额 equals the account's change; a failure of either leaves the database as it was.
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class Query;
}

namespace ReturnPosting {

// Column values a side writes besides the posting's own (program-chosen names).
using Columns = std::vector<std::pair<QString, QVariant>>;

enum class Direction {
    ToSupplier,   // the goods leave their lots, the refund comes into the account
    FromCustomer, // the goods come back into their lots, the refund goes out of the account
};

// Where a line's goods go when the lot it names is gone.
enum class MissingLot {
    // The product's first lot of the return's warehouse, and the whole quantity off the
    // returned document's first line of the product; none there: the line and its ledger
    // row are written and no stock moves. The line row and the ledger name the lot moved.
    WarehouseLot,
    // A new lot (the line's newLot, with the product's 质保期, 产地, 特价 and limits from
    // 商品表 where it has them); the document's lines stay. The line row and the ledger
    // name the lot the line was picked from.
    NewLot,
};

// Which lot remove() puts a line's quantity back through: the lot its line row records, and
// none when that lot is gone.
enum class RemovalLot {
    // Only while that lot still holds the line's product (商品编号).
    OfTheProduct,
    // By the lot's ID alone, whatever code the lot holds now.
    ById,
};

// The return's header: its table, the completion column (the return's warehouse, NULL on
// a placeholder) and the column naming the returned document.
struct Header {
    QString table, warehouseColumn, documentColumn; // 采购退货表, 退货仓库, 进货单号; 退货明细记录, 收货仓库, 销售单号
};
// The return's lines: their table, the lot column and the party's code column.
struct Lines {
    QString table, lotColumn, partyColumn; // 采购退货明细表, 库存ID, 供应商编号; 退货明细记录表, 商品ID, 客户编号
};
// The returned document: its header (件数 and a refund's columns lowered) and its lines.
struct Document {
    QString table, linesTable; // 采购明细表, 采购明细记录表; 销售记录表, 销售记录明细表
    QString filledColumn;      // only headers holding it are lowered; empty: every header of the number
    bool nullIsZero = false;   // an empty amount there (and in the points) counts as 0
};
// The points a refund takes off the party: the refund's whole part, toward zero.
struct Points {
    QString table, codeColumn, column; // 客户表, 客户编号, 积分; an empty table: none
};
struct Texts {
    QString word;            // the return's name: the stock rows' 摘要, the log row's text before the number
    QString moneyKind;       // 类别 of its money rows
    QString stockKind;       // 分类 of its stock rows
    QString reversalSummary; // 摘要 of remove()'s 销毁单 row
    QString removalLog;      // remove()'s log text before the number
};

struct Design {
    Direction direction = Direction::ToSupplier;
    MissingLot missingLot = MissingLot::WarehouseLot;
    RemovalLot removalLot = RemovalLot::OfTheProduct;
    Header header;
    Lines lines;
    Document document;
    Points points;
    Texts texts;
    QString placeholderMessage; // the reserved header is gone or filled
    // The returned document's deletion, the side's: the refusal when number is no document
    // of that party the return may delete (empty when it may), and the deletion of its rows
    // (its stock and money stay). Both required; both throw db::Error.
    QString (*deletionRefusal)(db::Query& q, const QString& number, const QString& partyCode) = nullptr;
    void (*deleteDocument)(db::Query& q, const QString& number) = nullptr;
};

struct Line {
    qint64 lot = 0; // the lot the line was picked from
    Stock::Goods goods; // 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注 of the line row
    Currency quantity;    // 数量
    Columns columns;      // the line row's other columns (单价, 进价, ...)
    Stock::NewLot newLot; // MissingLot::NewLot: the lot made when lot is gone
};

// What a return holds on either side.
struct Common {
    QString number, date;     // 单号; 日期 and each line's 短日期
    QString account, summary; // 操作账户; 摘要, also of the money row
    Currency amount;          // 金额, the refund
    bool refund = true;       // 退款
};

struct Return : Common {
    QString warehouse;       // the completion column's value
    QString ledgerWarehouse; // 仓库 of the stock-ledger rows
    QString documentNumber;  // as typed; may be empty
    QString partyCode;       // the party on each line row, in the points and the deletion's test
    bool deleteDocument = false;
    Columns header;       // the header's other columns (the party's, staff, note ...)
    Columns refundLowers; // the returned document's columns lowered on a refund, and by how much
    std::vector<Line> lines;
};

// How much each of the document's lines of a product (quantities n, in order) is lowered
// by for a returned quantity q: one line takes all; several are walked from the first, each
// giving up to what it holds (a line holding nothing or less gives nothing), and the last
// takes what is left (it may go below 0). A negative q goes to the first line holding at
// least q, else to the last.
std::vector<Currency> reductions(const std::vector<Currency>& lineQuantities, Currency q);

// Posts r into its placeholder. Throws db::Error (the placeholder message, the design's
// deletion refusal, a database error) or CurrencyOverflow; nothing is then written.
void post(db::Query& q, const Design& d, const Return& r, const QString& operatorName);

// Deletes the filled return of that number; false when there is none (nothing written).
// today is the 销毁单 row's 日期. Throws db::Error; nothing is then written.
bool remove(db::Query& q, const Design& d, const QString& number, const QString& operatorName, const QString& today);

} // namespace ReturnPosting
