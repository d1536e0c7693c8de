// The band engine over a data set of several pages: page header and footer on each
// page, headers reprinted, master rows in order, group and summary sums exact, and
// every object kind placed where the template puts it.
#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "support/PromptFixture.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds the hex text for the template's picture attribute: one byte with the length of the class
// name, the name, then the raw PNG bytes, all as upper-case hex. TPngObject has 10 characters, so
// the text starts with 0A. The length must fit in that single byte, which limits a class name to
// 255 characters.
QByteArray pngPropdata() {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    const QByteArray cls = "TPngObject";
    return (QByteArray(1, char(cls.size())) + cls + png).toHex().toUpper();
}

// A4, margins 10 mm; every band and object kind the engine draws.
QByteArray layoutTemplate() {
    // Only the lowest-numbered place marker is replaced by arg(), so the single call fills %1 in
    // the Logo and leaves the %2.2f display formats intact. A second arg() call would eat the %2
    // in those formats. The raw literal ends at the first closing bracket followed by a double
    // quote, so no attribute value may end that way.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7" ScriptLanguage="PascalScript" ScriptText.Text="begin ShowMessage('x') end.">
  <Datasets><item DataSet="frxDBDataset1" DataSetName="SalesMainDB"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" Font.Name="宋体" Font.Height="-12">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="18" Width="718">
      <TfrxMemoView Name="TitleMemo" Left="0" Top="0" Width="718" Height="30" HAlign="haCenter" Font.Name="黑体" Font.Height="-21" Font.Style="1" Text="[公司名称] 销售清单"/>
    </TfrxReportTitle>
    <TfrxPageHeader Name="PageHeader1" Height="20" Top="80" Width="718">
      <TfrxMemoView Name="PageHeaderMemo" Left="0" Top="0" Width="300" Height="20" Text="页眉 第[Page#]页/共[TotalPages#]页"/>
      <TfrxLineView Name="HeaderLine" Left="0" Top="19" Width="718" Height="0" Frame.Typ="4"/>
    </TfrxPageHeader>
    <TfrxHeader Name="Header1" Height="20" Top="120" Width="718" ReprintOnNewPage="True">
      <TfrxMemoView Name="ColTitle" Left="40" Top="0" Width="200" Height="20" Text="品名"/>
    </TfrxHeader>
    <TfrxGroupHeader Name="GroupHeader1" Height="20" Top="160" Width="718" Condition='SalesMainDB."单号"'>
      <TfrxMemoView Name="GroupTitle" Left="0" Top="0" Width="300" Height="20" Text='单号：[SalesMainDB."单号"]'/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="20" Top="200" Width="718" DataSet="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="RowNo" Left="0" Top="0" Width="40" Height="20" Text="[Line#]"/>
      <TfrxMemoView Name="RowName" Left="40" Top="0" Width="200" Height="20" Frame.Typ="15" Text='[SalesMainDB."pinming"]' OnBeforePrint="RowNameOnBeforePrint"/>
      <TfrxMemoView Name="RowQty" Left="240" Top="0" Width="100" Height="20" HAlign="haRight" Text='[SalesMainDB."shuliang"]'/>
      <TfrxMemoView Name="RowAmount" Left="340" Top="0" Width="100" Height="20" HAlign="haRight" DisplayFormat.FormatStr="%2.2f" DisplayFormat.Kind="fkNumeric" Text='[&lt;SalesMainDB."shuliang"&gt;*&lt;SalesMainDB."danjia"&gt;]'/>
      <TfrxChartView Name="Chart1" Left="500" Top="0" Width="100" Height="20"/>
    </TfrxMasterData>
    <TfrxGroupFooter Name="GroupFooter1" Height="20" Top="240" Width="718">
      <TfrxMemoView Name="GroupSum" Left="0" Top="0" Width="300" Height="20" Text='小计：[SUM(&lt;SalesMainDB."shuliang"&gt;,MasterData1)]'/>
    </TfrxGroupFooter>
    <TfrxFooter Name="Footer1" Height="20" Top="280" Width="718">
      <TfrxMemoView Name="FooterSum" Left="0" Top="0" Width="400" Height="20" Text='合计：[SUM(&lt;SalesMainDB."shuliang"&gt;,MasterData1)] 共[COUNT(MasterData1)]行'/>
    </TfrxFooter>
    <TfrxReportSummary Name="ReportSummary1" Height="60" Top="320" Width="718">
      <TfrxMemoView Name="SummarySum" Left="0" Top="0" Width="300" Height="20" DisplayFormat.FormatStr="%2.2f" DisplayFormat.Kind="fkNumeric" Text='总金额：[SUM(&lt;SalesMainDB."shuliang"&gt;*&lt;SalesMainDB."danjia"&gt;,MasterData1)]'/>
      <TfrxShapeView Name="SummaryBox" Left="320" Top="0" Width="60" Height="40"/>
      <TfrxPictureView Name="Logo" Left="400" Top="0" Width="40" Height="40" Picture.Propdata="%1"/>
      <TfrxBarCodeView Name="Code" Left="460" Top="0" Width="200" Height="50" BarType="bcCode128" Expression="&lt;单号&gt;"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Height="20" Top="420" Width="718">
      <TfrxMemoView Name="PageFooterMemo" Left="0" Top="0" Width="400" Height="20" Text='页脚[Page#] 本页数量：[SUM(&lt;SalesMainDB."shuliang"&gt;,MasterData1)]'/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>)")
        .arg(QString::fromLatin1(pngPropdata()))
        .toUtf8();
}

