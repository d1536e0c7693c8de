// What the report engine's work on texts costs, and that it stays linear: an expression tells
// its context the work of each operation before doing it (and has no result once the budget is
// spent), a search is linear however its texts repeat, a date's pattern and a number's text are
// read in time linear in them, and a text's clusters hold a bounded number of marks.
#include "platform/Clock.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportValue.h"
#include "platform/report/TextMeasure.h"

#include <QDateTime>
#include <QMap>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace report;
using Work = ReportExpression::Work;

namespace {

// A context of named texts that adds up the work it is told, within a budget.
class CountingContext : public ReportExpression::Context {
public:
    QVariant field(const QString& dataSet, const QString& field) override {
        return texts.value(dataSet + QLatin1Char('.') + field);
    }
    QVariant variable(const QString& name) override { return texts.value(name); }
    QVariant aggregate(const void*) override { return {}; }
    bool work(qint64 units) override {
        spent += units;
        return spent <= budget;
    }

    QMap<QString, QVariant> texts;
    qint64 spent = 0;
    qint64 budget = std::numeric_limits<qint64>::max();
};

QString marks(int n, char16_t mark = 0x0301) {
    return QString(n, QChar(mark));
}

QVariant evaluate(const QString& text, CountingContext& ctx) {
    ReportExpression e;
    EXPECT_TRUE(e.parse(text)) << text.toStdString() << ": " << e.error().toStdString();
    return e.evaluate(ctx);
}

} // namespace

// Each operation on texts tells the context its characters at their weight before it runs,
// and the nodes of the tree and the names of fields and variables count too: the search of
// 32,768 characters in 65,536, the copy and join that made it, a change of case, texts compared
// after being tried as numbers, a variable and a field named by 100,000 letters.
TEST(ReportWorkTest, AnExpressionTellsTheWorkOfEachOperation) {
    const QString a(65536, QLatin1Char('a'));
    const QString name(100000, QLatin1Char('x'));
    const struct {
        QString expression;
        QVariant value;
        qint64 work;
    } cases[] = {
        {QStringLiteral("Pos('b' + Copy(<a>, 1, 32767), <a>)"), 0.0,
         8 * Work::Node + 2 * Work::Copied + 32767 * Work::Copied + 32768 * Work::Copied +
             (32768 + 65536) * Work::Scanned},
        {QStringLiteral("LowerCase(<A>)"), QString(1000, QLatin1Char('a')),
         2 * Work::Node + Work::Copied + 1000 * Work::Converted},
        {QStringLiteral("<a> = <a>"), true,
         3 * Work::Node + 2 * Work::Copied + 2 * 65536 * Work::Scanned + 2 * 65536 * Work::Copied},
        {QStringLiteral("StrToFloat(<n>) + 1"), 12346.5, 4 * Work::Node + Work::Copied + 7 * Work::Scanned},
        {QLatin1Char('<') + name + QLatin1Char('>'), QStringLiteral("v"), Work::Node + 100000 * Work::Copied},
        {QStringLiteral("D.\"%1\"").arg(name), QStringLiteral("f"), Work::Node + 100001 * Work::Copied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression.left(40).toStdString());
        CountingContext ctx;
        ctx.texts = {{QStringLiteral("a"), a},
                     {QStringLiteral("A"), QString(1000, QLatin1Char('A'))},
                     {QStringLiteral("n"), QStringLiteral("12345.5")},
                     {name, QStringLiteral("v")},
                     {QStringLiteral("D.") + name, QStringLiteral("f")}};
        EXPECT_EQ(evaluate(c.expression, ctx), c.value);
        EXPECT_EQ(ctx.spent, c.work);
        // A budget short of the work leaves the operation that does not fit without a result.
        CountingContext poor;
        poor.texts = ctx.texts;
        poor.budget = c.work - 1;
        EXPECT_FALSE(evaluate(c.expression, poor).isValid());
    }
}

