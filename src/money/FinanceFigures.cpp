/*
 * Computes business totals by running aggregate SELECT statements and formats them for display and
 * print. Both overview and analyse go through aggregate, which turns one result row into a list of
 * amounts. analyse stores its results in an array indexed by Figure, so the column order of a
 * statement has to match the order of the enumeration. Derived figures such as net counts and
 * profits are read back from that array and must come after the statements that fill their
 * operands.
 */
#include "money/FinanceFigures.h"

#include "platform/NumberFormat.h"
#include "platform/db/Query.h"

#include <QVariant>

namespace FinanceFigures {
namespace {

using Params = std::vector<std::pair<QString, QVariant>>;

// The columns of one aggregate row, null as 0.
std::vector<Currency> aggregate(db::Query& q, const QString& sql, const Params& params) {
    // The query object is shared by successive statements, so the previous result and its
    // parameters are cleared before the new text is set.
    q.Close();
    q.clearParams();
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.Open();
    std::vector<Currency> out;
    // Yields one entry per selected column even when no row came back, so callers may index the
    // result by column. A null, as SUM gives over no rows, becomes 0.
    for (int c = 0; c < int(q.fieldNames().size()); ++c)
        out.push_back(q.IsEmpty() ? Currency() : Currency::fromValue(q.value(0, c)).value_or(Currency()));
    q.Close();
    return out;
}

// For statements with a single column; at(0) would throw if there were none.
Currency one(db::Query& q, const QString& sql, const Params& params = {}) {
    return aggregate(q, sql, params).at(0);
}

} // namespace

std::vector<OverviewRow> overview(db::Query& q) {
    std::vector<OverviewRow> rows;
    rows.push_back({QStringLiteral("销售单客户欠款总额"),
                    one(q, QStringLiteral("SELECT SUM(欠款余额) FROM 销售记录表 WHERE 已清款 = 0"))});
    // The debt is shown as a negative amount whatever sign the sum has: 500 becomes -500, and -500
    // stays as it is.
    const Currency payable = one(q, QStringLiteral("SELECT SUM(欠款余额) FROM 采购明细表 WHERE 已清款 = 0"));
    rows.push_back({QStringLiteral("未付供应商总额"), payable < Currency() ? payable : -payable});
    rows.push_back({QStringLiteral("固定资产现价"), one(q, QStringLiteral("SELECT SUM(资产现价) FROM 固定资产表"))});
    // Lots with a quantity of 0 or below are left out, so a negative lot does not lower the stock
    // value.
    rows.push_back({QStringLiteral("库存商品总价(进价*数量)"),
                    one(q, QStringLiteral("SELECT money(SUM(数量 * 进价)) FROM 库存表 WHERE 数量 > 0"))});
    rows.push_back({QStringLiteral("资金总额"), one(q, QStringLiteral("SELECT SUM(金额) FROM 现金银行表"))});
    return rows;
}

QString allWarehouses() {
    return QStringLiteral("所有仓库");
}

// The statements run one by one, and each result is stored and reported before the next starts.
// Moving a block changes the order in which shown is called and can make a derived figure read an
// operand that is still 0.
Figures analyse(db::Query& q, const QDate& from, const QDate& to, const QString& warehouse,
                const std::function<void(Figure, Currency)>& shown) {
    Figures f{};
    const bool all = warehouse == allWarehouses();
    // Stores before it reports, so the array already holds the value when the callback runs.
    const auto put = [&](Figure at, Currency v) {
        f[at] = v;
        if (shown)
            shown(at, v);
    };
    // One statement over table, in range on dateColumn, with the warehouse condition on
    // warehouseColumn (none when empty or for all warehouses); its columns fill the
    // figures from first on.
    const auto run = [&](Figure first, const QString& columns, const char* table, const char* dateColumn,
                         const QString& condition, const char* warehouseColumn) {
        // %3 occurs twice and both places receive the date column. Table and column names are
        // fixed texts from the calls below; dates and warehouse are bound as parameters.
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= :from AND %3 <= :to")
                          .arg(columns, QString::fromUtf8(table), QString::fromUtf8(dateColumn));
        Params params{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
        if (!condition.isEmpty())
            sql += QStringLiteral(" AND ") + condition;
        // Passing nullptr as the warehouse column keeps a figure independent of the chosen
        // warehouse.
        if (!all && warehouseColumn) {
            sql += QStringLiteral(" AND %1 = :w").arg(QString::fromUtf8(warehouseColumn));
            params.emplace_back(QStringLiteral("w"), warehouse);
        }
        const std::vector<Currency> values = aggregate(q, sql, params);
        // Column i lands on first + i. Starting at SaleCount, three columns fill SaleCount,
        // SaleQuantity and SaleAmount; a fourth would overwrite SaleReturnCount.
        for (size_t i = 0; i < values.size(); ++i)
            put(Figure(first + int(i)), values[i]);
    };
    // Sales are filtered by 已过账, purchases and other income by 有效; the return, stocktaking and
    // transfer headers are recognised by a warehouse that is not null.
    const QString posted = QStringLiteral("已过账 <> 0");
    const QString effective = QStringLiteral("有效 <> 0");

    run(SaleCount, QStringLiteral("COUNT(*), SUM(件数), SUM(实收总额)"), "销售记录表", "日期", posted, "仓库");
    run(SaleReturnCount, QStringLiteral("COUNT(*), SUM(件数)"), "退货明细记录", "日期",
        QStringLiteral("收货仓库 IS NOT NULL"), "收货仓库");
    // Needs its own statement because of the narrower condition: returns without a refund count in
    // number and quantity but not in the amount.
    run(SaleReturnAmount, QStringLiteral("SUM(金额)"), "退货明细记录", "日期",
        QStringLiteral("收货仓库 IS NOT NULL AND 退款 <> 0"), "收货仓库");
    // Net figures are sales less returns: 20 sales and 3 returns give 17.
    put(SaleNetCount, f[SaleCount] - f[SaleReturnCount]);
    put(SaleNetQuantity, f[SaleQuantity] - f[SaleReturnQuantity]);
    put(SaleTotal, f[SaleAmount]);

    // Restricted to sales not yet settled, so these two figures cover a subset of the sales
    // counted above.
    run(ReceivableCount, QStringLiteral("COUNT(*), SUM(欠款余额)"), "销售记录表", "日期",
        posted + QStringLiteral(" AND 已清款 = 0"), "仓库");
    run(PayableCount, QStringLiteral("COUNT(*), SUM(欠款余额)"), "采购明细表", "日期",
        effective + QStringLiteral(" AND 已清款 = 0"), "仓库");

    // The five sums must stay in the order count, loss quantity, loss amount, gain quantity, gain
    // amount, as the enumeration has them.
    run(StocktakeCount, QStringLiteral("COUNT(*), SUM(损失总量), SUM(损失总额), SUM(盘盈总量), SUM(盘盈总额)"),
        "盘点记录表", "盘点日期", QStringLiteral("盘点仓库 IS NOT NULL"), "盘点仓库");

    run(PurchaseCount, QStringLiteral("COUNT(*), SUM(件数), SUM(本次总额)"), "采购明细表", "日期", effective, "仓库");
    run(PurchaseReturnCount, QStringLiteral("COUNT(*), SUM(件数)"), "采购退货表", "日期",
        QStringLiteral("退货仓库 IS NOT NULL"), "退货仓库");
    // Split from the count for the same reason as the sales returns: only refunded returns carry
    // an amount here.
    run(PurchaseReturnAmount, QStringLiteral("SUM(金额)"), "采购退货表", "日期",
        QStringLiteral("退货仓库 IS NOT NULL AND 退款 <> 0"), "退货仓库");
    put(PurchaseNetCount, f[PurchaseCount] - f[PurchaseReturnCount]);
    put(PurchaseNetQuantity, f[PurchaseQuantity] - f[PurchaseReturnQuantity]);
    put(PurchaseTotal, f[PurchaseAmount]);

    const QString filledTransfer = QStringLiteral("目标仓库 IS NOT NULL");
    run(TransferCount, QStringLiteral("COUNT(*)"), "调拨表", "日期", filledTransfer, nullptr);
    if (all) {
        // Across all warehouses, whatever leaves one enters another, so the same sum is selected
        // twice to fill TransferOut and TransferIn.
        run(TransferOut, QStringLiteral("SUM(件数), SUM(件数)"), "调拨表", "日期", filledTransfer, nullptr);
    } else {
        // For one warehouse the direction matters, and the detail rows name both ends. With 5
        // pieces moved from A to B, A shows 5 out and 0 in, B the reverse.
        run(TransferOut, QStringLiteral("SUM(调拨数)"), "调拨明细表", "日期", {}, "来源仓库");
        run(TransferIn, QStringLiteral("SUM(调拨数)"), "调拨明细表", "日期", {}, "目标仓库");
    }

    run(OtherCount, QStringLiteral("COUNT(*), SUM(收入总额), SUM(支出总额)"), "临时收支表", "日期", effective, nullptr);

    // The stock as it stands, without a date.
    const QString stock =
        QStringLiteral("SELECT SUM(数量), money(SUM(数量 * 进价)), money(SUM(数量 * 单价)) FROM 库存表");
    // Does not use run, which would add a date range. For all warehouses, lots with a null or
    // empty warehouse are excluded.
    const std::vector<Currency> s =
        all ? aggregate(q, stock + QStringLiteral(" WHERE 仓库 IS NOT NULL AND 仓库 <> ''"), {})
            : aggregate(q, stock + QStringLiteral(" WHERE 仓库 = :w"), {{QStringLiteral("w"), warehouse}});
    put(StockQuantity, s[0]);
    put(StockCost, s[1]);
    put(StockValue, s[2]);

    run(SalesCost, QStringLiteral("SUM(进价总额)"), "销售记录表", "日期", posted, nullptr);
    put(SalesProfit, f[SaleTotal] - f[SalesCost]);
    // Adds other income to the sales profit and subtracts other expense: 300 + 50 - 20 gives 330.
    // Both profits depend on figures put earlier.
    put(TotalProfit, f[SalesProfit] + f[OtherIncome] - f[OtherExpense]);
    return f;
}

// The conversion to double serves the display only; the calculations above stay in Currency.
QString text(Currency value) {
    return formatNumber(value.toDouble());
}

// Takes finished texts indexed by Figure and does no arithmetic. The sections follow the page
// layout, not the enumeration: purchases come before sales, for instance. An entry left empty
// prints its label with nothing after it.
QStringList printLines(const std::array<QString, FigureCount>& t) {
    return {
        QStringLiteral("=====进货情况====="),
        QStringLiteral("进货单量：") + t[PurchaseCount] + QStringLiteral(" 进货数量：") + t[PurchaseQuantity] +
            QStringLiteral(" 进货金额：") + t[PurchaseAmount],
        QStringLiteral("退货单量：") + t[PurchaseReturnCount] + QStringLiteral(" 退货数量：") +
            t[PurchaseReturnQuantity] + QStringLiteral(" 退货金额：") + t[PurchaseReturnAmount],
        QStringLiteral("合    计：") + t[PurchaseNetCount] + QStringLiteral(" 总    量：") + t[PurchaseNetQuantity] +
            QStringLiteral(" 进货总额：") + t[PurchaseTotal],
        QStringLiteral("=====销售情况====="),
        QStringLiteral("销售单数：") + t[SaleCount] + QStringLiteral(" 销售数量：") + t[SaleQuantity] +
            QStringLiteral(" 销售金额：") + t[SaleAmount],
        QStringLiteral("退货单量：") + t[SaleReturnCount] + QStringLiteral(" 退货数量：") + t[SaleReturnQuantity] +
            QStringLiteral(" 退货金额：") + t[SaleReturnAmount],
        QStringLiteral("合    计：") + t[SaleNetCount] + QStringLiteral(" 总    量：") + t[SaleNetQuantity] +
            QStringLiteral(" 销售总额：") + t[SaleTotal],
        QStringLiteral("=====库存调拨====="),
        QStringLiteral("调拨单数：") + t[TransferCount] + QStringLiteral(" 调出数量：") + t[TransferOut] +
            QStringLiteral(" 调入数量：") + t[TransferIn],
        QStringLiteral("=====盘点报损====="),
        QStringLiteral("盘点单数：") + t[StocktakeCount] + QStringLiteral(" 报损数量：") + t[LossQuantity] +
            QStringLiteral(" 报损金额：") + t[LossAmount],
        QStringLiteral("报溢数量：") + t[GainQuantity] + QStringLiteral(" 报溢金额：") + t[GainAmount],
        QStringLiteral("=====其它收支====="),
        QStringLiteral("其它收入单数：") + t[OtherCount] + QStringLiteral(" 其它收入总额：") + t[OtherIncome] +
            QStringLiteral(" 其它支出总额：") + t[OtherExpense],
        QStringLiteral("=====应收应付====="),
        QStringLiteral("供应商应付单数：") + t[PayableCount] + QStringLiteral(" 客户未收单数：") + t[ReceivableCount],
        QStringLiteral("供货商应付金额：") + t[PayableAmount] + QStringLiteral(" 客户未收金额：") + t[ReceivableAmount],
        QStringLiteral("=====库存状况====="),
        QStringLiteral("库存总量：") + t[StockQuantity] + QStringLiteral(" 库存总进价：") + t[StockCost] +
            QStringLiteral(" 库存总单价：") + t[StockValue],
        QStringLiteral("=====财务状况====="),
        QStringLiteral("销售成本：") + t[SalesCost] + QStringLiteral(" 销售总利润：") + t[SalesProfit] +
            QStringLiteral(" 销售收支总利润：") + t[TotalProfit],
        QStringLiteral("=================="),
    };
}

// The day of the month has no influence: 15 March 2024 gives 1 February and 1 March 2024.
// addMonths also crosses the year, so a day in January leads to 1 December of the year before.
std::pair<QDate, QDate> lastMonth(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return {first.addMonths(-1), first};
}

} // namespace FinanceFigures
