#pragma once
// A stock movement: a lot of 库存表 is made, raised, lowered, or a quantity is consumed
// across the lots of a product, and one row of the stock ledger 库存明细账 records it as
// the posting asks (its 分类, 摘要 and the sign of 操作数量), or none where the posting
// writes none. Every writer of stock (purchases, sales, returns, transfers, stocktaking,
// reversals of deleted documents, the stock list's deletion, merge and purge) and of
// stock-ledger rows (also their deletion) goes through here; a product's change of code
// reaches its lots and ledger rows through ProductCodes. It runs on the caller's
// query inside the caller's transaction and refuses to run outside one: a movement is
// always part of a posting that succeeds or leaves nothing behind.
#include "platform/Currency.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Query;
}

namespace Stock {

// The product columns a ledger row carries, as the document's line gives them.
struct Goods {
    QString code;     // 商品编号
    QString name;     // 商品品名
    QString guige;    // 商品规格
    QString unit;     // 商品单位
    QString barcode;  // 条码
    QString category; // 商品类别
    QString pinyin;   // 助记码
    QString brand;    // 商品品牌
    QString remark;   // 商品备注
};

// The goods of a row that names them as 库存表 does: 商品编号, 品名, 规格, 单位, 条码,
// 商品类别, 助记码, 品牌, 备注 (a lot, a product of 商品表, a saved document line).
Goods goodsOf(const db::Query& row);

// Binds the goods to q's statement under the names every goods-carrying row uses: :code,
// :name, :guige, :unit, :barcode, :leibie, :zjma, :brand, :remark (a name the statement
// does not use is ignored). Set after setStatement; a later setParam overrides one.
void bindGoods(db::Query& q, const Goods& g);

// The ledger row a movement writes. 操作数量 = the quantity the movement was given, negated
// when sign is -1; 商品ID = the lot the movement was given unless lot names another.
struct Record {
    QString kind;         // 分类: 入库, 出库, 退货, 调入, 调出 ...; empty: the movement writes no row
    QString summary;      // 摘要
    QString number;       // 单号
    QString warehouse;    // 仓库
    QString operatorName; // 操作员 (LoginName)
    int sign = 1;         // 1 or -1
    std::optional<qint64> lot;

    // A movement that writes no ledger row.
    static Record none() { return {}; }
};

// The columns of a new lot. 入库时间 is now().
struct NewLot {
    Goods goods;
    QString warehouse;                     // 仓库
    QString number;                        // 进货单号
    QString supplier;                      // 供应商编号
    Currency quantity;                     // 数量
    Currency cost;                         // 进价
    Currency price;                        // 单价
    Currency wholesale;                    // 批发价
    QVariant warranty, origin;             // 质保期, 产地
    QVariant special = false;              // 特价
    QVariant maxStock, minStock;           // 库存上限, 库存下限
    QVariant member, discount, commission; // 会员价, 默认折扣, 提成率
};

// A raised lot received again from a purchase: its 进货单号, 供应商编号 and 入库时间 (now())
// become the purchase's.
struct Receipt {
    QString number;   // 进货单号
    QString supplier; // 供应商编号
};

// Throws db::Error("库存变动只能在事务中进行。") unless q's connection has a transaction open.
void requireTransaction(db::Query& q);

// Inserts the lot and its ledger row (goods and quantity of the lot); returns the new ID.
qint64 insertLot(db::Query& q, const NewLot& lot, const Record& record);

// Raises lot by quantity (restamped by receipt when given) and writes the ledger row.
void addToLot(db::Query& q, qint64 lot, Currency quantity, const Goods& goods, const Record& record,
              const std::optional<Receipt>& receipt = std::nullopt);

// Lowers lot by quantity (it may go below 0) and writes the ledger row. With onlyOfProduct
// the lot is lowered only while it holds goods.code. True when a lot was lowered; the row
// is written either way.
bool takeFromLot(db::Query& q, qint64 lot, Currency quantity, const Goods& goods, const Record& record,
                 bool onlyOfProduct = false);

// Consumes quantity of goods.code starting at the picked lot: while it holds S < quantity,
// S is taken from it (it comes to 0), then the rest from the product's other lots of
// warehouse holding more than 0, in ID order, and what they cannot cover from the picked
// lot again (it goes below 0). A lot that no longer exists reads as holding 0. Writes one
// ledger row for the whole quantity, its 商品ID the picked lot. Returns the cost of the
// goods taken: lotCost for the picked lot's part, each other lot's 进价 for its own.
Currency consume(db::Query& q, qint64 lot, const QString& warehouse, Currency quantity, Currency lotCost,
                 const Goods& goods, const Record& record);

// Sets lot to the counted quantity (stocktaking) and writes the ledger row for what the lot
// actually moved: counted minus what it held. A lot that no longer exists is not written
// and gets no row, since nothing moved; returns whether it existed.
bool countLot(db::Query& q, qint64 lot, Currency counted, const Goods& goods, const Record& record);

// Whether a lot of that ID exists.
bool lotExists(db::Query& q, qint64 lot);

// The lot of a product in a warehouse that a movement falls back on: the first by ID, or
// the one holding the largest quantity (ID breaking ties); 0 when the product has none there.
enum class Pick { First, Largest };
qint64 findLot(db::Query& q, const QString& code, const QString& warehouse, Pick pick = Pick::First);

// One ledger row per lot for the quantity it holds, in ID order, each in the lot's own
// warehouse with its goods; the lots do not change (the opening stock of a new shop).
void recordLots(db::Query& q, const Record& record);

// --- Lots and ledger rows taken out by hand or with their document ---

// What a removed lot was, for the operation log.
struct RemovedLot {
    QString code;      // 商品编号
    QString warehouse; // 仓库
};

// The 操作数量 of a removed lot's ledger row: minus what the lot held, in absolute value
// (5 gives -5, -3 gives -3, 0 gives 0).
Currency removedQuantity(Currency held);

// Deletes the lot after writing its ledger row of kind 删除: the lot's own goods and
// warehouse as they are stored, 操作数量 removedQuantity() of what it held, 摘要 summary and
// 操作员, no 单号 (the stock list's deletion). nullopt, writing nothing, when no lot has
// that ID.
std::optional<RemovedLot> removeLot(db::Query& q, qint64 lot, const QString& summary, const QString& operatorName);

// Merges the lots of one product code (商品编号, compared as the database compares text):
// the lot with the highest ID stays, holding the total quantity of all of them and the
// plain average of their 进价 (not weighted; a lot without one does not count), in
// whatever warehouse it lies; the others are deleted. No ledger row. A null code matches
// nothing. True when there were two or more.
bool mergeLots(db::Query& q, const QVariant& code);

// Deletes every lot holding 0 or less, without ledger rows; returns how many.
int removeEmptyLots(db::Query& q);

// Deletes a deleted document's ledger rows of that 分类 and 单号; with keepSummary, its rows
// of that 摘要 stay (another document's rows under the same number). No lot changes.
void unrecord(db::Query& q, const QString& kind, const QString& number,
              const std::optional<QString>& keepSummary = std::nullopt);

// Deletes one ledger row by its 编号 (the stock ledger list's deletion); no lot changes.
void unrecordRow(db::Query& q, const QVariant& row);

} // namespace Stock
