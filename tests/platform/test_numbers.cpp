// Number texts and rounding.
#include "platform/NumberFormat.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(NumberFormat, FormatNumberTable) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {3.5, "3.5"},
        {10, "10"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {1234567.891, "1234567.891"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {-0.00001234, "-0.00001234"},
        {123456789012345.0, "123456789012345"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {200.0 / 3, "66.6666666666667"},
        {-1e-4 * 3, "-0.0003"},
        {1.1 * 3, "3.3"}, // 3.3000000000000003
        {100, "100"},
        // Outside the ordinary range: exponent form.
        {1e-7, "1E-7"},
        {-1.5e-6, "-1.5E-6"},
        {1e15, "1E15"},
        {1.25e20, "1.25E20"},
        {999999999999999.9, "1E15"}, // rounds up to 16 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.v).toStdString(), c.text) << "value " << c.v;
}

TEST(NumberFormat, RoundHalfEvenTable) {
    struct Case {
        double v;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {0.125, 2, 0.12}, // exact halves go to the even digit
        {0.375, 2, 0.38},
        {2.6, 0, 3},
        {1.23456, 4, 1.2346},
        // Just below half in binary; a double product would round these up to exactly half.
        {2.675, 2, 2.68}, // the decimal shown decides, not its binary approximation
        {2.665, 2, 2.66},
        {0.285, 2, 0.28},
        {1.00115, 4, 1.0012},
        {1.23455, 4, 1.2346}, // just above half
        {1e300, 2, 1e300},
        // The result is the double of the decimal chosen, equal to its literal.
        {0.1 + 0.2, 2, 0.3}, // 0.30000000000000004
        {0.1 + 0.2, 1, 0.3},
        {1.1 * 3, 2, 3.3}, // 3.3000000000000003
        {0.7 + 0.1, 4, 0.8},
        {-(0.1 + 0.2), 2, -0.3},
        {4.35 * 100, 0, 435}, // 434.99999999999994
        {1.0 / 3, 2, 0.33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.v, c.decimals), c.expected) << c.v << " at " << c.decimals;
    // No negative zero reaches a text or a comparison.
    EXPECT_FALSE(std::signbit(roundHalfEven(-0.4, 0)));
    EXPECT_EQ(formatNumber(roundHalfEven(-0.00004, 4)), QStringLiteral("0"));
}

TEST(NumberFormat, TruncateTowardZero) {
    struct Case {
        double v;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {1.239, 2, 1.23}, {-1.239, 2, -1.23},  {5.9, 0, 5},       {-5.9, 0, -5},        {7, 2, 7},
        {-0.009, 2, 0},   {0.1 + 0.2, 2, 0.3}, {1.1 * 3, 1, 3.3}, {4.35 * 100, 0, 435}, {0.29, 2, 0.29},
    };
    for (const Case& c : cases)
        EXPECT_EQ(truncateTo(c.v, c.decimals), c.expected) << c.v << " at " << c.decimals;
    EXPECT_FALSE(std::signbit(truncateTo(-0.009, 2)));
}
