// A report's work that the user stops, and the time it may take. The progress dialog of the
// preparing, of the preview's painting and of a PDF has a button "停止" whose click (or Esc,
// in an event pass of the work, while every other window still takes no input) ends the work:
// the call returns as if the preview had been closed, shows no message and leaves no file.
// Past its time a report is cut as at its other bounds, its preview's painting counted too.
#include "platform/Progress.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWatch.h"
#include "support/MemosTemplate.h"
#include "support/ProgressStopper.h"
#include "support/PromptFixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace report;

namespace {

QString corpusFile(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../fuzz/corpus/template/") +
           QString::fromUtf8(name);
}

class ReportStopTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        m_showAfter = Progress::setShowAfter(0);
    }
    void TearDown() override {
        Progress::setShowAfter(m_showAfter);
        PromptFixture::TearDown();
    }
    // 600,000 objects on 100,000 rows: some seconds to prepare and as many to paint.
    void loadLong() { ASSERT_TRUE(report.loadFromFile(corpusFile("rows_of_no_height_100000.fr3"))); }

    Report report;

private:
    int m_showAfter = 0;
};

} // namespace

// A click on "停止" or Esc while the report is prepared: nothing is shown (no preview, no
// message of a report cut) and the report holds no pages.
TEST_F(ReportStopTest, TheStopOfAPreparationShowsNothing) {
    for (const ProgressStopper::By by : {ProgressStopper::By::Click, ProgressStopper::By::Escape}) {
        SCOPED_TRACE(int(by));
        loadLong();
        ProgressStopper stopper(QStringLiteral("准备报表"), by);
        EXPECT_EQ(report.preview(), QDialog::Rejected);
        EXPECT_EQ(stopper.presses, 1);
        EXPECT_TRUE(stopper.hadButton);
        EXPECT_EQ(stopper.otherClicks, 0);
        EXPECT_TRUE(prompt.shown().empty());
        EXPECT_TRUE(report.document().pages.empty());
        EXPECT_FALSE(Progress::running());
    }
    // The same at a print: nothing printed.
    loadLong();
    ProgressStopper stopper(QStringLiteral("准备报表"), ProgressStopper::By::Click);
    EXPECT_FALSE(report.print(Report::PrintDialog::Never));
    EXPECT_EQ(stopper.presses, 1);
    EXPECT_TRUE(prompt.shown().empty());
}

// A template's loading is the preparing's work: under its dialog, a click on "停止" or Esc
// while the template is read ends the loading there. The report then holds no template and
// is not damaged: its preview, print and exports do nothing and show nothing, as a stopped
// preparing's do.
TEST_F(ReportStopTest, TheStopOfATemplatesLoadingShowsNothing) {
    // 200,000 memos, each of an expression: some seconds to read and compile.
    QByteArray memos;
    for (int i = 0; i < 200'000; ++i)
        memos += QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="%2" Width="5" Height="5" Text="[Line#]"/>)")
                     .arg(i)
                     .arg(i % 100)
                     .toUtf8();
    const QByteArray xml = "<TfrxReport><TfrxReportPage><TfrxMasterData Name=\"B\" Height=\"5\" RowCount=\"1\">" +
                           memos + "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    for (const ProgressStopper::By by : {ProgressStopper::By::Click, ProgressStopper::By::Escape}) {
        SCOPED_TRACE(int(by));
        ProgressStopper stopper(QStringLiteral("准备报表"), by);
        EXPECT_FALSE(report.loadFromXml(xml, QStringLiteral("long.fr3")));
        EXPECT_EQ(stopper.presses, 1);
        EXPECT_TRUE(stopper.hadButton);
        EXPECT_EQ(stopper.otherClicks, 0);
        EXPECT_TRUE(report.loadStopped());
        EXPECT_FALSE(report.hasTemplate());
        EXPECT_FALSE(report.isDamaged());
        EXPECT_FALSE(Progress::running());
    }
    EXPECT_EQ(report.preview(), QDialog::Rejected);
    EXPECT_FALSE(report.print(Report::PrintDialog::Never));
    EXPECT_FALSE(report.exportRtf(QStringLiteral("报表.doc")));
    QTemporaryDir dir;
    EXPECT_FALSE(report.savePdf(dir.filePath(QStringLiteral("报表.pdf"))));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(report.document().pages.empty());

    // Unstopped, the same template loads.
    EXPECT_TRUE(report.loadFromXml(xml, QStringLiteral("long.fr3")));
    EXPECT_FALSE(report.loadStopped());
}

