// The list-window base on a small header table: the data ranges, refresh keeping the
// filter, the record count, the condition search, the saved layout, the print settings,
// the standard delete and the entry command; placeholders never show. The operation
// frame's order, and opening one listed document on a lent cursor.
#include "core/TForm1.h"
#include "core/TSearchBox.h"
#include "core/frames/ListWindow.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/PrintDBGridEh.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The tests address loads and columns by their position in these lists, so reordering an entry
// breaks them. load(0) is the recent range, load(1) the month and load(2) everything; column 1 is
// 商名, column 2 the summed 本次总额, column 3 摘要 and column 4 时间.
ListWindow::Design testDesign() {
    ListWindow::Design d;
    d.table = QStringLiteral("采购明细表");
    d.title = QStringLiteral("测试明细");
    d.printTitle = QStringLiteral("测 试 明 细");
    d.layoutSection = QStringLiteral("TestList1");
    GridColumn total = GridColumn::make(QStringLiteral("本次总额"), 80);
    total.footer = GridColumn::Footer::Sum;
    d.columns = {GridColumn::make(QStringLiteral("单号"), 90), GridColumn::make(QStringLiteral("商名"), 100), total,
                 GridColumn::make(QStringLiteral("摘要"), 100), GridColumn::make(QStringLiteral("时间"), 120)};
    d.loads = {
        {QStringLiteral("FlatButton6"), QStringLiteral("最近数据"), ListWindow::Range::Recent, QStringLiteral("时间")},
        {QStringLiteral("FlatButton11"), QStringLiteral("本月数据"), ListWindow::Range::Month, QStringLiteral("单号")},
        {QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, QStringLiteral("单号")}};
    d.searchColumns = {QStringLiteral("单号"), QStringLiteral("商名"), QStringLiteral("摘要")};
    // A row whose 仓库 is NULL is a placeholder: header() writes one when filled is false, and the
    // list is expected to leave it out of rows, counts and sums.
    d.completionColumn = QStringLiteral("仓库");
    d.keyColumn = QStringLiteral("单号");
    d.deletion = ListWindow::Deletion::WithLines;
    // The right is a place in the login's rights text, counted from 1. With 3, the text "110" is
    // refused and "111" is let through, as the delete test shows.
    d.deleteRight = 3;
    d.deleteLogText = QStringLiteral("删除测试单,单号:");
    // Rows of these tables that carry the deleted document's 单号 go together with the header.
    d.dependentTables = {QStringLiteral("采购明细记录表")};
    d.openLogText = QStringLiteral("查看测试明细");
    d.newCommand = QStringLiteral("FlatButton6");
    return d;
}

class TestList : public ListWindow {
public:
    TestList() : ListWindow(testDesign()) {}
    QStringList viewed; // the document each view was shown
    void viewCurrent() override { viewed << (hasCurrentRow() ? currentKey() : QStringLiteral("<none>")); }
};

class ListWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // The month range depends on today's date, so the clock is fixed: with 15 March 2024 the
        // month begins on 1 March, whenever the tests run.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        w = std::make_unique<TestList>();
    }
    void TearDown() override {
        // The window uses the program's login and database, so it must go before the base fixture
        // takes those down. Left to the member's destructor, it would outlive TearDown.
        w.reset();
        ProgramFixture::TearDown();
    }
    // A filled header (仓库 set) or a placeholder, with its time text.
    void header(const QString& number, const QString& time, bool filled = true, const QString& name = {}) {
        // 日期 is the same for every row, so a range can tell rows apart only by 时间. The amount is 1
        // in every row, which makes the footer's sum equal to the number of listed rows.
        execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 仓库, 商名, 时间, 本次总额) "
                               "VALUES (:p1, '2024-03-01', :p2, :p3, :p4, 1)"),
                {number, filled ? QVariant(QStringLiteral("主仓")) : QVariant(), name, time});
    }
    // Reads by row index instead of stepping, so the window's current row stays where it was. Use
    // stepped() for a paged cursor, which has to be walked to bring in its later rows.
    QStringList numbers() const {
        QStringList out;
        db::Query& q = *w->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.value(r, q.fieldIndex(QStringLiteral("单号"))).toString();
        return out;
    }
    QString status() const { return w->StatusPanel0->text(); }
    TForm1* f = nullptr;
    std::unique_ptr<TestList> w;
};

