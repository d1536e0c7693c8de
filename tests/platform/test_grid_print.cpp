// The grid printer: pages laid out before printing so every footer knows the page
// count, the list windows' footer line, a PDF read back as text, and the preview; its work
// stopped by the user, and cut past its bounds.
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridPageLayout.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "platform/report/ReportWatch.h"
#include "support/ProgressStopper.h"
#include "support/PromptFixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPrintPreviewWidget>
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
    // Each page's text, without blanks: pdftotext does not keep those between Chinese characters.
    static QStringList pdfPages(const QString& file) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return {};
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        pages.removeLast(); // after the last form feed
        for (QString& t : pages)
            t.remove(QRegularExpression(QStringLiteral("\\s+")));
        return pages;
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

    const QStringList texts = pdfPages(file);
    ASSERT_EQ(texts.size(), pages) << "one form feed per page";
    for (int i = 0; i < pages; ++i) {
        const QString& t = texts[i];
        EXPECT_TRUE(t.contains(QStringLiteral("进货单明细表"))) << "page " << i;
        EXPECT_TRUE(t.contains(QStringLiteral("第%1页共%2页2026-12-15").arg(i + 1).arg(pages))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("品名"))) << "titles on every page";
        EXPECT_EQ(t.contains(QStringLiteral("合计：")), i == pages - 1);
    }
    EXPECT_TRUE(texts[0].contains(QStringLiteral("JH0000商品00JH0001")));
    EXPECT_TRUE(texts[pages - 1].contains(QStringLiteral("JH0129商品12964.5")));
    EXPECT_TRUE(texts[pages - 1].contains(QStringLiteral("合计：4192.5")));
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
    const QString t = pdfPages(file).join(QString());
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

// A click on "停止" or Esc while the pages are laid out or painted: no preview shows, nothing
// is printed (a PDF stopped is not left) and no message comes.
TEST_F(GridPrintTest, AStopShowsAndPrintsNothing) {
    const int showAfter = Progress::setShowAfter(0);
    const struct {
        const char* operation;
        ProgressStopper::By by;
        bool print;
    } cases[] = {
        {"准备打印", ProgressStopper::By::Click, false}, {"准备打印", ProgressStopper::By::Escape, false},
        {"显示预览", ProgressStopper::By::Click, false}, {"准备打印", ProgressStopper::By::Click, true},
        {"打印表格", ProgressStopper::By::Escape, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.print ? " print" : " preview") + std::to_string(int(c.by)));
        ProgressStopper stopper(QString::fromUtf8(c.operation), c.by);
        if (c.print) {
            QPrinter device(QPrinter::HighResolution);
            const QString file = dir.filePath(QStringLiteral("stopped.pdf"));
            pdf(device, file);
            bool stopped = false;
            EXPECT_EQ(printer.printTo(device, &stopped), 0);
            EXPECT_TRUE(stopped);
            EXPECT_FALSE(QFile::exists(file));
        } else {
            printer.Preview();
        }
        EXPECT_EQ(stopper.presses, 1);
        EXPECT_TRUE(stopper.hadButton);
        EXPECT_EQ(stopper.otherClicks, 0);
        EXPECT_TRUE(prompt.shown().empty());
        EXPECT_FALSE(Progress::running());
    }
    Progress::setShowAfter(showAfter);
}

