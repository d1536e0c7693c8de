// The product list: its listing and red rows, the deletion refused while stock exists,
// the bulk price tools and the renumbering over the listed products only, each after its
// question and a backup, and the hand-over to the product editor; the main window's
// entry 商品管理.
#include "support/ProgramFixture.h"

#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/ledgers/ProductCodes.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/Progress.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/ProductListTools.h"
#include "purchasing/TJiaGeForm.h"
#include "purchasing/TJiaGe_Edit.h"
#include "sales/ReportCentre.h"
#include "support/LedgerInvariants.h"
#include "support/ProgressRecorder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>
#include <algorithm>
#include <sqlite3.h>

// Drives the product list window against a database filled row by row, then checks the tables, the
// grid, the log table and the backup file for what a click left behind. The fixture logs in, fixes
// the price factors and the clock and fetches the window; a test inserts its rows, opens the
// window so that it reads them, and queues the expected prompts in order before the click that
// raises them. PrintTo makes failed comparisons show Chinese text readably, and stays at global
// scope because googletest finds it through QString's own namespace.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The texts are compared with what the program shows, so punctuation counts: this one has a
// half-width comma, the next a full-width one.
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");
const QString kBackupFailed = QStringLiteral("备份数据库失败，操作已取消。");
const QString kRenumberQuestion = QStringLiteral("软件按将按照序号给现在列表显示的全部商品赋予一个新的编号，库存商品编"
                                                 "号会同步改变，强烈建议先备份数据库，确定重新编号吗?");

class ProductListTest : public ProgramFixture {
protected:
    // Runs again before each test, so a test may change rights, factors or the database path
    // without putting them back.
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // One character per right, '1' meaning granted. A hundred of them open all that these
        // tests touch.
        f->LoginQuanxian = QString(100, u'1');
        // The file the tools copy before they work. Pointing it at a file that does not exist is
        // how a later test makes the backup fail.
        f->DbFile = QStringLiteral("data\\data.mdb");
        // With these factors a cost of 10 gives 15 for 单价, 12 for 批发价 and 11 for 会员价; three
        // different results show when a tool takes the wrong factor.
        f->DanjiaRate = 1.5;
        f->PifajiaRate = 1.2;
        f->HuiyuanjiaRate = 1.1;
        // The least width of a new code: 1 becomes 001.
        f->BianhaoDigits = QStringLiteral("3");
        // The monthly report asks this clock for today, so the fixed March date keeps the rows
        // dated 2024-02-29 and 2024-03-01 on the right sides of the month's start.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Only fetched here, not opened: rows inserted before open() are in the list without a
        // refresh.
        w = Forms::get<TJiaGeForm>();
    }
    // 批发价 and 会员价 start at 1 and 单价 at 12, values no price tool gives for the costs used here, so
    // an untouched row is easy to tell. The cost is a QVariant so that a test can pass NULL.
    void product(int id, const char* code, const char* name, const QVariant& cost, double price = 12) {
        execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名, 进价, 单价, 批发价, 会员价) VALUES (:p1, :p2, "
                               ":p3, :p4, :p5, 1, 1)"),
                {id, QString::fromUtf8(code), QString::fromUtf8(name), cost, price});
    }
    // Adds a stock lot with a cost of its own, which may differ from its product's. All three
    // prices start at 1, and NULL is allowed as the cost.
    void lot(int id, const char* code, const QVariant& cost, double quantity = 5) {
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品编号, 数量, 进价, 单价, 批发价, 会员价) VALUES (:p1, "
                               "'A仓', :p2, :p3, :p4, 1, 1, 1)"),
                {id, QString::fromUtf8(code), quantity, cost});
    }
    // Calls the search directly after setting the text, so the result does not hang on a key press
    // or a timer. The search stays in force for the tools that follow.
    void search(const QString& text) {
        w->searchBox()->setEditText(text);
        w->fuzzySearch();
    }
    // Reads the grid's cells, not the table, so it gives the order shown and can still hold old
    // codes after a renumbering.
    QStringList listedCodes() {
        QStringList out;
        for (int r = 0; r < w->DBGrideh1->rowCount(); ++r)
            out << w->DBGrideh1->cellText(r, w->DBGrideh1->columnByField(QStringLiteral("商品编号")));
        return out;
    }
    // Log texts from oldest to newest. Comparing the whole list also proves that nothing else was
    // logged.
    QStringList logs() { return rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")); }
    // Queries the backup through a connection of its own, with the database password from the
    // local settings, so the live tables cannot answer by mistake.
    QStringList backupRows(const QString& sql) {
        db::Connection c;
        c.open(dataFile(QStringLiteral("自动备份.mdb")), LocalSettings::load().databasePassword());
        return rows(sql, &c);
    }
    // Both point at forms owned elsewhere and are set in SetUp; nothing here deletes them.
    TForm1* f = nullptr;
    TJiaGeForm* w = nullptr;
};

} // namespace