// Pos finds the first place of a text as QString::indexOf does, in time linear in its texts
// where they repeat themselves (a search that compares the needle again at each place it
// shifts to takes 2,000,000 times 1,000,000 steps for the last case).
TEST(ReportWorkTest, PosIsLinearAndFindsTheFirstPlace) {
    const QString periodic = QStringLiteral("ab").repeated(400);
    const struct {
        QString needle, text;
        double pos;
    } cases[] = {
        {QString(), QStringLiteral("abc"), 1},
        {QStringLiteral("c"), QStringLiteral("abc"), 3},
        {QStringLiteral("abcd"), QStringLiteral("abc"), 0},
        {QStringLiteral("aab"), QStringLiteral("aaab"), 2},
        {QStringLiteral("aabaaab"), QStringLiteral("aabaabaaabaaab"), 4},
        {periodic + QLatin1Char('a'), periodic + QStringLiteral("ab"), 1},
        {periodic + QLatin1Char('b'), periodic + QStringLiteral("ab"), 0},
        {QLatin1Char('b') + QString(700, QLatin1Char('a')),
         QString(2000, QLatin1Char('a')) + QLatin1Char('b') + QString(700, QLatin1Char('a')), 2001},
        {QStringLiteral("字😀字"), QStringLiteral("字😀😀字😀字"), 6}, // places in UTF-16, as QString's
        {QLatin1Char('b') + QString(1'000'000, QLatin1Char('a')), QString(3'000'000, QLatin1Char('a')), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle.left(10).toStdString());
        CountingContext ctx;
        ctx.texts = {{QStringLiteral("n"), c.needle}, {QStringLiteral("t"), c.text}};
        EXPECT_EQ(evaluate(QStringLiteral("Pos(<n>, <t>)"), ctx), c.pos);
        if (c.text.size() < 5000) {
            EXPECT_EQ(c.pos, double(c.text.indexOf(c.needle) + 1));
        }
    }
}

// A long run of one of the date's letters is read in Qt's fields (four days or months, two
// minutes) in time linear in it, and gives what Qt gives for the run; a quoted run stays as
// written, runs side by side give their fields side by side, and letters that a quote in the
// pattern leaves outside Qt's quotes are Qt's fields too (a, am or pm). Qt counts the whole
// rest of a run at each field: 4,000,000 letters took hours, 1,000,000 a minutes.
TEST(ReportWorkTest, ADatesPatternIsReadInLinearTime) {
    const QDateTime t(QDate(2024, 3, 5), QTime(10, 7, 30));
    const struct {
        QString pattern, text;
    } cases[] = {
        {QStringLiteral("yyyy-mm-dd hh:nn:ss"), QStringLiteral("2024-03-05 10:07:30")},
        {QStringLiteral("dddddddddd"), QStringLiteral("TuesdayTuesday05")},
        {QStringLiteral("mmmmmm"), QStringLiteral("March03")},
        {QStringLiteral("hh:mmmmm"), QStringLiteral("10:07077")},
        {QStringLiteral("'dddddd' dddddd"), QStringLiteral("dddddd Tuesday05")},
        {QStringLiteral("d''dddddd"), QStringLiteral("5'Tuesday05")},
        {QString(4'000'000, QLatin1Char('d')), QStringLiteral("Tuesday").repeated(1'000'000)},
        {QStringLiteral("mmmmmmdddddddd"), QStringLiteral("March03TuesdayTuesday")},
        {QStringLiteral("x'") + QString(1'000'000, QLatin1Char('a')),
         QStringLiteral("x'") + QStringLiteral("am").repeated(1'000'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.left(20).toStdString());
        EXPECT_EQ(value::formatDateTime(c.pattern, t), c.text);
    }
}

// UpperCase and LowerCase change a text's case as Qt does, whatever its length, also where a
// character's case takes more than one character (ß, İ, ŉ, ΐ) or a pair of surrogates (𐐀) lies
// where the text is cut into pieces; in time linear in it: Qt moves the rest of the text for each
// of those, and UpperCase of 16,000,000 ß took the best part of an hour.
TEST(ReportWorkTest, ACaseIsChangedAsQtChangesItInLinearTime) {
    const QString mixed = QStringLiteral("aAßİŉΐǅ中𐐀𐐨 ");
    QStringList texts = {QStringLiteral("ß"), QString(255, QLatin1Char('a')) + QStringLiteral("𐐀𐐨")};
    for (int n : {100, 257, 1000, 5000})
        for (int shift = 0; shift < 3; ++shift)
            texts << QString(shift, QLatin1Char('x')) + mixed.repeated(n / mixed.size() + 1).left(n);
    for (const QString& t : texts) {
        SCOPED_TRACE(t.left(20).toStdString());
        CountingContext ctx;
        ctx.texts = {{QStringLiteral("t"), t}};
        EXPECT_EQ(evaluate(QStringLiteral("UpperCase(<t>)"), ctx), t.toUpper());
        EXPECT_EQ(evaluate(QStringLiteral("LowerCase(<t>)"), ctx), t.toLower());
    }
    CountingContext ctx;
    ctx.texts = {{QStringLiteral("t"), QString(16'000'000, QChar(0xDF))}};
    EXPECT_EQ(evaluate(QStringLiteral("UpperCase(<t>)"), ctx), QStringLiteral("SS").repeated(16'000'000));
}

// A text is read as a number as QString::toDouble reads it, a text of other characters given
// up at the first of them.
TEST(ReportWorkTest, ATextIsReadAsANumberAsQtReadsIt) {
    const QString texts[] = {
        QStringLiteral("12.5"),
        QStringLiteral("-0.5e3"),
        QStringLiteral("+.5"),
        QStringLiteral("1."),
        QStringLiteral("\u22121"),
        QStringLiteral("1e"),
        QStringLiteral("1.2.3"),
        QStringLiteral("--1"),
        QStringLiteral("1,000"),
        QStringLiteral("inf"),
        QStringLiteral("-Inf"),
        QStringLiteral("NaN"),
        QStringLiteral("nan1"),
        QStringLiteral("infinity"),
        QStringLiteral("０"),
        QStringLiteral("0x10"),
        QStringLiteral("1e400"),
        QString(400, QLatin1Char('9')) + QStringLiteral("e-400"),
        QString(65536, QLatin1Char('1')),
        QString(65536, QLatin1Char('a')),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.left(20).toStdString());
        bool expected = false, ok = false;
        double d = t.toDouble(&expected);
        if (!expected)
            d = 0;
        const double got = value::toNumber(t, &ok);
        EXPECT_EQ(ok, expected);
        if (std::isnan(d)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, d);
        }
    }
}

