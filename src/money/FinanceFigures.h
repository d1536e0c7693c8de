#pragma once
// The figures of the financial overview (five current totals of the business) and of the
// business analysis (the documents of a date range, for all warehouses or one), each an
// aggregate statement with bound values; a sum over no rows is 0. Only filled document
// headers count (a placeholder is nobody's document yet).
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace db {
class Query;
}

namespace FinanceFigures {

struct OverviewRow {
    QString name; // 名称
    Currency total;
};
// 销售单客户欠款总额, 未付供应商总额 (made negative), 固定资产现价, 库存商品总价(进价*数量), 资金总额.
// Throws db::Error.
std::vector<OverviewRow> overview(db::Query& q);

// The warehouse choice that sets no warehouse condition.
QString allWarehouses(); // "所有仓库"

enum Figure {
    // 销售情况
    SaleCount,
    SaleQuantity,
    SaleAmount,
    SaleReturnCount,
    SaleReturnQuantity,
    SaleReturnAmount,
    SaleNetCount,
    SaleNetQuantity,
    SaleTotal,
    // 应付应收
    ReceivableCount,
    ReceivableAmount,
    PayableCount,
    PayableAmount,
    // 盘点报损
    StocktakeCount,
    LossQuantity,
    LossAmount,
    GainQuantity,
    GainAmount,
    // 进货情况
    PurchaseCount,
    PurchaseQuantity,
    PurchaseAmount,
    PurchaseReturnCount,
    PurchaseReturnQuantity,
    PurchaseReturnAmount,
    PurchaseNetCount,
    PurchaseNetQuantity,
    PurchaseTotal,
    // 调拨和拆装
    TransferCount,
    TransferOut,
    TransferIn,
    // 其它收支
    OtherCount,
    OtherIncome,
    OtherExpense,
    // 库存状况
    StockQuantity,
    StockCost,
    StockValue,
    // 财务状况
    SalesCost,
    SalesProfit,
    TotalProfit,
    FigureCount
};
using Figures = std::array<Currency, FigureCount>;

// Computes every figure in the order of the enumeration; shown (when given) receives each
// one as soon as it is known, so an error leaves the figures before it in place. Dates
// are inclusive at both ends. Throws db::Error or CurrencyOverflow.
Figures analyse(db::Query& q, const QDate& from, const QDate& to, const QString& warehouse,
                const std::function<void(Figure, Currency)>& shown = {});

// A figure as the window and the print show it (shortest number form).
QString text(Currency value);

// The printed page's text lines from the figure texts.
QStringList printLines(const std::array<QString, FigureCount>& t);

// "上 月": the first of the previous calendar month and the first of this one.
std::pair<QDate, QDate> lastMonth(const QDate& today);

} // namespace FinanceFigures
