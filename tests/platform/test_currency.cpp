// Currency: rounding from doubles and texts, shortest text, product and quotient.
#include "platform/Currency.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

TEST(Currency, FromDoubleRoundsHalfToEven) {
    struct Case {
        double v;
        int64_t raw;
    } cases[] = {
        {0.12345, 1234}, {0.12355, 1236},     {-0.12345, -1234}, {2.5, 25000},
        {0.00005, 0},    {1.23456789, 12346}, {-3.5, -35000},    {1e300, std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.v).raw(), c.raw) << c.v;
    EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()).raw(), 0);
}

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
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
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
    auto c = [](const char* t) { return *Currency::parse(QString::fromUtf8(t)); };
    EXPECT_EQ(c("0.1234") * c("0.5"), c("0.0617")); // 0.0617 exactly
    EXPECT_EQ(c("0.0001") * c("0.5"), c("0"));      // 0.00005 -> even 0
    EXPECT_EQ(c("0.0003") * c("0.5"), c("0.0002")); // 0.00015 -> even 0.0002
    EXPECT_EQ(c("-0.0003") * c("0.5"), c("-0.0002"));
    EXPECT_EQ(c("1000000") * c("1000000"), c("1000000000000")); // needs more than 64 bits inside
    EXPECT_EQ(c("1") / c("3"), c("0.3333"));
    EXPECT_EQ(c("2") / c("3"), c("0.6667"));
    EXPECT_EQ(c("0.0001") / c("2"), c("0"));
    EXPECT_EQ(c("0.0003") / c("-2"), c("-0.0002"));
    EXPECT_THROW(c("1") / c("0"), std::domain_error);
}

TEST(CurrencyRounding, AgreesWithRoundHalfEvenOnHalfLookingDoubles) {
    for (double v : {1.00115, 2.67505, 0.12345, 0.12355, -1.00115, 0.00015})
        EXPECT_DOUBLE_EQ(Currency::fromDouble(v).toDouble(), roundHalfEven(v, 4)) << v;
}

TEST(Currency, FromDoubleKeepsEveryStoredAmount) {
    // Amounts come back from the database as doubles of a ten-thousandth; each must give
    // exactly its step, across signs and magnitudes.
    for (int64_t base : {int64_t(0), int64_t(1), int64_t(99999), int64_t(123456789), int64_t(999999999999)}) {
        for (int64_t k = base - 300; k <= base + 300; ++k) {
            for (int64_t sign : {1, -1}) {
                const int64_t raw = sign * k;
                ASSERT_EQ(Currency::fromDouble(double(raw) / 10000.0).raw(), raw) << raw;
            }
        }
    }
}
