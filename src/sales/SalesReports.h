#pragma once
// The sales reports over a date range (both days included, dates without a time of day):
// the daily report's totals, its summary sentence and its rows of posted sales with their
// lines, and the statements of the sales summary query by warehouse, supplier, customer,
// product or salesperson, per sale or as line detail.
#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Query;
}

namespace SalesReports {

// --- Daily sales report ---

// The range's values as text; an empty sum (no rows) is an empty text.
struct DaySummary {
    QString count;    // 订单量: the posted sales
    QString total;    // 销售总额: Σ 实收总额 of the posted sales
    QString received; // 已收金额: Σ (实收总额 - 欠款余额) of the posted sales
    QString owed;     // 未收余额: Σ 欠款余额 of every saved sale, posted or not
    QString receipts; // 回款总额: Σ 回款金额 of the receipts entered (入账日期) in the range
    QString refunds;  // 退款总额: Σ 金额 of the refunded returns
};
// Throws db::Error.
DaySummary daySummary(db::Query& q, const QDate& start, const QDate& end);
// "从<start>到<end>日,有效单:<count>张,销售额：<total>元,已收:<received>元,未收:<owed>元,回款:
// <receipts>元,退款:<refunds>元".
QString daySentence(const QString& start, const QString& end, const DaySummary& s);
// Opens q on the range's posted sales joined with their lines (a sale without lines gives
// one row); the columns both tables have are named "表.列". Throws db::Error.
void openDayRows(db::Query& q, const QDate& start, const QDate& end);

// --- Sales summary query ---

enum class Mode { Warehouse, Supplier, Customer, Product, Salesperson };
// The modes' texts in the order of the mode box.
const std::array<QString, 5>& modeTexts();
// The mode a text names; nullopt for any other text.
std::optional<Mode> modeOf(const QString& text);

struct Request {
    Mode mode = Mode::Product;
    bool lineDetail = false;  // 商品明细汇总
    bool byWriteTime = false; // 以前的查询方式: lines compared by 时间 instead of 短日期
    bool costColumns = false; // the product lines with 进价 and 进价小计
    QString filter;           // the filter box's text; "全部": no filter
    QString filterHint;       // the filter box's hint (the customer code of the last pick)
    QDate start, end;
};

// A statement for the query viewer: its title, text and bound values, and the sum footers.
struct Statement {
    QString title;
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
    std::array<int, 7> sumColumns{}; // design indexes; 0: none
};
Statement summaryStatement(const Request& r);

} // namespace SalesReports
