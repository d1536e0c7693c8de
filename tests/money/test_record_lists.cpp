// The fixed-asset and cost-budget lists: their rows and range buttons, "新增" with its own
// right and the new-record dialog (from the list and from the main window), the record view
// and repair-history dialogs on the current row, deletion, and the budget's amount search.
#include "core/TAdd_Data_Form.h"
#include "core/TForm1.h"
#include "core/TLOOK_DataForm.h"
#include "core/TLookMemoForm.h"
#include "money/TChengBenForm.h"
#include "money/TGudingForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
const QString kDeleteQuestion = QStringLiteral("真的要删除这条记录吗?");
const QString kNoRight = QStringLiteral("您没有权限!");

// Builds a rights string of 100 characters in which one right is refused. Positions count from 1,
// so allBut(80) puts the '0' at index 79; a position outside 1 to 100 would index past the string.
QString allBut(int position) {
    QString s(100, u'1');
    s[position - 1] = u'0';
    return s;
}
} // namespace

// Rows go straight into the tables through SQL, so the log holds just what the windows write, and
// the tests can compare the whole log.
class RecordLists : public ProgramFixture {
protected:
    // The clock stands at 5 March 2024, which makes March "this month" for the range buttons; the
    // dates in the rows below are chosen around that.
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("甲"));
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    // Quantity 1 and price 100 are the same for each asset. The repair note is the name followed
    // by 修过, so a test can tell from the note whose history is shown.
    void asset(const char* code, const char* name, const char* time) {
        execute(QStringLiteral("INSERT INTO 固定资产表 (资产编号, 资产名称, 资产数量, 资产原价, 维修记录, 时间) "
                               "VALUES (:p1, :p2, 1, 100, :p3, :p4)"),
                {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(name) + QStringLiteral("修过"),
                 QString::fromUtf8(time)});
    }
    // The time is stored as given, with or without a time of day. The note is the same in each row
    // and so cannot tell rows apart.
    void budget(const char* code, const char* name, double out, double in, const char* time) {
        execute(QStringLiteral("INSERT INTO 成本预算表 (预算编号, 预算名称, 支出金额, 收入金额, 预算备注, 时间) "
                               "VALUES (:p1, :p2, :p3, :p4, '备注', :p5)"),
                {QString::fromUtf8(code), QString::fromUtf8(name), out, in, QString::fromUtf8(time)});
    }
    // Last month's rent; this month's 12.5 for water and 25 of income.
    void threeBudgets() {
        budget("001", "房租", 1000, 0, "2024-02-20");
        budget("002", "水电", 12.5, 0, "2024-03-02");
        budget("003", "货款", 0, 25, "2024-03-04 12:00:00");
    }
    // The list's rows as one column's values, in the grid's order.
    static QStringList listed(ListWindow* w, const char* field) {
        QStringList out;
        // Reads by row number from the window's own query, so the result reflects the selection
        // and order in force. An empty selection gives an empty list.
        for (int r = 0; r < w->ADOQuery1->RecordCount(); ++r)
            out << w->ADOQuery1->value(r, w->ADOQuery1->fieldIndex(QString::fromUtf8(field))).toString();
        return out;
    }
    // Ordered by 编号, which lets the deletion test take last() as the newest entry.
    QStringList logs() { return rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")); }
    TForm1* f = nullptr;
};

