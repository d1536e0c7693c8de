// The stock list: merging a product's batches, removing the empty ones, deleting one
// batch with its ledger row, the low-stock shading, and the backup before bulk changes.
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/ledgers/StockMovement.h"
#include "inventory/StockOperations.h"
#include "inventory/TKuCunForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/StockLotView.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"
#include "support/ProgressRecorder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace {
const QString kMergeQuestion = QStringLiteral(
    "库存重叠处理会把列表中商品编号相同的数量重叠到一起，重叠过后商品进价为平均进价，不同仓库的也会重叠，确定操作吗?");
const QString kPurgeQuestion = QStringLiteral("将要删除数量小于等于零的库存商品，确定操作吗?");
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");
const QString kBackupFailed = QStringLiteral("备份数据库失败，操作已取消。");
const QString kDeleteQuestion = QStringLiteral("真的要删除这条记录吗?");
// A detail window standing in for the stock product view: records what it was given.
class FakeLotView : public TForm, public StockLotView {
public:
    qint64 id = 0;
    QString code, filledWith;
    int shows = 0;
    void FormShow() override { ++shows; }
    void setLot(qint64 kucunId, const QString& shangpinBianhao) override {
        id = kucunId;
        code = shangpinBianhao;
    }
    void fillFromLot(const db::Query& lots) override { filledWith = lots.asString(QStringLiteral("品名")); }
};

// The stock list with its row colours in reach.
class ShadedStockList : public TKuCunForm {
public:
    using TKuCunForm::rowColor;
};
} // namespace

// Starts a test logged in on 5 March 2024 with the stock window at hand. A test inserts lots with
// fixed IDs, opens and perhaps narrows the list, scripts the questions and messages in the order
// they appear, presses a button, and then compares the lots, the backup, the ledger and the log.
class StockList : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // Names the file the backup copies, so it has to be set before a merge or purge; one test
        // points it at a missing file to make the backup fail.
        f->DbFile = QStringLiteral("data\\data.mdb");
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        w = Forms::get<TKuCunForm>();
        ASSERT_NE(w, nullptr);
    }
    // A batch with an explicit ID; a null quantity or cost stays NULL.
    void addLot(qint64 id, const char* warehouse, const char* code, const char* name, const QVariant& qty,
                const QVariant& cost) {
        // The ID also goes into two other columns: lot 9 gets purchase number J9 and barcode 6909,
        // which tells after a merge whose columns the remaining lot carries.
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 进货单号, 商品编号, 品名, 规格, 单位, 商品类别, 助记码, "
                               "条码, 品牌, 备注, 数量, 进价, 单价) VALUES (:p1, :p2, 'J' || :p1, :p3, :p4, '大', "
                               "'个', '水果', 'PY', '690' || :p1, '牌', '注', :p5, :p6, 9)"),
                {id, QString::fromUtf8(warehouse), QString::fromUtf8(code), QString::fromUtf8(name), qty, cost});
    }
    QStringList lots() { return rows(QStringLiteral("SELECT ID, 仓库, 商品编号, 数量, 进价 FROM 库存表 ORDER BY ID")); }
    QStringList backupLots() {
        db::Connection c;
        c.open(dataFile(QStringLiteral("自动备份.mdb")), LocalSettings::load().databasePassword());
        return rows(QStringLiteral("SELECT ID, 仓库, 商品编号, 数量, 进价 FROM 库存表 ORDER BY ID"), &c);
    }
    QStringList logs() { return rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")); }
    int ledgerRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM 库存明细账")).toInt(); }
    void search(const QString& text) {
        w->searchBox()->setEditText(text);
        w->FlatButton8Click();
    }
    TForm1* f = nullptr;
    TKuCunForm* w = nullptr;
};

