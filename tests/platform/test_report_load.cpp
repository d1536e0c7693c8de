// Loading templates and answering their variables: the callback's answers, empty
// text for unanswered names, a missing file as an empty report without a message,
// a damaged file as a clear error, a template's scripts never run, and data-set
// names with blanks in fields.
#include "platform/Gbk.h"
#include "platform/ProgramFolder.h"
#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "support/PromptFixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds a one-page template whose title holds a single memo, M, which firstText finds again by
// that name. The text is escaped because it lands in a double-quoted attribute, where a field
// written as <本次总额> would otherwise break the XML. The extra goes in as it is, after the title
// band, so it must be well-formed XML itself.
QByteArray memoTemplate(const QString& text, const QString& extra = {}) {
    // Both values go to one arg call, which replaces them in a single pass: a %2 inside the text
    // stays text and is not filled with the extra.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Top="0" Width="340">
      <TfrxMemoView Name="M" Left="0" Top="0" Width="340" Height="30" Text="%1"/>
    </TfrxReportTitle>
    %2
  </TfrxReportPage>
</TfrxReport>)")
        .arg(text.toHtmlEscaped(), extra)
        .toUtf8();
}

QString firstText(const ReportDocument& doc) {
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& i : p.items)
            if (i.name == QLatin1String("M"))
                return i.text;
    return QStringLiteral("<none>");
}

class ReportLoadTest : public PromptFixture {
protected:
    // The base set-up runs first, as the tests rely on its prompt. The data folder has to exist
    // before writeData opens files in it, and the program folder is pointed at the temporary one
    // so that loadFromData reads what the test wrote.
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        ProgramFolder::set(dir.path());
    }
    // Writes a file below the data folder. The QFile closes when the function returns, so the
    // bytes are on disk before the test loads them. A failed open ends this helper only, not the
    // test that called it.
    void writeData(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(QStringLiteral("data/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Made anew for each test and removed with the fixture, so no template of one test is found by
    // another.
    QTemporaryDir dir;
};

} // namespace

// One report serves all the cases: the callback is set once, before the first load, and has to
// stay in force through each later loadFromXml.
TEST_F(ReportLoadTest, VariablesComeFromTheCallbackAndUnansweredOnesPrintEmpty) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The callback gives texts only, so the sums show how they are read: "100" - "30" prints 70,
    // while '合计：' + "100" stays a text and prints 合计：100. An unanswered name between letters
    // leaves nothing behind, so a[...]b becomes ab.
    const Case cases[] = {
        {"单号：[单号]", "单号：JH000007"},
        {"[不存在的变量]", ""},
        {"a[不存在的变量]b", "ab"},
        {"[公司名称] [日期]", "小店 2024-03-05"},
        {"[<本次总额> - <已付金额>]", "70"},      // texts that are numbers take part in sums
        {"['合计：' + <本次总额>]", "合计：100"}, // a text joined to a text
        {"[FormatFloat('0.00', <本次总额>)]", "100.00"},
        {"[IIF(<本次总额> > 50, '大', '小')]", "大"},
        {"[Copy(<公司名称>, 1, 1)]", "小"},
        {"[ShowMessage('x')]", ""},       // a call we do not know runs nothing
        {"[本次总额 +]", "[本次总额 +]"}, // not an expression: printed as written
    };
    // Records each name the callback is asked for. It is declared before the report, whose
    // callback holds it by reference.
    std::vector<QString> asked;
    Report r;
    r.setVariables([&](const QString& name) -> std::optional<QString> {
        asked.push_back(name);
        if (name == u"单号")
            return QStringLiteral("JH000007");
        if (name == u"公司名称")
            return QStringLiteral("小店");
        if (name == u"日期")
            return QStringLiteral("2024-03-05");
        if (name == u"本次总额")
            return QStringLiteral("100");
        if (name == u"已付金额")
            return QStringLiteral("30");
        // No value means the name is not answered, which is different from answering with an empty
        // text, though both leave nothing on the page.
        return std::nullopt;
    });
    for (const Case& c : cases) {
        ASSERT_TRUE(r.loadFromXml(memoTemplate(QString::fromUtf8(c.text)), QStringLiteral("t.fr3"))) << c.text;
        EXPECT_EQ(firstText(r.prepare()), QString::fromUtf8(c.expected)) << c.text;
    }
    // Proves that the empty print came from a question left unanswered, not from a name that was
    // dropped before the callback was asked.
    EXPECT_NE(std::find(asked.begin(), asked.end(), QStringLiteral("不存在的变量")), asked.end());
}