// 55 lines in three documents of 25, 20 and 10 lines; quantity = line number,
// price 0.5.
MemoryDataSet sampleLines() {
    // Rows must be added in this column order. The template refers to the columns by these names,
    // so renaming one means changing its expressions too.
    MemoryDataSet ds(
        {QStringLiteral("单号"), QStringLiteral("pinming"), QStringLiteral("shuliang"), QStringLiteral("danjia")});
    for (int i = 1; i <= 55; ++i) {
        // Rows of one document are adjacent, which the group band needs because it breaks when 单号
        // changes. The last document holds rows 46 to 55.
        const QString doc = i <= 25   ? QStringLiteral("A001")
                            : i <= 45 ? QStringLiteral("A002")
                                      : QStringLiteral("A003");
        ds.addRow({doc, QStringLiteral("商品%1").arg(i), double(i), 0.5});
    }
    return ds;
}

// Returns the page's items with the given name in their stored order. The pointers refer into
// page.items, so the page must outlive the result and its item list must not change meanwhile.
std::vector<const ReportItem*> named(const ReportPage& page, const QString& name) {
    std::vector<const ReportItem*> out;
    for (const ReportItem& i : page.items)
        if (i.name == name)
            out.push_back(&i);
    return out;
}

// Collects texts in page order and, within a page, in item order, so comparing the whole list also
// checks sequence and duplicates.
QStringList textsNamed(const ReportDocument& doc, const QString& name) {
    QStringList out;
    for (const ReportPage& p : doc.pages)
        for (const ReportItem* i : named(p, name))
            out << i->text;
    return out;
}

// Gives each test a freshly loaded report with the sample rows and variables attached, but not yet
// prepared. A fatal failure while loading the template keeps the test body from running.
class ReportLayoutTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(report.loadFromXml(layoutTemplate(), QStringLiteral("layout.fr3")))
            << report.errorString().toStdString();
        report.addDataSet(lines);
        // The variable 单号 is separate from the data set column of the same name: the barcode
        // expression uses the variable, while the group band uses the column. Other names yield
        // nullopt, meaning no value.
        report.setVariables([](const QString& name) -> std::optional<QString> {
            if (name == u"公司名称")
                return QStringLiteral("测试商店");
            if (name == u"单号")
                return QStringLiteral("XS000123");
            return std::nullopt;
        });
    }
    // Declared before the report so that it is constructed first and destroyed last, outliving the
    // report it is added to.
    MemoryDataSet lines = sampleLines();
    Report report;
};

} // namespace

