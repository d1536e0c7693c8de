#pragma once
// The date range of the report and query windows: two date boxes "开始时间：" and
// "结束时间：", shown as "yyyy-MM-dd", set to this month so far on show.
class QDateEdit;
class QFormLayout;
class QWidget;

namespace DateRange {

// A date box named name with its calendar.
QDateEdit* box(QWidget* parent, const char* name);
// The two boxes under their labels.
QFormLayout* form(QDateEdit* start, QDateEdit* end);
// From the first of the current month to today.
void thisMonth(QDateEdit* start, QDateEdit* end);

} // namespace DateRange