TEST_F(ProductListTest, ListsEveryProductByCodeFromTheMainWindow) {
    product(1, "003", "桃", 1);
    product(2, "001", "苹果", 1);
    product(3, "002", "梨", 1);
    QAbstractButton* entry = f->button(QStringLiteral("ToolButton15"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->text(), QStringLiteral("商品管理"));
    // Ten granted rights and then a 0, so the eleventh character, index 10, is the one that opens
    // this window. The button stays enabled: the right is looked up at the click, not when the
    // main window is built.
    f->LoginQuanxian = QString(10, u'1') + QStringLiteral("0");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    entry->click();
    EXPECT_FALSE(w->isVisible());
    f->LoginQuanxian = QString(100, u'1');
    entry->click();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品管理"));
    // Inserted as 003, 001, 002, so this order comes from sorting by code.
    EXPECT_EQ(listedCodes(), (QStringList{"001", "002", "003"}));
    EXPECT_EQ(w->StatusPanel0->text(), QStringLiteral("记录总数：3"));
    // One row only: the refused click before it logged nothing.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看商品管理")});
    // Products are made in the new-product window; the list edits nothing itself.
    for (QToolButton* b : {w->ToolButton3, w->ToolButton6, w->ToolButton12})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The fuzzy search covers the design's columns.
    execute(QStringLiteral("UPDATE 商品表 SET 助记码 = 'lizi' WHERE ID = 3"));
    // The text stands in 助记码 alone, not in a code or name, so a match proves that this column is
    // searched.
    search(QStringLiteral("lizi"));
    EXPECT_EQ(listedCodes(), QStringList{"002"});
}

TEST_F(ProductListTest, RowsBelowCostTimesTheFactorAreRed) {
    // A row is red when 单价 is strictly below cost times factor: 12 is below 10 × 1.5 = 15, while
    // 15 itself is not. 12.99 against 13 is red, and 13 against 13 must not turn red through
    // floating-point error. A NULL cost gives no limit, so the row is never red.
    struct Case {
        QVariant cost;
        double price;
        double rate;
        bool red;
    } cases[] = {
        {10, 12, 1.5, true},    {10, 15, 1.5, false},        {10, 13, 1.3, false}, // 10 × 1.3 is exactly 13
        {10, 12.99, 1.3, true}, {QVariant(), 1, 1.5, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // The codes 1 to 5 sort in the order of insertion, so grid row i is cases[i] further down.
        product(id, QString::number(id).toUtf8().constData(), "品", c.cost, c.price);
    }
    w->open();
    for (int i = 0; i < id; ++i) {
        // Changed after the window was opened: the colour is worked out when asked for, with the
        // factor of that moment.
        f->DanjiaRate = cases[i].rate;
        EXPECT_EQ(w->isRedRow(i), cases[i].red) << i;
        EXPECT_EQ(w->DBGrideh1->rowTextColor(i).has_value(), cases[i].red) << i;
    }
}

TEST_F(ProductListTest, DeletionIsRefusedWhileTheProductHasALot) {
    product(1, "001", "苹果", 1);
    product(2, "002", "梨", 1);
    lot(1, "001", 1, 0); // a lot of quantity 0 still counts
    w->open();
    // Built before the first deletion and asked at the end, so it spans the refused, the declined
    // and the completed one.
    const LedgerInvariants ledgers(connection());
    // The question comes first and the stock check only after a yes, so both prompts are queued in
    // that order.
    prompt.answerQuestion(true, QStringLiteral("真的要删除这种商品吗?商品编号：001"))
        .expectMessage(QStringLiteral("库存中还有这种商品，请先删除库存。"));
    w->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("商品表")), 2);

    // Record numbers start at 0, so this is the second row, 002, which has no lot.
    w->ADOQuery1->setRecNo(1);
    prompt.answerQuestion(false, QStringLiteral("真的要删除这种商品吗?商品编号：002"));
    w->ToolButton5Click();
    EXPECT_EQ(count(QStringLiteral("商品表")), 2);
    prompt.answerQuestion(true, QStringLiteral("真的要删除这种商品吗?商品编号：002"));
    w->ToolButton5Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号 FROM 商品表")), QStringList{"001"});
    // The deleted row leaves the grid without a refresh being asked for.
    EXPECT_EQ(listedCodes(), QStringList{"001"});
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看商品管理")}) << "a deletion writes no log row";
    EXPECT_TRUE(ledgers.kept());
}

