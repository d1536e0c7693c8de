/*
 * Counts and lists what needs attention: stock outside its limits, unpaid sales, low accounts and
 * birthdays, and puts the figures on a button or labels. The count functions set a statement on q,
 * read one number and close it, while the open functions leave q open on the rows for the caller.
 * Count and list of a stock or sales reminder are built from the same SQL text, so they agree on
 * what qualifies. The show functions catch db::Error, report it and return false with the widgets
 * unchanged.
 */
#include "core/ledgers/StockReminders.h"

#include "core/database/KeptCounts.h"
#include "platform/Prompt.h"

#include <QAbstractButton>
#include <QLabel>

namespace StockReminders {

namespace {

// Sets of equal lots; the quantities are summed with money() so that 0.1 + 0.2 meets a
// limit of 0.3 exactly.
const QString lowStockGroups = QStringLiteral("SELECT 商品编号, 品名, 规格, 单价, 库存下限, money(SUM(数量)) AS 库存数 "
                                              "FROM 库存表 GROUP BY 商品编号, 品名, 规格, 单价, 库存下限 "
                                              "HAVING money(SUM(数量)) < 库存下限");
// The limit is part of the grouping, so lots of one product with different limits or prices are
// judged separately. Two equal lots of 3 and 4 make 7, listed for a limit of 6 but not for 7. A
// NULL limit makes the comparison NULL and drops the group.
const QString overStockGroups =
    QStringLiteral("SELECT 商品编号, 品名, 规格, 单价, 库存上限, money(SUM(数量)) AS 库存数 "
                   "FROM 库存表 GROUP BY 商品编号, 品名, 规格, 单价, 库存上限 "
                   "HAVING money(SUM(数量)) > 库存上限");
const QString groupOrder = QStringLiteral(" ORDER BY 商品编号, 品名, 规格, 单价");

// A placeholder (reserved number, 仓库 still NULL) is no sale.
const QString unpaidSalesWhere = QStringLiteral(" FROM 销售记录表 WHERE 已清款 = 0 AND 仓库 IS NOT NULL");

// Expects the statement and its parameters to be set already; closes q so that the next count can
// reuse it.
int count(db::Query& q) {
    q.Open();
    const int n = int(q.value(0, 0).toLongLong());
    q.Close();
    return n;
}

QString countText(const QString& head, int n) {
    return head + QString::number(n) + QStringLiteral(" 张");
}

} // namespace

// Prefers the kept count, which spares grouping the whole lot table; without one the full query
// runs.
int LowStockTally::count(db::Query& q) {
    if (const std::optional<int> kept = KeptCounts::lowStockCount(q))
        return *kept;
    return lowStockCount(q);
}

int lowStockCount(db::Query& q) {
    // The grouped query is wrapped so that COUNT(*) counts groups; placed directly in it, it would
    // count the lots inside each group.
    q.setStatement(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(lowStockGroups));
    return count(q);
}

int overStockCount(db::Query& q) {
    q.setStatement(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(overStockGroups));
    return count(q);
}

int unpaidSalesCount(db::Query& q) {
    q.setStatement(QStringLiteral("SELECT COUNT(*)") + unpaidSalesWhere);
    return count(q);
}

int lowAccountCount(db::Query& q, double limit) {
    // Strictly below: an account holding exactly the limit is not counted. openLowAccounts uses
    // the same condition and must change with it.
    q.setStatement(QStringLiteral("SELECT COUNT(*) FROM 现金银行表 WHERE 金额 < :str1"));
    q.setParam(QStringLiteral("str1"), limit);
    return count(q);
}

void openLowStock(db::Query& q) {
    q.setStatement(lowStockGroups + groupOrder);
    q.Open();
}

void openOverStock(db::Query& q) {
    q.setStatement(overStockGroups + groupOrder);
    q.Open();
}

void openUnpaidSales(db::Query& q) {
    q.setStatement(QStringLiteral("SELECT 日期, 单号, 客户名称, 客户编号, 实收总额, 欠款余额, 付款日期") +
                   unpaidSalesWhere + QStringLiteral(" ORDER BY 编号"));
    q.Open();
}

void openLowAccounts(db::Query& q, double limit) {
    q.setStatement(QStringLiteral("SELECT 编号, 帐号名称, 金额 FROM 现金银行表 WHERE 金额 < :str1 ORDER BY 编号"));
    q.setParam(QStringLiteral("str1"), limit);
    q.Open();
}

// Example: born 1990-05-20 with today 2024-05-18, substr gives -05-20, the date becomes 2024-05-20
// and 距离生日 is 2. A birthday already past this year gives a negative number, so it sorts before the
// coming ones; rows without a value come last.
void openBirthdays(db::Query& q, const QDate& today) {
    // This year's birthday is the year followed by "-MM-dd" of 出生日期; 29 February in
    // another year counts as 1 March. A missing or short date gives no value (a bare
    // year would read as a Julian day number).
    q.setStatement(QStringLiteral("SELECT 工号, 姓名, 部门, 职位, 出生日期, "
                                  "CASE WHEN length(出生日期) >= 10 THEN CAST(round(julianday(:str1 || "
                                  "substr(出生日期, 5, 6)) - julianday(:str2)) AS INTEGER) END AS 距离生日 "
                                  "FROM 员工资料表 ORDER BY 距离生日 IS NULL, 距离生日, ID"));
    // Bound as four-digit text because SQL joins it to the month and day, and julianday() needs a
    // full yyyy-MM-dd.
    q.setParam(QStringLiteral("str1"), QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0')));
    q.setParam(QStringLiteral("str2"), today);
    q.Open();
}

QString lowStockCaption(int count) {
    return QStringLiteral("库存不足商品[%1]").arg(count);
}

// Without a tally the count is always taken from the lots. A null button is allowed: the query
// still runs and the result still tells whether it succeeded.
bool showLowStock(db::Query& q, QAbstractButton* button, LowStockTally* tally) {
    int n = 0;
    try {
        n = tally ? tally->count(q) : lowStockCount(q);
        q.Close();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    if (button) {
        button->setText(lowStockCaption(n));
        QPalette p = button->palette();
        // Black is set explicitly at 0, otherwise the red of an earlier call would stay after the
        // stock was refilled.
        const QColor colour = n == 0 ? QColor(Qt::black) : QColor(Qt::red);
        p.setColor(QPalette::ButtonText, colour);
        p.setColor(QPalette::WindowText, colour);
        button->setPalette(p);
    }
    return true;
}

SalesLabels salesLabels(db::Query& q, const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    // Binds the dates by position: the first becomes :str1, the second :str2.
    auto countRows = [&q](const QString& sql, const QVariantList& dates) {
        q.setStatement(sql);
        for (int i = 0; i < dates.size(); ++i)
            q.setParam(QStringLiteral("str%1").arg(i + 1), dates.at(i));
        return count(q);
    };
    SalesLabels l;
    l.label1 = countText(
        QStringLiteral("本月有效订单共："),
        countRows(QStringLiteral("SELECT COUNT(*) FROM 销售记录表 WHERE 日期 >= :str1 AND 已过账 <> 0"), {monthStart}));
    // A half-open range: on 2024-03-15 it runs from 2024-02-01 up to but not including 2024-03-01,
    // so sales at any hour of the last day count. In January addMonths(-1) moves to December of
    // the year before.
    l.label5 = countText(QStringLiteral("上月有效订单共："),
                         countRows(QStringLiteral("SELECT COUNT(*) FROM 销售记录表 WHERE 日期 >= :str1 AND 已过账 <> 0 "
                                                  "AND 日期 < :str2"),
                                   {monthStart.addMonths(-1), monthStart}));
    // There is no upper bound, so sales dated after today count here too, as they do in the
    // month's figure.
    l.label2 = countText(
        QStringLiteral("今天有效订单共："),
        countRows(QStringLiteral("SELECT COUNT(*) FROM 销售记录表 WHERE 日期 >= :str1 AND 已过账 <> 0"), {today}));
    // An equality with yesterday's midnight: a sale stamped at 23:00 yesterday is not counted.
    l.label6 = countText(QStringLiteral("昨天有效订单共："),
                         countRows(QStringLiteral("SELECT COUNT(*) FROM 销售记录表 WHERE 日期 = :str1 AND 已过账 <> 0"),
                                   {today.addDays(-1)}));
    l.label4 = countText(
        QStringLiteral("本月收支科目共："),
        countRows(QStringLiteral("SELECT COUNT(*) FROM 临时收支表 WHERE 日期 >= :str1 AND 有效 <> 0"), {monthStart}));
    q.Close();
    return l;
}

// The labels come in the order 1, 5, 2, 6, 4; all have the same type, so a swapped argument would
// compile and show the wrong text.
bool showSalesLabels(db::Query& q, const QDate& today, QLabel* label1, QLabel* label5, QLabel* label2, QLabel* label6,
                     QLabel* label4) {
    SalesLabels l;
    try {
        l = salesLabels(q, today);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    // Built only after all five counts have succeeded, so the labels never show a mix of old and
    // new figures.
    const std::pair<QLabel*, const QString*> targets[] = {
        {label1, &l.label1}, {label5, &l.label5}, {label2, &l.label2}, {label6, &l.label6}, {label4, &l.label4}};
    for (const auto& [label, text] : targets)
        if (label)
            label->setText(*text);
    return true;
}

} // namespace StockReminders
