#include "sales/ReportCentre.h"

#include "platform/db/Query.h"

#include <QHash>

namespace ReportCentre {

namespace {

// Each statement groups every table it reads once and joins the grouped sums on the
// report's key (a value that finds no group gets empty sums, as a NULL key always does);
// texts compare as the columns do, without regard to case.

// Sales and returns by one header column (业务员, 部门): pieces and amounts of the posted
// sales, and of every return bearing the same value.
QString byHeaderColumn(const QString& column) {
    return QStringLiteral(
               "SELECT s.%1, s.销售量, s.销售金额, r.退货量, r.退货金额 FROM (SELECT %1, money(SUM(件数)) AS "
               "销售量, money(SUM(实收总额)) AS 销售金额 FROM 销售记录表 WHERE 已过账 <> 0 GROUP BY %1) s LEFT "
               "JOIN (SELECT %1, money(SUM(件数)) AS 退货量, money(SUM(金额)) AS 退货金额 FROM 退货明细记录 "
               "GROUP BY %1) r ON r.%1 = s.%1 ORDER BY s.%1")
        .arg(column);
}

// The ledger's movements of one kind per product, with the product's stock now.
QString ledgerKind(const QString& kind, const QString& quantity, const QString& column) {
    return QStringLiteral(
               "SELECT l.商品编号, l.%3, k.现存量 FROM (SELECT 商品编号, money(SUM(%2)) AS %3 FROM 库存明细账 "
               "WHERE 分类 = '%1' GROUP BY 商品编号) l LEFT JOIN (SELECT 商品编号, money(SUM(数量)) AS 现存量 "
               "FROM 库存表 GROUP BY 商品编号) k ON k.商品编号 = l.商品编号 ORDER BY l.商品编号")
        .arg(kind, quantity, column);
}

// The posted sales per month and one more header column.
QString monthly(const QString& columns) {
    return QStringLiteral("SELECT strftime('%Y-%m', 日期) AS 月份, %1, money(SUM(件数)) AS 销售量, "
                          "money(SUM(实收总额)) AS 销售金额 FROM 销售记录表 WHERE 已过账 <> 0 GROUP BY 月份, %1 "
                          "ORDER BY 月份, %1")
        .arg(columns);
}

// Each product's newest snapshot row: the highest 编号 of its code, with that row's 日期
// and 数量, and the day after it (起).
QString newestSnapshots() {
    return QStringLiteral(
        "SELECT 商品编号, MAX(编号) AS 编号, 日期, 数量, date(日期, '+1 day') AS 起 FROM 结存明细表 GROUP "
        "BY 商品编号");
}

const QHash<QString, QString>& statements() {
    static const QHash<QString, QString> s{
        {QStringLiteral("销售汇总报表"),
         QStringLiteral(
             "SELECT d.商品编号, d.品名, d.单位, d.销售量, d.销售金额, r.退货量, r.退货金额 FROM (SELECT 商品编号, "
             "品名, 单位, money(SUM(数量)) AS 销售量, money(SUM(数量 * 单价)) AS 销售金额 FROM 销售记录明细表 WHERE "
             "已过账 <> 0 GROUP BY 商品编号, 品名, 单位) d LEFT JOIN (SELECT 商品编号, money(SUM(数量)) AS 退货量, "
             "money(SUM(数量 * 单价)) AS 退货金额 FROM 退货明细记录表 GROUP BY 商品编号) r ON r.商品编号 = "
             "d.商品编号 ORDER BY d.商品编号, d.品名, d.单位")},
        {QStringLiteral("销售按业务员汇总"), byHeaderColumn(QStringLiteral("业务员"))},
        {QStringLiteral("销售按部门汇总"), byHeaderColumn(QStringLiteral("部门"))},
        {QStringLiteral("销售按供应商汇总"),
         QStringLiteral(
             "SELECT d.供应商编号, d.销售量, r.退货量 FROM (SELECT 供应商编号, money(SUM(数量)) AS 销售量 FROM "
             "销售记录明细表 WHERE 已过账 <> 0 GROUP BY 供应商编号) d LEFT JOIN (SELECT 供应商编号, "
             "money(SUM(数量)) AS 退货量 FROM 退货明细记录表 GROUP BY 供应商编号) r ON r.供应商编号 = "
             "d.供应商编号 ORDER BY d.供应商编号")},
        {QStringLiteral("销售按客户汇总"),
         QStringLiteral(
             "SELECT c.客户名称, c.客户编号, s.销售量, s.销售金额, r.退货量, r.退货金额 FROM 客户表 c LEFT JOIN "
             "(SELECT 客户编号, money(SUM(件数)) AS 销售量, money(SUM(实收总额)) AS 销售金额 FROM 销售记录表 "
             "WHERE 已过账 <> 0 GROUP BY 客户编号) s ON s.客户编号 = c.客户编号 LEFT JOIN (SELECT 客户编号, "
             "money(SUM(件数)) AS 退货量, money(SUM(金额)) AS 退货金额 FROM 退货明细记录 GROUP BY 客户编号) r "
             "ON r.客户编号 = c.客户编号 ORDER BY c.ID")},
        {QStringLiteral("盘点汇总报表"),
         QStringLiteral("SELECT strftime('%Y-%m', 盘点日期) AS 月份, money(SUM(损失总量)) AS 损失总量, "
                        "money(SUM(损失总额)) AS 损失总额 FROM 盘点记录表 WHERE 盘点仓库 IS NOT NULL GROUP BY 月份 "
                        "ORDER BY 月份")},
        {QStringLiteral("商品入库量汇总"),
         ledgerKind(QStringLiteral("入库"), QStringLiteral("操作数量"), QStringLiteral("入库总量"))},
        {QStringLiteral("商品出库量汇总"),
         ledgerKind(QStringLiteral("出库"), QStringLiteral("abs(操作数量)"), QStringLiteral("出库总量"))},
        {QStringLiteral("商品退货量汇总"),
         ledgerKind(QStringLiteral("退货"), QStringLiteral("操作数量"), QStringLiteral("退货总量"))},
        // Every month with a saved sale or return since :start; its range is [first, next).
        {QStringLiteral("月度业务对比报表"),
         QStringLiteral(
             "SELECT m.月份 AS 月份, (SELECT COUNT(*) FROM 客户表 c WHERE c.时间 >= m.first AND c.时间 < m.next) AS "
             "新客户数, "
             "(SELECT COALESCE(money(SUM(s.件数)), 0) FROM 销售记录表 s WHERE s.日期 >= m.first AND s.日期 < m.next "
             "AND s.已过账 <> 0) AS 销售量, (SELECT COALESCE(money(SUM(s.实收总额)), 0) FROM 销售记录表 s WHERE "
             "s.日期 >= m.first AND s.日期 < m.next AND s.已过账 <> 0) AS 销售金额, (SELECT CAST(round(COALESCE("
             "SUM(r.件数), 0)) AS INTEGER) FROM 退货明细记录 r WHERE r.日期 >= m.first AND r.日期 < m.next) AS "
             "退货量, (SELECT COALESCE(money(SUM(r.金额)), 0) FROM 退货明细记录 r WHERE r.日期 >= m.first AND "
             "r.日期 < m.next) AS 退货金额 FROM (SELECT 月份, 月份 || '-01' AS first, date(月份 || '-01', '+1 "
             "month') AS next FROM (SELECT DISTINCT strftime('%Y-%m', 日期) AS 月份 FROM (SELECT 日期 FROM "
             "销售记录表 WHERE 仓库 IS NOT NULL AND 日期 >= :start UNION ALL SELECT 日期 FROM 退货明细记录 WHERE "
             "收货仓库 IS NOT NULL AND 日期 >= :start))) m ORDER BY m.月份")},
        // Per stock batch: its product's newest snapshot row (j: the row of the highest 编号
        // of each product, its other columns taken from that row), and what moved from the
        // day after that snapshot to the day after today, both at 00:00 and both included
        // (m: the lines since :since, the earliest such day, each counted for its product
        // when it lies on or after the product's own day).
        {QStringLiteral("月度进销存汇总报表"),
         QStringLiteral(
             "WITH j AS (%1) SELECT k.商品编号, j.日期 AS 结存时间, j.数量 AS 结存数量, "
             "CASE WHEN j.编号 IS NULL THEN NULL ELSE COALESCE(m.进货量, 0) END AS 进货量, "
             "CASE WHEN j.编号 IS NULL THEN NULL ELSE COALESCE(m.退货量, 0) END AS 退货量, "
             "CASE WHEN j.编号 IS NULL THEN NULL ELSE COALESCE(m.销售量, 0) END AS 销售量, k.数量 AS 现存量 "
             "FROM 库存表 k LEFT JOIN j ON j.商品编号 = k.商品编号 LEFT JOIN (SELECT j.商品编号, "
             "money(SUM(CASE WHEN x.类 = 1 THEN x.数量 END)) AS 进货量, money(SUM(CASE WHEN x.类 = 2 THEN x.数量 "
             "END)) AS 退货量, money(SUM(CASE WHEN x.类 = 3 THEN x.数量 END)) AS 销售量 FROM (SELECT 1 AS 类, "
             "商品编号, "
             "数量, 时间 FROM 采购明细记录表 WHERE 时间 >= :since AND 时间 <= :to AND 有效 <> 0 UNION ALL SELECT 2, "
             "商品编号, 数量, 时间 FROM 退货明细记录表 WHERE 时间 >= :since AND 时间 <= :to UNION ALL SELECT 3, "
             "商品编号, 数量, 时间 FROM 销售记录明细表 WHERE 时间 >= :since AND 时间 <= :to AND 已过账 <> 0) x CROSS "
             "JOIN j ON j.商品编号 = x.商品编号 AND x.时间 >= j.起 GROUP BY j.商品编号) m ON m.商品编号 = k.商品编号 "
             "ORDER BY k.ID")
             .arg(newestSnapshots())},
        {QStringLiteral("月度客户业务报表"), monthly(QStringLiteral("客户编号, 客户名称"))},
        {QStringLiteral("月度部门业务报表"), monthly(QStringLiteral("部门"))},
        {QStringLiteral("月度业务员报表"), monthly(QStringLiteral("业务员"))},
        {QStringLiteral("月度进货汇总"),
         QStringLiteral("SELECT strftime('%Y-%m', 日期) AS 月份, money(SUM(本次总额)) AS 进货总额, money(SUM(件数)) AS "
                        "总件数 FROM 采购明细表 WHERE 有效 <> 0 GROUP BY 月份 ORDER BY 月份")},
    };
    return s;
}

} // namespace

const std::vector<Branch>& branches() {
    static const std::vector<Branch> b{
        {QStringLiteral("销售业务报表"),
         {QStringLiteral("销售汇总报表"), QStringLiteral("销售按业务员汇总"), QStringLiteral("销售按部门汇总"),
          QStringLiteral("销售按供应商汇总"), QStringLiteral("销售按客户汇总")}},
        {QStringLiteral("库存报表分析"),
         {QStringLiteral("盘点汇总报表"), QStringLiteral("商品入库量汇总"), QStringLiteral("商品出库量汇总"),
          QStringLiteral("商品退货量汇总")}},
        {QStringLiteral("业务发展分析"),
         {QStringLiteral("月度业务对比报表"), QStringLiteral("月度进销存汇总报表"), QStringLiteral("月度客户业务报表"),
          QStringLiteral("月度部门业务报表"), QStringLiteral("月度业务员报表"), QStringLiteral("月度进货汇总")}},
    };
    return b;
}

QDate comparisonStart(const QDate& today) {
    const QDate d = today.addMonths(-3).addDays(1);
    return QDate(d.year(), d.month(), 1);
}

bool open(db::Query& q, const QString& report, const QDate& today) {
    q.Close();
    const auto it = statements().constFind(report);
    if (it == statements().constEnd())
        return false;
    q.clearSql();
    q.clearParams();
    q.setSql(*it);
    if (report == u"月度业务对比报表") {
        q.setParam(QStringLiteral("start"), comparisonStart(today));
    } else if (report == u"月度进销存汇总报表") {
        q.setParam(QStringLiteral("to"), today.addDays(1));
        // The earliest day a product's movements are counted from: the lines before it are
        // never read.
        db::Query first(q.connection());
        first.Open(QStringLiteral("SELECT MIN(起) FROM (%1)").arg(newestSnapshots()), {});
        q.setParam(QStringLiteral("since"), first.value(0, 0));
    }
    q.Open();
    return true;
}

} // namespace ReportCentre