TEST_F(StockList, MergeSumsQuantityAveragesCostAndKeepsTheHighestIdOfListedProductsOnly) {
    addLot(7, "A仓", "P1", "苹果", 10, 2);
    addLot(8, "A仓", "P2", "梨", 1, 1);
    addLot(9, "B仓", "P1", "苹果", 30, 4);
    addLot(10, "A仓", "P2", "梨", 5, 5);
    w->open();
    // The list shows only the apples; the pears stay as they are.
    search(QStringLiteral("苹果"));
    ASSERT_EQ(w->recordCount(), 2);
    const LedgerInvariants ledgers(connection());
    prompt.answerOkCancel(true, kMergeQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    // Lot 9, the higher ID, takes 10 + 30 = 40 pieces and lot 7 goes, so the stock of A仓 now
    // counts for B仓. The pears would have become one lot too had the list shown them.
    w->FlatButton7Click();

    // Not weighted by quantity: (2 + 4) / 2, not 3.5.
    EXPECT_EQ(lots(), (QStringList{QStringLiteral("8|A仓|P2|1|1"), QStringLiteral("9|B仓|P1|40|3"),
                                   QStringLiteral("10|A仓|P2|5|5")}));
    // The survivor keeps its own purchase number and other columns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 进货单号 FROM 库存表 WHERE ID = 9")), QStringLiteral("J9"));
    // The backup holds the state before the merge.
    EXPECT_EQ(backupLots().size(), 4);
    // A merge writes neither a ledger row nor a log entry; the one log row comes from opening the
    // window.
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看库存信息")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存信息"));
    // The list is reopened on its statement: the search in force.
    EXPECT_EQ(w->recordCount(), 1);
    EXPECT_TRUE(ledgers.kept()) << "a merge keeps each product's stock";
}

// Each listed product is merged once, at its first listed lot, and the rows are those a
// merge at every listed lot in turn gives (run here on the backup, the state before), with several
// lots a product, codes differing only in case, a lot of a listed product that the list
// does not show, one without a code and products not listed.
TEST_F(StockList, MergeMergesEachListedProductOnceWithTheRowsOfAMergeAtEveryListedLot) {
    addLot(1, "A仓", "P1", "苹果", 10, 2);
    addLot(2, "B仓", "P2", "苹果干", 3, 1);
    addLot(3, "A仓", "P3", "梨", 4, 1);
    // Differs from P1 in case and has no cost. Its 5 pieces are added, but it does not count in
    // the average.
    addLot(4, "B仓", "p1", "苹果", 5, QVariant());
    addLot(5, "A仓", "P1", "红富士", 7, 6); // not listed, but of a listed product
    addLot(6, "A仓", "P2", "苹果干", 2, 3);
    addLot(7, "B仓", "P3", "梨", 1, 2);
    execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 品名, 数量, 进价) VALUES (8, 'A仓', '苹果', 1, 1)"));
    addLot(9, "B仓", "P2", "苹果干", 6, 5);
    addLot(10, "A仓", "P1", "苹果", 1, 1);
    w->open();
    search(QStringLiteral("苹果"));
    ASSERT_EQ(w->recordCount(), 7);
    // Read before the merge, since the list is reloaded afterwards. Repeated codes and the NULL
    // code of lot 8 are kept, so that the comparison below can merge at every listed lot.
    std::vector<QVariant> listed;
    for (int r = 0; r < w->DBGrideh1->rowCount(); ++r)
        listed.push_back(w->DBGrideh1->cellValue(r, w->DBGrideh1->columnByField(QStringLiteral("商品编号"))));
    prompt.answerOkCancel(true, kMergeQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    // The merges, by the statement that reads a product's lots for one.
    int merges = 0;
    // SQLite calls this as a statement starts, with its text as the last argument. The lambda
    // captures nothing, so it converts to a C function pointer; the counter therefore comes in
    // through the context pointer.
    const auto count = [](unsigned, void* n, void*, void* sql) {
        const QString s = QString::fromUtf8(static_cast<const char*>(sql));
        if (s.startsWith(u"SELECT ID, 数量, 进价 FROM 库存表 WHERE 商品编号 = ") && s.endsWith(u"ORDER BY ID"))
            ++*static_cast<int*>(n);
        return 0;
    };
    sqlite3_trace_v2(connection().handle(), SQLITE_TRACE_STMT, count, &merges);
    w->FlatButton7Click();
    sqlite3_trace_v2(connection().handle(), 0, nullptr, nullptr);
    // Seven lots are listed, but P1 and p1 are one product, later lots of a product start no new
    // merge, and the lot without a code is passed over.
    EXPECT_EQ(merges, 2); // P1 and P2

    db::Connection before;
    before.open(dataFile(QStringLiteral("自动备份.mdb")), LocalSettings::load().databasePassword());
    {
        db::Transaction t(&before);
        db::Query q(&before);
        // From its second turn on a product has one lot left, whose quantity and average cost a
        // further merge has to leave as they are.
        for (const QVariant& code : listed)
            Stock::mergeLots(q, code);
        t.commit();
    }
    const QString all = QStringLiteral("SELECT * FROM 库存表 ORDER BY ID");
    EXPECT_EQ(rows(all), rows(all, &before));
    // P1 gathers lots 1, 4, 5 and 10: 10 + 5 + 7 + 1 = 23, cost (2 + 6 + 1) / 3 = 3 with the NULL
    // left out; counted as 0 it would give 2.25. P2 gives 3 + 2 + 6 = 11 and (1 + 3 + 5) / 3 = 3.
    EXPECT_EQ(lots(),
              (QStringList{QStringLiteral("3|A仓|P3|4|1"), QStringLiteral("7|B仓|P3|1|2"), QStringLiteral("8|A仓||1|1"),
                           QStringLiteral("9|B仓|P2|11|3"), QStringLiteral("10|A仓|P1|23|3")}));
}