// One price tool as test data: the column it writes, its click handler, and the texts it must show
// and log.
struct PriceTool {
    const char* column;
    void (TJiaGeForm::*click)();
    const char* question;
    const char* log;
    // 进价 10, 8 and 0.3333 times the factor
    const char* prices;
};

// A suite of its own, because googletest does not let TEST_P cases share a suite with the plain
// TEST_F cases; all the fixture's helpers come along.
class ProductPriceTools : public ProductListTest, public ::testing::WithParamInterface<PriceTool> {};

// The five lots and four products cover a priced row, a NULL cost, a row outside the search and a
// lot whose cost differs from its product's. The same data runs for each of the three tools.
TEST_P(ProductPriceTools, ChangeTheListedProductsAndTheirLotsAfterABackup) {
    const PriceTool& t = GetParam();
    const QString column = QString::fromUtf8(t.column);
    product(1, "001", "红苹果", 10);
    product(2, "002", "青苹果", QVariant()); // no cost: no price
    product(3, "003", "梨", 10);             // not listed
    product(4, "004", "黄苹果", 0.3333);
    lot(1, "001", 10);
    lot(2, "001", 8); // the lot's own cost counts
    lot(3, "002", QVariant());
    lot(4, "003", 10);
    lot(5, "004", 0.3333);
    w->open();
    search(QStringLiteral("苹果"));
    ASSERT_EQ(listedCodes(), (QStringList{"001", "002", "004"}));
    const LedgerInvariants ledgers(connection());
    const QString sqlProducts = QStringLiteral("SELECT ID, %1 FROM 商品表 ORDER BY ID").arg(column);
    const QString sqlLots = QStringLiteral("SELECT ID, %1 FROM 库存表 ORDER BY ID").arg(column);
    // Taken before the click and later compared with the backup, which shows that the copy was
    // made before the first price was written.
    const QStringList before = rows(sqlProducts) + rows(sqlLots);

    prompt.answerOkCancel(true, QString::fromUtf8(t.question))
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("操作完毕,请稍候3-5秒再刷新。"));
    (w->*t.click)();

    const QStringList p = QString::fromUtf8(t.prices).split(u',');
    // Product 2 has no cost and keeps its NULL, shown as an empty cell. Product 3 is outside the
    // search and keeps its starting value, which is 12 for 单价 and 1 for the other two.
    EXPECT_EQ(
        rows(sqlProducts),
        (QStringList{"1|" + p[0], "2|",
                     column == QStringLiteral("单价") ? QStringLiteral("3|12") : QStringLiteral("3|1"), "4|" + p[2]}));
    // Lot 2 belongs to 001, whose cost is 10, but is priced from its own 8: with 1.5 that is 12,
    // not 15. Lot 4 belongs to the unlisted 003 and stays at 1.
    EXPECT_EQ(rows(sqlLots), (QStringList{"1|" + p[0], "2|" + p[1], "3|", "4|1", "5|" + p[2]}));
    // The backup holds the state before the tool.
    EXPECT_EQ(backupRows(sqlProducts) + backupRows(sqlLots), before);
    EXPECT_EQ(logs(), (QStringList{QStringLiteral("查看商品管理"), QString::fromUtf8(t.log)}));
    // The list shows the new values from its first row, the search in force.
    EXPECT_EQ(listedCodes(), (QStringList{"001", "002", "004"}));
    EXPECT_EQ(w->ADOQuery1->RecNo(), 0);
    EXPECT_EQ(w->ADOQuery1->asString(column), p[0]);
    EXPECT_TRUE(ledgers.kept());
}

// The third price of each set shows the rounding to four decimals: 0.3333 × 1.5 = 0.49995 becomes
// 0.5, × 1.2 = 0.39996 becomes 0.4, and × 1.1 = 0.36663 becomes 0.3666.
INSTANTIATE_TEST_SUITE_P(
    Tools, ProductPriceTools,
    ::testing::Values(
        PriceTool{"单价", &TJiaGeForm::FlatButton3Click, "是否把列表中显示商品的单价按照默认单价计算方法来计算?",
                  "列表商品的单价按照默认计算方式计算", "15,12,0.5"},
        PriceTool{"批发价", &TJiaGeForm::FlatButton5Click, "是否把列表中显示商品的批发价按照默认批发价计算方法来计算?",
                  "列表商品的批发价按照默认计算方式计算", "12,9.6,0.4"},
        PriceTool{"会员价", &TJiaGeForm::FlatButton6Click, "是否把列表中显示商品的会员价按照默认会员价计算方法来计算?",
                  "列表商品的会员价按照默认计算方式计算", "11,8.8,0.3666"}),
    [](const auto& info) {
        // Test names must be plain ASCII letters and digits, so the Chinese column name cannot
        // serve. The names go by position: keep them in step with the order of the values above.
        return std::string(info.index == 0 ? "Danjia" : info.index == 1 ? "Pifajia" : "Huiyuanjia");
    });

