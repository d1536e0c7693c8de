#pragma once
// Number texts as the original's float-to-text wrote them, and the rounding rules.
#include <QString>

// Shortest text with up to 15 significant digits and no exponent for ordinary
// amounts: 3.5 -> "3.5", 10 -> "10", 0.1 + 0.2 -> "0.3".
QString formatNumber(double v);
// Rounds half to even to the given number of decimals.
double roundHalfEven(double v, int decimals);
// Truncates toward zero to the given number of decimals.
double truncateTo(double v, int decimals);
