#pragma once
// Number texts as the original's float-to-text wrote them, and the rounding rules.
#include <QString>

// Shortest text with up to 15 significant digits and no exponent for ordinary
// amounts: 3.5 -> "3.5", 10 -> "10", 0.1 + 0.2 -> "0.3".
QString formatNumber(double v);
// Rounds half to even to the given number of decimals, on v's 15-digit decimal
// form (the number as shown): 2.675 at 2 gives 2.68, 2.665 gives 2.66. The result
// is the double nearest to the decimal chosen (0.1 + 0.2 at 2 is the double 0.3), so
// it compares equal to that decimal typed or read back.
double roundHalfEven(double v, int decimals);
// Truncates toward zero to the given number of decimals, on the same decimal form
// (0.29 at 2 stays 0.29), with the same nearest-double result.
double truncateTo(double v, int decimals);