// 12 is below 10 × 1.5 = 15, so the row starts red; the tool sets exactly 15, which is no longer
// below. The colour changes without a refresh by hand, so the tool must have read the list again.
TEST_F(ProductListTest, ThePriceToolTakesRedRowsBackAboveTheFactor) {
    product(1, "001", "苹果", 10, 12);
    w->open();
    EXPECT_TRUE(w->isRedRow(0));
    prompt.answerOkCancel(true).expectMessage(kBackedUp).expectMessage();
    w->FlatButton3Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 单价 FROM 商品表")), QStringLiteral("15"));
    EXPECT_FALSE(w->isRedRow(0));
}

TEST_F(ProductListTest, CancelledOrWithoutABackupTheToolsChangeNothing) {
    product(1, "001", "苹果", 10, 12);
    product(2, "002", "梨", 10, 12);
    lot(1, "001", 10);
    w->open();
    // Selects all columns, so a change in a column that no tool is meant to write would show as
    // well.
    const auto everything = [this] {
        return rows(QStringLiteral("SELECT * FROM 商品表 ORDER BY ID")) +
               rows(QStringLiteral("SELECT * FROM 库存表 ORDER BY ID"));
    };
    const QStringList before = everything();
    // The three price tools, the average cost and the renumbering: all of them must stop at the
    // same two points, a declined question and a failed backup.
    void (TJiaGeForm::*tools[])() = {&TJiaGeForm::FlatButton3Click, &TJiaGeForm::FlatButton5Click,
                                     &TJiaGeForm::FlatButton6Click, &TJiaGeForm::FlatButton7Click,
                                     &TJiaGeForm::FlatButton1Click};
    for (auto tool : tools) {
        prompt.answerOkCancel(false);
        (w->*tool)();
    }
    // Checked before the second round: a declined question must not even start the copy.
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    f->DbFile = QStringLiteral("data\\missing.mdb"); // nothing to copy
    for (auto tool : tools) {
        // The failure message takes the place of the backup message and ends the tool; a further
        // prompt would not be among those queued.
        prompt.answerOkCancel(true).expectMessage(kBackupFailed);
        (w->*tool)();
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看商品管理")});
    // Goes over the questions of both rounds, ten in all, since the title is not part of what was
    // queued.
    for (const ScriptedPrompt::Shown& s : prompt.shown()) {
        if (s.kind == ScriptedPrompt::Kind::OkCancel) {
            EXPECT_EQ(s.title, QStringLiteral("提示"));
        }
    }
}

TEST_F(ProductListTest, CostBecomesThePlainAverageOfTheEffectivePurchases) {
    product(1, "001", "苹果", 9);
    product(2, "002", "梨", 7); // never bought
    lot(1, "001", 9);
    lot(2, "002", 7);
    // For 001 the effective rows, marked -1, cost 10 and 20, so the plain average is 15. Weighting
    // by quantity would give about 10.1, and counting the row marked 0 would give 40. 002 has only
    // such a row, so it counts as never bought and keeps its 7.
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (商品编号, 实价, 数量, 有效) VALUES ('001', 10, 100, -1), "
                           "('001', 20, 1, -1), ('001', 90, 5, 0), ('002', 50, 1, 0)"));
    w->open();
    prompt.answerOkCancel(true, QStringLiteral("是否把列表中显示商品的进价按照进货均价进行更改?"))
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("操作完毕,请稍候3-5秒再刷新。"));
    w->FlatButton7Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 进价 FROM 商品表 ORDER BY ID")), (QStringList{"15", "7"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进价 FROM 库存表 ORDER BY ID")), (QStringList{"15", "7"}));
    EXPECT_EQ(logs().last(), QStringLiteral("列表商品的进价按照进货均价进行更改"));
}