// Past its page bound, or past its time, a grid is cut as a report is and says so with the
// report's message: the pages it holds print, their footers count them, and the footer row
// of sums over every row is left off. At the bound itself nothing is cut.
TEST_F(GridPrintTest, AGridPastItsBoundIsCutAndSaysSo) {
    QPrinter device(QPrinter::HighResolution);
    pdf(device, dir.filePath(QStringLiteral("whole.pdf")));
    const QRectF rect = device.pageLayout().paintRectPixels(device.resolution());
    const int pages = GridPageLayout(GridSheet::fromGrid(grid), printer.options(), &device, rect).pageCount();
    ASSERT_GE(pages, 3);

    const auto cutMessage = [](int n) {
        return QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(n);
    };
    const int before = GridPageLayout::setMaxPages(pages);
    QPrinter atBound(QPrinter::HighResolution);
    pdf(atBound, dir.filePath(QStringLiteral("at_bound.pdf")));
    EXPECT_EQ(printer.printTo(atBound), pages);
    EXPECT_TRUE(prompt.shown().empty());

    GridPageLayout::setMaxPages(2);
    QPrinter cut(QPrinter::HighResolution);
    const QString file = dir.filePath(QStringLiteral("cut.pdf"));
    pdf(cut, file);
    prompt.expectMessage(cutMessage(2));
    EXPECT_EQ(printer.printTo(cut), 2);
    const QStringList texts = pdfPages(file);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("JH0000商品00JH0001")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("第2页共2页2026-12-15"))) << texts[1].toStdString();
    EXPECT_FALSE(texts[1].contains(QStringLiteral("合计：")));
    // The preview says so before it shows.
    prompt.expectMessage(cutMessage(2)).answerExec(0, QStringLiteral("预览"));
    printer.Preview();
    GridPageLayout::setMaxPages(before);

    // Past its time at the first look: the rows laid out by then.
    const qint64 maxMs = report::ReportWatch::setMaxMs(-1);
    report::ReportWatch watch;
    const GridPageLayout timed(GridSheet::columnsOf(grid), printer.options(), &device, rect, &watch);
    EXPECT_TRUE(timed.isCut());
    EXPECT_FALSE(timed.page(timed.pageCount() - 1).footerRow);
    EXPECT_LT(timed.pageCount(), pages);
    prompt.expectMessage(cutMessage(timed.pageCount())).answerExec(0, QStringLiteral("预览"));
    printer.Preview();
    report::ReportWatch::setMaxMs(maxMs);
    EXPECT_EQ(prompt.remaining(), 0);
}

// Pages of another size are laid out again: the preview turned to landscape holds the pages of a
// landscape layout, and says so when they are cut.
TEST_F(GridPrintTest, APreviewTurnedLaysItsPagesOutAgain) {
    QPrinter device(QPrinter::HighResolution);
    pdf(device, dir.filePath(QStringLiteral("portrait.pdf")));
    const QRectF rect = device.pageLayout().paintRectPixels(device.resolution());
    const int pages = GridPageLayout(GridSheet::fromGrid(grid), printer.options(), &device, rect).pageCount();
    device.setPageOrientation(QPageLayout::Landscape);
    const QRectF wide = device.pageLayout().paintRectPixels(device.resolution());
    const int widePages = GridPageLayout(GridSheet::fromGrid(grid), printer.options(), &device, wide).pageCount();
    ASSERT_GT(widePages, pages);

    class Turning : public ScriptedPrompt {
    public:
        std::vector<int> shown; // the preview's pages, before and after it is turned
        int exec(QDialog& d, const QString& what) override {
            auto* preview = d.findChild<QPrintPreviewWidget*>();
            shown.push_back(preview->pageCount());
            preview->setLandscapeOrientation();
            QCoreApplication::processEvents(); // what the preview says once it holds them
            shown.push_back(preview->pageCount());
            return ScriptedPrompt::exec(d, what);
        }
    };
    for (const bool bounded : {false, true}) {
        SCOPED_TRACE(bounded);
        const int before = GridPageLayout::setMaxPages(bounded ? pages : GridPageLayout::MaxPages);
        Turning turning;
        Prompt* previous = Prompt::install(&turning);
        // The message comes while the preview is open, before it closes.
        if (bounded)
            turning.expectMessage();
        turning.answerExec(0, QStringLiteral("预览"));
        printer.Preview();
        Prompt::install(previous);
        GridPageLayout::setMaxPages(before);
        EXPECT_EQ(turning.shown, (std::vector<int>{pages, bounded ? pages : widePages}));
        EXPECT_EQ(turning.messages(), bounded ? QStringList{report::ReportWatch::cutMessage(pages)} : QStringList());
        EXPECT_TRUE(turning.unexpected().isEmpty()) << turning.unexpected().join('\n').toStdString();
    }
}

} // namespace
