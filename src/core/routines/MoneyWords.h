#pragma once
// Amounts in Chinese capital money words, as printed on documents.
#include "platform/Currency.h"

#include <QString>

namespace Routines {

// The amount rounded to whole fen (an exact half fen away from zero, 四舍五入) in
// capital words: "贰仟叁佰肆拾伍元陆角柒分", "壹拾元零伍分", "伍角整", "零元整",
// "负叁元贰角整"; a run of zero digits reads as one 零, also across the 万 and 亿
// groups ("壹亿零伍仟元整", "壹亿元整").
QString MaxtoMin(Currency amount);
// The same for a double, taken to four decimals first; the empty text for a value
// that is not finite or lies beyond Currency's range.
QString MaxtoMin(double amount);

} // namespace Routines