TEST_F(ReportLayoutTest, PagesCarryHeadersFootersRowsAndExactSums) {
    const ReportDocument& doc = report.prepare();
    // The rows and group bands alone need more than one page: 55 rows, 3 group headers and 3 group
    // footers at 20 units make 1220 units, while the 277 mm between the margins hold about 1047
    // (718 units span 190 mm).
    ASSERT_GE(doc.pages.size(), 2u);
    const int pages = int(doc.pages.size());
    const double mm = UnitsPerMm;

    QStringList names;
    for (int p = 0; p < pages; ++p) {
        const ReportPage& page = doc.pages[size_t(p)];
        EXPECT_NEAR(page.size.width(), 210 * mm, 0.01);
        EXPECT_NEAR(page.size.height(), 297 * mm, 0.01);

        // Title only on the first page, above the page header.
        const auto title = named(page, QStringLiteral("TitleMemo"));
        // Expected positions come from stacking band heights below the 10 mm top margin, not from
        // the Top values of the bands in the template. The title is 40 units high and pushes the
        // page header down on the first page only.
        const double headerTop = p == 0 ? 10 * mm + 40 : 10 * mm;
        EXPECT_EQ(title.size(), p == 0 ? 1u : 0u);
        if (p == 0) {
            EXPECT_EQ(title[0]->text, QStringLiteral("测试商店 销售清单"));
            EXPECT_NEAR(title[0]->rect.top(), 10 * mm, 0.01);
            EXPECT_TRUE(title[0]->font.bold);
            EXPECT_EQ(title[0]->alignment & Qt::AlignHCenter, Qt::AlignHCenter);
        }
        const auto header = named(page, QStringLiteral("PageHeaderMemo"));
        ASSERT_EQ(header.size(), 1u) << "page " << p + 1;
        EXPECT_EQ(header[0]->text, QStringLiteral("页眉 第%1页/共%2页").arg(p + 1).arg(pages));
        EXPECT_NEAR(header[0]->rect.top(), headerTop, 0.01);
        EXPECT_NEAR(header[0]->rect.left(), 10 * mm, 0.01);
        const auto line = named(page, QStringLiteral("HeaderLine"));
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0]->kind, ReportItem::Kind::Line);
        // A line item is checked through its line geometry, not its rect. It sits 19 units down
        // inside the 20-unit header band.
        EXPECT_NEAR(line[0]->line.y1(), headerTop + 19, 0.01);
        EXPECT_NEAR(line[0]->line.length(), 718, 0.01);

        // The data header is printed again on every page, under the page header.
        const auto colTitle = named(page, QStringLiteral("ColTitle"));
        ASSERT_EQ(colTitle.size(), 1u);
        EXPECT_NEAR(colTitle[0]->rect.top(), headerTop + 20, 0.01);

        // The page footer stands at the foot of the page and sums the page's rows.
        const auto footer = named(page, QStringLiteral("PageFooterMemo"));
        ASSERT_EQ(footer.size(), 1u);
        // The 297 mm page less the 10 mm bottom margin gives 287 mm, whatever space the rows leave
        // above.
        EXPECT_NEAR(footer[0]->rect.bottom(), 287 * mm, 0.01);
        // Starts from zero on each page, so the footer text matches only if its SUM covers this
        // page's rows and not a running total.
        int pageSum = 0;
        double lastRowTop = -1;
        for (const ReportItem* row : named(page, QStringLiteral("RowName"))) {
            EXPECT_GT(row->rect.top(), colTitle[0]->rect.top());
            // A row may touch the footer but not overlap it; the 0.01 absorbs rounding.
            EXPECT_LE(row->rect.bottom(), footer[0]->rect.top() + 0.01);
            EXPECT_GT(row->rect.top(), lastRowTop);
            EXPECT_EQ(row->frame.sides, int(ReportFrame::All));
            lastRowTop = row->rect.top();
            names << row->text;
        }
        // Adds up the printed quantities, not the source data. toInt() yields 0 for text such as
        // 25.0, so the quantities must also print as plain integers.
        for (const ReportItem* q : named(page, QStringLiteral("RowQty")))
            pageSum += q->text.toInt();
        EXPECT_EQ(footer[0]->text, QStringLiteral("页脚%1 本页数量：%2").arg(p + 1).arg(pageSum));
    }

    QStringList expected;
    for (int i = 1; i <= 55; ++i)
        expected << QStringLiteral("商品%1").arg(i);
    // Names were gathered across all pages, so a row lost, repeated or swapped at a page break
    // shows up here.
    EXPECT_EQ(names, expected);

    // Line# restarts in each group; rows follow each other 20 units apart.
    const QStringList rowNo = textsNamed(doc, QStringLiteral("RowNo"));
    // Fatal on purpose, since the fixed indexes below need all 55 entries. Index 24 is the last
    // row of A001, 25 the first of A002, and 54 the tenth of A003.
    ASSERT_EQ(rowNo.size(), 55);
    EXPECT_EQ(rowNo[0], QStringLiteral("1"));
    EXPECT_EQ(rowNo[24], QStringLiteral("25"));
    EXPECT_EQ(rowNo[25], QStringLiteral("1"));
    EXPECT_EQ(rowNo[54], QStringLiteral("10"));
    const auto firstRows = named(doc.pages[0], QStringLiteral("RowName"));
    ASSERT_GE(firstRows.size(), 2u);
    EXPECT_NEAR(firstRows[1]->rect.top() - firstRows[0]->rect.top(), 20, 0.01);
    EXPECT_NEAR(firstRows[0]->rect.left(), 10 * mm + 40, 0.01);

    // Exactly three titles: a group that runs over a page break must not print its header again.
    EXPECT_EQ(textsNamed(doc, QStringLiteral("GroupTitle")),
              QStringList({QStringLiteral("单号：A001"), QStringLiteral("单号：A002"), QStringLiteral("单号：A003")}));
    // Each sum covers its own group: 1 to 25 gives 325, 26 to 45 gives 710, and 46 to 55 gives
    // 505.
    EXPECT_EQ(textsNamed(doc, QStringLiteral("GroupSum")),
              QStringList({QStringLiteral("小计：325"), QStringLiteral("小计：710"), QStringLiteral("小计：505")}));
    // The data footer spans all groups: 55 * 56 / 2 = 1540.
    EXPECT_EQ(textsNamed(doc, QStringLiteral("FooterSum")), QStringList({QStringLiteral("合计：1540 共55行")}));
    // 1540 * 0.5 = 770, printed with two decimals by the display format.
    EXPECT_EQ(textsNamed(doc, QStringLiteral("SummarySum")), QStringList({QStringLiteral("总金额：770.00")}));
    // The third row is 3 * 0.5. value() returns an empty string when the list is too short, so the
    // check fails instead of stopping the program.
    EXPECT_EQ(textsNamed(doc, QStringLiteral("RowAmount")).value(2), QStringLiteral("1.50"));

    // Shape, picture and barcode of the summary, on the last page.
    const ReportPage& last = doc.pages.back();
    const auto box = named(last, QStringLiteral("SummaryBox"));
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]->kind, ReportItem::Kind::Rect);
    const auto sum = named(last, QStringLiteral("SummarySum"));
    ASSERT_EQ(sum.size(), 1u);
    // Both objects have Top 0 in the summary band, so they can be compared without knowing where
    // the band landed.
    EXPECT_NEAR(box[0]->rect.top(), sum[0]->rect.top(), 0.01);
    EXPECT_NEAR(box[0]->rect.left(), 10 * mm + 320, 0.01);
    const auto logo = named(last, QStringLiteral("Logo"));
    ASSERT_EQ(logo.size(), 1u);
    EXPECT_EQ(logo[0]->kind, ReportItem::Kind::Image);
    ASSERT_TRUE(logo[0]->picture);
    // PNG is lossless, so a pixel from the middle of the 8 by 8 image must match the fill colour
    // exactly.
    EXPECT_EQ(logo[0]->picture->image().pixelColor(4, 4), QColor(Qt::red));
    const auto code = named(last, QStringLiteral("Code"));
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0]->kind, ReportItem::Kind::Barcode);
    // The text comes from the 单号 variable, not from a document number in the rows such as A003.
    EXPECT_EQ(code[0]->text, QStringLiteral("XS000123"));
    EXPECT_TRUE(code[0]->barcode->error.isEmpty());
    // Without this check the loop below would pass on a barcode that produced no bars.
    EXPECT_FALSE(code[0]->bars().empty());
    for (const QRectF& bar : code[0]->bars())
        EXPECT_TRUE(code[0]->rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bar));

    // The chart, which we do not draw, left no trace.
    EXPECT_TRUE(textsNamed(doc, QStringLiteral("Chart1")).isEmpty());
}

