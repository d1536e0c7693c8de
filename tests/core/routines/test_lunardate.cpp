// Lunar dates from the table against values taken day by day from ICU's Chinese calendar
// (tools/gen_lunar_table.cpp "dates"), which agree with the well-known festival dates.
#include "core/routines/LunarDate.h"

#include <gtest/gtest.h>

namespace {

struct LunarCase {
    const char* date;
    int value;
    const char* text;
};

const LunarCase Cases[] = {
    {"1901-01-01", 1111, "冬月十一"},   // first day of the table
    {"1901-02-18", 1230, "蜡月三十"},   // eve of the first new year
    {"1901-02-19", 101, "一月初一"},    // Spring Festival
    {"1901-12-31", 1121, "冬月廿一"},   // year end
    {"1906-05-23", -401, "闰四月初一"}, // leap months of the early years
    {"1914-06-23", -501, "闰五月初一"},
    {"1941-07-24", -601, "闰六月初一"},
    {"1984-02-01", 1230, "蜡月三十"},
    {"1984-02-02", 101, "一月初一"},
    {"1984-11-23", -1001, "闰十月初一"},
    {"1999-12-31", 1124, "冬月廿四"}, // year end before a year whose 1 January is in month 11
    {"2000-01-01", 1125, "冬月廿五"},
    {"2000-01-07", 1201, "蜡月初一"},
    {"2000-02-05", 101, "一月初一"},
    {"2001-05-22", 430, "四月三十"},
    {"2001-05-23", -401, "闰四月初一"},
    {"2001-06-21", 501, "五月初一"},
    {"2012-05-21", -401, "闰四月初一"},
    {"2014-10-24", -901, "闰九月初一"},
    {"2017-07-23", -601, "闰六月初一"},
    {"2020-01-24", 1230, "蜡月三十"},
    {"2020-01-25", 101, "一月初一"}, // 庚子年正月初一
    {"2020-05-23", -401, "闰四月初一"},
    {"2023-01-22", 101, "一月初一"},
    {"2023-03-21", 230, "二月三十"},
    {"2023-03-22", -201, "闰二月初一"},
    {"2023-04-20", 301, "三月初一"},
    {"2024-02-10", 101, "一月初一"},
    {"2024-12-31", 1201, "蜡月初一"},
    {"2025-01-29", 101, "一月初一"},
    {"2025-07-25", -601, "闰六月初一"},
    {"2026-12-14", 1106, "冬月初六"},
    {"2033-12-21", 1130, "冬月三十"},
    {"2033-12-22", -1101, "闰冬月初一"}, // a leap month running over the new year
    {"2034-01-01", -1111, "闰冬月十一"},
    {"2034-01-19", -1129, "闰冬月廿九"},
    {"2034-01-20", 1201, "蜡月初一"},
    {"2034-02-19", 101, "一月初一"},
    {"2049-12-31", 1207, "蜡月初七"},
    {"2050-01-23", 101, "一月初一"},
    {"2050-04-22", -302, "闰三月初二"},
    {"2050-05-21", 401, "四月初一"},
    {"2050-12-31", 1118, "冬月十八"}, // last day of the table
};

TEST(LunarDate, KnownDates) {
    for (const LunarCase& c : Cases) {
        const QDate d = QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate);
        EXPECT_EQ(LunarMonthDay(d), c.value) << c.date;
        EXPECT_EQ(LunarDateText(d), QString::fromUtf8(c.text)) << c.date;
    }
    EXPECT_EQ(LunarMonthText(QDate(2001, 5, 23)), QStringLiteral("闰四月"));
    EXPECT_EQ(LunarDayText(QDate(2001, 5, 23)), QStringLiteral("初一"));
}

TEST(LunarDate, PublishedRows) {
    const struct {
        int year;
        unsigned char bytes[4];
    } rows[] = {{1901, {0x0B, 0x52, 0xBA, 0x00}},
                {2000, {0x19, 0xB2, 0x5B, 0x00}},
                {2001, {0x87, 0x6A, 0x57, 0x04}},
                {2050, {0x88, 0x2A, 0xD8, 0x03}}};
    for (const auto& r : rows)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(LunarYearTable[(r.year - 1901) * 4 + i], r.bytes[i]) << r.year << " byte " << i;
}

// Every day of the range continues the day before: the next day of the month, or day 1 of the next
// month after a month of 29 or 30 days, a leap month following the month whose number it repeats,
// at most one leap month between two new years.
TEST(LunarDate, EveryDayFollowsTheDayBefore) {
    int prev = LunarMonthDay(QDate(1901, 1, 1));
    int leapsThisYear = 0;
    for (QDate d(1901, 1, 2); d.year() <= 2050; d = d.addDays(1)) {
        const int v = LunarMonthDay(d);
        const int pm = prev / 100, pd = std::abs(prev) % 100;
        const int m = v / 100, day = std::abs(v) % 100;
        if (day == pd + 1) {
            ASSERT_EQ(m, pm) << d.toString(Qt::ISODate).toStdString();
        } else {
            ASSERT_EQ(day, 1) << d.toString(Qt::ISODate).toStdString();
            ASSERT_TRUE(pd == 29 || pd == 30) << d.toString(Qt::ISODate).toStdString();
            if (m < 0) {
                ASSERT_EQ(-m, pm) << d.toString(Qt::ISODate).toStdString();
                ASSERT_EQ(++leapsThisYear, 1) << d.toString(Qt::ISODate).toStdString();
            } else {
                ASSERT_EQ(m, std::abs(pm) % 12 + 1) << d.toString(Qt::ISODate).toStdString();
                if (m == 1)
                    leapsThisYear = 0;
            }
        }
        prev = v;
    }
}

TEST(LunarDate, OutsideTheTable) {
    for (const QDate& d : {QDate(1900, 12, 31), QDate(2051, 1, 1), QDate()}) {
        EXPECT_EQ(LunarMonthDay(d), 0);
        EXPECT_EQ(LunarDateText(d), QString());
    }
    EXPECT_EQ(LunarDayOfYear(QDate(2000, 3, 1)), 61);
    EXPECT_EQ(LunarDayOfYear(QDate(2001, 12, 31)), 365);
}

} // namespace