// Counts minutes from midnight of 1 February 2024: at(69) is 2024-02-01 01:09:00. The fixed width
// makes text order equal to time order, and the small values used here all lie before the fixed
// clock's month.
QString at(int minutes) {
    return QDateTime(QDate(2024, 2, 1), QTime(0, 0))
        .addSecs(60 * minutes)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

TEST_F(ListWindowTest, RecentListsFiftyNewestWithTiesAndNoPlaceholders) {
    // 70 filled rows a minute apart, and newer placeholders that must not count.
    for (int i = 0; i < 70; ++i)
        header(QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0')), at(i));
    // At 1000 minutes and later these are newer than every filled row. If they took part in
    // finding the fifty newest, they would use up five places and the list would end at D025
    // instead of D020.
    for (int i = 0; i < 5; ++i)
        header(QStringLiteral("P%1").arg(i), at(1000 + i), false);
    w->FormShow();
    EXPECT_EQ(w->recordCount(), 50);
    EXPECT_EQ(status(), QStringLiteral("记录总数：50"));
    EXPECT_EQ(numbers().first(), QStringLiteral("D069"));
    // D069 down to D020 is 69 - 20 + 1 = 50 rows.
    EXPECT_EQ(numbers().last(), QStringLiteral("D020"));

    // Two more rows at the 50th's time: both tie with it and are listed too.
    header(QStringLiteral("T1"), at(20));
    // D069 to D021 fill 49 places, and D020, T1 and T2 share the time of the 50th. The range cuts
    // by that time and not by a row count, so all three are in: 49 + 3 = 52. D019, a minute older,
    // stays out.
    header(QStringLiteral("T2"), at(20));
    w->loadButton(0)->click();
    EXPECT_EQ(w->recordCount(), 52);
    EXPECT_TRUE(numbers().contains(QStringLiteral("T2")));
    EXPECT_FALSE(numbers().contains(QStringLiteral("D019")));
}

TEST_F(ListWindowTest, RecentOnFewRowsListsThemAll) {
    for (int i = 0; i < 7; ++i)
        header(QStringLiteral("D%1").arg(i), at(i));
    header(QStringLiteral("P"), at(100), false);
    w->load(0);
    // Fewer than fifty rows must not leave the range without a lower limit to compare with. The
    // order is newest first, unlike the other two loads, which go by 单号.
    EXPECT_EQ(numbers(), (QStringList{"D6", "D5", "D4", "D3", "D2", "D1", "D0"}));
    EXPECT_EQ(status(), QStringLiteral("记录总数：7"));
}

TEST_F(ListWindowTest, MonthStartsAfterMidnightOfTheFirst) {
    header(QStringLiteral("A"), QStringLiteral("2024-02-29 23:59:59"));
    header(QStringLiteral("B"), QStringLiteral("2024-03-01")); // 00:00:00 in its canonical form
    header(QStringLiteral("C"), QStringLiteral("2024-03-01 00:00:01"));
    header(QStringLiteral("D"), QStringLiteral("2024-03-14 08:00:00"));
    header(QStringLiteral("E"), QStringLiteral("2024-03-14 09:00:00"), false);
    // The lower bound is exclusive: B, at midnight exactly, is out, while C, one second later, is
    // in. A has a March 日期 but a February 时间, so it also shows that 时间 decides.
    w->loadButton(1)->click();
    EXPECT_EQ(numbers(), (QStringList{"C", "D"}));
    w->loadButton(2)->click();
    EXPECT_EQ(numbers(), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(ListWindowTest, RefreshKeepsTheFuzzySearch) {
    header(QStringLiteral("1"), at(1), true, QStringLiteral("甲商行"));
    header(QStringLiteral("2"), at(2), true, QStringLiteral("乙商行"));
    header(QStringLiteral("3"), at(3), false, QStringLiteral("甲商行"));
    w->load(2);
    // The blanks around the text must be trimmed, or no name would match. What remains is looked
    // for anywhere in a search column, which is why 新甲 is found further down.
    w->searchBox()->setEditText(QStringLiteral("  甲 "));
    w->searchButton()->click();
    EXPECT_EQ(numbers(), QStringList{"1"});

    header(QStringLiteral("4"), at(4), true, QStringLiteral("新甲"));
    header(QStringLiteral("5"), at(5), true, QStringLiteral("丙"));
    // Both new rows are filled, but only 4 contains 甲. Had the refresh gone back to the plain
    // load, 2 and 5 would be listed as well.
    w->ToolButton14Click();
    EXPECT_EQ(numbers(), (QStringList{"1", "4"}));
    EXPECT_EQ(status(), QStringLiteral("记录总数：2"));
    EXPECT_EQ(w->DBGrideh1->footerValue(0), QStringLiteral("合计："));
    EXPECT_EQ(w->DBGrideh1->footerSum(2), Currency::fromInt(2));
}

TEST_F(ListWindowTest, ConditionSearchReplacesTheStatementAndKeepsPlaceholdersOut) {
    header(QStringLiteral("1"), at(1), true, QStringLiteral("甲"));
    header(QStringLiteral("2"), at(2), true, QStringLiteral("乙"));
    header(QStringLiteral("3"), at(3), false, QStringLiteral("乙"));
    w->open(); // visible: the search box only brings it forward again
    w->ToolButton13Click();
    TSearchBox* box = Forms::get<TSearchBox>();
    // The search box works on the window's own cursor, so the statement it builds replaces the
    // list's statement there, and a later refresh repeats that one.
    EXPECT_EQ(box->CallerData, w->ADOQuery1);
    EXPECT_EQ(box->TableName, QStringLiteral("采购明细表"));
    EXPECT_EQ(box->ColumnList, (QStringList{"单号", "商名", "本次总额", "摘要", "时间"}));
    // All value boxes are blanked first so that the first row is the only one that states a
    // condition.
    for (int r = 0; r < 5; ++r)
        box->valueBox(r)->setEditText(QString());
    box->columnBox(0)->setEditText(QStringLiteral("商名"));
    box->comparisonBox(0)->setEditText(QStringLiteral("="));
    box->valueBox(0)->setEditText(QStringLiteral("乙"));
    box->FlatButton4Click();
    // Rows 2 and 3 both equal 乙, but 3 is a placeholder. It stays out although the search box
    // wrote the statement, so the window's filter holds for statements other than its own.
    EXPECT_EQ(numbers(), QStringList{"2"});
    EXPECT_EQ(status(), QStringLiteral("记录总数：1"));
    // Refresh runs the search box's statement again.
    header(QStringLiteral("4"), at(4), true, QStringLiteral("乙"));
    w->ToolButton14Click();
    EXPECT_EQ(numbers(), (QStringList{"2", "4"}));
}

TEST_F(ListWindowTest, LayoutRoundTripAndOpeningLog) {
    w->FormShow();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 日志表 WHERE 操作 = '查看测试明细'")), QStringLiteral("1"));
    DBGridEh& g = *w->DBGrideh1;
    g.setColumnWidth(1, 155);
    g.setColumnVisible(3, false);
    // Columns keep their index when they move; only the position changes. Column 4 goes to the
    // front and pushes column 0 to position 1, which is what the second window must find.
    g.moveColumn(4, 0);
    w->FormClose();

    // Another instance of the window reads what this one left.
    auto again = std::make_unique<TestList>();
    // Both windows are built from the same design and so share one layoutSection; that is how the
    // second finds the first one's layout.
    again->FormShow();
    DBGridEh& h = *again->DBGrideh1;
    EXPECT_EQ(h.columnWidth(1), 155);
    EXPECT_FALSE(h.isColumnVisible(3));
    EXPECT_TRUE(h.isColumnVisible(1));
    EXPECT_EQ(h.columnPosition(4), 0);
    EXPECT_EQ(h.columnPosition(0), 1);
}

TEST_F(ListWindowTest, StandardDeleteAsksLogsAndRemovesTheLines) {
    header(QStringLiteral("1"), at(1));
    header(QStringLiteral("2"), at(2));
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (单号, 商品编号) VALUES ('1', 'P1'), ('1', 'P2'), ('2', 'P1')"));
    w->load(2);
    const QString question = QStringLiteral("真的要删除这条记录吗?");

    // The three rounds follow the order of the checks: without the right no question is asked,
    // with the right but a "no" nothing is removed, and only a "yes" deletes.
    f->LoginQuanxian = QStringLiteral("110");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    EXPECT_EQ(w->recordCount(), 2);

    f->LoginQuanxian = QStringLiteral("111");
    prompt.answerQuestion(false, question);
    w->ToolButton5Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 采购明细表")), QStringLiteral("2"));

    prompt.answerQuestion(true, question);
    // The load left the cursor on the first row by 单号, so document 1 is deleted. Its two lines go
    // with it, and the one line left belongs to document 2.
    w->ToolButton5Click();
    EXPECT_EQ(prompt.shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(numbers(), QStringList{"2"});
    EXPECT_EQ(status(), QStringLiteral("记录总数：1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(单号) FROM 采购明细记录表")), QStringLiteral("2"));
    // The log entry is the design's deleteLogText followed directly by the key, written under the
    // login name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 || '@' || 操作员 FROM 日志表 WHERE 操作 LIKE '删除测试单%'")),
              QStringLiteral("删除测试单,单号:1@") + f->LoginName);
}

TEST_F(ListWindowTest, EmptyListAndPlaceholderRowsAreNotActedOn) {
    header(QStringLiteral("9"), at(1), false);
    w->load(2);
    EXPECT_EQ(w->recordCount(), 0);
    w->ToolButton5Click(); // no question: nothing to delete
    // Another window positions the cursor on the placeholder's number: it stays out.
    w->ADOQuery1->Close();
    // The old statement's bound values are dropped before the new text is set, so that :n is the
    // only parameter when the cursor opens.
    w->ADOQuery1->clearParams();
    w->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 采购明细表 WHERE 单号 = :n"));
    w->ADOQuery1->setParam(QStringLiteral("n"), QStringLiteral("9"));
    w->ADOQuery1->Open();
    // The statement does match row 9, yet the window reports no current row and a count of 0.
    // Actions that ask hasCurrentRow() first therefore cannot touch a placeholder.
    EXPECT_FALSE(w->hasCurrentRow());
    EXPECT_EQ(status(), QStringLiteral("记录总数：0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 采购明细表")), QStringLiteral("1"));
}

TEST_F(ListWindowTest, NewRunsTheMainWindowCommandWithItsRight) {
    EXPECT_TRUE(w->ToolButton3->isEnabled());
    EXPECT_FALSE(w->ToolButton6->isEnabled());
    EXPECT_FALSE(w->ToolButton12->isEnabled());
    // A rights text without the needed right stops the command at the message, before anything is
    // opened.
    f->LoginQuanxian = QStringLiteral("0");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton3Click();
}

TEST_F(ListWindowTest, PrintSettingsStartEmptyAndPreviewSetsThem) {
    // 打印 before any preview prints without title or footer.
    GridPageLayout::Options o = w->PrintDBGridEh1->options();
    EXPECT_TRUE(o.header.isEmpty());
    EXPECT_TRUE(o.footer.isEmpty());
    EXPECT_FALSE(o.fitToPageWidth);

    // The preview runs a modal window, so its answer is queued before the click; otherwise the
    // click would wait for a user.
    prompt.answerExec(0, QStringLiteral("预览"));
    w->ToolButton8Click();
    // The options were copied into o before the preview, so they have to be read again to see what
    // it set.
    o = w->PrintDBGridEh1->options();
    EXPECT_EQ(o.header, QStringLiteral("测 试 明 细"));
    EXPECT_EQ(o.headerFont.family(), QStringLiteral("黑体"));
    EXPECT_EQ(o.headerFont.pointSize(), 14);
    EXPECT_EQ(o.footer, QStringLiteral("第 &[page] 页  共 &[pages] 页          &[date]"));
    EXPECT_TRUE(o.fitToPageWidth);
    EXPECT_TRUE(o.rowAutoStretch);
}

// Each case ends the operation at a different step: right, question, backup, writes, then commit.
// The callbacks note their names in steps, so the list shows both how far the operation came and
// in which order.
TEST_F(ListWindowTest, OperationFrameStopsWhereAStepFailsAndThenWritesNothing) {
    enum class Write { Commits, Refuses, Throws };
    const QString backedUp = QStringLiteral("已备份数据库,确定后开始操作。");
    const QString backupFailed = QStringLiteral("备份数据库失败，操作已取消。");
    const struct {
        const char* name;
        // An empty rights text is not refused: those cases get to the question although the
        // operation needs right 3. "110" is refused because its third place is 0.
        QString rights;
        bool yes;
        bool backupFails;
        Write write;
        QStringList messages; // shown after the question, in order
        // failed is called only when the writes had begun. A refused right, a "no" or a failed
        // backup ends the operation without it.
        QStringList steps;
    } cases[] = {
        {"refused", QStringLiteral("110"), false, false, Write::Commits, {QStringLiteral("您没有权限!")}, {}},
        {"answered no", {}, false, false, Write::Commits, {}, {"ask"}},
        {"backup fails", {}, true, true, Write::Commits, {backupFailed}, {"ask"}},
        {"the writes refuse",
         {},
         true,
         false,
         Write::Refuses,
         {backedUp, QStringLiteral("不能操作。")},
         {"ask", "write", "failed"}},
        {"an amount's arithmetic fails",
         {},
         true,
         false,
         Write::Throws,
         {backedUp, QStringLiteral("Currency division by zero")},
         {"ask", "write", "failed"}},
        {"every step runs",
         {},
         true,
         false,
         Write::Commits,
         {backedUp, QStringLiteral("操作完成。")},
         {"ask", "write", "committed: 2 rows"}},
    };
    // The rows are made once for all cases. That works because only the last case commits; a
    // committing case placed earlier would leave no row 3 for those after it.
    header(QStringLiteral("1"), at(1));
    header(QStringLiteral("2"), at(2));
    header(QStringLiteral("3"), at(3));
    QPushButton busy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->load(2);
        // Record numbers start at 0, so this is document 3, the last row and the one the writes
        // delete.
        w->ADOQuery1->setRecNo(2);
        f->LoginQuanxian = c.rights;
        const QString backup = dataFile(QStringLiteral("自动备份.mdb"));
        // A backup left by the case before would make the isFile() check below true for a case
        // that never copied anything.
        QFile::remove(backup);
        if (c.backupFails) {
            ASSERT_TRUE(QDir().mkpath(backup)); // a folder where the copy must go
        }
        QStringList steps;
        ListWindow::Operation op;
        op.right = 3;
        op.ask = [&] {
            steps << QStringLiteral("ask");
            return Prompt::current().question(QStringLiteral("继续吗?"));
        };
        op.backupFailed = backupFailed;
        op.busy = &busy;
        // The delete runs before the refusal or the exception, so a case that fails has already
        // changed the table. Row 3 is still there afterwards only if the transaction was rolled
        // back.
        op.write = [&](db::Query& q, QString& refusal) {
            steps << QStringLiteral("write");
            EXPECT_FALSE(busy.isEnabled());
            q.ExecSQL(QStringLiteral("DELETE FROM 采购明细表 WHERE 单号 = '3'"), {});
            // The text put into refusal is shown to the user when the writes return false.
            if (c.write == Write::Refuses)
                refusal = QStringLiteral("不能操作。");
            // Dividing by a zero Currency throws; the comparison merely gives the expression the
            // bool type that the lambda returns. The exception must end inside runOperation, which
            // shows its text and rolls back like a refusal.
            if (c.write == Write::Throws)
                return Currency::fromInt(1) / Currency() > Currency();
            return c.write == Write::Commits;
        };
        op.log = [] { return QStringLiteral("测试操作"); };
        op.reload = ListWindow::Reload::KeepRow;
        // Reading the count here shows that the list was reloaded before committed is called: it
        // says 2 rows, not the 3 from before the delete.
        op.committed = [&] { steps << QStringLiteral("committed: %1 rows").arg(w->recordCount()); };
        op.failed = [&] { steps << QStringLiteral("failed"); };
        op.done = QStringLiteral("操作完成。");
        // An answer is queued only for cases that reach the question, since a refused right must
        // not ask it.
        if (c.steps.contains(QStringLiteral("ask")))
            prompt.answerQuestion(c.yes, QStringLiteral("继续吗?"));
        for (const QString& m : c.messages)
            prompt.expectMessage(m);
        const bool committed = w->runOperation(op);

        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(committed, c.steps.contains(QStringLiteral("committed: 2 rows")));
        EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 = '3'")), committed ? 0 : 1);
        // The log row belongs to the same all-or-nothing step as the writes: no failed case leaves
        // one, so the count is still 0 when the last case starts and 1 after it.
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '测试操作'")), committed ? 1 : 0);
        // Whether the operation committed, failed or never began its writes, no transaction may
        // stay open, or the next case would run inside it.
        EXPECT_EQ(connection().transactionDepth(), 0);
        EXPECT_TRUE(busy.isEnabled());
        // Backed up only once the questions were answered yes.
        EXPECT_EQ(QFileInfo(backup).isFile(), c.messages.contains(backedUp));
        // The cursor stood on index 2, which no longer exists with two rows left, so KeepRow
        // settles on index 1, document 2.
        if (committed) {
            EXPECT_EQ(w->currentKey(), QStringLiteral("2")); // the row's place is kept: the last row now
        }
        // QFile::remove does not take away a folder, so the one made to block the backup is
        // removed here; otherwise the next case's backup would fail too.
        QDir(backup).removeRecursively();
    }
}

TEST_F(ListWindowTest, OpeningADocumentLendsTheCursorAndGivesItsSearchAndRowBack) {
    header(QStringLiteral("1"), at(1), true, QStringLiteral("甲商行"));
    header(QStringLiteral("2"), at(2), true, QStringLiteral("乙商行"));
    header(QStringLiteral("3"), at(3), true, QStringLiteral("甲商行"));
    header(QStringLiteral("4"), at(4), false, QStringLiteral("甲商行"));
    w->load(2);
    w->searchBox()->setEditText(QStringLiteral("甲"));
    w->searchButton()->click();
    ASSERT_EQ(numbers(), (QStringList{"1", "3"}));
    w->ADOQuery1->setRecNo(1);

    // Document 2 is not among the search's results, so it can be opened only by putting another
    // statement on the cursor for a while. Afterwards the search, its rows and the current row 3
    // must be back.
    EXPECT_TRUE(w->openDocument(QStringLiteral("2")));
    EXPECT_TRUE(w->openDocument(QStringLiteral("4"))); // a placeholder: the view gets no row
    EXPECT_EQ(w->viewed, (QStringList{"2", "<none>"}));
    EXPECT_EQ(numbers(), (QStringList{"1", "3"}));
    EXPECT_EQ(w->currentKey(), QStringLiteral("3"));
    // The search's own bound value came back with its statement.
    header(QStringLiteral("5"), at(5), true, QStringLiteral("新甲"));
    w->ToolButton14Click();
    EXPECT_EQ(numbers(), (QStringList{"1", "3", "5"}));
}

// Lists longer than one page of the cursor (8 rows here): what the user steps through,
// searches, deletes, counts, sums and sorts is what a whole read gives.
class PagedListTest : public ListWindowTest {
protected:
    void SetUp() override {
        ListWindowTest::SetUp();
        // 40 filled headers with scrambled names and amounts, placeholders between them.
        for (int i = 0; i < 40; ++i) {
            // Since 7 and 40 have no common factor, i * 7 % 40 gives each number from 0 to 39
            // once, so no two names are equal. Odd i get 甲 and even i 乙, twenty each. The amounts
            // run from 1000 to 1002.80.
            execute(
                QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 仓库, 商名, 时间, 本次总额) "
                               "VALUES (:p1, '2024-03-01', '主仓', :p2, :p3, :p4)"),
                {QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0')),
                 QStringLiteral("%1商行%2").arg(i % 2 ? QStringLiteral("甲") : QStringLiteral("乙")).arg(i * 7 % 40),
                 at(i), 0.35 * (i % 9) + 1000});
            // Placeholders P4, P14, P24 and P34 share their time with a filled row, so they lie
            // inside the data and not at its end.
            if (i % 10 == 4)
                header(QStringLiteral("P%1").arg(i), at(i), false);
        }
        // Set before the first load, so that every load in these tests opens the cursor in pages
        // of 8.
        w->ADOQuery1->setOnDemand(QStringLiteral("编号"), 8);
    }
    // What a plain cursor reads of the same statement.
    std::unique_ptr<db::Query> whole(const QString& sql) {
        // A cursor of its own on the same connection, so the comparison does not disturb the
        // window's rows or position.
        auto q = std::make_unique<db::Query>(&f->connection());
        q->Open(sql, {});
        return q;
    }
    void waitForCount() {
        QElapsedTimer t;
        t.start();
        // The count is finished while events are processed, so a plain sleep would not help. After
        // five seconds the loop gives up without an error, and the caller's own checks then fail.
        while (!w->ADOQuery1->isCounted() && t.elapsed() < 5000)
            QCoreApplication::processEvents();
    }
    // Walks the window's own cursor and leaves it at the end, so the current row is lost. Tests
    // that need a certain row set it again afterwards.
    QStringList stepped(const char* field = "单号") {
        QStringList out;
        db::Query& q = *w->ADOQuery1;
        for (q.First(); !q.Eof(); q.Next())
            out << q.asString(QString::fromUtf8(field));
        return out;
    }
};

