// The option-list editor: adding, deleting and editing values of one list.
#include "core/TForm1.h"
#include "core/TTypeForm.h"
#include "platform/AppExit.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

// Tests the editor of one list in 属性设置表, where 类别 names the list and 下拉值 holds a value. Leibie
// selects the list and must be set before the editor opens. Added and deleted values reach the
// table at once and are logged, while an edit in the grid waits until its row is left or the
// window closes. The helpers read both sides, shown() the grid and values() the table, so a test
// can tell a pending edit from a written one.
class OptionLists : public ProgramFixture {
protected:
    TTypeForm& editor(const QString& list) {
        TTypeForm* t = Forms::get<TTypeForm>();
        t->Leibie = list;
        t->open();
        return *t;
    }
    QStringList shown(const TTypeForm& t) {
        QStringList values;
        for (int r = 0; r < t.DBGridEh1->rowCount(); ++r)
            values << t.DBGridEh1->cellText(r, 0);
        return values;
    }
    // The inner SELECT sorts by 编号, so the values join in the order they were added, as in "个|箱".
    // An empty value would show as nothing between two bars.
    QString values(const QString& list) {
        return scalar(QStringLiteral("SELECT group_concat(下拉值, '|') FROM (SELECT 下拉值 FROM 属性设置表 "
                                     "WHERE 类别 = :p1 ORDER BY 编号)"),
                      {list});
    }
    void add(TTypeForm& t, const QString& text) {
        t.FlatEdit6->setText(text);
        t.FlatButton7Click();
    }
};

TEST_F(OptionLists, AddingLogsTheTitleAndShowsValuesInTheOrderAdded) {
    openAsLoggedIn(QStringLiteral("甲"));
    // A value in another list: it must not appear in the 仓库 editor, and the additions there must
    // leave it alone.
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('单位', '个')"));
    TTypeForm& t = editor(QStringLiteral("仓库"));
    EXPECT_EQ(t.Panel2->text(), QStringLiteral("[仓库]下拉选项设定"));
    EXPECT_EQ(shown(t), QStringList{QStringLiteral("本仓库")});

    add(t, QStringLiteral("二号库"));
    EXPECT_EQ(t.FlatEdit6->text(), QString()); // emptied once added
    add(t, QStringLiteral("二号库"));          // a repeated value is added again
    t.FlatButton7Click();                      // and so is an empty one
    EXPECT_EQ(shown(t),
              (QStringList{QStringLiteral("本仓库"), QStringLiteral("二号库"), QStringLiteral("二号库"), QString()}));
    // Three additions were made, so the query takes the earliest row, which belongs to 二号库.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作员 || '|' || 操作 FROM 日志表 ORDER BY 编号 LIMIT 1")),
              QStringLiteral("甲|添加[仓库]下拉选项设定，下拉值：二号库"));
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("个"));
}

TEST_F(OptionLists, TypingAtOnceGoesIntoTheAddBoxNotIntoAValue) {
    openAsLoggedIn();
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('单位', '个')"));
    TTypeForm& t = editor(QStringLiteral("单位"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    // The keys below go to whichever widget has the focus, so this must hold before typing.
    // Otherwise they could end up in the grid and change 个.
    ASSERT_EQ(QApplication::focusWidget(), t.FlatEdit6);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("box"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("个|box"));
    EXPECT_EQ(QApplication::focusWidget(), t.FlatEdit6) << "ready for the next value";
}

TEST_F(OptionLists, AValueTheDatabaseRefusesStaysInTheBox) {
    openAsLoggedIn();
    // The trigger makes each insert into this table fail with its own text, which is also the
    // message the user must see.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 属性设置表 "
                           "BEGIN SELECT RAISE(ABORT, '写入失败'); END"));
    TTypeForm& t = editor(QStringLiteral("单位"));
    prompt.expectMessage(QStringLiteral("写入失败"));
    add(t, QStringLiteral("箱"));
    EXPECT_EQ(t.FlatEdit6->text(), QStringLiteral("箱"));
    EXPECT_EQ(count(QStringLiteral("属性设置表"), QStringLiteral("类别 = '单位'")), 0);
}

TEST_F(OptionLists, DeleteRemovesOnlyTheSelectedRowAndAnEmptyListLogsNothing) {
    openAsLoggedIn(QStringLiteral("甲"));
    TTypeForm& t = editor(QStringLiteral("单位"));
    // An empty list has no current row, so the click must neither fail nor log a deletion.
    t.FlatButton1Click(); // nothing to delete
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表")), QStringLiteral("0"));
    for (const char* v : {"个", "箱", "条"})
        add(t, QString::fromUtf8(v));
    // Removes the log rows of the three additions, so the query at the end finds the deletion
    // alone.
    execute(QStringLiteral("DELETE FROM 日志表"));

    // The middle row is chosen so that a deletion hitting a neighbour would show: 个 and 条 must
    // remain.
    t.DBGridEh1->setCurrentRow(1);
    t.FlatButton1Click();
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("个|条"));
    EXPECT_EQ(values(QStringLiteral("仓库")), QStringLiteral("本仓库"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表")), QStringLiteral("删除[单位]下拉选项设定，下拉值：箱"));
}

TEST_F(OptionLists, AnEditIsWrittenWhenTheRowIsLeftOrTheWindowClosesAndActivationReadsANewList) {
    openAsLoggedIn();
    TTypeForm& t = editor(QStringLiteral("单位"));
    add(t, QStringLiteral("个"));
    add(t, QStringLiteral("箱"));
    GridModel* m = t.DBGridEh1->model();
    t.DBGridEh1->setCurrentRow(0);
    // Writes through the grid's model without a cell editor. This changes the row in memory, and
    // the table still reads 个|箱 until the current row moves.
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("只"), Qt::EditRole));
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("个|箱")); // not yet written
    t.DBGridEh1->setCurrentRow(1);
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("只|箱"));
    // No other row is visited after this edit, so closing the window is what has to write it.
    ASSERT_TRUE(m->setData(m->index(1, 0), QStringLiteral("盒"), Qt::EditRole));
    t.close();
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("只|盒"));
    // The two rows come from the two calls of add() above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表")), QStringLiteral("2")); // edits log nothing

    // Another caller names another list while the editor is open: activation reads it.
    editor(QStringLiteral("单位"));
    t.Leibie = QStringLiteral("仓库");
    t.open();
    // Calling open() on a window already open does not read the new list, so the old values still
    // show until FormActivate runs.
    EXPECT_EQ(shown(t), (QStringList{QStringLiteral("只"), QStringLiteral("盒")}));
    t.FormActivate();
    EXPECT_EQ(shown(t), QStringList{QStringLiteral("本仓库")});
    EXPECT_EQ(t.Panel2->text(), QStringLiteral("[仓库]下拉选项设定"));
}

