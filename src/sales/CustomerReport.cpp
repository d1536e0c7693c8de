#include "sales/CustomerReport.h"

#include "platform/db/JoinedColumns.h"
#include "platform/db/Query.h"

namespace CustomerReport {

namespace {

// The range's sales lie between the first and the last 编号 dated in it (read through the
// index on 日期): a customer's sales are then a range of the index on 客户编号, in 编号 order,
// however many the customer has outside the range (the walk-in customer has most).
const QString kInRange = QStringLiteral(
    "销售记录表.日期 >= :start AND 销售记录表.日期 <= :end AND 销售记录表.已过账 <> 0 AND 销售记录表.仓库 IS NOT NULL "
    "AND 销售记录表.客户编号 = :code AND 销售记录表.编号 >= (SELECT MIN(编号) FROM 销售记录表 WHERE 日期 >= :start AND "
    "日期 <= :end) AND 销售记录表.编号 <= (SELECT MAX(编号) FROM 销售记录表 WHERE 日期 >= :start AND 日期 <= :end)");

} // namespace

Summary summary(db::Query& q, const QDate& start, const QDate& end, const QString& customer) {
    q.Open(QStringLiteral("SELECT COUNT(编号) AS 订单量, SUM(实收总额) AS 销售总额, SUM(件数) AS 销量, "
                          "SUM(欠款余额) AS 挂账余额 FROM 销售记录表 WHERE ") +
               kInRange,
           {{"start", start}, {"end", end}, {"code", customer}});
    Summary s;
    s.count = q.asString(QStringLiteral("订单量"));
    s.total = q.asString(QStringLiteral("销售总额"));
    s.pieces = q.asString(QStringLiteral("销量"));
    s.owed = q.asString(QStringLiteral("挂账余额"));
    q.Close();
    return s;
}

QString sentence(const QString& start, const QString& end, const Summary& s) {
    return QStringLiteral("从") + start + QStringLiteral("到") + end + QStringLiteral("日,该客户有效单:") + s.count +
           QStringLiteral("张,销售总额：") + s.total + QStringLiteral("元,共:") + s.pieces +
           QStringLiteral("件,欠款总额:") + s.owed + QStringLiteral("元");
}

void openRows(db::Query& q, const QDate& start, const QDate& end, const QString& customer) {
    const QString columns =
        db::joinedColumns(*q.connection(), {QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表")});
    q.Open(QStringLiteral("SELECT %1 FROM 销售记录表 LEFT JOIN 销售记录明细表 ON 销售记录表.单号 = 销售记录明细表.单号 "
                          "WHERE %2 ORDER BY 销售记录表.编号, 销售记录明细表.编号")
               .arg(columns, kInRange),
           {{"start", start}, {"end", end}, {"code", customer}});
}

} // namespace CustomerReport