TEST_F(PagedListTest, StepsSearchesAndDeletesBeyondTheFirstPage) {
    w->load(2); // 所有数据, by 单号
    ASSERT_TRUE(w->ADOQuery1->isPaged());
    // The grid holds one row more than the page of 8. It reaches 40 only after the cursor has been
    // stepped to the end.
    EXPECT_EQ(w->DBGrideh1->rowCount(), 9);
    EXPECT_EQ(status(), QStringLiteral("记录总数：")) << "the count follows the first page";
    QStringList all;
    for (int i = 0; i < 40; ++i)
        all << QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0'));
    // Walking to the end also settles the count, so the status shows 40 without waiting.
    EXPECT_EQ(stepped(), all);
    EXPECT_EQ(status(), QStringLiteral("记录总数：40"));
    EXPECT_EQ(w->DBGrideh1->rowCount(), 40);

    w->searchBox()->setEditText(QStringLiteral("甲商行"));
    w->searchButton()->click();
    QStringList odd;
    for (int i = 1; i < 40; i += 2)
        odd << all[i];
    EXPECT_EQ(stepped(), odd);

    // Deleting the 31st document: its lines go too, and the cursor stands on the next one.
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (单号, 商品编号) VALUES ('D030', 'P1'), ('D030', 'P2')"));
    // A load drops the search, where a refresh would keep it. All forty rows are back, and index
    // 30 is D030 again.
    w->load(2);
    w->ADOQuery1->setRecNo(30);
    ASSERT_EQ(w->currentKey(), QStringLiteral("D030"));
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?"));
    w->ToolButton5Click();
    EXPECT_EQ(w->currentKey(), QStringLiteral("D031"));
    EXPECT_EQ(w->recordCount(), 39);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 采购明细表 WHERE 单号 = 'D030'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 采购明细记录表")), QStringLiteral("0"));
    all.removeAll(QStringLiteral("D030"));
    EXPECT_EQ(stepped(), all);
}