namespace {

// How the editor is closed while a value is still in its cell's editor.
enum class Closing { CloseBox, Code, EnterThenEsc, ProgramExit, EndedByAnotherProgram };

// Combines the list helpers with a test parameter, so the one test body below runs once for each
// way of closing.
class OptionListClosing : public OptionLists, public ::testing::WithParamInterface<Closing> {};

std::string closingName(const ::testing::TestParamInfo<Closing>& info) {
    // Indexed by the enum's numeric value, so the order must match Closing. A new way of closing
    // needs an entry here and in the instantiation below.
    const char* names[] = {"CloseBox", "Code", "EnterThenEsc", "ProgramExit", "EndedByAnotherProgram"};
    return names[int(info.param)];
}

} // namespace

// A value typed over another in the last row and still in its cell when the window closes, by
// whatever path (Esc once Enter has ended the edit in the row): it is in its row of 属性设置表
// once the window is gone.
TEST_P(OptionListClosing, AValueStillInItsCellIsWritten) {
    TForm1& f = openAsLoggedIn();
    TTypeForm& t = editor(QStringLiteral("单位"));
    add(t, QStringLiteral("个"));
    add(t, QStringLiteral("箱"));
    // Opens the editor on 箱, the second and last row. The typed text lives in the cell's editor at
    // this point and has not been committed.
    QWidget* cell = CellEditors::open(*t.DBGridEh1, 1, 0);
    ASSERT_TRUE(cell);
    CellEditors::type(cell, QStringLiteral("盒"));
    switch (GetParam()) {
    case Closing::CloseBox:
        // Closes through the native window handle, the way the title bar's button does, whereas
        // the next case calls close() on the widget.
        t.windowHandle()->close();
        break;
    case Closing::Code:
        t.close();
        break;
    case Closing::EnterThenEsc:
        CellEditors::press(cell, Qt::Key_Return);
        // Enter must have ended the cell's edit; otherwise the Esc below would cancel it instead
        // of closing the window.
        ASSERT_EQ(CellEditors::current(*t.DBGridEh1), nullptr);
        // In the last row Enter has no row to move on to, so the value is still pending and the
        // closing has to write it.
        ASSERT_EQ(values(QStringLiteral("单位")), QStringLiteral("个|箱")) << "the row is not left";
        QTest::keyClick(t.focusWidget(), Qt::Key_Escape);
        break;
    case Closing::ProgramExit:
        f.menuItem(QStringLiteral("MenuItem7"))->trigger(); // 退出系统
        EXPECT_TRUE(AppExit::requested());
        break;
    case Closing::EndedByAnotherProgram:
        // Here the main window is closed with no choice left to the user, and the pending value
        // must still be written.
        f.closeRegardless();
        EXPECT_TRUE(AppExit::requested());
        break;
    }
    EXPECT_FALSE(t.isVisible());
    // 个 is unchanged and 箱 has become 盒, so the value landed in its own row and no row was added.
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("个|盒"));
}

// The name function makes a failure readable: the run is reported with, say, CloseBox at its end
// instead of a number.
INSTANTIATE_TEST_SUITE_P(Paths, OptionListClosing,
                         ::testing::Values(Closing::CloseBox, Closing::Code, Closing::EnterThenEsc,
                                           Closing::ProgramExit, Closing::EndedByAnotherProgram),
                         closingName);

// Esc in an open cell ends the edit there, the value as it was, and the window stays; the next
// Esc closes it, and nothing was written.
TEST_F(OptionLists, EscInAnOpenCellCancelsTheEditAndTheNextOneCloses) {
    openAsLoggedIn();
    TTypeForm& t = editor(QStringLiteral("单位"));
    add(t, QStringLiteral("个"));
    QWidget* cell = CellEditors::open(*t.DBGridEh1, 0, 0);
    ASSERT_TRUE(cell);
    CellEditors::type(cell, QStringLiteral("只"));
    CellEditors::escape(cell);
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(CellEditors::current(*t.DBGridEh1), nullptr);
    // The grid is back to the old value, so nothing is pending when the second Esc closes the
    // window.
    EXPECT_EQ(shown(t), QStringList{QStringLiteral("个")});
    QTest::keyClick(t.focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(values(QStringLiteral("单位")), QStringLiteral("个"));
}
