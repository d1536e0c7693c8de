// Scanned documents: the new-scan window on SANE's test backend (a scan shown, saved as a
// row with an image of its own, no scanner, a failing read), the names saved scans get,
// the list's deletion of a row and only its own image, the viewer, and the note typed
// into the list.
#include "core/TForm1.h"
#include "money/ScanDocuments.h"
#include "money/TAdd_Saomiao.h"
#include "money/TLookSaomiao.h"
#include "money/TSaoMiaoForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/ImageView.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridModel.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"
#include "support/SaneConfig.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
const QString kDeleteQuestion = QStringLiteral("真的要删除这条记录吗?");
const QString kNoDevice = QStringLiteral("没有发现扫描设备!");
const QString kScanFailed = QStringLiteral("扫描出错了");
const QString kNoScan = QStringLiteral("请先扫描单据!");
const QString kIoError = QStringLiteral("read-status-code \"SANE_STATUS_IO_ERROR\"");

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class Scans : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("甲"));
        Clock::set(QDateTime(QDate(2025, 1, 1), QTime(9, 30)));
    }
    QString image(const QString& name) const { return folder() + QStringLiteral("/images/") + name; }
    QString work() const { return image(QStringLiteral("temp.jpg")); }
    void scanRow(const char* file, const char* time = "2025-01-01 08:00:00") {
        execute(QStringLiteral("INSERT INTO 单据扫描记录表 (单号, 类别, 备注, 文件名, 时间) "
                               "VALUES ('D', '发票', '无', :p1, :p2)"),
                {QString::fromUtf8(file), QString::fromUtf8(time)});
    }
    void imageFile(const char* name) {
        QDir().mkpath(image(QString()));
        writeFile(image(QString::fromUtf8(name)), QByteArray("image ") + name);
    }
    QStringList scanRows() {
        return rows(QStringLiteral("SELECT 编号, 单号, 类别, 备注, 文件名 FROM 单据扫描记录表 ORDER BY 编号"));
    }
    TAdd_Saomiao* newScan() {
        auto* w = Forms::get<TAdd_Saomiao>();
        w->open();
        return w;
    }
    TForm1* f = nullptr;
};

// The day without leading zeros and the row count, raised past every name a row or a file
// in images holds.
TEST_F(Scans, SavedScansGetANameNoRowOrFileHolds) {
    EXPECT_EQ(ScanDocuments::fileName(QDate(2025, 1, 1), 0), QStringLiteral("2025-1-1-0.jpg"));
    EXPECT_EQ(ScanDocuments::fileName(QDate(2024, 3, 5), 2), QStringLiteral("2024-3-5-2.jpg"));
    EXPECT_EQ(ScanDocuments::fileName(QDate(2024, 12, 25), 10), QStringLiteral("2024-12-25-10.jpg"));
    db::Query q(&connection());
    const QDate day(2025, 1, 1);
    EXPECT_EQ(ScanDocuments::freeFileName(q, day), QStringLiteral("2025-1-1-0.jpg"));
    // Three saved, the first deleted: two rows, and the name of the count is taken.
    scanRow("2025-1-1-1.jpg");
    scanRow("2025-1-1-2.jpg");
    EXPECT_EQ(ScanDocuments::freeFileName(q, day), QStringLiteral("2025-1-1-3.jpg"));
    // A file left in images without a row is never written over either.
    imageFile("2025-1-1-3.jpg");
    EXPECT_EQ(ScanDocuments::freeFileName(q, day), QStringLiteral("2025-1-1-4.jpg"));
    EXPECT_EQ(ScanDocuments::freeFileName(q, QDate(2025, 1, 2)), QStringLiteral("2025-1-2-2.jpg"));
}