// B7 comes first: 001 belongs to an unlisted product, so it gets 002, which is free because its
// holder is being renumbered too. That holder is next: 003 is taken by an unlisted product, so it
// gets 004. Rewriting one code after the other would turn B7 into 002 and then into 004, merging
// two products' lots; the lots below would show that.
TEST_F(ProductListTest, RenumberingPassesOverCodesHeldOutsideTheListAndKeepsEachLotWithItsProduct) {
    product(1, "001", "梨", 1);     // not listed, holds a target code
    product(2, "B7", "苹果乙", 1);  // listed
    product(3, "002", "苹果甲", 1); // listed and holds a target code
    product(4, "003", "桃", 1);     // not listed
    lot(1, "001", 1);
    lot(2, "B7", 2);
    lot(3, "002", 3);
    lot(4, "003", 4);
    execute(QStringLiteral("INSERT INTO 销售记录明细表 (商品编号) VALUES ('B7'), ('001')"));
    w->open();
    search(QStringLiteral("苹果"));
    // Walked as shown: the codes descending.
    w->DBGrideh1->sortByColumn(w->DBGrideh1->columnByField(QStringLiteral("商品编号")), Qt::DescendingOrder);
    ASSERT_EQ(listedCodes(), (QStringList{"B7", "002"}));
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    w->FlatButton1Click();

    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号 FROM 商品表 ORDER BY ID")),
              (QStringList{"1|001", "2|002", "3|004", "4|003"}));
    // Each lot still belongs to the product it belonged to.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号 FROM 库存表 ORDER BY ID")),
              (QStringList{"1|001", "2|002", "3|004", "4|003"}));
    // Its lines follow each product; the unlisted product's stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号 FROM 销售记录明细表 ORDER BY 编号")), (QStringList{"002", "001"}));
    EXPECT_EQ(logs().last(), QStringLiteral("商品全部重新编号"));
    EXPECT_EQ(backupRows(QStringLiteral("SELECT 商品编号 FROM 商品表 ORDER BY ID")),
              (QStringList{"001", "B7", "002", "003"}));
    // The list shows the old codes until 刷新, which reads the search again in its own order.
    EXPECT_EQ(listedCodes(), (QStringList{"B7", "002"}));
    // The refresh keeps the search but drops the descending sort, so the new codes come in
    // ascending order.
    w->ToolButton14Click();
    EXPECT_EQ(listedCodes(), (QStringList{"002", "004"}));
}

