/*
 * Builds the SQL behind the sales reports. The daily part runs its queries on the caller's query
 * object: daySummary reads and closes each result in turn, while openDayRows leaves its result
 * open for the caller. The summary part runs nothing: summaryStatement picks a fixed Shape by mode
 * and detail, then adds the filter, the date range and the grouping, and returns text with bound
 * values. Column names come from the Shape tables, and what the user enters is bound as a
 * parameter.
 */
#include "sales/SalesReports.h"

#include "platform/db/JoinedColumns.h"
#include "platform/db/Query.h"

namespace SalesReports {

namespace {

// The posted sales dated in the range (a placeholder is never posted).
const QString kPosted = QStringLiteral("已过账 <> 0 AND 日期 >= :start AND 日期 <= :end");

// The statement must name its single value v and use :start and :end. It reopens q, so whatever q
// held before has to be read out first.
QString sumText(db::Query& q, const QString& sql, const QDate& start, const QDate& end) {
    q.Open(sql, {{"start", start}, {"end", end}});
    const QString v = q.asString(QStringLiteral("v"));
    q.Close();
    return v;
}

// One statement of the summary query. Columns and grouping are program text; the filter
// and the dates are bound.
struct Shape {
    const char* prefix;
    bool lines; // from 销售记录明细表 (its date column is 短日期 or 时间), else 销售记录表 by 日期
    const char* columns; // the select list
    // Null when the shape has no column to compare; summaryStatement then adds no filter
    // condition.
    const char* filter;  // the column the filter compares
    bool filterByHint;   // the filter's hint (a customer code) instead of its text
    const char* groupBy; // empty: one row per table row
    // Zero-based positions in the select list, to be kept in step with columns. Unused places are
    // 0, so the first column cannot be summed.
    std::array<int, 7> sums;
};

const char* const kLineColumns = "单号, 商品编号, 品名, 规格, 单位, 数量, 单价, 实价, money(SUM(数量 * 实价)) AS 小计";
// Repeats every plain column of kLineColumns; only the computed 小计 stays out. A column added to
// one list belongs in the other too.
const char* const kLineGroup = "单号, 商品编号, 品名, 规格, 单位, 数量, 单价, 实价";

// The shapes are static, so the returned reference stays valid. costColumns matters just for
// product lines, and the supplier mode gives line detail whatever lineDetail says.
const Shape& shapeOf(Mode mode, bool lineDetail, bool costColumns) {
    // The rows are whole sales from the header table, so there is no product column to compare and
    // the filter is null.
    static const Shape productSales{
        " 商品编号-",
        false,
        "单号, 日期, 客户编号, 客户名称, 实收总额, 欠款余额, money(实收总额 - 欠款余额) AS 已收金额, 利润, 收款账户, "
        "件数, 业务员",
        nullptr,
        false,
        "单号, 日期, 客户编号, 客户名称, 实收总额, 欠款余额, 利润, 收款账户, 件数, 业务员",
        {4, 5, 6, 7, 9}};
    static const Shape productLines{
        " 商品编号-", true,  "单号, 商品编号, 品名, 规格, 单位, 数量, 单价, 实价, money(SUM(数量 * 实价)) AS 实价小计",
        "商品编号",   false, kLineGroup,
        {5, 8}};
    static const Shape productCosts{" 商品编号-",
                                    true,
                                    "单号, 商品编号, 品名, 规格, 单位, 数量, 进价, 实价, money(SUM(数量 * 实价)) AS "
                                    "实价小计, money(SUM(数量 * 进价)) AS 进价小计",
                                    "商品编号",
                                    false,
                                    "单号, 商品编号, 品名, 规格, 单位, 数量, 进价, 实价",
                                    {5, 8, 9}};
    // No aggregate in the list, so no grouping: each sale gives its own row. The received amount
    // is a plain difference within that row.
    static const Shape sellerSales{" 业务员-",
                                   false,
                                   "业务员, 单号, 日期, 应收总额, 实收总额, 欠款余额, money(实收总额 - 欠款余额) AS "
                                   "已收金额, 利润, 收款账户, 件数",
                                   "业务员",
                                   false,
                                   "",
                                   {3, 4, 5, 6, 7, 9}};
    // Unlike the other line shapes this one merges across sales, since neither 单号 nor the price is
    // in the group. One seller's 2 pieces at 10 and 3 at 8 become one row with 销量 5 and 实价小计 44; a
    // different 提成率 starts another row.
    static const Shape sellerLines{
        " 业务员-",
        true,
        "商品编号, 商品类别, 品名, 规格, 单位, money(SUM(数量)) AS 销量, money(SUM(数量 * 实价)) "
        "AS 实价小计, 销售员, 提成率",
        "销售员",
        false,
        "商品编号, 商品类别, 品名, 规格, 单位, 销售员, 提成率",
        {5, 6, 8}};
    // Compared with the hint, which holds the customer code, as the filter box's text need not be
    // the code.
    static const Shape customerSales{" 客户编号-",
                                     false,
                                     "单号, 日期, 客户编号, 应收总额, 欠款余额, money(应收总额 - 欠款余额) AS "
                                     "已付金额, 利润, 件数, 收款账户, 业务员",
                                     "客户编号",
                                     true,
                                     "单号, 日期, 客户编号, 应收总额, 欠款余额, 利润, 件数, 收款账户, 业务员",
                                     {3, 4, 5, 6, 7}};
    static const Shape customerLines{" 客户编号-", true, kLineColumns, "客户编号", true, kLineGroup, {5, 8}};
    static const Shape warehouseSales{" 仓库-",
                                      false,
                                      "仓库, 单号, 日期, 客户编号, 应收总额, 欠款余额, money(应收总额 - 欠款余额) AS "
                                      "已付金额, 利润, 件数, 收款账户, 业务员",
                                      "仓库",
                                      false,
                                      "仓库, 单号, 日期, 客户编号, 应收总额, 欠款余额, 利润, 件数, 收款账户, 业务员",
                                      {4, 5, 6, 7, 8}};
    static const Shape warehouseLines{
        " 仓库-",
        true,
        "发货仓库, 单号, 商品编号, 品名, 规格, 单位, 数量, 实价, money(SUM(数量 * 实价)) AS "
        "小计",
        "发货仓库",
        false,
        "发货仓库, 单号, 商品编号, 品名, 规格, 单位, 数量, 实价",
        {6, 8}};
    static const Shape supplierLines{" 供应商编号-", true, kLineColumns, "供应商编号", false, kLineGroup, {5, 8}};
    switch (mode) {
    case Mode::Product:
        return !lineDetail ? productSales : costColumns ? productCosts : productLines;
    case Mode::Salesperson:
        return lineDetail ? sellerLines : sellerSales;
    case Mode::Customer:
        return lineDetail ? customerLines : customerSales;
    case Mode::Warehouse:
        return lineDetail ? warehouseLines : warehouseSales;
    case Mode::Supplier:
        break;
    }
    return supplierLines;
}

} // namespace

DaySummary daySummary(db::Query& q, const QDate& start, const QDate& end) {
    DaySummary s;
    // The posted sales and every saved one of the range in one pass over the index on 日期,
    // which holds the columns summed.
    q.Open(QStringLiteral("SELECT COUNT(CASE WHEN 已过账 <> 0 THEN 1 END) AS n, money(SUM(CASE WHEN 已过账 <> 0 THEN "
                          "实收总额 END)) AS total, money(SUM(CASE WHEN 已过账 <> 0 THEN 实收总额 - 欠款余额 END)) AS "
                          "received, money(SUM(CASE WHEN 仓库 IS NOT NULL THEN 欠款余额 END)) AS owed FROM 销售记录表 "
                          "WHERE 日期 >= :start AND 日期 <= :end"),
           {{"start", start}, {"end", end}});
    // Example: a posted sale of 100 with 30 open and a saved, unposted one with 50 open give count
    // 1, total 100, received 70 and owed 80.
    s.count = q.asString(QStringLiteral("n"));
    s.total = q.asString(QStringLiteral("total"));
    s.received = q.asString(QStringLiteral("received"));
    s.owed = q.asString(QStringLiteral("owed"));
    // Closed before sumText opens the same query object for the next statement.
    q.Close();
    // Selected by the day the receipt was entered, so it may include money for sales dated outside
    // the range.
    s.receipts = sumText(
        q,
        QStringLiteral(
            "SELECT money(SUM(回款金额)) AS v FROM 欠款明细记录表 WHERE 入账日期 >= :start AND 入账日期 <= :end"),
        start, end);
    s.refunds =
        sumText(q,
                QStringLiteral("SELECT money(SUM(金额)) AS v FROM 退货明细记录 WHERE 退款 <> 0 AND 日期 >= :start "
                               "AND 日期 <= :end"),
                start, end);
    return s;
}

// The values go in as they stand: an empty sum leaves nothing between its label and 元, as in 回款:元.
QString daySentence(const QString& start, const QString& end, const DaySummary& s) {
    return QStringLiteral("从") + start + QStringLiteral("到") + end + QStringLiteral("日,有效单:") + s.count +
           QStringLiteral("张,销售额：") + s.total + QStringLiteral("元,已收:") + s.received +
           QStringLiteral("元,未收:") + s.owed + QStringLiteral("元,回款:") + s.receipts + QStringLiteral("元,退款:") +
           s.refunds + QStringLiteral("元");
}

// The LEFT JOIN keeps sales without lines. Ordering by date, then the header's 编号, then the line's
// 编号 keeps the lines of one sale together.
void openDayRows(db::Query& q, const QDate& start, const QDate& end) {
    const QString columns =
        db::joinedColumns(*q.connection(), {QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表")});
    q.Open(QStringLiteral("SELECT %1 FROM 销售记录表 LEFT JOIN 销售记录明细表 ON 销售记录表.单号 = 销售记录明细表.单号 "
                          "WHERE 销售记录表.日期 >= :start AND 销售记录表.日期 <= :end AND 销售记录表.已过账 <> 0 "
                          "ORDER BY 销售记录表.日期, 销售记录表.编号, 销售记录明细表.编号")
               .arg(columns),
           {{"start", start}, {"end", end}});
}

const std::array<QString, 5>& modeTexts() {
    static const std::array<QString, 5> texts{QStringLiteral("按仓库"), QStringLiteral("按供应商编号"),
                                              QStringLiteral("按客户编号"), QStringLiteral("按商品编号"),
                                              QStringLiteral("按业务员")};
    return texts;
}

std::optional<Mode> modeOf(const QString& text) {
    // Must follow the order of modeTexts, since the index of the matching text picks the mode.
    const Mode modes[] = {Mode::Warehouse, Mode::Supplier, Mode::Customer, Mode::Product, Mode::Salesperson};
    for (size_t i = 0; i < modeTexts().size(); ++i)
        if (text == modeTexts()[i])
            return modes[i];
    return std::nullopt;
}

Statement summaryStatement(const Request& r) {
    const Shape& shape = shapeOf(r.mode, r.lineDetail, r.costColumns);
    Statement s;
    // The title shows the filter's text even where the hint is the value bound.
    s.title = QString::fromUtf8(shape.prefix) + r.filter;
    s.sumColumns = shape.sums;
    const QString table = shape.lines ? QStringLiteral("销售记录明细表") : QStringLiteral("销售记录表");
    // byWriteTime has an effect on line shapes only; per-sale shapes compare 日期.
    const QString date = !shape.lines    ? QStringLiteral("日期")
                         : r.byWriteTime ? QStringLiteral("时间")
                                         : QStringLiteral("短日期");
    s.sql = QStringLiteral("SELECT %1 FROM %2 WHERE 已过账 <> 0").arg(QString::fromUtf8(shape.columns), table);
    // Only the exact text 全部 lifts the filter. An empty text is bound and compared like any other
    // value.
    if (shape.filter && r.filter != u"全部") {
        s.sql += QStringLiteral(" AND %1 = :filter").arg(QString::fromUtf8(shape.filter));
        s.params.emplace_back(QStringLiteral("filter"), shape.filterByHint ? r.filterHint : r.filter);
    }
    // One arg call fills both places of %1 with the same date column.
    s.sql += QStringLiteral(" AND %1 >= :start AND %1 <= :end").arg(date);
    s.params.emplace_back(QStringLiteral("start"), r.start);
    s.params.emplace_back(QStringLiteral("end"), r.end);
    // Looks at the first character, so groupBy has to be an empty string, not null, when there is
    // no grouping.
    if (*shape.groupBy)
        s.sql += QStringLiteral(" GROUP BY ") + QString::fromUtf8(shape.groupBy);
    return s;
}

} // namespace SalesReports
