#pragma once
// How grid cells turn values into text and numbers: display formats in the
// design's notation ("#,##0.00", "0.0000", "yyyy-mm-dd hh:nn:ss"), the number test
// that sorting and the exporters share, and amounts for footer sums.
#include "platform/Currency.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace GridValue {

// A value held as a number (integer, real or Currency); number-like texts are texts.
bool isNumber(const QVariant& v);
// The value as an amount rounded to four decimals; texts are parsed; nullopt for
// null, for texts that are not numbers and for values beyond the range.
std::optional<Currency> toCurrency(const QVariant& v);
// A flag column's value: nonzero numbers and the texts "true", "-1", "1" are set.
bool isSet(const QVariant& v);
// The text a cell shows: empty for null; numbers in the shortest form unless a
// number format is given; date texts reformatted when a date format is given.
QString displayText(const QVariant& v, const QString& format = {});
// An amount under a number format (the footer's sum).
QString formatNumber(Currency c, const QString& format);

} // namespace GridValue
