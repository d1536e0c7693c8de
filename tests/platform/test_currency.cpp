// Currency: rounding from doubles and texts, shortest text, product and quotient.
#include "platform/Currency.h"
#include "platform/NumberFormat.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

// A raw value counts ten-thousandths, so 0.12345 is 1234.5 steps and goes to the even 1234, while
// 0.12355 is 1235.5 and goes to 1236. Neither decimal has an exact double, so the tie has to be
// recognised from the decimal the double stands for, not from its binary value.
TEST(Currency, FromDoubleRoundsHalfToEven) {
    struct Case {
        double v;
        int64_t raw;
    } cases[] = {
        {0.12345, 1234},
        {0.12355, 1236},
        {-0.12345, -1234},
        {2.5, 25000},
        {0.00005, 0},
        {1.23456789, 12346},
        {-3.5, -35000},
        // Doubles coarser than a ten-thousandth keep their exact binary value.
        {123456789012.3456, 1234567890123456},
        {-900000000000000.0, -9000000000000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.v).raw(), c.raw) << c.v;
    // NaN quietly becomes zero, whereas infinity throws CurrencyOverflow, as the range test below
    // shows.
    EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()).raw(), 0);
}

// Text is rounded half to even on all its digits, not just the fifth decimal: 0.12345 is a tie and
// gives 1234, but 0.123451 lies past the tie and gives 1235. Blanks around the number are ignored,
// blanks inside it are not.
TEST(Currency, ParseAcceptsNumbersOnly) {
    struct Case {
        const char* text;
        int64_t raw;
    } good[] = {
        {"12", 120000},
        {"-3.5", -35000},
        {" 1.25 ", 12500},
        {"+7", 70000},
        {".5", 5000},
        {"5.", 50000},
        {"0.12345", 1234},
        {"0.12355", 1236},
        {"0.123451", 1235},
        {"-0.00005", 0},
        {"0.00015", 2},
        {"007.1000", 71000},
        {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : good) {
        const auto v = Currency::parse(QString::fromUtf8(c.text));
        // This has to be a fatal assertion, because the next check dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    // The last two are well-formed numbers that don't fit; 922337203685477.5808 is one step past
    // the largest raw value. parse() returns nothing for them as it does for "abc", and
    // isOutOfRange() tells the two cases apart.
    const char* bad[] = {"",
                         "  ",
                         "abc",
                         "1,000",
                         "1e3",
                         "12.3.4",
                         "-",
                         ".",
                         "1 2",
                         "--1",
                         "0x10",
                         "922337203685477.5808",
                         "99999999999999999999"};
    for (const char* t : bad)
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(t)).has_value()) << t;
}

