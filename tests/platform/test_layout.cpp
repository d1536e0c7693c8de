// The grid layout file data/dbgirdset.ini: column order, width and visibility saved
// and restored per section; section names without regard to case; a missing file.
#include "platform/ProgramFolder.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridLayoutFile.h"
#include "platform/grid/TableRowSource.h"
#include "support/PromptFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

namespace {

class LayoutTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        ProgramFolder::set(dir.path());
    }
    void TearDown() override {
        ProgramFolder::set({});
        PromptFixture::TearDown();
    }
    // A grid as a window designs it: 单号, 日期, 商名, 本次总额 (80 wide), 运费 (hidden).
    static std::unique_ptr<DBGridEh> designGrid(const QString& name = QStringLiteral("DBGrideh1")) {
        auto grid = std::make_unique<DBGridEh>();
        grid->setObjectName(name);
        std::vector<GridColumn> columns;
        for (const char* f : {"单号", "日期", "商名", "本次总额", "运费"}) {
            GridColumn c;
            c.fieldName = QString::fromUtf8(f);
            c.width = 80;
            columns.push_back(c);
        }
        columns[4].visible = false;
        grid->setColumns(columns);
        return grid;
    }
    static std::vector<int> order(const DBGridEh& g) { return g.columnOrder(); }
    QString file() const { return dir.filePath(QStringLiteral("data/dbgirdset.ini")); }
    QByteArray fileText() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& text) const {
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(LayoutTest, RoundTripOfOrderWidthAndVisibilityUnderAnotherCase) {
    auto grid = designGrid();
    grid->moveColumn(3, 0);       // 本次总额 first
    grid->setColumnWidth(2, 133); // 商名 wider
    grid->setColumnVisible(1, false);
    grid->setColumnVisible(4, true);
    grid->setColumnWidth(4, 47);
    grid->sortByColumn(0, Qt::DescendingOrder);
    ASSERT_TRUE(grid->saveLayout(QStringLiteral("Jinhuodan1")));

    // Seven numbers per column: position, width, sort marker, visible, sort index,
    // drop-down rows, drop-down width. Keys are the grid's name and the field name.
    const QString text = QString::fromUtf8(fileText());
    EXPECT_EQ(text, QStringLiteral("[Jinhuodan1]\n"
                                   "DBGrideh1.单号=1,80,2,1,1,7,0\n"
                                   "DBGrideh1.日期=2,80,0,0,0,7,0\n"
                                   "DBGrideh1.商名=3,133,0,1,0,7,0\n"
                                   "DBGrideh1.本次总额=0,80,0,1,0,7,0\n"
                                   "DBGrideh1.运费=4,47,0,1,0,7,0\n"));

    auto restored = designGrid();
    restored->restoreLayout(QStringLiteral("JINHUODAN1"));
    EXPECT_EQ(order(*restored), std::vector<int>({3, 0, 1, 2, 4}));
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(restored->columnWidth(c), grid->columnWidth(c)) << c;
        EXPECT_EQ(restored->isColumnVisible(c), grid->isColumnVisible(c)) << c;
        EXPECT_EQ(restored->view()->horizontalHeader()->isSectionHidden(c), !grid->isColumnVisible(c)) << c;
    }
    EXPECT_EQ(restored->sortColumn(), -1) << "sort markers are not restored";
}

