// Texts measured as the painter lays them out: the height QPainter's own formatting gives
// (what QFontMetricsF::boundingRect reports) for texts of every kind, lines that stop at
// their limit, the lines a box of fixed size can draw, and the runs a text is shaped in.
#include "platform/report/ReportPainter.h"
#include "platform/report/TextMeasure.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace report;

namespace {

ReportFont font(const char* family, double size, bool bold = false) {
    ReportFont f;
    f.family = QString::fromUtf8(family);
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// How many times the face Qt draws a text's characters in changes from one to the next.
int faceChanges(const QString& text, const ReportFont& f) {
    QTextLayout layout(text, QFont(ReportPainter::font(f), &TextMeasure::device()), &TextMeasure::device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    int changes = 0;
    QString last;
    for (int i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = line.glyphRuns(i, 1);
        if (runs.isEmpty())
            continue;
        const QString face = runs.front().rawFont().familyName() + u'|' + runs.front().rawFont().styleName();
        changes += !last.isEmpty() && face != last;
        last = face;
    }
    return changes;
}

} // namespace

TEST(TextMeasure, HeightsAreThoseOfThePaintersLayout) {
    const QString texts[] = {
        QStringLiteral("1"),
        QStringLiteral("商品名称"),
        QStringLiteral("矿泉水 500ml×24 瓶装，整箱出售，另赠开瓶器一个"),
        QStringLiteral("A text in Latin letters that runs over several lines when its box is narrow"),
        QStringLiteral("第一行\n第二行\n\n第四行"),
        QStringLiteral("回车\r\n换行\r"),
        QStringLiteral("制表\t符号\t123.45"),
        QStringLiteral("Averyveryverylongwordthatcannotbreakanywhere 字字"),
        QString(300, QChar(0x5B57)),
    };
    const ReportFont fonts[] = {font("宋体", 9), font("Arial", 10, true), font("黑体", 24)};
    for (const ReportFont& f : fonts) {
        const QFontMetricsF fm(ReportPainter::font(f), &TextMeasure::device());
        TextMeasure measure;
        for (const QString& text : texts)
            for (const double width : {1.0, 40.0, 188.0, 700.0})
                for (const bool wrap : {true, false}) {
                    const TextMeasure::Block b = measure.measure(text, f, width, wrap, 1e9);
                    const double painted =
                        fm.boundingRect(QRectF(0, 0, width, 1e6), wrap ? Qt::TextWordWrap : 0, text).height();
                    EXPECT_DOUBLE_EQ(b.height, painted)
                        << f.family.toStdString() << " " << width << " " << wrap << " " << text.left(20).toStdString();
                    EXPECT_GE(b.lines, 1);
                    // Measured again, the same block comes from what was laid out before.
                    const TextMeasure::Block again = measure.measure(text, f, width, wrap, 1e9);
                    EXPECT_EQ(again.height, b.height);
                    EXPECT_EQ(again.lines, b.lines);
                }
    }
    TextMeasure measure;
    EXPECT_EQ(measure.measure(QString(), fonts[0], 100, true, 1e9).lines, 0);
    EXPECT_EQ(measure.measure(QString(), fonts[0], 100, true, 1e9).height, 0);
}

// A text of one character a line stops at the first line that reaches the limit.
TEST(TextMeasure, LinesStopAtTheLimit) {
    TextMeasure measure;
    const ReportFont f = font("宋体", 9);
    const QString text(12288, QChar(0x5B57));
    const TextMeasure::Block whole = measure.measure(QString(40, QChar(0x5B57)), f, 1, true, 1e9);
    EXPECT_EQ(whole.lines, 40);
    const double line = whole.height / 40;
    const TextMeasure::Block cut = measure.measure(text, f, 1, true, 1000);
    EXPECT_GE(cut.height, 1000);
    EXPECT_LT(cut.height, 1000 + 2 * line);
    EXPECT_NEAR(cut.lines, 1000 / line, 2);
}

// What a box of fixed size draws at most: one line for a text that surely fits, else no
// more lines than the box holds (each at least the font's height) nor than the text has
// characters.
TEST(TextMeasure, ABoxOfFixedSizeDrawsTheLinesItHolds) {
    TextMeasure measure;
    const ReportFont f = font("宋体", 9);
    const double line = QFontMetricsF(ReportPainter::font(f), &TextMeasure::device()).height();
    const struct {
        QString text;
        QRectF box;
        int lines;
    } cases[] = {
        {QString(), QRectF(0, 0, 100, 20), 0},
        {QStringLiteral("12.50"), QRectF(0, 0, 100, 20), 1},
        {QStringLiteral("测试品名称12345"), QRectF(0, 0, 184, 18), 1},
        {QString(10, QChar(0x5B57)), QRectF(0, 0, 1, 1000), 11},              // a character a line
        {QString(1000, QChar(0x5B57)), QRectF(0, 0, 1, 9.5 * line), 10},      // the box is full
        {QString(1000, QChar(0x5B57)), QRectF(0, 0, 1, 3), 1},                // lower than a line
        {QStringLiteral("一\n二\n三"), QRectF(0, 0, 200, 100 * line), 6},     // its characters and one
        {QString(257, QLatin1Char('1')), QRectF(0, 0, 10000, 2.5 * line), 3}, // too long to be sure
    };
    for (const auto& c : cases)
        EXPECT_EQ(measure.boxLines(c.text, f, c.box), c.lines) << c.text.left(10).toStdString();
}

// A text is laid out in runs of one script, direction and face. Texts of one script and
// direction run on until the face Qt draws them in changes (a font without Chinese, or
// without the tone marks of pinyin, hands those characters to its fallback); texts that
// change script or direction at every character have a run for each.
TEST(TextMeasure, RunsChangeWithScriptDirectionAndFace) {
    TextMeasure measure;
    const ReportFont fonts[] = {font("宋体", 9), font("DejaVu Sans", 10), font("Nimbus Sans", 10),
                                font("WenQuanYi Zen Hei", 9, true)};
    const QString oneScript[] = {
        QString(300, QLatin1Char('a')),         QString(300, QChar(0x5B57)),        QStringLiteral("测试品名称12345"),
        QStringLiteral("kuàngquánshuǐ 500ml"),  QStringLiteral("aǎ").repeated(100), QStringLiteral("a1").repeated(100),
        QStringLiteral("矿泉水，整箱（24瓶）"),
    };
    for (const ReportFont& f : fonts)
        for (const QString& text : oneScript)
            EXPECT_EQ(measure.runs(text, f), 1 + faceChanges(text, f))
                << f.family.toStdString() << " " << text.left(20).toStdString();

    // Pairs that change at every character, repeated.
    const QString everyCharacter[] = {
        QStringLiteral("a字"),          // Latin and Chinese
        QStringLiteral("aα"),           // Latin and Greek
        QStringLiteral("a\u05D0"),      // Latin and Hebrew
        QStringLiteral("\u05D01"),      // digits among Hebrew letters
        QStringLiteral("\u0628\u0661"), // Arabic-Indic digits among Arabic letters
    };
    for (const ReportFont& f : fonts)
        for (const QString& pair : everyCharacter)
            EXPECT_EQ(measure.runs(pair.repeated(6144), f), 12288) << pair.toStdString();

    // A control of direction starts a run; an empty text has none.
    EXPECT_GE(measure.runs(QStringLiteral("ab\u202Ecd\u202Cef"), fonts[0]), 3);
    EXPECT_EQ(measure.runs(QString(), fonts[0]), 0);
}