// Reads the written file back with the external tools pdftotext and pdffonts, which must be on the
// path. waitForFinished() returns false if a tool cannot start or takes over 30 seconds, which
// ends the test.
TEST_F(ReportLayoutTest, PdfHoldsTheTextsInTheChineseFont) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // prepare() is not called here, so savePdf() has to produce the laid-out pages by itself.
    ASSERT_TRUE(report.savePdf(pdf));
    QProcess text;
    // The final dash sends the extracted text to standard output, and the forced UTF-8 matches the
    // decoding below.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // These strings fix the page total at two, where the layout test accepts any count from two
    // up. Changing row counts or band heights can break them.
    for (const QString& s : {QStringLiteral("测试商店 销售清单"), QStringLiteral("页眉 第1页/共2页"),
                             QStringLiteral("页眉 第2页/共2页"), QStringLiteral("商品55"), QStringLiteral("小计：710"),
                             QStringLiteral("合计：1540 共55行"), QStringLiteral("总金额：770.00")})
        EXPECT_TRUE(out.contains(s)) << s.toStdString() << "\n" << out.toStdString();

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    // The template asks for 宋体 and 黑体, so finding WenQuanYi shows that another Chinese font took
    // their place. The result depends on the fonts installed on the machine.
    EXPECT_TRUE(QString::fromUtf8(fonts.readAllStandardOutput()).contains(QStringLiteral("WenQuanYi")));
}
