// The program clock and the canonical date texts.
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {
// The fixed time is static state of Clock and would carry over into later tests in the same
// process. Resetting it in a destructor covers every way out of a test, a fatal assertion's early
// return included.
struct ClockReset {
    ~ClockReset() { Clock::reset(); }
};
} // namespace

TEST(Clock, SetFixesTheClockAndResetReturnsToTheSystemTime) {
    ClockReset guard;
    const QDateTime t(QDate(2023, 1, 31), QTime(23, 59, 58));
    Clock::set(t);
    EXPECT_EQ(Clock::now(), t);
    EXPECT_EQ(Clock::today(), QDate(2023, 1, 31));
    EXPECT_EQ(Clock::now(), t); // stands still

    Clock::reset();
    // The two clocks are read one after the other and now() carries no milliseconds, so an exact
    // match can't be asked for; two seconds of slack absorbs both.
    EXPECT_LE(std::abs(Clock::now().secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(Clock::now().time().msec(), 0);
    EXPECT_EQ(Clock::today(), QDate::currentDate());
}

// A time of midnight is left out, so a plain date and the same date at 00:00:00 share one text.
// Fractions are dropped before that choice is made: 00:00:00.500 gives the date alone, while
// 00:00:01 keeps its time.
TEST(Clock, CanonicalTexts) {
    const QDate d(2024, 2, 9);
    EXPECT_EQ(Clock::canonical(d), QStringLiteral("2024-02-09"));
    EXPECT_EQ(Clock::canonical(QDateTime(d, QTime(0, 0))), QStringLiteral("2024-02-09"));
    EXPECT_EQ(Clock::canonical(QDateTime(d, QTime(0, 0, 1))), QStringLiteral("2024-02-09 00:00:01"));
    EXPECT_EQ(Clock::canonical(QDateTime(d, QTime(8, 5, 3, 999))), QStringLiteral("2024-02-09 08:05:03"));
    EXPECT_EQ(Clock::canonical(QDateTime(d, QTime(0, 0, 0, 500))), QStringLiteral("2024-02-09"));
    EXPECT_EQ(Clock::canonical(QDateTime()), QString());
    EXPECT_EQ(Clock::canonical(QDate()), QString());
}

// An impossible date such as 30 February gives an invalid value instead of rolling over into
// March, and slashes or dots are refused here, though canonicalText takes them.
TEST(Clock, ParseTable) {
    struct Case {
        const char* text;
        QDateTime expected;
    };
    const QDate d(2024, 12, 31);
    const Case cases[] = {
        {"2024-12-31", QDateTime(d, QTime(0, 0))},
        {"2024-12-31 13:45:07", QDateTime(d, QTime(13, 45, 7))},
        {"2024-12-31T13:45:07", QDateTime(d, QTime(13, 45, 7))},
        {"2024-12-31 13:45", QDateTime(d, QTime(13, 45))},
        {"2024-02-30", QDateTime()},
        {"2024-13-01", QDateTime()},
        {"2024-12-31 25:00:00", QDateTime()},
        {"31.12.2024", QDateTime()},
        {"2024/12/31", QDateTime()},
        {"", QDateTime()},
        {"abc", QDateTime()},
    };
    for (const Case& c : cases) {
        const QDateTime got = Clock::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
    // Only texts already in canonical form come back unchanged. "2024-12-31 13:45" parses too, but
    // would return with its seconds, as "2024-12-31 13:45:00".
    for (const char* text : {"2024-12-31", "2024-12-31 13:45:07"})
        EXPECT_EQ(Clock::canonical(Clock::parse(QString::fromLatin1(text))), QString::fromLatin1(text));
}

// The texts an import or an older database can hold, each in the canonical text of the same
// instant; a text that reads two ways, or as another instant, is none.
TEST(Clock, CanonicalTextOfOtherForms) {
    // An empty canonical text means the input is refused. A fraction of zeros passes because the
    // instant stays the same, but .500 is refused here, although canonical() drops it from a
    // QDateTime.
    const struct {
        const char* text;
        const char* canonical;
    } cases[] = {
        {"2024-05-01", "2024-05-01"},
        {"2024-05-01 00:00:00", "2024-05-01"},
        {"2024-05-01T00:00:00", "2024-05-01"},
        {"2024-05-01 00:00:00.000", "2024-05-01"},
        {"2024-05-01T00:00:00.0", "2024-05-01"},
        {"2024-05-01 00:00", "2024-05-01"},
        {"2024/05/01", "2024-05-01"},
        {"2024/5/1 0:00:00", "2024-05-01"},
        {"2024.5.1", "2024-05-01"},
        {"2024-5-1", "2024-05-01"},
        {"2024-05-01 00:00:01", "2024-05-01 00:00:01"},
        {"2024-05-01 08:30:15", "2024-05-01 08:30:15"},
        {"2024-05-01T08:30:15.000", "2024-05-01 08:30:15"},
        {"2024-5-1 8:30", "2024-05-01 08:30:00"},
        {"2024-05-01 23:59:59", "2024-05-01 23:59:59"},
        // None.
        {"2024-05-01 00:00:00.500", ""}, // another instant than any whole second
        {"2024-05-01 08:30:15.001", ""},
        {"01/05/2024", ""}, // day and month in either order
        {"05/01/2024", ""},
        {"2024-05/01", ""}, // two separators
        {"2024-02-30", ""},
        {"2024-05-01 24:00:00", ""},
        {"2024-05-01 08:60", ""},
        {"2024-05-01T00:00:00Z", ""}, // a zone
        {"2024-05-01 00:00:00+08:00", ""},
        {"2024-05-01  00:00:00", ""},
        {"2024-05-01\n", ""},
        {" 2024-05-01", ""},
        {"２０２４-05-01", ""},
        {"24-5-1", ""},
        {"备注", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The table holds full-width digits and Chinese text, which fromLatin1 would garble into
        // other characters.
        const QString text = QString::fromUtf8(c.text);
        // For refused texts both checks compare with empty: parseTyped must then yield a value
        // that canonical() writes as nothing, as it does for an invalid QDateTime.
        EXPECT_EQ(Clock::canonicalText(text), QString::fromUtf8(c.canonical)) << c.text;
        // parseTyped reads the same forms, at the same instant.
        EXPECT_EQ(Clock::canonical(Clock::parseTyped(text)), QString::fromUtf8(c.canonical)) << c.text;
    }
}