TEST_F(PagedListTest, CountAndSumsEqualAWholeRead) {
    w->load(2);
    // Until the count is finished the footer stays blank, so no sum of just the first pages is
    // ever shown as the total.
    EXPECT_EQ(w->DBGrideh1->model()->footerText(2), QString());
    waitForCount();
    const auto read = whole(QStringLiteral("SELECT * FROM 采购明细表 WHERE 仓库 IS NOT NULL"));
    db::Query& q = *read;
    EXPECT_EQ(status(), QStringLiteral("记录总数：%1").arg(q.RecordCount()));
    const std::optional<Currency> total = q.sum(QStringLiteral("本次总额"));
    ASSERT_TRUE(total.has_value());
    EXPECT_EQ(w->DBGrideh1->footerSum(2), total);
    EXPECT_EQ(w->DBGrideh1->model()->footerText(2), total->toString());

    // The fuzzy search's count and sum are the search's own.
    w->searchBox()->setEditText(QStringLiteral("乙商行"));
    w->searchButton()->click();
    const auto found =
        whole(QStringLiteral("SELECT * FROM 采购明细表 WHERE 仓库 IS NOT NULL AND 商名 LIKE '%乙商行%'"));
    // Nothing waits here: the sum and then the count are read right after the click and must
    // already be those of the twenty 乙 rows, not the forty-row totals from before.
    EXPECT_EQ(w->DBGrideh1->footerSum(2), found->sum(QStringLiteral("本次总额")));
    EXPECT_EQ(status(), QStringLiteral("记录总数：%1").arg(found->RecordCount()));
}

