#pragma once
// The stock list's and the stock ledger's operations on the database, without a
// window: deleting one stock batch with its ledger row, merging a product's batches,
// removing the empty ones, the low-stock shading of a row, the statement of the flow
// tracing and the list window that owns the source document of a ledger row. The
// callers run the writes inside one transaction.
#include "platform/Currency.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Query;
}

namespace StockOperations {

// The 操作数量 of the ledger row written when a batch is deleted: minus the absolute
// value of the batch's quantity (5 gives -5, -3 gives -3, 0 gives 0).
Currency deletedQuantity(Currency quantity);

// What a deleted batch was, for the operation log.
struct DeletedBatch {
    QString code;      // 商品编号
    QString warehouse; // 仓库
};

// Writes the 库存明细账 row of kind "删除" for the 库存表 batch with that ID (no 单号)
// and deletes the batch, on q. Nothing is written when no batch has that ID.
std::optional<DeletedBatch> deleteBatch(db::Query& q, qint64 id, const QString& operatorName);

// Merges the batches of one product code (商品编号, compared as the database compares
// text): the batch with the highest ID stays, with the total quantity of all of them and
// the plain average of their 进价 (not weighted), in whatever warehouse it lies; the
// others are deleted. A null code matches nothing. True when there were two or more.
bool mergeProduct(db::Query& q, const QVariant& code);

// Deletes every batch whose 数量 is 0 or less; returns how many.
int purgeEmptyBatches(db::Query& q);

// The background of a stock list row.
enum class Shade {
    None,  // the grid's white
    Low,   // 数量 not above the low-stock setting
    Empty, // 数量 not above 0 (wins over Low)
};
// A null or empty quantity counts as 0.
Shade shadeOf(const QVariant& quantity, Currency lowLimit);
QColor shadeColour(Shade shade); // invalid for None

// The code box's text that traces every product.
QString allProducts();
// Sets q (closed, parameters cleared) to the ledger rows of one product code, or of all
// products when code is allProducts(), with 时间 >= from and 时间 <= to (both at
// midnight, so movements later on the end day are outside). The code is compared as it
// stands, blanks included. No order.
void setTraceStatement(db::Query& q, const QString& code, const QDate& from, const QDate& to);

// The list window that opens the source document of a ledger row of kind 分类
// (through ListWindow::openDocument), and the header table that list shows.
struct SourceList {
    QString window; // registry name
    QString table;
};
// nullopt for the kinds that have no source document (盘点, 调入, 调出, 拆装, 删除 ...).
std::optional<SourceList> sourceListOf(const QString& kind);

} // namespace StockOperations
