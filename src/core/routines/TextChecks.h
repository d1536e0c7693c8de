#pragma once
// Small text routines used to check typed input.
#include <QString>

namespace Routines {

// Every occurrence of search replaced by replacement, case-sensitive, left to
// right, without scanning the replaced text again; an empty search changes nothing.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);

// True when the text holds any digit 0-9; it does not test that the text is a
// number ("1.2" and "a1" are true, a blank text is false).
bool HasDigit(const QString& text);

// True when the text, blanks trimmed, is a valid date in the program's date form
// "yyyy-MM-dd" (the form every date text of the program and the database uses).
bool IsDate(const QString& text);

} // namespace Routines