// A missing file counts as a successful load: loadFromData returns true, yet there is no template
// and no damage. Callers therefore can't tell from the return value alone that there is something
// to print; hasTemplate says so.
TEST_F(ReportLoadTest, MissingTemplateIsAnEmptyReportWithoutMessage) {
    Report r;
    EXPECT_TRUE(r.loadFromData(QStringLiteral("没有这个文件.fr3")));
    EXPECT_FALSE(r.hasTemplate());
    EXPECT_FALSE(r.isDamaged());
    EXPECT_TRUE(r.prepare().isEmpty());
    // The preview still opens (empty); printing prints nothing and asks nothing.
    prompt.answerExec(QDialog::Accepted, QStringLiteral("预览"));
    EXPECT_EQ(r.preview(), int(QDialog::Accepted));
    EXPECT_FALSE(r.print());
    // A name with a folder part is never looked for outside the data folder.
    writeData(QStringLiteral("../outside.fr3"), memoTemplate(QStringLiteral("外面")));
    EXPECT_TRUE(r.loadFromData(QStringLiteral("../outside.fr3")));
    EXPECT_FALSE(r.hasTemplate());
    // Covers the whole test: neither load, nor the preview, nor the print may have shown a
    // message.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// A file that exists but can't be read as a template fails at loading without a message; the
// message comes at each later action instead, so the user learns why nothing opens, prints or is
// exported.
TEST_F(ReportLoadTest, DamagedTemplateIsAClearErrorAtEveryAction) {
    const QByteArray full = memoTemplate(QStringLiteral("正常"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each case fails in its own way. Half a template is broken XML, while the web page is
    // well-formed and can only be refused for its content. The blank file exists with no bytes,
    // which is damage, unlike a file that is missing. The last needs its length of 14 given, since
    // its first byte is a zero that would end a C string.
    const Case cases[] = {
        {"截断.fr3", full.left(full.size() / 2)},
        {"网页.fr3", QByteArrayLiteral("<html><body>404 Not Found</body></html>")},
        {"空白.fr3", QByteArray()},
        {"乱码.fr3", QByteArray("\x00\x01\x02garbage<<>>", 14)},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        writeData(name, c.bytes);
        // A new report for each case, so the damage seen comes from this file and not from the one
        // before.
        Report r;
        EXPECT_FALSE(r.loadFromData(name)) << c.name;
        EXPECT_TRUE(r.isDamaged()) << c.name;
        EXPECT_FALSE(r.errorString().isEmpty()) << c.name;
        EXPECT_TRUE(r.prepare().isEmpty());
        const QString message = QStringLiteral("报表模板文件已损坏，无法使用：") + name;
        // Queued three times, once each for the preview, the print and the export below.
        prompt.expectMessage(message).expectMessage(message).expectMessage(message);
        // -1 is neither Accepted (1) nor Rejected (0), so a caller can tell a damaged template
        // from a preview the user closed.
        EXPECT_EQ(r.preview(), -1);
        EXPECT_FALSE(r.print());
        EXPECT_FALSE(r.exportRtf(QStringLiteral("x.doc")));
        // Nothing left over means that each of the three actions used up its own message.
        EXPECT_EQ(prompt.remaining(), 0) << c.name;
    }
    // Loading a good file afterwards clears the damage.
    writeData(QStringLiteral("好.fr3"), full);
    Report r;
    ASSERT_TRUE(r.loadFromData(QStringLiteral("好.fr3")));
    EXPECT_FALSE(r.isDamaged());
    EXPECT_EQ(firstText(r.prepare()), QStringLiteral("正常"));
}

TEST_F(ReportLoadTest, ScriptsDataPagesAndUnknownObjectsAreIgnored) {
    // A template as a designer writes it, with a script, events, a dialog page,
    // a database component and objects we do not draw.
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7" ScriptLanguage="PascalScript" ScriptText.Text="begin DeleteFile('data.mdb'); end." OnStartReport="frxReport1OnStartReport">
  <TfrxDataPage Name="Data"><TfrxADOQuery Name="Q" SQL.Text="DELETE FROM 库存表"/></TfrxDataPage>
  <TfrxDialogPage Name="Dialog1"><TfrxButtonControl Name="B" Caption="OK"/></TfrxDialogPage>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" OnBeforePrint="Page1OnBeforePrint">
    <TfrxReportTitle Name="T" Height="60" Top="0" Width="340" OnBeforePrint="TOnBeforePrint">
      <TfrxMemoView Name="M" Left="0" Top="0" Width="340" Height="20" Text="[单号]" OnAfterData="x"/>
      <TfrxRichView Name="Rich" Left="0" Top="20" Width="100" Height="20"/>
      <TfrxOLEView Name="Ole" Left="0" Top="40" Width="100" Height="20"/>
      <TfrxShapeView Name="Tri" Left="200" Top="20" Width="20" Height="20" Shape="skTriangle"/>
    </TfrxReportTitle>
    <TfrxSubreport Name="Sub" Left="0" Top="0" Width="10" Height="10" Page="Page2"/>
  </TfrxReportPage>
</TfrxReport>)")
                               .toUtf8();
    Report r;
    ASSERT_TRUE(r.loadFromXml(xml, QStringLiteral("s.fr3"))) << r.errorString().toStdString();
    r.setVariables([](const QString& n) -> std::optional<QString> {
        if (n == u"单号")
            return QStringLiteral("001");
        return std::nullopt;
    });
    const ReportDocument& doc = r.prepare();
    // The data page and the dialog page add no printed page; only Page1 does.
    ASSERT_EQ(doc.pages.size(), 1u);
    // Only the memo M becomes an item. The rich text, the OLE object, the triangle and the
    // subreport are passed over without failing the load.
    ASSERT_EQ(doc.pages[0].items.size(), 1u);
    EXPECT_EQ(doc.pages[0].items[0].text, QStringLiteral("001"));
}

TEST_F(ReportLoadTest, OlderTemplatesInCodePage936AndUtf8MemosRead) {
    // Saved in the system code page, with a memo in the older Memo.UTF8 form
    // (UTF-8 bytes written one character each).
    const QByteArray utf8Bytes = QStringLiteral("合计").toUtf8();
    // Spells each UTF-8 byte as a character reference: 合 is E5 90 88 and becomes
    // &#229;&#144;&#136;. The cast to unsigned char matters where char is signed, as E5 would
    // otherwise give a negative number. The references are plain ASCII, so encoding the template
    // in GBK leaves them as they are.
    QString asChars;
    for (char c : utf8Bytes)
        asChars += QStringLiteral("&#%1;").arg(int(static_cast<unsigned char>(c)));
    const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="gb2312"?>
<TfrxReport Version="3.2">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100">
    <TfrxReportTitle Name="T" Height="40" Top="0" Width="340">
      <TfrxMemoView Name="M" Left="0" Top="0" Width="340" Height="20" Font.Name="宋体" Text="进货单"/>
      <TfrxMemoView Name="N" Left="0" Top="20" Width="340" Height="20" Memo.UTF8="%1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)")
                            .arg(asChars);
    Report r;
    // The bytes have to match the encoding the XML declares, so the text is encoded in GBK here
    // and not with toUtf8 as in the other tests.
    ASSERT_TRUE(r.loadFromXml(Gbk::encode(xml), QStringLiteral("old.fr3"))) << r.errorString().toStdString();
    const ReportDocument& doc = r.prepare();
    ASSERT_EQ(doc.pages.size(), 1u);
    // M is read through the code page and N through its UTF-8 bytes; both must come out as proper
    // Chinese in the same report.
    EXPECT_EQ(doc.pages[0].texts(), QStringList({QStringLiteral("进货单"), QStringLiteral("合计")}));
    EXPECT_EQ(doc.pages[0].items[0].font.family, QStringLiteral("宋体"));
}

// Templates from other shops name their data sets with blanks (主 表): a field of such
// a data set prints its value in every form a field is written in, as the same layout
// does with a name without the blank; operator words still part names.
TEST_F(ReportLoadTest, DataSetNamesWithBlanksAreReadAsWritten) {
    // Both names run through the same expectations, so the blank may not change a single printed
    // text.
    for (const QString& name : {QStringLiteral("主 表"), QStringLiteral("主表")}) {
        SCOPED_TRACE(name.toStdString());
        // The last form puts the name right after the word and: a reader that joins words across
        // blanks must still stop there, or it would look for a data set called "and 主 表".
        const QString texts[] = {
            QStringLiteral("[%1.\"单号\"]"),     QStringLiteral("[%1.单号]"),
            QStringLiteral("[ %1 .\"单号\"]"),   QStringLiteral("[<%1.\"单号\">]"),
            QStringLiteral("[%1.\"金额\" * 2]"), QStringLiteral("[IIF(1 = 1 and %1.\"金额\" > 1, '大', '小')]"),
        };
        // Six memos of height 20 at tops 0 to 100 fill the band's height of 120, so they print in
        // the order of the list.
        QString memos;
        for (int i = 0; i < int(std::size(texts)); ++i)
            memos += QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="0" Top="%2" Width="300" Height="20" Text="%3"/>)")
                         .arg(i)
                         .arg(i * 20)
                         .arg(texts[i].arg(name).toHtmlEscaped());
        const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxMasterData Name="MasterData1" Height="120" Top="0" Width="718" DataSetName="%1">%2</TfrxMasterData>
    <TfrxFooter Name="Footer1" Height="20" Top="200" Width="718">
      <TfrxMemoView Name="Sum" Left="0" Top="0" Width="300" Height="20" Text="[SUM(%3, MasterData1)]"/>
    </TfrxFooter>
  </TfrxReportPage>
</TfrxReport>)")
                                .arg(name.toHtmlEscaped(), memos, (name + QStringLiteral(".\"金额\"")).toHtmlEscaped());
        MemoryDataSet lines({QStringLiteral("单号"), QStringLiteral("金额")}, name);
        // 2.5 gives 5 for the doubled field and 大 for the test above 1; 0.5 gives 1 and 小. The
        // footer adds 2.5 + 0.5 and prints 3.
        lines.addRow({QStringLiteral("XS001"), 2.5});
        lines.addRow({QStringLiteral("XS002"), 0.5});
        Report r;
        ASSERT_TRUE(r.loadFromXml(xml.toUtf8())) << r.errorString().toStdString();
        r.addDataSet(lines);
        const ReportDocument& doc = r.prepare();
        ASSERT_EQ(doc.pages.size(), 1u);
        // Six texts for each of the two rows, then the footer's sum: 13 in all.
        EXPECT_EQ(doc.pages[0].texts(), QStringList({"XS001", "XS001", "XS001", "XS001", "5", "大", "XS002", "XS002",
                                                     "XS002", "XS002", "1", "小", "3"}));
    }
}