// On a long list the caption tells the lot reached a few times a second, the last at the end,
// until "操作完毕!" has been shown; the dialog counts the lots.
TEST_F(StockList, MergeTellsItsProgressInTheCaptionAFewTimesASecond) {
    constexpr int kLots = 3000;
    // i % 600 spreads the 3000 lots over 600 codes with five lots each, so 600 rows remain after
    // the merge.
    execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 数量, 进价) SELECT i, 'A仓', 'Q' || (i % 600), "
                       "'桃', 1, 2 FROM n")
            .arg(kLots));
    w->open();
    struct Caption {
        QString text;
        std::size_t prompts; // shown by then
    };
    struct Captions : QObject {
        ScriptedPrompt* prompt = nullptr;
        std::vector<Caption> changes;
        // Notes with a caption how many prompts had been shown by then, which tells later whether
        // it came before or after a message. Returning false lets the window handle the event as
        // usual.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::WindowTitleChange)
                changes.push_back({static_cast<QWidget*>(o)->windowTitle(), prompt->shown().size()});
            return false;
        }
    } captions;
    captions.prompt = &prompt;
    w->installEventFilter(&captions);
    prompt.answerOkCancel(true, kMergeQuestion).expectMessage(kBackedUp).expectMessage(QStringLiteral("操作完毕!"));
    ProgressRecorder recorder;
    QElapsedTimer took;
    took.start();
    w->FlatButton7Click();
    // The time taken limits the number of captions: a run of one second allows 3 + 4 = 7. The 3
    // leaves room for the first, the last and the restored title.
    const qint64 ms = took.elapsed();
    w->removeEventFilter(&captions);

    // The checks below index n - 2 and n - 1, so fewer than three changes must stop the test here.
    ASSERT_GE(captions.changes.size(), 3u);
    const std::size_t n = captions.changes.size();
    EXPECT_EQ(captions.changes[0].text, QStringLiteral("操作进度：1/3000"));
    EXPECT_EQ(captions.changes[n - 2].text, QStringLiteral("操作进度：3000/3000"));
    EXPECT_EQ(captions.changes[n - 1].text, QStringLiteral("库存信息"));
    // The three are the question, the backup notice and the closing message.
    EXPECT_EQ(captions.changes[n - 1].prompts, 3u); // after "操作完毕!"
    // The first, the last, and one each quarter of a second at most.
    EXPECT_LE(qint64(n), 3 + ms / 250);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 库存表")), QStringList{"600"});
    const auto merging = std::find_if(recorder.steps.begin(), recorder.steps.end(), [](const auto& s) {
        return s.step == QStringLiteral("重叠 商品编号相同的库存");
    });
    ASSERT_NE(merging, recorder.steps.end());
    EXPECT_EQ(merging->label, QStringLiteral("库存重叠处理\n重叠 商品编号相同的库存（0 / 3000 批）"));
    EXPECT_EQ(prompt.shownDuringProgress(), QStringList());
}

// Both are OK/Cancel questions (a Yes/No question would not match the script).
TEST_F(StockList, MergeAndPurgeCancelledChangeNothing) {
    addLot(1, "A仓", "P1", "苹果", 10, 2);
    // Empty and of the same product as lot 1, so both a merge and a purge would change the rows if
    // the Cancel were missed.
    addLot(2, "B仓", "P1", "苹果", 0, 4);
    w->open();
    const QStringList before = lots();
    struct Case {
        QString question;
        void (TKuCunForm::*run)();
    } cases[] = {{kMergeQuestion, &TKuCunForm::FlatButton7Click}, {kPurgeQuestion, &TKuCunForm::FlatButton9Click}};
    for (const Case& c : cases) {
        prompt.answerOkCancel(false, c.question);
        (w->*c.run)();
        EXPECT_EQ(lots(), before) << c.question.toStdString();
        ASSERT_FALSE(prompt.shown().empty());
        EXPECT_EQ(prompt.shown().back().kind, ScriptedPrompt::Kind::OkCancel);
        EXPECT_EQ(prompt.shown().back().title, QStringLiteral("提示"));
    }
    // The backup is made after the OK, so a cancelled run leaves no backup file behind.
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
}

