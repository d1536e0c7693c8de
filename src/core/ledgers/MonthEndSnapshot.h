#pragma once
// Snapshots of stock and money (结存表 with its 结存明细表 rows), and the month-end step
// of the main window's start-up timer: on the last day of a month, when no snapshot of
// today exists yet, one is taken silently and the operator is told where to find it.
#include "platform/db/Query.h"

#include <QDate>
#include <functional>

namespace MonthEndSnapshot {

// The last day of its month.
bool isMonthEnd(const QDate& date);
// 结存表 holds a row whose 结存日期 is date. Throws db::Error.
bool snapshotExists(db::Query& q, const QDate& date);
// A month end without a snapshot of that day. Throws db::Error.
bool due(db::Query& q, const QDate& date);

// Takes the snapshot of date named name, in one transaction on q (a savepoint inside the
// caller's): the 结存表 row (结存金额 the total of all accounts rounded to a whole amount,
// 商品数 the number of stock lots) and one 结存明细表 copy of every lot, in lot order, each
// table by one statement. False, writing nothing, when date has one already. progress,
// when given, hears 0 before the lots are copied and 100 once they are. Throws db::Error;
// nothing is then written.
bool take(db::Query& q, const QDate& date, const QString& name, const std::function<void(int)>& progress = {});

// The name a snapshot of date is proposed under: "yyyy-MM-dd" followed by "结存".
QString defaultName(const QDate& date);
// "结存列表中已存在今天的记录，请先删除今天的结存记录。"
QString existsMessage();

// take(), telling the operator when nothing was written: the database's message, the
// amount's overflow (CurrencyOverflow::message()) or existsMessage(). True when taken.
bool takeOrSay(db::Query& q, const QDate& date, const QString& name, const std::function<void(int)>& progress = {});

// The snapshot of the program clock's today under its defaultName(), without a closing
// message (takeOrSay: a refusal is still shown). True when it was taken.
bool takeSilently(db::Query& q);

// The whole step for the program clock's today: when due, takeSilently(), then taken (the
// caller's own step, when given) and the message
// "提醒：月底库存数据自动保存完毕，您可以在[库存管理]->[结存记录]中查看。". True when a
// snapshot was taken. Throws db::Error from the check; the snapshot's own failure is shown.
bool run(db::Query& q, const std::function<void()>& taken = {});

} // namespace MonthEndSnapshot
