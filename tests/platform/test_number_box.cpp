// The number box: its decimals, the value it holds beside the text it shows, and the
// keys it refuses.
#include "platform/NumberBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Types text into the box key by key, as the keyboard does.
void type(NumberBox& box, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&box, &press);
    }
}

} // namespace

TEST(NumberBox, ShowsItsDecimalsAndKeepsTheValueSet) {
    struct Case {
        int decimals;
        const char* value;
        const char* shown;
    } cases[] = {
        {3, "37", "37.000"},
        {3, "0", "0.000"},
        {3, "-12.5", "-12.500"},
        {3, "13.0135", "13.014"},
        {NumberBox::Shortest, "37", "37"},
        {NumberBox::Shortest, "2.50", "2.5"},
        {0, "2.5", "2"},
    };
    for (const Case& c : cases) {
        NumberBox box(nullptr, c.decimals);
        const Currency v = *Currency::parse(QString::fromUtf8(c.value));
        box.setValue(v);
        EXPECT_EQ(box.text(), QString::fromUtf8(c.shown)) << c.value;
        EXPECT_EQ(box.number(), v) << "all four decimals are kept while shown: " << c.value;
    }
    // A text set or typed over is read as it stands.
    NumberBox box;
    box.setValue(*Currency::parse(QStringLiteral("13.0135")));
    box.setText(QStringLiteral("13.014"));
    EXPECT_EQ(box.number(), *Currency::parse(QStringLiteral("13.014")));
    box.setText(QString());
    EXPECT_FALSE(box.number());
}

TEST(NumberBox, TypingRefusesWhatIsNoNumber) {
    struct Case {
        int decimals;
        const char* keys;
        const char* text;
    } cases[] = {
        {3, "12ab", "12"},      {3, "abc", ""},       {3, "-3.5x", "-3.5"},
        {3, "1.2345", "1.234"}, {3, "1.2.3", "1.23"}, {3, "5-", "5"},
        {3, "十2", "2"},        {0, "7.5", "7."},     {NumberBox::Shortest, "0.12345", "0.1234"},
        {3, "1e5", "15"},
    };
    for (const Case& c : cases) {
        NumberBox box(nullptr, c.decimals);
        type(box, QString::fromUtf8(c.keys));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.text)) << c.keys;
    }
}

TEST(NumberBox, LeavingRewritesANumberAndTellsOneOutOfRange) {
    NumberBox box;
    int changes = 0;
    QObject::connect(&box, &NumberBox::textChanged, [&] { ++changes; });
    type(box, QStringLiteral("37"));
    EXPECT_EQ(changes, 2);
    Q_EMIT box.editingFinished();
    EXPECT_EQ(box.text(), QStringLiteral("37.000"));
    EXPECT_EQ(changes, 2) << "the value did not change";
    EXPECT_EQ(box.number(), Currency::fromInt(37));

    // A number too large for an amount is no amount, and says so.
    box.setText(QStringLiteral("10000000000000000"));
    EXPECT_FALSE(box.number());
    EXPECT_TRUE(box.isOutOfRange());
    Q_EMIT box.editingFinished();
    EXPECT_EQ(box.text(), QStringLiteral("10000000000000000")) << "kept for the user to mend";
    box.setText(QStringLiteral("abc"));
    EXPECT_FALSE(box.isOutOfRange());

    // The buttons step by one and stop at the edge of the range.
    box.setText(QStringLiteral("4.33"));
    box.stepBy(1);
    EXPECT_EQ(box.text(), QStringLiteral("5.330"));
    box.setText(QStringLiteral("922337203685477"));
    box.stepBy(1);
    EXPECT_EQ(box.text(), QStringLiteral("922337203685477"));
}