TEST_F(StockList, PurgeRemovesZeroAndNegativeBatchesWhateverTheListShows) {
    addLot(1, "A仓", "P1", "苹果", 0, 2);
    addLot(2, "A仓", "P2", "梨", -2, 1);
    // Half a piece stays, while lot 5 with -0.0001 goes: the limit is zero exactly.
    addLot(3, "A仓", "P3", "桃", 0.5, 1);
    addLot(4, "B仓", "P4", "李", 5, 1);
    addLot(5, "B仓", "P5", "杏", -0.0001, 1);
    w->open();
    // Only 李 is listed, yet the purge works on the whole table, unlike the merge, which keeps to
    // the listed products.
    search(QStringLiteral("李"));
    ASSERT_EQ(w->recordCount(), 1);
    const LedgerInvariants ledgers(connection());
    prompt.answerOkCancel(true, kPurgeQuestion)
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("删除操作完毕！"));
    w->FlatButton9Click();

    EXPECT_EQ(lots(), (QStringList{QStringLiteral("3|A仓|P3|0.5|1"), QStringLiteral("4|B仓|P4|5|1")}));
    EXPECT_EQ(backupLots().size(), 5);
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(logs(), (QStringList{QStringLiteral("查看库存信息"), QStringLiteral("删除数量小于1的库存商品")}));
    EXPECT_EQ(w->recordCount(), 1); // refreshed with the search in force
    // The purge takes the -2 of lot 2 away without a ledger row, so the check is told to allow for
    // removed empty lots.
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::EmptyLotsRemoved));
}

TEST_F(StockList, AFailedBackupStopsMergeAndPurge) {
    addLot(1, "A仓", "P1", "苹果", 10, 2);
    addLot(2, "B仓", "P1", "苹果", 0, 4);
    w->open();
    const QStringList before = lots();
    const LedgerInvariants ledgers(connection());
    f->DbFile = QStringLiteral("data\\missing.mdb"); // nothing to copy
    struct Case {
        QString question;
        void (TKuCunForm::*run)();
    } cases[] = {{kMergeQuestion, &TKuCunForm::FlatButton7Click}, {kPurgeQuestion, &TKuCunForm::FlatButton9Click}};
    for (const Case& c : cases) {
        prompt.answerOkCancel(true, c.question).expectMessage(kBackupFailed);
        (w->*c.run)();
        EXPECT_EQ(lots(), before) << c.question.toStdString();
    }
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看库存信息")});
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(StockList, DeleteWritesALedgerRowOfMinusTheAbsoluteQuantity) {
    // The sign of the stock does not matter: a lot of 5 writes -5, and a lot of -3 writes -3, not
    // 3.
    const std::pair<double, QString> cases[] = {
        {5, QStringLiteral("-5")}, {-3, QStringLiteral("-3")}, {0, QStringLiteral("0")}};
    qint64 id = 1;
    w->open();
    for (const auto& [qty, expected] : cases) {
        addLot(id, "A仓", "P1", "苹果", qty, 2);
        // The lot was inserted past the window, so the list has to be read again before the lot
        // can be deleted there.
        w->ToolButton14Click();
        ASSERT_EQ(w->recordCount(), 1);
        // Taken anew in each pass, after the new lot is in, so that only the deletion lies between
        // the two states compared.
        const LedgerInvariants ledgers(connection());
        prompt.answerQuestion(true, kDeleteQuestion);
        w->ToolButton5Click();
        EXPECT_TRUE(ledgers.kept()) << qty;
        // The row carries the lot's details, which therefore stay readable once the lot is gone;
        // 单号 is NULL, which reads as 1 here.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT 分类, 摘要, 单号 IS NULL, 商品ID, 商品编号, 商品品名, 商品规格, 商品单位, "
                                "商品类别, 助记码, 条码, 商品品牌, 商品备注, 仓库, 操作员, 操作数量 FROM "
                                "库存明细账 ORDER BY 编号 DESC LIMIT 1")),
            QStringList{QStringLiteral("删除|删除库存商品|1|%1|P1|苹果|大|个|水果|PY|690%1|牌|注|A仓|管理员|%2")
                            .arg(id)
                            .arg(expected)})
            << qty;
        EXPECT_TRUE(lots().isEmpty());
        EXPECT_EQ(logs().last(), QStringLiteral("删除库存商品，商品编号：P1 仓库：A仓"));
        EXPECT_EQ(w->recordCount(), 0);
        ++id;
    }
    EXPECT_EQ(ledgerRows(), 3);
}

