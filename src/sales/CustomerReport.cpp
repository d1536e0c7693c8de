#include "sales/CustomerReport.h"

#include "platform/db/JoinedColumns.h"
#include "platform/db/Query.h"

namespace CustomerReport {

Summary summary(db::Query& q, const QDate& start, const QDate& end, const QString& customer) {
    q.Open(QStringLiteral("SELECT COUNT(编号) AS 订单量, SUM(实收总额) AS 销售总额, SUM(件数) AS 销量, "
                          "SUM(欠款余额) AS 挂账余额 FROM 销售记录表 WHERE 日期 >= :start AND 日期 <= :end AND "
                          "已过账 <> 0 AND 仓库 IS NOT NULL AND 客户编号 = :code"),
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
                          "WHERE 销售记录表.日期 >= :start AND 销售记录表.日期 <= :end AND 销售记录表.已过账 <> 0 AND "
                          "销售记录表.仓库 IS NOT NULL AND 销售记录表.客户编号 = :code "
                          "ORDER BY 销售记录表.编号, 销售记录明细表.编号")
               .arg(columns),
           {{"start", start}, {"end", end}, {"code", customer}});
}

} // namespace CustomerReport