// Trailing zeros go, and the point with them when no decimals are left: 35000 gives "3.5" and
// 100000 gives "10". The smallest raw value is in the table because its magnitude doesn't fit in
// int64_t, so it can't be written by negating it first.
TEST(Currency, ToStringIsShortest) {
    struct Case {
        int64_t raw;
        const char* text;
    } cases[] = {
        {35000, "3.5"},
        {100000, "10"},
        {3000, "0.3"},
        {-1, "-0.0001"},
        {0, "0"},
        {-120500, "-12.05"},
        {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(), QString::fromUtf8(c.text));
    // 0.1 + 0.2 as amounts is exactly 0.3.
    EXPECT_EQ((Currency::fromDouble(0.1) + Currency::fromDouble(0.2)).toString(), QStringLiteral("0.3"));
}

TEST(Currency, ProductAndQuotientRoundHalfToEven) {
    // The result of parse() is dereferenced unchecked, so this helper may only be given texts that
    // parse accepts.
    auto c = [](const char* t) { return *Currency::parse(QString::fromUtf8(t)); };
    EXPECT_EQ(c("0.1234") * c("0.5"), c("0.0617")); // 0.0617 exactly
    EXPECT_EQ(c("0.0001") * c("0.5"), c("0"));      // 0.00005 -> even 0
    EXPECT_EQ(c("0.0003") * c("0.5"), c("0.0002")); // 0.00015 -> even 0.0002
    EXPECT_EQ(c("-0.0003") * c("0.5"), c("-0.0002"));
    // Each factor is 10^10 raw, so their product is 10^20 before it is scaled back by 10000, and
    // int64_t ends near 9.22 x 10^18. The result, 10^16 raw, fits again.
    EXPECT_EQ(c("1000000") * c("1000000"), c("1000000000000")); // needs more than 64 bits inside
    EXPECT_EQ(c("1") / c("3"), c("0.3333"));
    EXPECT_EQ(c("2") / c("3"), c("0.6667"));
    EXPECT_EQ(c("0.0001") / c("2"), c("0"));
    // The exact quotient is -1.5 steps, a tie that goes to the even -2; the sign doesn't change
    // the rule.
    EXPECT_EQ(c("0.0003") / c("-2"), c("-0.0002"));
    // Division by zero has an exception type of its own, apart from the CurrencyOverflow of a
    // result that is too large.
    EXPECT_THROW(c("1") / c("0"), std::domain_error);
}

TEST(CurrencyRounding, AgreesWithRoundHalfEvenOnHalfLookingDoubles) {
    // Each value sits on a decimal tie at the fifth place: 1.00115 is 10011.5 steps and goes to
    // 10012, 2.67505 is 26750.5 and goes to 26750. Currency and roundHalfEven must settle such
    // ties alike, or the same figure would differ between the two.
    for (double v : {1.00115, 2.67505, 0.12345, 0.12355, -1.00115, 0.00015})
        EXPECT_DOUBLE_EQ(Currency::fromDouble(v).toDouble(), roundHalfEven(v, 4)) << v;
}

TEST(Currency, FromDoubleKeepsEveryStoredAmount) {
    // Amounts come back from the database as doubles of a ten-thousandth; each must give
    // exactly its step, across signs and magnitudes.
    for (int64_t base : {int64_t(0), int64_t(1), int64_t(99999), int64_t(123456789), int64_t(999999999999)}) {
        // Base 0 runs from -300 to 300 and so crosses zero; the largest base tests amounts just
        // around 100 million.
        for (int64_t k = base - 300; k <= base + 300; ++k) {
            for (int64_t sign : {1, -1}) {
                const int64_t raw = sign * k;
                // The division by 10000 seldom gives an exact double, so the value may lie a hair
                // below its step and simple truncation would lose a ten-thousandth. The assertion
                // is fatal so that one fault doesn't report thousands of rows.
                ASSERT_EQ(Currency::fromDouble(double(raw) / 10000.0).raw(), raw) << raw;
            }
        }
    }
}

// Nothing saturates: every operation whose result does not fit throws CurrencyOverflow,
// and the edge of the range itself still computes.
TEST(Currency, OutOfRangeThrowsInsteadOfSaturating) {
    const Currency max = Currency::fromRaw(std::numeric_limits<int64_t>::max());
    const Currency min = Currency::fromRaw(std::numeric_limits<int64_t>::min());
    const Currency one = Currency::fromInt(1);
    const Currency tenth = Currency::fromRaw(1000);
    // The operation is stored as a function so that it runs inside the expectation; computed while
    // the table is built, its exception would end the test.
    struct Case {
        const char* name;
        std::function<Currency()> op;
        bool overflows;
    };
    // The limit is about 9.22 x 10^14 in whole units, so 10^10 x 10^6 fails and 10^8 x 10^6 fits.
    // The negative side reaches one step further than the positive, which is why -max works while
    // -min, 0 - min and min * -1 don't.
    const Case cases[] = {
        {"quantity 1e10 x price 1e6", [] { return Currency::fromInt(10000000000) * Currency::fromInt(1000000); }, true},
        {"quantity 1e8 x price 1e6", [] { return Currency::fromInt(100000000) * Currency::fromInt(1000000); }, false},
        {"max + 0.0001", [&] { return max + Currency::fromRaw(1); }, true},
        {"max + 0", [&] { return max + Currency(); }, false},
        {"min - 0.0001", [&] { return min - Currency::fromRaw(1); }, true},
        {"0 - min", [&] { return Currency() - min; }, true},
        {"-min", [&] { return -min; }, true},
        {"-max", [&] { return -max; }, false},
        {"max * 1", [&] { return max * one; }, false},
        {"max * -1", [&] { return max * -one; }, false},
        {"min * -1", [&] { return min * -one; }, true},
        {"max / 0.1", [&] { return max / tenth; }, true},
        {"max / 10", [&] { return max / Currency::fromInt(10); }, false},
        {"sum of ten 1e14",
         [] {
             Currency sum;
             // Nine additions reach 9 x 10^14 and still fit; only the tenth goes over, so the
             // check has to be made at each +=.
             for (int i = 0; i < 10; ++i)
                 sum += Currency::fromInt(100000000000000);
             return sum;
         },
         true},
        {"difference -= 1e15 in two steps",
         [] {
             Currency d = Currency::fromInt(-500000000000000);
             d -= Currency::fromInt(500000000000000);
             return d;
         },
         true},
        {"fromInt 1e15", [] { return Currency::fromInt(1000000000000000); }, true},
        {"fromInt 922337203685477", [] { return Currency::fromInt(922337203685477); }, false},
        {"fromDouble 1e300", [] { return Currency::fromDouble(1e300); }, true},
        {"fromDouble -9.3e14", [] { return Currency::fromDouble(-9.3e14); }, true},
        {"fromDouble infinity", [] { return Currency::fromDouble(std::numeric_limits<double>::infinity()); }, true},
        {"fromDouble 9.2e14", [] { return Currency::fromDouble(9.2e14); }, false},
    };
    for (const Case& c : cases) {
        if (c.overflows)
            EXPECT_THROW(c.op(), CurrencyOverflow) << c.name;
        else
            EXPECT_NO_THROW(c.op()) << c.name;
    }
    // The exception is an overflow_error; a failed += leaves the sum as it was.
    Currency sum = max;
    // Callers that know only the standard exception type can catch this as well.
    EXPECT_THROW(sum += one, std::overflow_error);
    EXPECT_EQ(sum, max);
    EXPECT_EQ(CurrencyOverflow::message(), QStringLiteral("数额超出范围。"));
}

TEST(Currency, ParseTellsATooLargeNumberFromANonNumber) {
    struct Case {
        const char* text;
        // The flags are never both true, and both are false for a text that isn't a number. 1e20
        // is one of those, since exponents aren't read. -922337203685477.58086 is out of range
        // only after rounding, which takes it one step below the minimum.
        bool number, outOfRange;
    } cases[] = {
        {"922337203685477.5807", true, false},
        {"-922337203685477.5808", true, false},
        {"922337203685477.5808", false, true},
        {"-922337203685477.58086", false, true},
        {"10000000000000000", false, true},
        {"  99999999999999999999999999999 ", false, true},
        {"1e20", false, false},
        {"abc", false, false},
        {"", false, false},
        {"12", true, false},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(Currency::parse(t).has_value(), c.number) << c.text;
        EXPECT_EQ(Currency::isOutOfRange(t), c.outOfRange) << c.text;
    }
}

TEST(Currency, FixedDecimalsTextAndRounding) {
    struct Case {
        const char* value;
        int decimals;
        const char* text;
    } cases[] = {
        {"37", 3, "37.000"},     {"1.2346", 3, "1.235"},
        {"1.2345", 3, "1.234"},  {"1.2355", 3, "1.236"},
        {"-0.0004", 3, "0.000"}, {"-2.5", 0, "-2"},
        {"3.5", 0, "4"},         {"0.1", 4, "0.1000"},
        {"-12.05", 1, "-12.0"},  {"922337203685477.5807", 2, "922337203685477.58"},
    };
    for (const Case& c : cases) {
        const Currency v = *Currency::parse(QString::fromUtf8(c.value));
        EXPECT_EQ(v.toString(c.decimals), QString::fromUtf8(c.text)) << c.value << " at " << c.decimals;
        // Parsing the expected text back ties roundedTo() to toString(): the rounded amount must
        // be the very one that is shown. Padding zeros don't matter, as "37.000" parses to the
        // same raw value as "37".
        EXPECT_EQ(v.roundedTo(c.decimals), *Currency::parse(QString::fromUtf8(c.text))) << c.value;
    }
    // Rounding the largest value up leaves the range.
    EXPECT_THROW(Currency::fromRaw(std::numeric_limits<int64_t>::max()).roundedTo(0), CurrencyOverflow);
}
