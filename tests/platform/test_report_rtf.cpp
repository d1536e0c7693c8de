// RTF export: the save dialog proposes the caller's file name, and the file is an
// RTF document whose text (Chinese included) reads back as the report printed it.
#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "support/PromptFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The text of an RTF document: \uN escapes decoded, control words dropped,
// paragraphs and line breaks as new lines.
QString rtfText(const QByteArray& rtf) {
    QString out;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        // Bare braces only open and close groups, and raw line ends in the file are no text; real
        // line breaks come as control words.
        if (c == '{' || c == '}' || c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            out += QLatin1Char(c);
            continue;
        }
        // A backslash at the very end of the data gives a zero here, so nothing past the end is
        // read.
        const char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
        if (n == '\\' || n == '{' || n == '}') {
            out += QLatin1Char(n);
            ++i;
            continue;
        }
        // From here on a control word is read: its letters, then an optional number that may start
        // with a minus. j ends on the first character after them.
        qsizetype j = i + 1;
        QByteArray word;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
            word += rtf[j++];
        QByteArray number;
        // The first character is taken unchecked because it may be the minus; after it only digits
        // count.
        if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j]))))
            do
                number += rtf[j++];
            while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])));
        if (word == "u") {
            int v = number.toInt();
            if (v < 0)
                v += 65536;
            out += QChar(char16_t(v));
            if (j < rtf.size() && rtf[j] == '?')
                ++j; // the fallback character
        } else {
            // The word was read to its last letter, so \pard, which only resets the paragraph's
            // format, is not taken for \par.
            if (word == "par" || word == "line")
                out += QLatin1Char('\n');
            // One space after a control word ends the word and is no text; a second one would be
            // kept.
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
        }
        // One back, as the loop steps forward itself. An escape with neither letters nor digits
        // drops only its backslash, and the character after it is then read as text.
        i = j - 1;
    }
    return out;
}

} // namespace

class ReportRtfTest : public PromptFixture {};

// Exports a title and three rows, then checks the file twice: as raw bytes for RTF syntax, and
// through rtfText for the words a reader would see.
TEST_F(ReportRtfTest, ExportWritesRtfWithTheChineseTextIntact) {
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="T" Height="40" Top="0" Width="718">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="718" Height="30" HAlign="haCenter" Font.Name="黑体" Font.Height="-21" Font.Style="1" Text="进货单 [单号]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Top="60" Width="718" DataSetName="SalesMainDB">
      <TfrxMemoView Name="Name" Left="0" Top="0" Width="300" Height="20" Frame.Typ="15" Text='[SalesMainDB."pinming"]'/>
      <TfrxMemoView Name="Qty" Left="300" Top="0" Width="100" Height="20" HAlign="haRight" Frame.Typ="15" Text='[SalesMainDB."shuliang"]'/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)")
                               .toUtf8();
    MemoryDataSet lines({QStringLiteral("pinming"), QStringLiteral("shuliang")});
    // Braces and backslashes are RTF's own syntax, so the first two rows come back whole only if
    // the export escapes them. The numbers 2.0 and 12.0 print without decimals.
    lines.addRow({QStringLiteral("可口可乐 {特价}"), 2.0});
    lines.addRow({QStringLiteral("矿泉水\\550ml"), 12.0});
    lines.addRow({QStringLiteral("𠀀 生僻字"), 1.0}); // beyond the basic plane
    Report r;
    ASSERT_TRUE(r.loadFromXml(xml));
    r.addDataSet(lines);
    r.setVariables([](const QString& n) -> std::optional<QString> {
        if (n == u"单号")
            return QStringLiteral("JH000001");
        return std::nullopt;
    });

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("进货单JH000001.doc"));
    prompt.answerSaveFile(path, QStringLiteral("导出RTF文档"));
    ASSERT_TRUE(r.exportRtf(QStringLiteral("进货单JH000001.doc")));
    // The save dialog is the only thing shown: a successful export brings no message of its own.
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("进货单JH000001.doc"));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Only ASCII in the file; braces balance once the escaped ones are left out.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        EXPECT_LT(static_cast<unsigned char>(rtf[i]), 0x80) << "at " << i;
        // The character after a backslash is skipped, so the escaped braces of {特价} don't count as
        // groups.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // Checked at each step, since a group closed before it is opened could still end in a
        // total of 0.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);

    const QString text = rtfText(rtf);
    // Each text is looked for with its line end, so it must close its own paragraph or line and
    // not run into the next cell. Searching and not comparing the whole is needed because rtfText
    // also keeps the names in the font table.
    for (const QString& s :
         {QStringLiteral("进货单 JH000001\n"), QStringLiteral("可口可乐 {特价}\n"), QStringLiteral("2\n"),
          QStringLiteral("矿泉水\\550ml\n"), QStringLiteral("12\n"), QStringLiteral("𠀀 生僻字\n")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // Texts keep the order of the page: title, then the rows.
    EXPECT_LT(text.indexOf(QStringLiteral("进货单 JH000001")), text.indexOf(QStringLiteral("可口可乐")));
    EXPECT_LT(text.indexOf(QStringLiteral("可口可乐")), text.indexOf(QStringLiteral("矿泉水")));
    // The font table names the Chinese fonts, the title frame is centred and bold.
    EXPECT_TRUE(rtf.contains("\\fcharset134 SimHei;"));
    // The title's settings in RTF terms: \qc centres it, \f1 is the second font of the table and
    // \b is bold. \fs counts half points: a font height of 21 pixels at 96 to the inch is 15.75
    // points, or 31.5 half points, rounded to 32.
    EXPECT_TRUE(rtf.contains("\\qc\\f1\\fs32\\cf1\\b "));
}

// A cancelled dialog makes the export return false, the same value as for a damaged template, but
// here without a message being expected.
TEST_F(ReportRtfTest, CancelledSaveDialogWritesNothing) {
    Report r;
    ASSERT_TRUE(r.loadFromXml(QByteArrayLiteral(
        R"(<TfrxReport><TfrxReportPage PaperWidth="100" PaperHeight="100"><TfrxReportTitle Height="20"><TfrxMemoView Width="100" Height="20" Text="x"/></TfrxReportTitle></TfrxReportPage></TfrxReport>)")));
    // An empty path is the answer of a save dialog that the user cancelled.
    prompt.answerSaveFile(QString());
    EXPECT_FALSE(r.exportRtf(QStringLiteral("销售单000001.doc")));
}