// The renumbering shows its dialog from the backup to the last table it rewrites, and none
// is left when its message comes; the price tools show theirs.
TEST_F(ProductListTest, RenumberingAndThePriceToolsShowTheirProgressWhileTheyWork) {
    // Listed by code, 001 comes first and keeps its code, and B7 becomes 002.
    product(1, "B7", "苹果", 10);
    product(2, "001", "梨", 5);
    lot(1, "B7", 10);
    lot(2, "001", 5);
    execute(QStringLiteral("INSERT INTO 销售记录明细表 (商品编号) VALUES ('B7')"));
    w->open();
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    // Created after the window is open, so the steps it holds are those of the tools.
    ProgressRecorder recorder;
    w->FlatButton1Click();
    EXPECT_TRUE(recorder.allShown());
    EXPECT_EQ(prompt.shownDuringProgress(), QStringList());
    // The backup runs inside the renumbering's dialog and adds its own name to the title while it
    // lasts.
    EXPECT_EQ(recorder.operations(),
              (QStringList{QStringLiteral("全部重新编号"), QStringLiteral("全部重新编号 — 备份数据库")}));
    const QStringList steps = recorder.stepTexts();
    for (const char* step :
         {"复制数据库", "改写 库存表", "改写 销售记录明细表", "改写 商品来源表（成品编号）", "改写 商品表"})
        EXPECT_TRUE(steps.contains(QString::fromUtf8(step))) << step;
    // Copying has to come before the first rewritten table, or the backup would hold a mix of old
    // and new codes.
    EXPECT_LT(steps.indexOf(QStringLiteral("复制数据库")), steps.indexOf(QStringLiteral("改写 库存表")));
    EXPECT_EQ(steps.last(), QStringLiteral("改写 商品表"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号 FROM 销售记录明细表")), QStringList{"002"});

    // Drops the renumbering's steps, so that the first operation below is the price tool's.
    recorder.steps.clear();
    prompt.answerOkCancel(true).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕,请稍候3-5秒再刷新。"));
    w->FlatButton3Click();
    EXPECT_TRUE(recorder.allShown());
    EXPECT_EQ(recorder.operations().first(), QStringLiteral("列表商品的单价按照默认计算方式计算"));
    EXPECT_TRUE(recorder.stepTexts().contains(QStringLiteral("改写 单价")));
    EXPECT_EQ(prompt.shownDuringProgress(), QStringList());
}

// The dialog follows the answer at once: the listed products are read, and the codes checked,
// inside it; a refusal of that check comes after it (the scripted prompt sees a prompt over
// the dialog as unexpected).
TEST_F(ProductListTest, TheToolsReadTheListedProductsInsideTheirDialog) {
    // More products than the list reads in at once.
    execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                       "INSERT INTO 商品表 (ID, 商品编号, 品名, 进价, 单价) SELECT i, 'P' || i, '商品' || i, 10, 12 "
                       "FROM n"));
    w->open();
    // Each statement the tool runs after its question, with whether the dialog was up.
    struct Run {
        QString sql;
        bool dialogUp;
    };
    struct Trace {
        ScriptedPrompt* prompt;
        std::size_t question = 0; // the index of the tool's question among the prompts shown
        std::vector<Run> afterQuestion;
    } trace{&prompt, 0, {}};
    // Captures nothing so that it can be passed as SQLite's C callback; its state comes through
    // the context pointer. For a statement event the last argument is the SQL text, and a
    // trigger's begins with "--".
    const auto collect = [](unsigned, void* out, void*, void* sql) {
        auto* t = static_cast<Trace*>(out);
        const QString s = QString::fromUtf8(static_cast<const char*>(sql));
        // The question answered, the backup's message not yet shown; triggers left out.
        if (t->prompt->shown().size() == t->question + 1 && !s.startsWith(QStringLiteral("--")))
            t->afterQuestion.push_back({s, Progress::dialog() && Progress::dialog()->isVisible()});
        return 0;
    };
    // Counts the statements that mention 商品表. At least one is required below, or the loop over the
    // statements could pass with nothing in it.
    const auto readsProducts = [](const std::vector<Run>& runs) {
        return std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.sql.contains(u"商品表"); });
    };
    // The average cost and the renumbering, which end with different messages; the message also
    // names the round in a failure.
    struct Tool {
        void (TJiaGeForm::*click)();
        QString done;
    } tools[] = {{&TJiaGeForm::FlatButton7Click, QStringLiteral("操作完毕,请稍候3-5秒再刷新。")},
                 {&TJiaGeForm::FlatButton1Click, QStringLiteral("操作完毕!")}};
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.done.toStdString());
        prompt.answerOkCancel(true).expectMessage(kBackedUp).expectMessage(tool.done);
        // Taken before the click, so it is the index the question will get. With 3 prompts shown
        // so far, the callback records while the count is 4: the question answered, the backup
        // message still to come.
        trace.question = prompt.shown().size();
        trace.afterQuestion.clear();
        ProgressRecorder recorder;
        sqlite3_trace_v2(connection().handle(), SQLITE_TRACE_STMT, collect, &trace);
        (w->*tool.click)();
        // Stops the trace before the checks, so the test's own queries are not recorded, and
        // SQLite keeps no pointer to the local trace.
        sqlite3_trace_v2(connection().handle(), 0, nullptr, nullptr);
        ASSERT_GT(readsProducts(trace.afterQuestion), 0);
        for (const Run& r : trace.afterQuestion)
            EXPECT_TRUE(r.dialogUp) << r.sql.toStdString();
        // The operation's first step, over every listed product.
        ASSERT_FALSE(recorder.stepTexts().empty());
        EXPECT_EQ(recorder.stepTexts().first(), QStringLiteral("读取 列表中的商品"));
        // The total must be all 1200 products, not just the rows the grid had read in. The size is
        // tested first so that a missing step fails the check instead of reading past the end.
        EXPECT_EQ(recorder.steps.size() > 1 ? recorder.steps[1].total : 0, 1200);
        EXPECT_EQ(prompt.shownDuringProgress(), QStringList());
    }
    // Every listed product was renumbered.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 商品表 WHERE 商品编号 LIKE 'P%'")), QStringLiteral("0"));

    // A refusal of the check comes once the dialog has ended, before any backup.
    execute(QStringLiteral("UPDATE 商品表 SET 商品编号 = '001' WHERE ID = 700"));
    // The tools above left a backup; without removing it, the check that none was made could not
    // pass.
    QFile::remove(dataFile(QStringLiteral("自动备份.mdb")));
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(QStringLiteral("商品编号有重复，无法重新编号。"));
    ProgressRecorder recorder;
    w->FlatButton1Click();
    EXPECT_EQ(prompt.shownDuringProgress(), QStringList());
    EXPECT_TRUE(recorder.stepTexts().contains(QStringLiteral("检查 商品编号是否重复")));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    // All queued prompts were shown, so the refusal did appear.
    EXPECT_EQ(prompt.remaining(), 0);
}