// A cluster keeps its character and at most 30 characters after it (combining marks, the
// grapheme joiner, Hangul's jamo, marks beyond the first plane); shorter clusters, emoji
// sequences and texts without marks stay as they are, the last not even copied.
TEST(ReportWorkTest, AClusterHoldsAtMostThirtyMarks) {
    const QString stem = QString::fromUcs4(U"\U0001D165");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const struct {
        QString text, bounded;
    } cases[] = {
        {QLatin1Char('a') + marks(40), QLatin1Char('a') + marks(30)},
        {QLatin1Char('a') + marks(30) + QLatin1Char('b'), QLatin1Char('a') + marks(30) + QLatin1Char('b')},
        {QStringLiteral("e\u0301\u0302 ") + QLatin1Char('a') + marks(1'048'576) + QLatin1Char('b') + marks(31) +
             QStringLiteral("字"),
         QStringLiteral("e\u0301\u0302 ") + QLatin1Char('a') + marks(30) + QLatin1Char('b') + marks(30) +
             QStringLiteral("字")},
        {QLatin1Char('x') + marks(100, 0x034F), QLatin1Char('x') + marks(30, 0x034F)},
        {marks(100, 0x1100), marks(31, 0x1100)},
        {QLatin1Char('a') + stem.repeated(40), QLatin1Char('a') + stem.repeated(30)},
        {family.repeated(3), family.repeated(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(8).toStdString());
        EXPECT_EQ(TextMeasure::boundedClusters(c.text), c.bounded);
    }
    const QString plain = QString::fromUtf8("测试品名称Cola可乐（500ml）\r\n第二行");
    EXPECT_TRUE(TextMeasure::boundedClusters(plain).isSharedWith(plain));

    // The marks count toward the text's runs, MarksPerRun of them a run.
    TextMeasure measure;
    const ReportFont font;
    const qsizetype one = measure.runs(QStringLiteral("ab"), font);
    EXPECT_EQ(one, 1);
    EXPECT_GE(measure.runs((QLatin1Char('a') + marks(30)).repeated(4), font), one + 4 * 30 / TextMeasure::MarksPerRun);
    EXPECT_EQ(measure.runs(QStringLiteral("第一行\r\n第二行"), font), one);
}

// A date is read from a text's digits as Clock::parse reads it (yyyy-MM-dd, with HH:mm:ss, T and
// HH:mm:ss, or HH:mm), without the time zone: the fields as written, in UTC, so that neither
// reading nor writing them looks the system's zone up (a local time stats /etc/localtime at
// each, 20 µs a text). Only a year with a sign needs Qt's reader, which says so; dates and local
// dates and times keep their fields.
TEST(ReportWorkTest, ADateIsReadAsTheClockReadsItWithoutTheTimeZone) {
    const QString texts[] = {
        QStringLiteral("2024-03-05"),
        QStringLiteral(" 2024-03-05 10:20:30 "),
        QStringLiteral("2024-03-05T10:20:30"),
        QStringLiteral("2024-03-05 10:20"),
        QStringLiteral("2024-02-29 23:59:59"),
        QStringLiteral("2023-02-29"),
        QStringLiteral("2024-03-05 24:00:00"),
        QStringLiteral("2024-3-5 1:2:3"),
        QStringLiteral("2024-03-05T10:20"),
        QStringLiteral("2024-03-05 10:20:30.5"),
        QStringLiteral("+2024-03-05"),
        QStringLiteral("２０２４-03-05"),
        QStringLiteral("2024/03/05"),
        QStringLiteral("x"),
        QString(),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        bool byQt = true;
        const QDateTime read = value::toDateTime(t, &byQt);
        const QDateTime clock = Clock::parse(t);
        EXPECT_FALSE(byQt);
        ASSERT_EQ(read.isValid(), clock.isValid());
        if (read.isValid()) {
            EXPECT_EQ(read.timeSpec(), Qt::UTC);
            EXPECT_EQ(read.date(), clock.date());
            EXPECT_EQ(read.time(), clock.time());
        }
    }
    bool byQt = false;
    const QDateTime signedYear = value::toDateTime(QStringLiteral("-2024-03-05 10:20:30"), &byQt);
    EXPECT_TRUE(byQt);
    EXPECT_EQ(signedYear.date(), QDate(-2024, 3, 5));
    EXPECT_EQ(signedYear.timeSpec(), Qt::UTC);
    for (const QVariant& v : {QVariant(QDate(2024, 3, 5)), QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)))}) {
        const QDateTime t = value::toDateTime(v);
        EXPECT_EQ(t.timeSpec(), Qt::UTC);
        EXPECT_EQ(t.date(), QDate(2024, 3, 5));
        EXPECT_EQ(t.time(), v.typeId() == QMetaType::QDate ? QTime(0, 0) : QTime(10, 20, 30));
    }
    EXPECT_FALSE(value::toDateTime(20240305).isValid());
}