TEST_F(RecordLists, AssetsShowNewestFirstThisMonthAndAllInTheTablesOrder) {
    asset("A1", "电脑", "2024-02-20 09:00:00");
    asset("A2", "打印机", "2024-03-01"); // midnight of the 1st: not this month
    asset("A3", "桌子", "2024-03-01 00:00:01");
    auto* w = Forms::get<TGudingForm>();
    w->open();
    // Newest first puts A3 one second ahead of A2. The rows were inserted oldest first, so this
    // order cannot come from the table.
    EXPECT_EQ(listed(w, "资产编号"), QStringList({"A3", "A2", "A1"}));
    // Compared before the range buttons are clicked: opening the list writes exactly one entry.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看固定资产明细")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("固定资产管理"));
    w->FlatButton6->click();
    EXPECT_EQ(listed(w, "资产编号"), QStringList{"A3"});
    w->FlatButton7->click();
    EXPECT_EQ(listed(w, "资产编号"), QStringList({"A1", "A2", "A3"}));
    // The search box matches any part of 资产编号, 资产名称, 厂家名称, 资产单位, 资产规格 or 资产备注.
    w->searchBox()->setEditText(QStringLiteral(" 打印 "));
    // The spaces around 打印 are dropped before matching, since no stored name has them. The range
    // in force is all rows, so A1 and A3 are left out by the search alone.
    QTest::keyClick(w->searchBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(listed(w, "资产编号"), QStringList{"A2"});
}

// "所有数据" of the budget reopens the selection in force; only the show step lists all.
TEST_F(RecordLists, BudgetAllDataKeepsTheSelectionInForce) {
    threeBudgets();
    auto* w = Forms::get<TChengBenForm>();
    w->open();
    EXPECT_EQ(listed(w, "预算编号"), QStringList({"003", "002", "001"}));
    EXPECT_EQ(logs(), QStringList{QStringLiteral("查看成本预算明细")});
    w->FlatButton6->click();
    // The month's selection drops 001 of 20 February and comes in the table's order, unlike the
    // newest-first order after opening.
    EXPECT_EQ(listed(w, "预算编号"), QStringList({"002", "003"}));
    w->FlatButton7->click();
    EXPECT_EQ(listed(w, "预算编号"), QStringList({"002", "003"}));
    // This handler keeps the month's selection as well; it takes closing and opening the window to
    // bring 001 back.
    w->ToolButton14Click();
    EXPECT_EQ(listed(w, "预算编号"), QStringList({"002", "003"}));
    w->close();
    w->open();
    EXPECT_EQ(listed(w, "预算编号"), QStringList({"003", "002", "001"}));
}

// The amounts are found as the grid shows them: 12.5 and 25, never SQLite's "25.0".
TEST_F(RecordLists, BudgetSearchFindsAmountsAsTheyAreShown) {
    threeBudgets();
    auto* w = Forms::get<TChengBenForm>();
    w->open();
    const struct {
        const char* text;
        QStringList found;
    } cases[] = {
        {"12.5", {"002"}}, {"25", {"003"}}, {"5.0", {}},
        {"1000", {"001"}}, {"水", {"002"}}, {"00", {"001", "002", "003"}},
        {"%", {}},
    };
    // "5.0" would match if 25 were compared as "25.0". "00" finds all three through their codes,
    // and "%" finds nothing because it is taken as a plain character, not as a wildcard. "1000"
    // succeeds right after the empty result of "5.0", so a search starts from the whole table and
    // not from the rows last found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->searchBox()->setEditText(QString::fromUtf8(c.text));
        w->FlatButton8Click();
        EXPECT_EQ(listed(w, "预算编号"), c.found);
    }
    // Enter in the box and the button search too.
    w->searchBox()->setEditText(QStringLiteral("12.5"));
    // The loop calls the handler directly; the key press here and the click below check that the
    // widgets are connected to it.
    QTest::keyClick(w->searchBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(listed(w, "预算编号"), QStringList{"002"});
    w->searchBox()->setEditText(QStringLiteral("货款"));
    w->searchButton()->click();
    EXPECT_EQ(listed(w, "预算编号"), QStringList{"003"});
}

// "新增" tests the list's own right, then drives the new-record dialog; the main window's
// entries test theirs first and run it without showing the list.
TEST_F(RecordLists, NewRecordsTestTheirRightsAndDriveTheEntryDialog) {
    // Each case pairs the main window's right with the list's own, 80 with 50 and 83 with 53, and
    // gives what the dialog must receive: caption, table and number of fields.
    const struct {
        const char* list;
        void (TForm1::*entry)();
        int entryRight, listRight;
        const char* caption;
        const char* table;
        int fields;
    } cases[] = {
        {"TGudingForm", &TForm1::MenuItem17Click, 80, 50, "新建固定资产", "固定资产表", 12},
        {"TChengBenForm", &TForm1::MenuItem21Click, 83, 53, "新建成本预算", "成本预算表", 5},
    };
    auto* dialog = Forms::get<TAdd_Data_Form>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The cast gives access to records() and ToolButton3, which both lists share through this
        // base.
        auto* list = dynamic_cast<RecordListWindow*>(Forms::byName(QString::fromLatin1(c.list)));
        ASSERT_TRUE(list);
        // One right is refused at a time with the other granted, so each of the two tests has to
        // stop the entry by itself, with one message and no dialog.
        for (int refused : {c.entryRight, c.listRight}) {
            f->LoginQuanxian = allBut(refused);
            prompt.expectMessage(kNoRight);
            (f->*c.entry)();
            EXPECT_FALSE(dialog->isVisible()) << refused;
        }
        // An empty rights string refuses neither right here, so the same entry now gets through to
        // the dialog.
        f->LoginQuanxian.clear();
        (f->*c.entry)();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(list->ToolButton3->isEnabled());
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog->TableName, QString::fromUtf8(c.table));
        EXPECT_EQ(dialog->AutoCode, 1);
        // The dialog gets the list's own field descriptions; the count on the next line checks
        // that each of them became a field, 12 for assets and 5 for budgets.
        EXPECT_EQ(dialog->FieldList, list->records().newFields);
        EXPECT_EQ(int(dialog->fields().fields().size()), c.fields);
        // The dialog is one shared window. Left open, it would fail the next case's check that a
        // refused entry shows nothing.
        dialog->close();
    }
    // The same position holds 厂家电话 in both lists, but as a different kind: a plain string when
    // entering, a string list when viewing.
    EXPECT_EQ(Forms::get<TGudingForm>()->records().newFields.at(10), QStringLiteral("厂家电话=string"));
    EXPECT_EQ(Forms::get<TGudingForm>()->records().viewFields.at(10), QStringLiteral("厂家电话=stringlist"));
}

