#pragma once
// One customer's posted sales over a date range (both bounds inclusive), for the customer
// transaction report: the totals and their summary sentence, and the sales with their
// lines as the report's rows.
#include <QDate>
#include <QString>

namespace db {
class Query;
}

namespace CustomerReport {

// The range's values as text; an empty sum (no rows) is an empty text.
struct Summary {
    QString count;  // 订单量
    QString total;  // 销售总额: the sum of 实收总额
    QString pieces; // 销量: the sum of 件数
    QString owed;   // 挂账余额: the sum of 欠款余额
};
// Throws db::Error.
Summary summary(db::Query& q, const QDate& start, const QDate& end, const QString& customer);
// "从<start>到<end>日,该客户有效单:<count>张,销售总额：<total>元,共:<pieces>件,欠款总额:<owed>元".
QString sentence(const QString& start, const QString& end, const Summary& s);
// Opens q on the customer's posted sales of the range joined with their lines (a sale
// without lines gives one row with empty line columns); the columns both tables have are
// named "表.列". Throws db::Error.
void openRows(db::Query& q, const QDate& start, const QDate& end, const QString& customer);

} // namespace CustomerReport
