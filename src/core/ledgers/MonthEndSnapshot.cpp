#include "core/ledgers/MonthEndSnapshot.h"

#include "core/ledgers/SnapshotTaker.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"

namespace MonthEndSnapshot {

bool isMonthEnd(const QDate& date) {
    return date.isValid() && date.day() == date.daysInMonth();
}

bool snapshotExists(db::Query& q, const QDate& date) {
    q.Close();
    q.clearSql();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM 结存表 WHERE 结存日期 = :str1"));
    q.setParam(QStringLiteral("str1"), date);
    q.Open();
    const bool exists = q.value(0, 0).toLongLong() > 0;
    q.Close();
    return exists;
}

bool due(db::Query& q, const QDate& date) {
    return isMonthEnd(date) && !snapshotExists(q, date);
}

bool takeSilently() {
    TForm* form = Forms::byName(QStringLiteral("TJieCun_Add"));
    auto* taker = dynamic_cast<SnapshotTaker*>(form);
    if (!taker)
        return false;
    taker->setFlatButton6Tag(1);
    form->FormShow();
    const bool taken = taker->FlatButton6Click();
    taker->setFlatButton6Tag(0);
    return taken;
}

bool run(db::Query& q) {
    if (!due(q, Clock::today()))
        return false;
    const bool taken = takeSilently();
    if (taken)
        Prompt::current().message(
            QStringLiteral("提醒：月底库存数据自动保存完毕，您可以在[库存管理]->[结存记录]中查看。"));
    return taken;
}

} // namespace MonthEndSnapshot