// A click on "停止" while the preview records its pages: the preview does not open, and the
// message of the report cut at its objects, which would come before it, does not come.
TEST_F(ReportStopTest, TheStopOfAPreviewsPaintingClosesIt) {
    loadLong();
    ProgressStopper stopper(QStringLiteral("显示预览"), ProgressStopper::By::Click);
    EXPECT_EQ(report.preview(), QDialog::Rejected);
    EXPECT_EQ(stopper.presses, 1);
    EXPECT_TRUE(stopper.hadButton);
    EXPECT_EQ(stopper.otherClicks, 0);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(report.document().cut); // prepared whole up to its bound
}

// A PDF stopped while it is written leaves no file, and a file it was to replace as it was.
TEST_F(ReportStopTest, AStoppedPdfLeavesNoFile) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.pdf"));
        if (existed) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("before");
        }
        loadLong();
        ProgressStopper stopper(QStringLiteral("导出PDF"), ProgressStopper::By::Click);
        EXPECT_FALSE(report.savePdf(path));
        EXPECT_EQ(stopper.presses, 1);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (existed) {
            EXPECT_EQ(left, QStringList{QStringLiteral("报表.pdf")});
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("before"));
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        }
    }
    EXPECT_TRUE(prompt.shown().empty());
}

// Bands of many objects that work nothing out: the stop is reached in each part of the work,
// the layout of their objects too.
TEST_F(ReportStopTest, TheStopIsReachedAmongBandsOfManyObjects) {
    const QByteArray wide = memosTemplate({{"TfrxMasterData Height=\"20\" RowCount=\"5\"", 19000}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("报表.pdf"));
    const std::pair<QString, std::function<bool()>> parts[] = {
        {QStringLiteral("准备报表"), [&] { return report.preview() != QDialog::Rejected; }},
        {QStringLiteral("显示预览"), [&] { return report.preview() != QDialog::Rejected; }},
        {QStringLiteral("导出PDF"), [&] { return report.savePdf(pdf); }},
    };
    for (const auto& [operation, run] : parts) {
        SCOPED_TRACE(operation.toStdString());
        ASSERT_TRUE(report.loadFromXml(wide, QStringLiteral("wide.fr3")));
        ProgressStopper stopper(operation, ProgressStopper::By::Click);
        EXPECT_FALSE(run());
        EXPECT_EQ(stopper.presses, 1);
        EXPECT_TRUE(stopper.hadButton);
        EXPECT_TRUE(prompt.shown().empty());
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// Past its time a report stops as at its other bounds and says so: in its layout, and in its
// preview's painting, which goes on with the time of the layout (the pages not painted are
// dropped, so that the report prints what the preview shows).
TEST_F(ReportStopTest, PastItsTimeAReportIsCutAsAtItsOtherBounds) {
    // Three pages of twelve objects: the layout counts fewer steps (bands, objects, a font)
    // than the watch counts between two looks, its painting takes them past.
    ASSERT_TRUE(
        report.loadFromXml(memosTemplate({{"TfrxMasterData Height=\"20\" RowCount=\"3\" StartNewPage=\"True\"", 12}})));
    const ReportDocument& whole = report.prepare();
    ASSERT_FALSE(whole.cut);
    const size_t pages = whole.pages.size();
    ASSERT_EQ(pages, 3u);

    const qint64 before = ReportWatch::setMaxMs(-1); // past its time at the first look
    EXPECT_FALSE(report.prepare().cut);
    prompt.expectMessage();
    prompt.answerExec(QDialog::Rejected, QStringLiteral("预览"));
    report.preview();
    const size_t shown = report.document().pages.size();
    EXPECT_TRUE(report.document().cut);
    EXPECT_LT(shown, pages);
    EXPECT_EQ(prompt.messages(),
              QStringList{QStringLiteral("报表内容太多，只列出了前%1页。请缩小查询范围后再试。").arg(shown)});

    // A layout of more steps is cut at its first look (its template read within the time).
    ReportWatch::setMaxMs(before);
    loadLong();
    ReportWatch::setMaxMs(-1);
    const ReportDocument& cut = report.prepare();
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.pages.size(), 1u);

    // A template whose loading runs past the time is damaged, as a template beyond its other
    // bounds is.
    EXPECT_FALSE(report.loadFromFile(corpusFile("rows_of_no_height_100000.fr3")));
    EXPECT_TRUE(report.isDamaged());
    EXPECT_EQ(report.errorString(), QStringLiteral("读取模板超过了时间"));
    ReportWatch::setMaxMs(before);
    prompt.expectMessage(QStringLiteral("报表模板文件已损坏，无法使用：rows_of_no_height_100000.fr3"));
    EXPECT_EQ(report.preview(), -1);
}
