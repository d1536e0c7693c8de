// A report's work that the user stops, and the time it may take. The progress dialog of the
// preparing, of the preview's painting and of a PDF has a button "停止" whose click (or Esc,
// in an event pass of the work, while every other window still takes no input) ends the work:
// the call returns as if the preview had been closed, shows no message and leaves no file.
// Past its time a report is cut as at its other bounds, its preview's painting counted too.
#include "platform/Progress.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWatch.h"
#include "support/MemosTemplate.h"
#include "support/PromptFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace report;

namespace {

QString corpusFile(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../fuzz/corpus/template/") +
           QString::fromUtf8(name);
}

// Presses stop as the user would once the dialog of operation is up: the first time it
// paints (in an event pass of the work) a click is posted, which the work's next event pass
// delivers. Before it, a click on a button of another window, which must take none.
class Stopper : public QObject {
public:
    enum class By { Click, Escape };
    Stopper(QString operation, By by) : m_operation(std::move(operation)), m_by(by) {
        m_other.setText(QStringLiteral("别的窗口"));
        QObject::connect(&m_other, &QPushButton::clicked, [this] { ++otherClicks; });
        m_other.show();
        qApp->installEventFilter(this);
    }
    ~Stopper() override { qApp->removeEventFilter(this); }

    int presses = 0;
    int otherClicks = 0;
    bool hadButton = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (presses == 0 && e->type() == QEvent::Paint && Progress::dialog() && o == Progress::dialog() &&
            Progress::operation() == m_operation) {
            ++presses;
            QMetaObject::invokeMethod(
                this, [this] { press(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void click(QWidget& w) {
        QTest::mouseClick(w.window()->windowHandle(), Qt::LeftButton, {}, w.mapTo(w.window(), w.rect().center()));
    }
    void press() {
        QProgressDialog* d = Progress::dialog();
        if (!d)
            return;
        // Through the windows, as the desktop delivers input: a window under a modal one takes none.
        click(m_other);
        auto* stop = d->findChild<QPushButton*>(QStringLiteral("ProgressStop"));
        hadButton = stop && stop->text() == QStringLiteral("停止") && stop->isVisible();
        if (m_by == By::Click && stop)
            click(*stop);
        else
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    }

    QString m_operation;
    By m_by;
    QPushButton m_other;
};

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
    for (const Stopper::By by : {Stopper::By::Click, Stopper::By::Escape}) {
        SCOPED_TRACE(int(by));
        loadLong();
        Stopper stopper(QStringLiteral("准备报表"), by);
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
    Stopper stopper(QStringLiteral("准备报表"), Stopper::By::Click);
    EXPECT_FALSE(report.print(Report::PrintDialog::Never));
    EXPECT_EQ(stopper.presses, 1);
    EXPECT_TRUE(prompt.shown().empty());
}

// A click on "停止" while the preview records its pages: the preview does not open, and the
// message of the report cut at its objects, which would come before it, does not come.
TEST_F(ReportStopTest, TheStopOfAPreviewsPaintingClosesIt) {
    loadLong();
    Stopper stopper(QStringLiteral("显示预览"), Stopper::By::Click);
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
        Stopper stopper(QStringLiteral("导出PDF"), Stopper::By::Click);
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
        Stopper stopper(operation, Stopper::By::Click);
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

    // A layout of more steps is cut at its first look.
    loadLong();
    const ReportDocument& cut = report.prepare();
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.pages.size(), 1u);
    ReportWatch::setMaxMs(before);
}