// Reading a text as a date costs its characters and DateRead, and Qt's reader DateByQt more; a date's
// text costs its characters as written, also Now's; a %e of 100 digits of 1e300 costs what Qt takes to
// work them out; a budget short of any leaves the operation without a result.
TEST(ReportWorkTest, DatesAndLongNumbersTellTheirWork) {
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    const QString e100 = QString::number(1e300, 'E', 100);
    const struct {
        QString expression;
        QVariant value;
        qint64 work;
    } cases[] = {
        {QStringLiteral("DateToStr('x')"), QString(), 2 * Work::Node + Work::Formatted + Work::DateRead},
        {QStringLiteral("DateToStr(' 2024-03-05 10:20 ')"), QStringLiteral("2024-03-05"),
         2 * Work::Node + 18 * Work::Formatted + Work::DateRead + 10 * Work::Formatted},
        {QStringLiteral("DateToStr('-2024-03-05 10:20:30')"), QStringLiteral("-2024-03-05"),
         2 * Work::Node + 20 * Work::Formatted + Work::DateRead + Work::DateByQt + 11 * Work::Formatted},
        {QStringLiteral("DateTimeToStr(Date())"), QStringLiteral("2024-03-05 00:00:00"),
         2 * Work::Node + 19 * Work::Formatted},
        {QStringLiteral("Copy(Now(), 1, 4)"), QStringLiteral("2024"),
         4 * Work::Node + 19 * Work::Formatted + 4 * Work::Copied},
        {QStringLiteral("Now() + ''"), QStringLiteral("2024-03-05 10:20:30"),
         3 * Work::Node + 19 * Work::Formatted + 19 * Work::Copied},
        {QStringLiteral("Format('%.100e', 1e300)"), e100,
         3 * Work::Node + 6 * Work::Formatted + e100.size() * Work::Formatted + (100 + 300) * 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression.toStdString());
        CountingContext ctx;
        EXPECT_EQ(evaluate(c.expression, ctx), c.value);
        EXPECT_EQ(ctx.spent, c.work);
        CountingContext poor;
        poor.budget = c.work - 1;
        EXPECT_FALSE(evaluate(c.expression, poor).isValid());
    }
    Clock::reset();
}

// A whole number from 2^53 up is written as Qt writes it, digit for digit, without Qt's working
// out of its digits one power of ten at a time (1e300 to 301 digits took 100 µs).
TEST(ReportWorkTest, AWholeNumberOfManyDigitsIsWrittenAsQtWritesIt) {
    for (const double v : {9007199254740992.0, 9007199254740994.0, 1e22, 1e23, 123456789012345678901234.0, 1e300,
                           -3.0e200, 1.7976931348623157e308}) {
        SCOPED_TRACE(v);
        const QString digits = QString::number(std::fabs(v), 'f', 0);
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        EXPECT_EQ(value::formatFloat(QStringLiteral("0"), v), sign + digits);
        EXPECT_EQ(value::formatFloat(QStringLiteral("0.00"), v), sign + digits + QStringLiteral(".00"));
        EXPECT_EQ(value::formatPercent(QStringLiteral("%.3f"), v), QString::number(v, 'f', 3));
        const QString grouped = value::formatFloat(QStringLiteral("#,##0"), v);
        EXPECT_EQ(QString(grouped).remove(QLatin1Char(',')), sign + digits);
        EXPECT_EQ(grouped.count(QLatin1Char(',')), (digits.size() - 1) / 3);
    }
}
