#pragma once
// The program's one clock. Every "now" and "today" comes from here; tests set it.
#include <QDateTime>

namespace Clock {
QDateTime now();
QDate today();
// Fixes the clock at t (tests). The clock then stands still until set again.
void set(const QDateTime& t);
// Back to the system time.
void reset();
// Canonical texts: "yyyy-MM-dd" when the time is midnight, else "yyyy-MM-dd HH:mm:ss".
QString canonical(const QDateTime& t);
QString canonical(const QDate& d);
// Parses a canonical text (also "yyyy-MM-ddTHH:mm:ss"); invalid when it is none.
QDateTime parse(const QString& text);
// Parses a date or date-time in the forms people type and spreadsheets copy ("2024-3-5",
// "2024/3/5", "2024.3.5", with "H:mm" or "H:mm:ss" after a blank or a "T", and a fraction
// of a second that is zero); invalid when it is none.
QDateTime parseTyped(const QString& text);
// The canonical text of a date or date-time in one of those forms ("2024-05-01 00:00:00"
// gives "2024-05-01"); empty when the text is none. A fraction of a second other than zero
// is none: the canonical text would be another instant.
QString canonicalText(const QString& text);
} // namespace Clock