// Duplicate codes, blank names and numbers that are none are refused before anything is
// written; a good asset is saved with the proposed code and logged by the dialog's caption.
TEST_F(RecordLists, EntryRefusesDuplicateCodesBlankNamesAndBadNumbers) {
    asset("001", "电脑", "2024-03-01 10:00:00");
    // The handler works without opening the list first. Row 001 is already there, so the dialog
    // proposes 002.
    Forms::get<TGudingForm>()->ToolButton3Click();
    auto* d = Forms::get<TAdd_Data_Form>();
    // Returns a copy of the field's description. Setting text through the copy still reaches the
    // dialog's editor, which the save below relies on.
    auto field = [d](const char* name) {
        for (const RecordFields::Field& fd : d->fields().fields())
            if (fd.name == QString::fromUtf8(name))
                return fd;
        // A misspelt field name ends the test here instead of returning a field that does not
        // exist.
        throw std::runtime_error("no field");
    };
    auto set = [&](const char* name, const char* text) { RecordFields::setText(field(name), QString::fromUtf8(text)); };
    EXPECT_EQ(RecordFields::text(field("资产编号")), QStringLiteral("002"));
    // Each row has a single fault: a code in use, an empty name, a quantity that is no whole
    // number, a price with a comma. The other values are good, so the refusal can come from that
    // fault alone.
    const struct {
        const char* code;
        const char* name;
        const char* quantity;
        const char* price;
        const char* message; // empty: the database layer's own text
    } refused[] = {
        {"001", "打印机", "1", "0.0", "该资产编号已经存在！"},
        {"002", "", "1", "0.0", "资产名称不能为空!"},
        {"002", "打印机", "1.5", "0.0", ""},
        {"002", "打印机", "1", "12,5", ""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.quantity);
        set("资产编号", r.code);
        set("资产名称", r.name);
        set("资产数量", r.quantity);
        set("资产原价", r.price);
        prompt.expectMessage(QString::fromUtf8(r.message));
        d->FlatButton1Click();
        // The count stays at the one asset inserted at the start, so a refused save leaves no
        // partial row.
        EXPECT_EQ(count(QStringLiteral("固定资产表")), 1);
    }
    set("资产数量", "2");
    set("资产原价", "12.5");
    // The last refused row left code 002 and the name 打印机 in the dialog, so correcting quantity
    // and price is enough for the save to succeed.
    prompt.expectMessage(QStringLiteral("保存成功!"));
    d->FlatButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 资产编号, 资产名称, 资产数量, 资产原价 FROM 固定资产表 WHERE ID = 2")),
              QStringLiteral("002|打印机|2|12.5"));
    // One entry for five attempts: the four refused saves write nothing to the log.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("新建固定资产")});
}