TEST_F(StockList, DeleteRefusedOrAnsweredNoWritesNothing) {
    addLot(1, "A仓", "P1", "苹果", 5, 2);
    w->open();
    const LedgerInvariants ledgers(connection());
    // The zero is the 55th character, the right to delete a lot.
    f->LoginQuanxian = QString(54, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    f->LoginQuanxian.clear(); // an empty string grants
    prompt.answerQuestion(false, kDeleteQuestion);
    w->ToolButton5Click();
    EXPECT_EQ(lots().size(), 1);
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看库存信息")});
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(StockList, NewProductNeedsRight53) {
    TForm* add = Forms::byName(QStringLiteral("TAdd_product_Form"));
    ASSERT_NE(add, nullptr);
    f->LoginQuanxian = QString(52, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton3Click();
    EXPECT_FALSE(add->isVisible());
    // Only position 53 counts: a "0" elsewhere still opens the new-product window.
    f->LoginQuanxian = QString(52, u'0') + u'1' + QString(10, u'0');
    w->ToolButton3Click();
    EXPECT_TRUE(add->isVisible());
}

TEST_F(StockList, SortButtonsListEveryBatchAscendingByTheirColumn) {
    addLot(1, "A仓", "P3", "苹果", 1, 2);
    addLot(2, "A仓", "P1", "梨", 5, 2);
    addLot(3, "B仓", "P2", "桃", 9, 2);
    // By 入库时间 the IDs run 3, 1, 2, by 商品类别 1, 3, 2, by 商品编号 2, 3, 1 and by 数量 1, 2, 3, so the four
    // buttons give four different orders.
    execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = CASE ID WHEN 1 THEN '2024-01-02' WHEN 2 THEN '2024-01-03' "
                           "ELSE '2024-01-01 08:00:00' END, 商品类别 = CASE ID WHEN 1 THEN 'A' WHEN 2 THEN 'C' "
                           "ELSE 'B' END"));
    w->open();
    search(QStringLiteral("梨")); // a search in force does not narrow the sorted lists
    ASSERT_EQ(w->recordCount(), 1);
    const struct {
        void (TKuCunForm::*button)();
        QStringList ids;
    } cases[] = {{&TKuCunForm::FlatButton1Click, {"3", "1", "2"}},
                 {&TKuCunForm::FlatButton2Click, {"1", "2", "3"}},
                 {&TKuCunForm::FlatButton3Click, {"1", "3", "2"}},
                 {&TKuCunForm::FlatButton6Click, {"2", "3", "1"}}};
    for (const auto& c : cases) {
        (w->*c.button)();
        QStringList ids;
        for (int r = 0; r < w->ADOQuery1->RecordCount(); ++r)
            ids << w->ADOQuery1->value(r, w->ADOQuery1->fieldIndex(QStringLiteral("ID"))).toString();
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(StockList, SearchBoxOffersWarehousesThenCategories) {
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '二号库'), ('单位', '个')"));
    execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
    w->open();
    QStringList items;
    for (int i = 0; i < w->searchBox()->count(); ++i)
        items << w->searchBox()->itemText(i);
    // The warehouses come before the categories, and the unit 个 is left out because its 类别 is not
    // 仓库. 本仓库 was not inserted by this test.
    EXPECT_EQ(items, (QStringList{QStringLiteral("本仓库"), QStringLiteral("二号库"), QStringLiteral("水果"),
                                  QStringLiteral("干货")}));
}

TEST_F(StockList, DetailViewGetsTheCurrentBatch) {
    Forms::add(QStringLiteral("TEdit_product_Form"), std::type_index(typeid(FakeLotView)),
               [] { return new FakeLotView; });
    addLot(4, "A仓", "P1", "苹果", 5, 2);
    addLot(6, "B仓", "P2", "梨", 5, 2);
    w->open();
    // Record numbers start at 0, so this is the second lot, ID 6. What the view receives must come
    // from this row, not from the first.
    w->ADOQuery1->setRecNo(1);
    w->FlatButton5Click();
    auto* view = static_cast<FakeLotView*>(Forms::byName(QStringLiteral("TEdit_product_Form")));
    EXPECT_EQ(view->id, 6);
    EXPECT_EQ(view->code, QStringLiteral("P2"));
    EXPECT_EQ(view->filledWith, QStringLiteral("梨"));
    EXPECT_EQ(view->shows, 1);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(StockList, OwnSearchCoversMoreColumnsAndSortsByWarehouseThenCode) {
    addLot(1, "B仓", "P1", "苹果", 5, 2);
    addLot(2, "A仓", "P2", "梨", 5, 2);
    addLot(3, "A仓", "P1", "苹果", 5, 2);
    execute(QStringLiteral("UPDATE 库存表 SET 产地 = '烟台' WHERE ID <> 2"));
    // As a wildcard, 0% would find whatever holds a 0, such as the barcode 6901; as plain text it
    // is found in 50% alone.
    execute(QStringLiteral("UPDATE 库存表 SET 质保期 = '50%' WHERE ID = 2"));
    w->open();
    // The blanks around the word are dropped; otherwise 烟台 would not be found. Lots 3 and 1 are
    // the two with this 产地, A仓 before B仓.
    search(QStringLiteral(" 烟台 "));
    QStringList ids;
    for (int r = 0; r < w->ADOQuery1->RecordCount(); ++r)
        ids << w->ADOQuery1->value(r, w->ADOQuery1->fieldIndex(QStringLiteral("ID"))).toString();
    EXPECT_EQ(ids, (QStringList{"3", "1"}));
    // A percent sign is a plain character.
    search(QStringLiteral("0%"));
    EXPECT_EQ(w->recordCount(), 1);
}

TEST_F(StockList, RowsAreShadedByTheLowStockSetting) {
    f->KucunMinDefault = 2;
    addLot(1, "A仓", "P1", "苹果", 3, 2);
    addLot(2, "A仓", "P1", "苹果", 2, 2);
    addLot(3, "A仓", "P1", "苹果", 0, 2);
    // A window of its own, not the one from Forms, because the test reaches rowColor through this
    // derived class. It is prepared and ended by direct calls.
    ShadedStockList list;
    list.FormShow();
    ASSERT_EQ(list.recordCount(), 3);
    EXPECT_FALSE(list.rowColor(0).has_value());
    EXPECT_EQ(list.rowColor(1), QColor(235, 242, 252));
    EXPECT_EQ(list.rowColor(2), QColor(223, 223, 255));
    list.FormClose();
}

// Needs no fixture: shadeOf works from the quantity and the setting alone. Zero is decided before
// the setting: with a setting of -5, a quantity of -6 meets both limits and counts as empty.
TEST(StockShade, LowStockAndEmptyBoundaries) {
    using StockOperations::Shade;
    const Currency low = Currency::fromInt(2);
    // The setting itself is already low and 0 is already empty, so with a setting of 2 both 0.0001
    // and 2 are low. A NULL quantity counts as empty.
    const std::pair<QVariant, Shade> cases[] = {
        {QVariant(2.0001), Shade::None},
        {QVariant(2.0), Shade::Low},
        {QVariant(0.0001), Shade::Low},
        {QVariant(0.0), Shade::Empty},
        {QVariant(-3.0), Shade::Empty},
        {QVariant(), Shade::Empty},
        {QVariant::fromValue(Currency::fromInt(2)), Shade::Low},
    };
    for (const auto& [qty, shade] : cases)
        EXPECT_EQ(StockOperations::shadeOf(qty, low), shade) << qty.toString().toStdString();
    // With a negative setting a batch at or below 0 still takes the second colour.
    EXPECT_EQ(StockOperations::shadeOf(QVariant(-6.0), Currency::fromInt(-5)), Shade::Empty);
    EXPECT_EQ(StockOperations::shadeColour(Shade::Low), QColor(235, 242, 252));
    EXPECT_EQ(StockOperations::shadeColour(Shade::Empty), QColor(223, 223, 255));
    // An invalid colour stands for no shading; the list's rowColor gives no value for such a row.
    EXPECT_FALSE(StockOperations::shadeColour(Shade::None).isValid());
}
