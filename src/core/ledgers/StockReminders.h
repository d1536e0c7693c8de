#pragma once
// The reminder lists and counts: products below their minimum or above their maximum
// stock, unpaid sales, accounts below the money limit, staff birthdays; and the main
// window's low-stock button and sales statistics labels.
//
// A low-stock product is a set of 库存表 rows with equal 商品编号, 品名, 规格, 单价 and
// 库存下限 whose 数量 sum is below that 库存下限 (over-stock: 库存上限, sum above it); one
// product with lots at two prices counts twice.
//
// The counting and list functions throw db::Error. The functions that write into widgets
// show a database error as a message and leave the widgets as they were.
#include "platform/db/Query.h"

#include <QDate>
#include <QString>

class QAbstractButton;
class QLabel;

namespace StockReminders {

int lowStockCount(db::Query& q);
int overStockCount(db::Query& q);
// Filled sales headers (not number placeholders) whose 已清款 is false.
int unpaidSalesCount(db::Query& q);
// Accounts whose 金额 is below limit.
int lowAccountCount(db::Query& q, double limit);

// Open the reminder lists on q, with the columns the reminder window shows.
void openLowStock(db::Query& q);  // 商品编号, 品名, 规格, 单价, 库存下限, 库存数
void openOverStock(db::Query& q); // 商品编号, 品名, 规格, 单价, 库存上限, 库存数
void openUnpaidSales(db::Query& q); // 日期, 单号, 客户名称, 客户编号, 实收总额, 欠款余额, 付款日期
void openLowAccounts(db::Query& q, double limit); // 编号, 帐号名称, 金额
// 工号, 姓名, 部门, 职位, 出生日期, 距离生日: days from today to this year's birthday
// (negative once it has passed), ascending; staff without 出生日期 come last with no value.
void openBirthdays(db::Query& q, const QDate& today);

// The low-stock count as the main window reads it: the count the file keeps (KeptCounts,
// brought up to date by every program's writes to 库存表), or, in a database that keeps
// none, lowStockCount(). Throws db::Error.
class LowStockTally {
public:
    int count(db::Query& q);
};

// "库存不足商品[n]".
QString lowStockCaption(int count);

// The low-stock button: "库存不足商品[n]", black for 0, red otherwise, counted by tally
// (in full without one). False (after the database's message) when the count could not
// be read; the button is then unchanged.
bool showLowStock(db::Query& q, QAbstractButton* button, LowStockTally* tally = nullptr);

// The five statistics texts of the main window, counted on today's date.
struct SalesLabels {
    QString label1; // 本月有效订单共：n 张
    QString label5; // 上月有效订单共：n 张
    QString label2; // 今天有效订单共：n 张
    QString label6; // 昨天有效订单共：n 张
    QString label4; // 本月收支科目共：n 张
};
SalesLabels salesLabels(db::Query& q, const QDate& today);

// Writes salesLabels() into Label1, Label5, Label2, Label6 and Label4. False (after the
// database's message) when a count could not be read; the labels are then unchanged.
bool showSalesLabels(db::Query& q, const QDate& today, QLabel* label1, QLabel* label5, QLabel* label2, QLabel* label6,
                     QLabel* label4);

} // namespace StockReminders