// Both dialogs take their record from the list's current row, and the view window is later reused
// by the budget list, which must replace its caption, table and fields.
TEST_F(RecordLists, ViewAndRepairHistoryOpenOnTheCurrentRow) {
    asset("A1", "电脑", "2024-03-01 10:00:00");
    asset("A2", "打印机", "2024-03-02 10:00:00");
    auto* w = Forms::get<TGudingForm>();
    w->open();
    // Rows count from 0 and the newest comes first: A2 is row 0 and A1 row 1. A1 was inserted
    // first, hence the RecId of 1 below.
    w->ADOQuery1->setRecNo(1); // A1, the older
    w->FlatButton1Click();
    auto* view = Forms::get<TLOOK_DataForm>();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(w->FlatButton1->isEnabled());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("固定资产信息"));
    EXPECT_EQ(view->TableName, QStringLiteral("固定资产表"));
    // The view is handed the list's own query object, not one of its own.
    EXPECT_EQ(view->CallerData, w->ADOQuery1);
    EXPECT_EQ(view->RecId, QStringLiteral("1"));
    EXPECT_EQ(view->FieldList, w->records().viewFields);
    EXPECT_EQ(RecordFields::text(*view->fields().byPosition(1)), QStringLiteral("A1"));

    // The code may not change to another asset's.
    RecordFields::setText(*view->fields().byPosition(1), QStringLiteral("A2"));
    prompt.expectMessage(QStringLiteral("该资产编号已经存在！"));
    view->FlatButton3Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 资产编号 FROM 固定资产表 WHERE ID = 1")), QStringLiteral("A1"));
    // Saving with the record's own code succeeds, so the test for duplicates must leave out the
    // record being edited.
    RecordFields::setText(*view->fields().byPosition(1), QStringLiteral("A1"));
    prompt.expectMessage(QStringLiteral("保存成功,请稍候，数据缓冲3-5秒才会刷新。"));
    view->FlatButton3Click();

    // The save has not moved the list off its row: the history still opens for A1, with the note
    // that asset() wrote for it.
    w->FlatButton2Click();
    auto* memo = Forms::get<TLookMemoForm>();
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->windowTitle(), QStringLiteral("维修记录"));
    EXPECT_EQ(memo->TableName, QStringLiteral("固定资产表"));
    EXPECT_EQ(memo->FieldName, QStringLiteral("维修记录"));
    EXPECT_EQ(memo->RecId, QStringLiteral("1"));
    EXPECT_EQ(memo->FlatDBMemo1->toPlainText(), QStringLiteral("电脑修过"));
    memo->close();

    // A double click on the budget list views its item.
    budget("001", "房租", 1000, 0, "2024-02-20");
    auto* b = Forms::get<TChengBenForm>();
    b->open();
    // The same view window now shows the budget row. Position 3 holds the expense, and 1000
    // appears without decimals.
    b->viewCurrent();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("成本预算详细"));
    EXPECT_EQ(view->TableName, QStringLiteral("成本预算表"));
    EXPECT_EQ(RecordFields::text(*view->fields().byPosition(3)), QStringLiteral("1000"));
}