// The list sorted by 品名 descending gives 菠萝 the code 苹果 had: each product keeps its
// own purchases, lots, ledger rows and snapshot, so its average purchase price and the
// report rows by code are its own.
TEST_F(ProductListTest, RenumberingCarriesEachProductsHistoryWithIt) {
    // 菠萝 sorts first and goes from B7 to 001, while 苹果 goes from 001 to 002. A row left behind
    // under 001 would therefore change its owner without any error.
    product(1, "001", "苹果", 10);
    product(2, "B7", "菠萝", 50);
    lot(1, "001", 10, 5);
    lot(2, "B7", 50, 3);
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (单号, 商品编号, 品名, 实价, 数量, 有效, 时间) VALUES "
                           "('J1', '001', '苹果', 10, 5, -1, '2024-03-01 09:00:00')"));
    execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 单号, 商品编号, 商品品名, 操作数量) VALUES "
                           "('入库', 'J1', '001', '苹果', 5), ('入库', 'J0', 'B7', '菠萝', 3)"));
    execute(QStringLiteral("INSERT INTO 结存明细表 (日期, 商品编号, 品名, 数量) VALUES ('2024-02-29', '001', '苹果', "
                           "0), ('2024-02-29', 'B7', '菠萝', 3)"));
    w->open();
    w->DBGrideh1->sortByColumn(w->DBGrideh1->columnByField(QStringLiteral("品名")), Qt::DescendingOrder);
    ASSERT_EQ(listedCodes(), (QStringList{"B7", "001"}));
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    w->FlatButton1Click();
    // Run after the renumbering on purpose: had the purchase stayed under 001, 菠萝 would now take
    // the cost 10 in place of its 50.
    prompt.answerOkCancel(true, QStringLiteral("是否把列表中显示商品的进价按照进货均价进行更改?"))
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("操作完毕,请稍候3-5秒再刷新。"));
    w->FlatButton7Click();

    // 菠萝 was never bought: it keeps 50; 苹果's one purchase gives it 10.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号, 品名, 进价 FROM 商品表 ORDER BY ID")),
              (QStringList{"1|002|苹果|10", "2|001|菠萝|50"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号, 进价, 数量 FROM 库存表 ORDER BY ID")),
              (QStringList{"1|002|10|5", "2|001|50|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单号, 商品编号 FROM 采购明细记录表")), QStringList{"J1|002"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 商品品名 FROM 库存明细账 ORDER BY 编号")),
              (QStringList{"002|苹果", "001|菠萝"}));
    // 商品编号, 结存时间, 结存数量, 进货量, 退货量, 销售量, 现存量 per lot.
    db::Query report(&connection());
    ASSERT_TRUE(ReportCentre::open(report, QStringLiteral("月度进销存汇总报表"), Clock::today()));
    QStringList lines;
    // Joins the cells of a report row with a bar, so that a row can be compared as one string.
    for (report.First(); !report.Eof(); report.Next()) {
        QStringList cells;
        for (const QString& c : report.fieldNames())
            cells << report.asString(c);
        lines << cells.join(u'|');
    }
    // 苹果 had 0 in the February snapshot and 5 bought since, so 5 now; 菠萝 had 3 and no movement, so
    // 3. Swapped histories would swap these figures.
    EXPECT_EQ(lines, (QStringList{"002|2024-02-29|0|5|0|0|5", "001|2024-02-29|3|0|0|0|3"}));
}

// A renumbering of part of the list: a code an unlisted product or a deleted product's
// lines still hold is passed over, codes that pass between listed products (001 to X5's
// successor while X5 takes 001) land as given, and every row naming a product goes with it.
TEST_F(ProductListTest, RenumberingPartOfTheListMovesEveryRowNamingAProduct) {
    // Walked as X5, 002, 001: X5 takes 001, 002 keeps its own, and the last passes over 003, held
    // by 桃, and 004, still named in old rows, to 005.
    product(1, "X5", "黄果", 1);  // listed
    product(2, "002", "青果", 1); // listed, keeps its code
    product(3, "001", "红果", 1); // listed
    product(4, "003", "桃", 1);   // not listed
    // In every column naming a product: a row of each, and of 004, a product deleted once
    // it had no lots.
    const QString lots = QStringLiteral("库存表");
    // Goes by the program's own list of naming columns, so a column added there is tested here
    // without a change. 库存表 gets no 004, since a product with a lot cannot have been deleted.
    for (const ProductCodes::Naming& n : ProductCodes::namings())
        for (const char* code : {"X5", "002", "001", "003", "004"})
            if (n.table != lots || strcmp(code, "004") != 0)
                execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (:p1)").arg(n.table, n.column),
                        {QString::fromUtf8(code)});
    // Gives one line per naming column, its codes in order of insertion. NULLs are left out
    // because a table with several such columns gets a separate row for each.
    const auto naming = [this] {
        QStringList out;
        for (const ProductCodes::Naming& n : ProductCodes::namings())
            out << n.table + u'.' + n.column + u'=' +
                       rows(QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY rowid")
                                .arg(n.table, n.column))
                           .join(u',');
        return out;
    };
    w->open();
    search(QStringLiteral("果"));
    w->DBGrideh1->sortByColumn(w->DBGrideh1->columnByField(QStringLiteral("商品编号")), Qt::DescendingOrder);
    ASSERT_EQ(listedCodes(), (QStringList{"X5", "002", "001"}));
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    w->FlatButton1Click();

    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号 FROM 商品表 ORDER BY ID")),
              (QStringList{"1|001", "2|002", "3|005", "4|003"}));
    QStringList expected;
    // The codes went in as X5, 002, 001, 003, 004; the first three follow their products to 001,
    // 002, 005, and the last two stay.
    for (const ProductCodes::Naming& n : ProductCodes::namings())
        expected << n.table + u'.' + n.column +
                        (n.table == lots ? QStringLiteral("=001,002,005,003") : QStringLiteral("=001,002,005,003,004"));
    EXPECT_EQ(naming(), expected);
}