TEST_F(Scans, AScanIsShownAndSavedAsARowWithAnImageOfItsOwn) {
    SaneConfig sane({QStringLiteral("test-picture \"Grid\"")});
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('扫描类别设定', '发票'), "
                           "('扫描类别设定', '收据'), ('扫描备注设定', '已核对')"));
    TAdd_Saomiao* w = newScan();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新的扫描"));
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("发票"));
    EXPECT_EQ(w->ComboBox1->count(), 2);
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("已核对"));
    w->Edit1->setText(QStringLiteral("D001"));
    w->ComboBox1->setEditText(QStringLiteral("收据"));

    w->FlatButton2Click();
    ASSERT_TRUE(QFileInfo(work()).size() > 0);
    // 100 dpi over the frame 0, 70 to 450, 400, in black and white.
    const QImage scanned(work());
    EXPECT_NEAR(scanned.width(), 450, 4);
    EXPECT_NEAR(scanned.height(), 330, 4);
    EXPECT_TRUE(scanned.allGray());
    EXPECT_EQ(qRound(scanned.dotsPerMeterX() * 0.0254), 100);
    EXPECT_TRUE(w->ImageEnView1->hasImage());
    const QByteArray bytes = contents(work());

    prompt.expectMessage(QStringLiteral("操作成功!"));
    w->FlatButton3Click();
    EXPECT_EQ(scanRows(), QStringList{QStringLiteral("1|D001|收据|已核对|2025-1-1-0.jpg")});
    EXPECT_EQ(contents(image(QStringLiteral("2025-1-1-0.jpg"))), bytes);
    EXPECT_FALSE(QFileInfo::exists(work()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作员, 操作 FROM 日志表")), QStringList{QStringLiteral("甲|新的扫描")});
    // The window stays with its texts; without a new scan there is nothing to save.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("D001"));
    prompt.expectMessage(kNoScan);
    w->FlatButton3Click();
    EXPECT_EQ(count(QStringLiteral("单据扫描记录表")), 1);

    // A scan that is not saved goes when the window closes.
    w->FlatButton2Click();
    EXPECT_TRUE(QFileInfo::exists(work()));
    w->close();
    EXPECT_FALSE(QFileInfo::exists(work()));
    EXPECT_FALSE(w->ImageEnView1->hasImage());
}

// 数据源 chooses among the devices; 扫描 uses the chosen one while it is there.
TEST_F(Scans, TheChosenSourceScansWhileItIsThere) {
    SaneConfig sane;
    TAdd_Saomiao* w = newScan();
    prompt.answerExec(QDialog::Accepted, QStringLiteral("数据源"));
    w->FlatButton1Click();
    EXPECT_EQ(w->SourceName, QStringLiteral("test:0"));
    w->SourceName = QStringLiteral("test:1");
    prompt.answerExec(QDialog::Rejected, QStringLiteral("数据源"));
    w->FlatButton1Click();
    EXPECT_EQ(w->SourceName, QStringLiteral("test:1"));
    w->FlatButton2Click();
    EXPECT_TRUE(QFileInfo::exists(work()));
    // A chosen device that is gone: the first one scans.
    w->SourceName = QStringLiteral("test:7");
    QFile::remove(work());
    w->FlatButton2Click();
    EXPECT_TRUE(QFileInfo::exists(work()));
}

TEST_F(Scans, WithoutAScannerOrWithAFailingReadNothingIsSaved) {
    {
        SaneConfig none({}, false);
        TAdd_Saomiao* w = newScan();
        prompt.expectMessage(kNoDevice);
        w->FlatButton2Click();
        EXPECT_TRUE(QFileInfo(image(QString())).isDir()); // made by the scan
        EXPECT_FALSE(QFileInfo::exists(work()));
        prompt.expectMessage(kNoDevice);
        w->FlatButton1Click();
        prompt.expectMessage(kNoScan);
        w->FlatButton3Click();
    }
    SaneConfig sane;
    TAdd_Saomiao* w = newScan();
    w->FlatButton2Click();
    const QByteArray good = contents(work());
    ASSERT_FALSE(good.isEmpty());
    // A failing read leaves the work file with the scan before it.
    sane.setTestSettings({kIoError});
    prompt.expectMessage(kScanFailed);
    w->FlatButton2Click();
    EXPECT_EQ(contents(work()), good);
    // After a save a failing read leaves nothing to save.
    sane.setTestSettings({});
    prompt.expectMessage(QStringLiteral("操作成功!"));
    w->FlatButton3Click();
    sane.setTestSettings({kIoError});
    prompt.expectMessage(kScanFailed);
    w->FlatButton2Click();
    EXPECT_FALSE(QFileInfo::exists(work()));
    prompt.expectMessage(kNoScan);
    w->FlatButton3Click();
    EXPECT_EQ(count(QStringLiteral("单据扫描记录表")), 1);
    // An empty work file is refused as well.
    writeFile(work(), {});
    prompt.expectMessage(kNoScan);
    w->FlatButton3Click();
    EXPECT_EQ(count(QStringLiteral("单据扫描记录表")), 1);
}

TEST_F(Scans, TheListShowsItsRowsAndOpensTheNewScanWindow) {
    scanRow("a.jpg", "2024-12-31 23:00:00");
    scanRow("b.jpg");
    auto* w = Forms::get<TSaoMiaoForm>();
    w->open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("单据扫描记录"));
    EXPECT_EQ(w->recordCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表")), QStringList{QStringLiteral("显示单据扫描记录")});
    EXPECT_TRUE(w->DBGrideh1->footer()->isHidden()); // no footer row
    w->FlatButton6->click();
    EXPECT_EQ(w->recordCount(), 1);
    w->FlatButton7->click();
    EXPECT_EQ(w->recordCount(), 2);
    w->searchBox()->setEditText(QStringLiteral("2024-12"));
    w->searchButton()->click();
    EXPECT_EQ(w->recordCount(), 1);
    w->ToolButton3->click();
    EXPECT_TRUE(Forms::get<TAdd_Saomiao>()->isVisible());
}

// Only 备注 is typed into the grid; it is written to the row at once.
TEST_F(Scans, OnlyTheNoteIsEditedInTheList) {
    scanRow("a.jpg");
    scanRow("b.jpg");
    auto* w = Forms::get<TSaoMiaoForm>();
    w->open();
    GridModel* m = w->DBGrideh1->model();
    const int note = w->DBGrideh1->columnByField(QStringLiteral("备注"));
    for (int c = 0; c < w->DBGrideh1->columnCount(); ++c)
        EXPECT_EQ(bool(m->flags(m->index(1, c)) & Qt::ItemIsEditable), c == note) << c;
    EXPECT_TRUE(m->setData(m->index(1, note), QStringLiteral("已入账"), Qt::EditRole));
    EXPECT_EQ(rows(QStringLiteral("SELECT 备注 FROM 单据扫描记录表 ORDER BY 编号")),
              QStringList({QStringLiteral("无"), QStringLiteral("已入账")}));
    EXPECT_EQ(w->DBGrideh1->cellText(1, note), QStringLiteral("已入账"));
    EXPECT_FALSE(m->setData(m->index(1, w->DBGrideh1->columnByField(QStringLiteral("文件名"))), QStringLiteral("x.jpg"),
                            Qt::EditRole));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 文件名 FROM 单据扫描记录表 WHERE 编号 = 2")), QStringLiteral("b.jpg"));
}

// A deletion removes its row and its own image: never another row's image, never a file
// outside images.
TEST_F(Scans, DeletionRemovesTheRowAndOnlyItsOwnImage) {
    imageFile("a.jpg");
    imageFile("b.jpg");
    imageFile("shared.jpg");
    scanRow("a.jpg");
    scanRow("b.jpg");
    scanRow("shared.jpg");
    scanRow("shared.jpg");
    scanRow("../data/data.mdb");
    scanRow("gone.jpg");
    const LedgerInvariants ledgers(connection());
    auto* w = Forms::get<TSaoMiaoForm>();
    w->open();
    f->LoginQuanxian = QStringLiteral("111111111011");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    f->LoginQuanxian.clear();
    prompt.answerQuestion(false, kDeleteQuestion);
    w->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("单据扫描记录表")), 6);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '删除%'")), 0);

    const struct {
        int row; // of the list, which shows the table's order
        qint64 id;
        const char* kept; // a file that stays
    } cases[] = {{0, 1, "b.jpg"}, {1, 3, "shared.jpg"}, {2, 5, "../data/data.mdb"}, {2, 6, "b.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        w->ADOQuery1->setRecNo(c.row);
        ASSERT_EQ(w->ADOQuery1->asInteger(QStringLiteral("编号")), c.id);
        prompt.answerQuestion(true, kDeleteQuestion);
        prompt.expectMessage(QStringLiteral("操作完毕!"));
        w->ToolButton5Click();
        EXPECT_EQ(count(QStringLiteral("单据扫描记录表"), QStringLiteral("编号 = %1").arg(c.id)), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
                  QStringList{QStringLiteral("删除扫描记录，编号：%1").arg(c.id)});
        EXPECT_TRUE(QFileInfo::exists(image(QString::fromUtf8(c.kept))));
    }
    EXPECT_FALSE(QFileInfo::exists(image(QStringLiteral("a.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("data.mdb"))));
    // The last row naming the shared image takes it along.
    w->ADOQuery1->setRecNo(1);
    prompt.answerQuestion(true, kDeleteQuestion);
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    w->ToolButton5Click();
    EXPECT_FALSE(QFileInfo::exists(image(QStringLiteral("shared.jpg"))));
    EXPECT_EQ(scanRows(), QStringList{QStringLiteral("2|D|发票|无|b.jpg")});
    EXPECT_TRUE(ledgers.kept());
}

// After deletions a new scan never takes the name of a row that is left.
TEST_F(Scans, NamesAfterDeletionsNeverCollide) {
    SaneConfig sane;
    TAdd_Saomiao* scan = newScan();
    auto* list = Forms::get<TSaoMiaoForm>();
    for (int i = 0; i < 3; ++i) {
        scan->FlatButton2Click();
        prompt.expectMessage(QStringLiteral("操作成功!"));
        scan->FlatButton3Click();
    }
    list->open();
    list->ADOQuery1->setRecNo(0);
    prompt.answerQuestion(true, kDeleteQuestion);
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    list->ToolButton5Click();
    const QByteArray kept = contents(image(QStringLiteral("2025-1-1-2.jpg")));
    scan->FlatButton2Click();
    prompt.expectMessage(QStringLiteral("操作成功!"));
    scan->FlatButton3Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 文件名 FROM 单据扫描记录表 ORDER BY 编号")),
              QStringList({"2025-1-1-1.jpg", "2025-1-1-2.jpg", "2025-1-1-3.jpg"}));
    EXPECT_EQ(contents(image(QStringLiteral("2025-1-1-2.jpg"))), kept);
    EXPECT_FALSE(QFileInfo::exists(image(QStringLiteral("2025-1-1-0.jpg"))));
}

TEST_F(Scans, TheViewerShowsOnlyABareExistingImageAndSavesCopies) {
    imageFile("b.jpg");
    const QImage picture = [] {
        QImage i(40, 20, QImage::Format_Grayscale8);
        i.fill(Qt::white);
        return i;
    }();
    ASSERT_TRUE(picture.save(image(QStringLiteral("p.jpg")), "JPG", 90));
    scanRow("gone.jpg");
    scanRow("../data/data.mdb");
    scanRow("b.jpg"); // not an image
    scanRow("p.jpg");
    auto* list = Forms::get<TSaoMiaoForm>();
    auto* viewer = Forms::get<TLookSaomiao>();
    list->open();
    for (int r : {0, 1}) {
        list->ADOQuery1->setRecNo(r);
        prompt.expectMessage(QStringLiteral("文件不存在!"));
        list->FlatButton1Click();
        EXPECT_FALSE(viewer->isVisible());
    }
    list->ADOQuery1->setRecNo(2);
    prompt.expectMessage(); // the reader's own text
    list->FlatButton1Click();
    EXPECT_FALSE(viewer->isVisible());

    list->ADOQuery1->setRecNo(3);
    list->viewCurrent();
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("查看单据照片"));
    EXPECT_EQ(viewer->FileName, QStringLiteral("p.jpg"));
    EXPECT_EQ(viewer->ImageEnView1->image().size(), QSize(40, 20));
    EXPECT_EQ(viewer->ImageEnView1->zoom(), 100);
    EXPECT_EQ(viewer->ImageEnView1->shownSize(), QSize(40, 20));
    viewer->FlatButton1Click();
    EXPECT_EQ(viewer->ImageEnView1->shownSize(), QSize(44, 22));
    for (int i = 0; i < 12; ++i)
        viewer->FlatButton2Click();
    EXPECT_EQ(viewer->ImageEnView1->zoom(), ImageView::minZoom);
    viewer->ImageEnView1->setZoom(100);

    prompt.answerExec(0, QStringLiteral("打印预览"));
    viewer->FlatButton3Click();
    EXPECT_TRUE(prompt.shown().back().windowState & Qt::WindowMaximized) << "its whole toolbar shows";

    // 另存为 appends ".jpg", also to a name that ends in it, and asks before replacing.
    const QString out = folder() + QStringLiteral("/out");
    const QByteArray bytes = contents(image(QStringLiteral("p.jpg")));
    prompt.answerSaveFile(out, QStringLiteral("另存为"));
    viewer->FlatButton4Click();
    EXPECT_EQ(contents(out + QStringLiteral(".jpg")), bytes);
    prompt.answerSaveFile(out + QStringLiteral(".jpg"));
    viewer->FlatButton4Click();
    EXPECT_EQ(contents(out + QStringLiteral(".jpg.jpg")), bytes);
    writeFile(out + QStringLiteral(".jpg"), "old");
    prompt.answerSaveFile(out);
    prompt.answerQuestion(false, QStringLiteral("文件已经存在，要覆盖它吗?"));
    viewer->FlatButton4Click();
    EXPECT_EQ(contents(out + QStringLiteral(".jpg")), QByteArray("old"));
    prompt.answerSaveFile(out);
    prompt.answerQuestion(true, QStringLiteral("文件已经存在，要覆盖它吗?"));
    viewer->FlatButton4Click();
    EXPECT_EQ(contents(out + QStringLiteral(".jpg")), bytes);
    prompt.answerSaveFile(QString()); // cancelled
    viewer->FlatButton4Click();

    // A name that is not bare is never copied from.
    viewer->FileName = QStringLiteral("../data/data.mdb");
    viewer->FlatButton4Click();
    viewer->FlatButton5Click();
    EXPECT_FALSE(viewer->isVisible());
}
