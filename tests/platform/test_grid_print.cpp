// The grid printer: pages laid out before printing so every footer knows the page
// count, the list windows' footer line, a PDF read back as text, and the preview.
#include "platform/Clock.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridPageLayout.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "support/PromptFixture.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <numeric>

namespace {

class GridPrintTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        Clock::set(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        for (int i = 0; i < 130; ++i)
            rows.appendRow(
                {QStringLiteral("JH%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), i * 0.5});
        grid.setDataSource(&rows);
        grid.createColumnsFromSource();
        grid.setFooterText(0, QStringLiteral("合计："));
        grid.setFooterSum(2);
        printer.setListPreviewSettings(QStringLiteral("进 货 单 明 细 表"));
    }
    void pdf(QPrinter& p, const QString& path) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    TableRowSource rows{{QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("金额")}};
    DBGridEh grid;
    PrintDBGridEh printer{&grid};
    QTemporaryDir dir;
};

TEST_F(GridPrintTest, PagesHoldEveryRowOnceAndFootersKnowThePageCount) {
    QPrinter device(QPrinter::HighResolution);
    pdf(device, dir.filePath(QStringLiteral("layout.pdf")));
    const QRectF rect = device.pageLayout().paintRectPixels(device.resolution());
    const GridPageLayout layout(GridSheet::fromGrid(grid), printer.options(), &device, rect);
    ASSERT_GE(layout.pageCount(), 3);
    int next = 0;
    for (int i = 0; i < layout.pageCount(); ++i) {
        EXPECT_EQ(layout.page(i).firstRow, next) << "page " << i;
        EXPECT_GT(layout.page(i).rowCount + int(layout.page(i).footerRow), 0) << "no empty page";
        EXPECT_EQ(layout.page(i).footerRow, i == layout.pageCount() - 1);
        next += layout.page(i).rowCount;
    }
    EXPECT_EQ(next, 130);
    EXPECT_EQ(layout.footerText(0), QStringLiteral("第 1 页  共 %1 页          2026-12-15").arg(layout.pageCount()));
    EXPECT_EQ(layout.footerText(layout.pageCount() - 1),
              QStringLiteral("第 %1 页  共 %1 页          2026-12-15").arg(layout.pageCount()));
    // Fitted to the page's width.
    const std::vector<double>& w = layout.columnWidths();
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), rect.width(), 0.5);

    // A long text stretches its row when asked to.
    rows.appendRow({QStringLiteral("JH9999"), QStringLiteral("很长的品名").repeated(20), 1});
    const GridPageLayout stretched(GridSheet::fromGrid(grid), printer.options(), &device, rect);
    EXPECT_GT(stretched.rowHeight(130), 2.5 * stretched.rowHeight(0));
    printer.setRowAutoStretch(false);
    const GridPageLayout single(GridSheet::fromGrid(grid), printer.options(), &device, rect);
    EXPECT_DOUBLE_EQ(single.rowHeight(130), single.rowHeight(0));
}

TEST_F(GridPrintTest, PrintedPdfShowsTitleRowsFooterLineAndSums) {
    QPrinter device(QPrinter::HighResolution);
    const QString file = dir.filePath(QStringLiteral("grid.pdf"));
    pdf(device, file);
    const int pages = printer.printTo(device);
    ASSERT_GE(pages, 3);

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList pageTexts = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    ASSERT_EQ(pageTexts.size(), pages + 1) << "one form feed per page";
    // pdftotext does not keep the blanks between Chinese characters: compare without blanks.
    auto flat = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    for (int i = 0; i < pages; ++i) {
        const QString t = flat(pageTexts[i]);
        EXPECT_TRUE(t.contains(QStringLiteral("进货单明细表"))) << "page " << i;
        EXPECT_TRUE(t.contains(QStringLiteral("第%1页共%2页2026-12-15").arg(i + 1).arg(pages))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("品名"))) << "titles on every page";
        EXPECT_EQ(t.contains(QStringLiteral("合计：")), i == pages - 1);
    }
    EXPECT_TRUE(flat(pageTexts[0]).contains(QStringLiteral("JH0000商品00JH0001")));
    EXPECT_TRUE(flat(pageTexts[pages - 1]).contains(QStringLiteral("JH0129商品12964.5")));
    EXPECT_TRUE(flat(pageTexts[pages - 1]).contains(QStringLiteral("合计：4192.5")));
}

TEST_F(GridPrintTest, PreviewRunsThroughThePromptMaximised) {
    prompt.answerExec(0, QStringLiteral("预览"));
    printer.Preview();
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].kind, ScriptedPrompt::Kind::Exec);
    // Its whole toolbar shows, the print button at its end too.
    EXPECT_TRUE(prompt.shown()[0].windowState & Qt::WindowMaximized);
    EXPECT_EQ(printer.pageFooter(), QStringLiteral("第 &[page] 页  共 &[pages] 页          &[date]"));
    EXPECT_EQ(printer.pageHeaderFont().family(), QStringLiteral("黑体"));
    EXPECT_EQ(printer.pageHeaderFont().pointSize(), 14);
}

// Without a grid the printer puts the header and the text lines on one page; with a grid
// the lines stand above its title row, and the rows still all get printed.
TEST_F(GridPrintTest, TextLinesPrintAloneOrAboveTheGrid) {
    PrintDBGridEh page;
    page.setWindowPreviewSettings(QStringLiteral("营业分析 开始时间：2026-12-01 -- 2026-12-15"));
    page.setTextLines({QStringLiteral("=====进货情况====="), QStringLiteral("进货单量：3 进货数量：12.5")});
    QPrinter device(QPrinter::HighResolution);
    const QString file = dir.filePath(QStringLiteral("text.pdf"));
    pdf(device, file);
    ASSERT_EQ(page.printTo(device), 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString t = QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
    EXPECT_TRUE(t.contains(
        QStringLiteral("营业分析开始时间：2026-12-01--2026-12-15=====进货情况=====进货单量：3进货数量：12.5")))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("单号")));

    QPrinter sized(QPrinter::HighResolution);
    pdf(sized, dir.filePath(QStringLiteral("sized.pdf")));
    const QRectF rect = sized.pageLayout().paintRectPixels(sized.resolution());
    const GridPageLayout plain(GridSheet::fromGrid(grid), printer.options(), &sized, rect);
    GridPageLayout::Options withText = printer.options();
    withText.text = QStringList(60, QStringLiteral("一行"));
    const GridPageLayout texted(GridSheet::fromGrid(grid), withText, &sized, rect);
    EXPECT_LT(texted.page(0).rowCount, plain.page(0).rowCount) << "the text takes room on the first page";
    int printed = 0;
    for (int i = 0; i < texted.pageCount(); ++i)
        printed += texted.page(i).rowCount;
    EXPECT_EQ(printed, 130);
}

} // namespace