TEST_F(ProductListTest, RenumberingMoreThan999ProductsWidensTheCode) {
    execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                           "INSERT INTO 商品表 (ID, 商品编号, 品名) SELECT i, 'K' || i, '货' FROM n"));
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 数量) VALUES ('K1000', 1)"));
    w->open();
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    w->FlatButton1Click();
    QStringList expected;
    // The width is a minimum, not a limit: 1 gives 001 and 1001 gives 1001, so no code is cut
    // short.
    for (int n = 1; n <= 1001; ++n)
        expected << ProductListTools::renumberedCode(n, 3);
    EXPECT_EQ(expected.first(), QStringLiteral("001"));
    EXPECT_EQ(expected.last(), QStringLiteral("1001"));
    QStringList codes = rows(QStringLiteral("SELECT 商品编号 FROM 商品表"));
    // Both sides are sorted as text, since the query sets no order. This compares the set of
    // codes; which product got which is checked below.
    codes.sort();
    expected.sort();
    EXPECT_EQ(codes, expected);
    // The list walked K1, K10, K100, K1000 ...: K1000 was the fourth.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商品编号 FROM 商品表 WHERE ID = 1000")), QStringLiteral("004"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商品编号 FROM 库存表")), QStringLiteral("004"));
}

TEST_F(ProductListTest, RenumberingIsRefusedWhenCodesAreAlreadyShared) {
    product(1, "001", "苹果", 1);
    product(2, "D1", "梨", 1);
    product(3, "d1", "桃", 1); // the same code: codes compare without regard to case
    lot(1, "D1", 1);
    w->open();
    // Only D1 is listed, its double d1 is not: the check must look at the whole table. With two
    // products under one code, there is no telling whose the lot is.
    search(QStringLiteral("梨"));
    const QStringList before = rows(QStringLiteral("SELECT * FROM 商品表 ORDER BY ID")) +
                               rows(QStringLiteral("SELECT * FROM 库存表 ORDER BY ID"));
    // No backup message is queued between the two: the refusal comes before the copy.
    prompt.answerOkCancel(true, kRenumberQuestion).expectMessage(QStringLiteral("商品编号有重复，无法重新编号。"));
    w->FlatButton1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 商品表 ORDER BY ID")) +
                  rows(QStringLiteral("SELECT * FROM 库存表 ORDER BY ID")),
              before);
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看商品管理")});
}

TEST_F(ProductListTest, TheCurrentRowOpensInTheProductEditor) {
    product(1, "001", "苹果", 8);
    product(2, "002", "梨", 4);
    w->open();
    // Moves to the second row, so opening the first row by mistake would show up as 001.
    w->ADOQuery1->setRecNo(1);
    w->viewCurrent(); // the grid's double click
    auto* editor = Forms::get<TJiaGe_Edit>();
    ASSERT_TRUE(editor->isVisible());
    // The editor also holds the code the product had when it was opened, apart from the fields the
    // user can edit.
    EXPECT_EQ(editor->OldBianhao, QStringLiteral("002"));
    EXPECT_EQ(editor->PinmingBox->currentText(), QStringLiteral("梨"));
    EXPECT_EQ(editor->JinjiaEdit->toolTip(), QStringLiteral("4"));
}
