/*
 * Turns a date range into SQL over purchase headers, their lines and the payment rows. The summary
 * queries are run and closed here, openRows leaves its query open for the caller to read, and
 * statement runs nothing: it hands back text, bound values and footer columns.
 */
#include "purchasing/PurchaseReports.h"

#include "platform/db/JoinedColumns.h"
#include "platform/db/Query.h"

namespace PurchaseReports {

namespace {

// The posted, filled documents dated in the range.
const QString kPosted = QStringLiteral("有效 <> 0 AND 仓库 IS NOT NULL AND 日期 >= :start AND 日期 <= :end");

} // namespace

Summary summary(db::Query& q, const QDate& start, const QDate& end) {
    Summary s;
    // Aggregates without GROUP BY give one row even for an empty range, so the fields can be read
    // untested; the count is then 0 while both sums are NULL.
    q.Open(QStringLiteral("SELECT SUM(本次总额) AS 销售总额, SUM(件数) AS 销量, COUNT(编号) AS 订单量 FROM 采购明细表 "
                          "WHERE ") +
               kPosted,
           {{"start", start}, {"end", end}});
    s.total = q.asString(QStringLiteral("销售总额"));
    s.pieces = q.asString(QStringLiteral("销量"));
    s.count = q.asString(QStringLiteral("订单量"));
    q.Close();
    q.Open(QStringLiteral("SELECT SUM(欠款余额) AS 挂账余额 FROM 采购挂账记录表 WHERE 支付日期 >= :start AND "
                          "支付日期 <= :end"),
           {{"start", start}, {"end", end}});
    s.owed = q.asString(QStringLiteral("挂账余额"));
    q.Close();
    return s;
}

// The texts go in unchanged, so an empty total reads "进货总额：元".
QString sentence(const QString& start, const QString& end, const Summary& s) {
    return QStringLiteral("从") + start + QStringLiteral("到") + end + QStringLiteral("日,有效进货单:") + s.count +
           QStringLiteral("张,进货总额：") + s.total + QStringLiteral("元,共:") + s.pieces +
           QStringLiteral("件,挂账总额:") + s.owed + QStringLiteral("元");
}

void openRows(db::Query& q, const QDate& start, const QDate& end) {
    const QString columns =
        db::joinedColumns(*q.connection(), {QStringLiteral("采购明细表"), QStringLiteral("采购明细记录表")});
    // The conditions name their table instead of reusing kPosted, because 有效 and 编号 exist in both
    // tables and would be ambiguous. They test header columns only; a test on a line column would
    // drop the documents without lines that the LEFT JOIN keeps.
    q.Open(QStringLiteral("SELECT %1 FROM 采购明细表 LEFT JOIN 采购明细记录表 ON 采购明细表.单号 = 采购明细记录表.单号 "
                          "WHERE 采购明细表.日期 >= :start AND 采购明细表.日期 <= :end AND 采购明细表.有效 <> 0 AND "
                          "采购明细表.仓库 IS NOT NULL ORDER BY 采购明细表.日期, 采购明细表.编号, 采购明细记录表.编号")
               .arg(columns),
           {{"start", start}, {"end", end}});
}

Statement statement(Kind kind, bool byWriteTime, const QDate& start, const QDate& end) {
    Statement s;
    s.params = {{QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
    const QString lineDate = byWriteTime ? QStringLiteral("时间") : QStringLiteral("短日期");
    const QString lineRange = QStringLiteral("有效 <> 0 AND %1 >= :start AND %1 <= :end").arg(lineDate);
    switch (kind) {
    case Kind::Documents:
        s.title = QStringLiteral(" 进货汇总");
        s.sql =
            QStringLiteral("SELECT 日期, 商号, 商名, 本次总额, 欠款余额, 件数, 运费, 采购员 FROM 采购明细表 WHERE ") +
            kPosted + QStringLiteral(" ORDER BY 日期, 编号");
        // Indexes count from 0 along the SELECT list: 本次总额 is 3, 运费 is 6. Reordering the columns
        // means changing these too, and the first column cannot be summed because 0 means none.
        s.sumColumns = {3, 4, 5, 6, 0, 0, 0};
        break;
    case Kind::Lines:
        s.title = QStringLiteral(" 进货明细");
        s.sql = QStringLiteral("SELECT 单号, 商品类别, 商品编号, 品名, 规格, 单位, 数量 FROM 采购明细记录表 WHERE ") +
                lineRange + QStringLiteral(" ORDER BY 编号");
        s.sumColumns = {6, 0, 0, 0, 0, 0, 0};
        break;
    case Kind::Ranking:
        s.title = QStringLiteral(" 进货量排名");
        s.sql = QStringLiteral("SELECT 商品类别, 商品编号, 品名, 规格, 单位, SUM(数量) AS 进货量 FROM 采购明细记录表 "
                               "WHERE ") +
                lineRange + QStringLiteral(" GROUP BY 商品类别, 商品编号, 品名, 规格, 单位 ORDER BY 商品编号");
        s.sumColumns = {5, 0, 0, 0, 0, 0, 0};
        break;
    }
    return s;
}

} // namespace PurchaseReports
