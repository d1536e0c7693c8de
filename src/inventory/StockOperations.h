#pragma once
// What the stock list and the stock ledger need besides their windows: the low-stock
// shading of a row, the statement of the flow tracing and the list window that owns the
// source document of a ledger row. Their writes (deleting a lot, merging a product's lots,
// removing the empty ones) are stock movements (core/ledgers/StockMovement).
#include "platform/Currency.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Query;
}

namespace StockOperations {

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

// "列表库存重叠" over the listed lots, given by their 商品编号 in the order listed: each product
// is merged (Stock::mergeLots: its lots in every warehouse) once, at its first listed lot,
// codes compared as the database compares them; a later lot of a product merged already, or
// one without a code, changes nothing. atLot(i), when given, is told as the i-th listed lot
// (from 0) is reached. Inside the caller's transaction.
void mergeListedLots(db::Query& q, const std::vector<QVariant>& codes, const std::function<void(qsizetype)>& atLot);

} // namespace StockOperations