TEST_F(LayoutTest, MissingFileOrSectionLeavesTheDesignAndTheFirstSaveCreatesTheFile) {
    auto grid = designGrid();
    grid->restoreLayout(QStringLiteral("Jinhuodan1"));
    EXPECT_EQ(order(*grid), std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_FALSE(grid->isColumnVisible(4));
    EXPECT_FALSE(QFile::exists(file())) << "restoring creates nothing";

    writeFile("[Gongying1]\nDBGrideh1.单号=4,10,0,0,0,7,0\n");
    grid->restoreLayout(QStringLiteral("Jinhuodan1"));
    EXPECT_EQ(order(*grid), std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(grid->columnWidth(0), 80);

    QFile::remove(file());
    QDir(dir.filePath(QStringLiteral("data"))).removeRecursively();
    ASSERT_TRUE(grid->saveLayout(QStringLiteral("Jinhuodan1")));
    EXPECT_TRUE(QFile::exists(file()));
}

TEST_F(LayoutTest, HandWrittenFileAndColumnsWithoutKeys) {
    // A file in the other platform's line ends, with a byte order mark, blanks, a
    // key in another case, one value that is no layout and a column without a key.
    writeFile("\xEF\xBB\xBF[other]\r\nx=1\r\n\r\n[caizhuang1]\r\n"
              "  dbgrideh1.商名 = 0 , 150 , 0 , 1 , 0 , 7 , 0 \r\n"
              "DBGrideh1.单号=garbage\r\n"
              "DBGrideh1.本次总额=1,60,0,0,0,7,0\r\n"
              "DBGrideh1.运费=2,90,0,1,0,7,0\r\n");
    auto grid = designGrid();
    grid->restoreLayout(QStringLiteral("CaiZhuang1"));
    EXPECT_EQ(order(*grid), std::vector<int>({2, 3, 4, 0, 1}));
    EXPECT_EQ(grid->columnWidth(2), 150);
    EXPECT_FALSE(grid->isColumnVisible(3));
    EXPECT_TRUE(grid->isColumnVisible(4));
    EXPECT_EQ(grid->columnWidth(0), 80) << "a value that is no layout leaves the design";
    EXPECT_TRUE(grid->isColumnVisible(0));
}

TEST_F(LayoutTest, SavingErasesTheSharedSectionAndKeepsTheOthers) {
    writeFile("[Gongying1]\nDBGridEh1.商号=0,64,0,1,0,7,0\n");
    auto purchaseReturns = designGrid(QStringLiteral("DBGridEh1"));
    ASSERT_TRUE(purchaseReturns->saveLayout(QStringLiteral("Tuihuodan1")));
    auto salesReturns = std::make_unique<DBGridEh>();
    salesReturns->setObjectName(QStringLiteral("DBGridEh2"));
    salesReturns->addColumn(QStringLiteral("退货单号"), {}, 77);
    ASSERT_TRUE(salesReturns->saveLayout(QStringLiteral("TUIHUODAN1")));

    GridLayoutFile layout;
    ASSERT_TRUE(layout.load());
    EXPECT_EQ(layout.sections(), QStringList({"Gongying1", "TUIHUODAN1"}));
    EXPECT_EQ(layout.keys(QStringLiteral("tuihuodan1")), QStringList({"DBGridEh2.退货单号"}));
    EXPECT_EQ(layout.value(QStringLiteral("GONGYING1"), QStringLiteral("dbgrideh1.商号")),
              QStringLiteral("0,64,0,1,0,7,0"));

    // The list saved first now finds no key of its own and keeps its design.
    auto again = designGrid(QStringLiteral("DBGridEh1"));
    again->moveColumn(4, 0);
    again->restoreLayout(QStringLiteral("Tuihuodan1"));
    EXPECT_EQ(order(*again), std::vector<int>({4, 0, 1, 2, 3}));
}

TEST_F(LayoutTest, ARestoredWidthOfTheUsersIsKeptAndTheColumnsOwnWidthIsStillWidened) {
    // 单号 dragged to 60 by the user (narrower than its content), 商名 saved at its own 80.
    writeFile("[Jinhuodan1]\nDBGrideh1.单号=0,60,0,1,0,7,0\nDBGrideh1.商名=2,80,0,1,0,7,0\n");
    auto grid = designGrid();
    TableRowSource rows({QStringLiteral("单号"), QStringLiteral("商名")});
    const QString name = QStringLiteral("某某市某某区某某商贸有限公司");
    rows.appendRow({QStringLiteral("JH-2026-12-15-000123"), name});
    grid->setDataSource(&rows);
    grid->restoreLayout(QStringLiteral("Jinhuodan1"));
    EXPECT_EQ(grid->shownWidth(0), 60);
    EXPECT_GE(grid->shownWidth(2), grid->view()->fontMetrics().horizontalAdvance(name));
    // Saved again, the column nobody sized keeps its own width in the file.
    ASSERT_TRUE(grid->saveLayout(QStringLiteral("Jinhuodan1")));
    GridLayoutFile layout;
    ASSERT_TRUE(layout.load());
    EXPECT_EQ(layout.value(QStringLiteral("Jinhuodan1"), QStringLiteral("DBGrideh1.商名")),
              QStringLiteral("2,80,0,1,0,7,0"));
    EXPECT_EQ(layout.value(QStringLiteral("Jinhuodan1"), QStringLiteral("DBGrideh1.单号")),
              QStringLiteral("0,60,0,1,0,7,0"));
}

// Widths of 2,147,483,647 in the file are no column's: those columns keep their design width, a
// real width beside them applies, and the fitted columns fill the grid as ever.
TEST_F(LayoutTest, AStoredWidthNoScreenShowsKeepsTheDesignWidth) {
    QFile f(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
            QStringLiteral("/data/layout_widths_beyond_any_screen.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    writeFile(f.readAll());
    auto grid = designGrid();
    grid->resize(600, 300);
    grid->setAutoFitColWidths(true);
    grid->restoreLayout(QStringLiteral("Jinhuodan1"));
    EXPECT_EQ(grid->columnWidth(0), 80);
    EXPECT_EQ(grid->columnWidth(1), 80);
    EXPECT_EQ(grid->columnWidth(2), 150);
    const QHeaderView* header = grid->view()->horizontalHeader();
    qint64 shown = 0, own = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c)) {
            shown += header->sectionSize(c);
            own += grid->shownWidth(c);
        }
    EXPECT_EQ(shown, std::max<qint64>(own, grid->view()->viewport()->width()));
}

} // namespace