TEST_F(RecordLists, DeletionTestsItsRightAsksAndLogsTheRow) {
    asset("A1", "电脑", "2024-03-01 10:00:00");
    asset("A2", "打印机", "2024-03-02 10:00:00");
    budget("001", "房租", 1000, 0, "2024-02-20");
    // Taken after the rows are inserted and compared at the end, so it covers the deletions alone.
    const LedgerInvariants ledgers(connection());
    // The log texts differ: an asset is named by its code, a budget by its name. A2 is expected
    // because it is newest and so the current row after opening.
    const struct {
        ListWindow* list;
        int right;
        const char* table;
        const char* log;
    } cases[] = {
        {Forms::get<TGudingForm>(), 82, "固定资产表", "删除固定资产，资产编号：A2"},
        {Forms::get<TChengBenForm>(), 85, "成本预算表", "删除成本预算记录,预算名称:房租"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        c.list->open();
        const int before = count(QString::fromUtf8(c.table));
        // Without the right there is a message and no question. With it, the answer no must leave
        // both the row and the log alone.
        f->LoginQuanxian = allBut(c.right);
        prompt.expectMessage(kNoRight);
        c.list->ToolButton5Click();
        f->LoginQuanxian.clear();
        prompt.answerQuestion(false, kDeleteQuestion);
        c.list->ToolButton5Click();
        EXPECT_EQ(count(QString::fromUtf8(c.table)), before);
        // The log is shared by both cases: none deleted yet in the asset case, one entry left by
        // it in the budget case.
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '删除%'")), c.right == 82 ? 0 : 1);
        prompt.answerQuestion(true, kDeleteQuestion);
        c.list->ToolButton5Click();
        EXPECT_EQ(count(QString::fromUtf8(c.table)), before - 1);
        EXPECT_EQ(logs().last(), QString::fromUtf8(c.log));
        // The list has refreshed itself after the deletion; nothing here reopens it.
        EXPECT_EQ(c.list->recordCount(), before - 1);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号 FROM 固定资产表")), QStringList{"A1"});
    EXPECT_TRUE(ledgers.kept());
}

// The main window reaches both lists and the scan list.
TEST_F(RecordLists, MainWindowEntriesOpenTheLists) {
    const struct {
        const char* entry;
        const char* window;
    } cases[] = {{"MenuItem18", "TGudingForm"}, {"MenuItem22", "TChengBenForm"}};
    for (const auto& c : cases) {
        // Triggering the action by name checks the menu's connection as well as the handler.
        QAction* a = f->menuItem(QString::fromLatin1(c.entry));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled()) << c.entry;
        a->trigger();
        EXPECT_TRUE(Forms::byName(QString::fromLatin1(c.window))->isVisible()) << c.window;
    }
    // Tested for being enabled and not triggered: their handlers run in the new-record test above.
    for (const char* entry : {"MenuItem17", "MenuItem21"})
        EXPECT_TRUE(f->menuItem(QString::fromLatin1(entry))->isEnabled()) << entry;
    f->MenuItem2Click();
    EXPECT_TRUE(Forms::byName(QStringLiteral("TSaoMiaoForm"))->isVisible());
    f->MenuItem1Click();
    EXPECT_TRUE(Forms::byName(QStringLiteral("TAdd_Saomiao"))->isVisible());
}

// The money panel's 凭证扫描 drops down a new scan (right 8) and the scan list (right 9):
// each entry opens its window, and without its right says so and opens nothing.
TEST_F(RecordLists, TheScanButtonsEntriesOpenANewScanAndTheScanList) {
    auto* button = qobject_cast<QToolButton*>(f->button(QStringLiteral("ToolButton18")));
    // Stops here if the button or its menu is missing, since the next line goes through both
    // pointers.
    ASSERT_TRUE(button && button->isEnabled() && button->menu());
    const QList<QAction*> entries = button->menu()->actions();
    // The cases below index entries 0 and 1, so any other number must end the test first.
    ASSERT_EQ(entries.size(), 2);
    TForm* list = Forms::byName(QStringLiteral("TSaoMiaoForm"));
    TForm* scan = Forms::byName(QStringLiteral("TAdd_Saomiao"));
    const struct {
        QAction* entry;
        const char* caption;
        int right;
        TForm* opens;
    } cases[] = {{entries[0], "新的扫描(&A)", 8, scan}, {entries[1], "单据扫描记录(&L)", 9, list}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.entry->text(), QString::fromUtf8(c.caption));
        ASSERT_TRUE(c.entry->isEnabled());
        // Neither window may show, not even the one the other entry opens.
        f->LoginQuanxian = allBut(c.right);
        prompt.expectMessage(kNoRight);
        c.entry->trigger();
        EXPECT_FALSE(list->isVisible());
        EXPECT_FALSE(scan->isVisible());
        // The other entry's right refused does not stop this one.
        f->LoginQuanxian = allBut(c.right == 8 ? 9 : 8);
        // With right 9 refused the new scan still opens, and with right 8 refused the list does.
        c.entry->trigger();
        EXPECT_TRUE(c.opens->isVisible());
        EXPECT_EQ(list->isVisible(), c.opens == list) << "a new scan opens without the list";
        // Closed so that the next case starts with both windows hidden.
        c.opens->close();
    }
    // Two refusals and a new scan leave no entry; the single one comes from opening the list.
    EXPECT_EQ(logs(), QStringList{QStringLiteral("显示单据扫描记录")});
}