TEST_F(PagedListTest, ATitleSortedListStepsInTheShownOrder) {
    w->load(2);
    w->ADOQuery1->setRecNo(5);
    const QString current = w->currentKey();
    w->DBGrideh1->titleClick(1); // 商名
    EXPECT_EQ(w->currentKey(), current) << "the record stays current";
    // The grid shows only the rows read so far, so the rest must be loaded before its order can be
    // compared as a whole.
    w->DBGrideh1->loadAllRows();
    QStringList shown;
    for (int r = 0; r < w->DBGrideh1->rowCount(); ++r)
        shown << w->DBGrideh1->cellText(r, 1);
    QStringList sorted = shown;
    // Names compare as text, not by number: 乙商行14 comes before 乙商行2. The database's order must
    // agree with that of QString.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown, sorted);
    EXPECT_EQ(stepped("商名"), shown) << "the cursor steps as the grid shows";

    // A lent cursor and the descending order keep to the shown order.
    const QStringList before = stepped();
    w->ADOQuery1->setRecNo(12);
    const QString twelfth = w->currentKey();
    // Lending replaces the statement, so the title's sort has to come back with it: the same row
    // 12, the same order and the arrow still on column 1.
    EXPECT_TRUE(w->openDocument(QStringLiteral("D003")));
    EXPECT_EQ(w->currentKey(), twelfth);
    EXPECT_EQ(stepped(), before);
    EXPECT_EQ(w->DBGrideh1->sortColumn(), 1);
    EXPECT_TRUE(w->DBGrideh1->view()->horizontalHeader()->isSortIndicatorShown());
    // A second click on the same title turns the order round. An exact reversal can be expected
    // because no two names are equal, so there are no ties to settle.
    w->DBGrideh1->titleClick(1);
    QStringList reversed = shown;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(stepped("商名"), reversed);

    // 刷新 runs the statement again: the list's own order, by 单号, without the arrow.
    w->ToolButton14Click();
    QStringList byNumber = before;
    std::sort(byNumber.begin(), byNumber.end());
    EXPECT_EQ(stepped(), byNumber);
    EXPECT_EQ(w->DBGrideh1->sortColumn(), -1);
    EXPECT_FALSE(w->DBGrideh1->view()->horizontalHeader()->isSortIndicatorShown());
}

