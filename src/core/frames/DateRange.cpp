/*
 * Builds the date boxes, labels a pair of them and sets their range from the program's clock.
 */
#include "core/frames/DateRange.h"

#include "platform/Clock.h"

#include <QDateEdit>
#include <QFormLayout>

namespace DateRange {

QDateEdit* box(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QFormLayout* form(QDateEdit* start, QDateEdit* end) {
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("开始时间："), start);
    f->addRow(QStringLiteral("结束时间："), end);
    return f;
}

void thisMonth(QDateEdit* start, QDateEdit* end) {
    // Read once, so both ends belong to the same month even around midnight; on the 15th the range
    // is the 1st to the 15th.
    const QDate today = Clock::today();
    start->setDate(QDate(today.year(), today.month(), 1));
    end->setDate(today);
}

} // namespace DateRange