// The printer reads the list's rows as it comes to them, the cursor's pages after one another
// (only a few kept), before the cursor has counted them: every row prints once, in the order
// the list shows, with the sum the cursor keeps.
TEST_F(PagedListTest, APrintedListHoldsEveryRowOnceInItsOrder) {
    w->load(2);
    // Guards the premise: were the rows already counted, printing would not show that it can do
    // without the count.
    ASSERT_FALSE(w->ADOQuery1->isCounted());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(file);
    w->PrintDBGridEh1->setListPreviewSettings(QStringLiteral("测 试 明 细"));
    ASSERT_GE(w->PrintDBGridEh1->printTo(device), 1);
    QProcess p;
    // Needs the pdftotext program on the machine; if it cannot be started, the wait fails and the
    // test ends there. The final "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Holds where the previous number was found, and hides the at() helper within this test. A
    // page printed twice would give a count of 2 and a skipped one 0, while the growing position
    // proves the order.
    qsizetype at = -1;
    for (int i = 0; i < 40; ++i) {
        const QString number = QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0'));
        EXPECT_EQ(text.count(number), 1) << number.toStdString();
        EXPECT_GT(text.indexOf(number), at) << number.toStdString();
        at = text.indexOf(number);
    }
    const std::optional<Currency> total =
        whole(QStringLiteral("SELECT * FROM 采购明细表 WHERE 仓库 IS NOT NULL"))->sum(QStringLiteral("本次总额"));
    ASSERT_TRUE(total.has_value());
    EXPECT_TRUE(text.contains(total->toString())) << text.toStdString();
}
