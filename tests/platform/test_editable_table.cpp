// The editable table source and the grid editing it: typed checks of every cell, the
// row-by-row writes (edit, insert, leave, cancel, delete) with the fill-in, required and
// unique columns, blocks pasted from a spreadsheet, and the grid's keys and clipboard.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridEditing.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSpinBox.h"
#include "platform/grid/GridValue.h"
#include "support/CellEditors.h"
#include "support/PromptFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Kind = EditableTable::Kind;

class EditableTableTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        conn.open(dir.path() + QStringLiteral("/t.db"), QStringLiteral("key"), true);
        conn.exec(QStringLiteral("CREATE TABLE 货品 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 编号 TEXT COLLATE NOCASE, "
                                 "名称 TEXT COLLATE NOCASE, 单价 REAL, 数量 INTEGER, 日期 TEXT, "
                                 "特价 INTEGER NOT NULL DEFAULT 0)"));
        conn.exec(QStringLiteral("INSERT INTO 货品 (编号, 名称, 单价, 数量) VALUES ('A1', '苹果', 2.5, 3), "
                                 "('A2', '梨', 4, 1)"));
        t.setTable(&conn, QStringLiteral("货品"), QStringLiteral("ID"),
                   {{QStringLiteral("编号"), Kind::Text},
                    {QStringLiteral("名称"), Kind::Text},
                    {QStringLiteral("单价"), Kind::Number},
                    {QStringLiteral("数量"), Kind::Integer},
                    {QStringLiteral("日期"), Kind::Date},
                    {QStringLiteral("特价"), Kind::Flag}});
        t.setRequired({QStringLiteral("名称")}, QStringLiteral("注意：蓝色的列为必填项，不能为空!!"));
        t.setUnique({QStringLiteral("编号")});
        t.open();
    }
    int field(const char* name) const { return t.fieldIndex(QString::fromUtf8(name)); }
    // Every stored row as "编号|名称|单价|数量|日期|特价", by ID.
    QStringList stored() {
        db::Query q(&conn);
        q.Open(QStringLiteral("SELECT 编号, 名称, 单价, 数量, 日期, 特价 FROM 货品 ORDER BY ID"), {});
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << q.value(r, c).toString();
            out << cells.join(u'|');
        }
        return out;
    }
    QTemporaryDir dir;
    db::Connection conn;
    EditableTable t;
};

} // namespace

TEST_F(EditableTableTest, EveryCellIsCheckedForItsKindAndARefusedCellKeepsItsValue) {
    const struct {
        const char* field;
        const char* typed;
        const char* stored;  // the value after a write; null: refused
        const char* message; // the refusal
    } cases[] = {
        {"单价", " 12.5 ", "12.5", nullptr},
        {"单价", "0.12345", "0.1234", nullptr}, // four decimals, half to even
        {"单价", "", "", nullptr},
        {"单价", "12元", nullptr, "字段[单价]的值[12元]不是数字。"},
        {"单价", "1,000", nullptr, "字段[单价]的值[1,000]不是数字。"},
        {"单价", "1000000000000000", nullptr, "数额超出范围。"},
        {"数量", "7", "7", nullptr},
        {"数量", "1.5", nullptr, "字段[数量]的值[1.5]不是整数。"},
        {"数量", "abc", nullptr, "字段[数量]的值[abc]不是数字。"},
        {"日期", "2024/3/5", "2024-03-05", nullptr},
        {"日期", "2024-03-05 08:30:00", "2024-03-05 08:30:00", nullptr},
        {"日期", "明天", nullptr, "字段[日期]的值[明天]不是日期。"},
        {"特价", "是", "-1", nullptr},
        {"特价", "可能", nullptr, "字段[特价]的值[可能]不是“是”或“否”。"},
        {"名称", "香蕉", "香蕉", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = t.value(0, field(c.field)).toString();
        if (c.message)
            prompt.expectMessage(QString::fromUtf8(c.message));
        const bool accepted = t.setValue(0, field(c.field), QString::fromUtf8(c.typed));
        EXPECT_EQ(accepted, c.stored != nullptr);
        if (!c.stored) {
            EXPECT_EQ(t.value(0, field(c.field)).toString(), before);
            EXPECT_EQ(t.state(), EditableTable::State::Browse);
            continue;
        }
        ASSERT_TRUE(t.post());
        EXPECT_EQ(t.value(0, field(c.field)).toString(), QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(stored().first(), QStringLiteral("A1|香蕉||7|2024-03-05 08:30:00|-1"));
}

TEST_F(EditableTableTest, LeavingAnEditedRowWritesItUnlessTheFillInOrAChecKRefuses) {
    int fills = 0;
    t.beforePost = [&](EditableTable& table, int row) {
        ++fills;
        if (table.isBlank(row, QStringLiteral("数量")))
            table.put(row, QStringLiteral("数量"), 0);
    };
    // An unchanged value starts no edit.
    EXPECT_TRUE(t.setValue(0, field("单价"), QStringLiteral("2.5")));
    EXPECT_EQ(t.state(), EditableTable::State::Browse);

    ASSERT_TRUE(t.setValue(0, field("单价"), QStringLiteral("3")));
    ASSERT_TRUE(t.setValue(0, field("数量"), QString()));
    EXPECT_EQ(t.state(), EditableTable::State::Edit);
    EXPECT_EQ(stored().first(), QStringLiteral("A1|苹果|2.5|3||0"));
    t.setCurrentRow(1);
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(stored().first(), QStringLiteral("A1|苹果|3|0||0"));

    // A blank required cell: the grid's hint, the row stays in editing and current.
    ASSERT_TRUE(t.setValue(1, field("名称"), QStringLiteral("  ")));
    prompt.expectMessage(QStringLiteral("注意：蓝色的列为必填项，不能为空!!"));
    t.setCurrentRow(0);
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(t.editRow(), 1);
    // A code another row holds, without regard to case.
    ASSERT_TRUE(t.setValue(1, field("名称"), QStringLiteral("雪梨")));
    ASSERT_TRUE(t.setValue(1, field("编号"), QStringLiteral("a1")));
    prompt.expectMessage(QStringLiteral("该编号已经存在！"));
    EXPECT_FALSE(t.post());
    EXPECT_EQ(stored().at(1), QStringLiteral("A2|梨|4|1||0"));
    // Its own code again is no duplicate.
    ASSERT_TRUE(t.setValue(1, field("编号"), QStringLiteral("A2")));
    EXPECT_TRUE(t.post());
    EXPECT_EQ(stored().at(1), QStringLiteral("A2|雪梨|4|1||0"));

    // The fill-in refuses with a database error's own text; cancel puts the row back.
    t.beforePost = [](EditableTable&, int) { throw db::Error(QStringLiteral("no such column: 乙")); };
    ASSERT_TRUE(t.setValue(1, field("单价"), QStringLiteral("9")));
    prompt.expectMessage(QStringLiteral("no such column: 乙"));
    EXPECT_FALSE(t.post());
    t.cancel();
    EXPECT_EQ(t.value(1, field("单价")).toDouble(), 4.0);
    EXPECT_EQ(t.state(), EditableTable::State::Browse);
}

TEST_F(EditableTableTest, NewRowsAreInsertedWrittenWithTheirKeyOrDroppedWhenUntouched) {
    ASSERT_TRUE(t.insert(0));
    EXPECT_EQ(t.state(), EditableTable::State::Insert);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.currentRow(), 0);
    // Nothing put in: leaving it drops it.
    t.setCurrentRow(2);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(t.state(), EditableTable::State::Browse);

    ASSERT_TRUE(t.insert(1));
    ASSERT_TRUE(t.setValue(1, field("编号"), QStringLiteral("B1")));
    ASSERT_TRUE(t.setValue(1, field("名称"), QStringLiteral("桃")));
    t.setCurrentRow(0);
    EXPECT_EQ(stored().last(), QStringLiteral("B1|桃||||0")); // the flag's default read back
    EXPECT_EQ(t.value(1, 0).toLongLong(), 3);
    EXPECT_EQ(t.value(1, field("特价")).toLongLong(), 0);

    // Cancel drops a new row; delete removes a stored one.
    ASSERT_TRUE(t.insert(0));
    ASSERT_TRUE(t.setValue(0, field("编号"), QStringLiteral("C1")));
    t.cancel();
    EXPECT_EQ(t.rowCount(), 3);
    t.setCurrentRow(2);
    ASSERT_TRUE(t.deleteCurrent());
    EXPECT_EQ(stored(), QStringList({"A1|苹果|2.5|3||0", "B1|桃||||0"}));
    EXPECT_EQ(t.rowCount(), 2);

    // An edit not written is dropped by refresh, which keeps the position.
    t.setCurrentRow(1);
    ASSERT_TRUE(t.setValue(1, field("名称"), QStringLiteral("蟠桃")));
    t.refresh();
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(t.value(1, field("名称")).toString(), QStringLiteral("桃"));
}

TEST_F(EditableTableTest, SpreadsheetBlocksSplitIntoLinesAndCells) {
    const struct {
        const char* text;
        QList<QStringList> lines;
    } cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\nc", {{"a", "b"}, {"c"}}},
        {"a\t\tc\n", {{"a", "", "c"}}},
        {"\"x\ty\"\t\"say \"\"hi\"\"\"\n\"two\nlines\"\tz\n", {{"x\ty", "say \"hi\""}, {"two\nlines", "z"}}},
        {"5\"\t6\n", {{"5\"", "6"}}}, // a quote inside a cell is a plain character
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EditableTable::splitBlock(QString::fromUtf8(c.text)), c.lines);
    }
}

TEST_F(EditableTableTest, APastedBlockWritesEachLineOnItsOwnAndNamesTheRefusedOnes) {
    int fills = 0;
    t.beforePost = [&](EditableTable&, int) { ++fills; };
    ASSERT_TRUE(t.insert(0));
    prompt.expectMessage(QStringLiteral("以下粘贴的行没有保存：\n第2行：字段[单价]的值[x1]不是数字。\n"
                                        "第4行：该编号已经存在！"));
    const int written = t.paste(0, {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单价"), QString()},
                                QStringLiteral("P1\t杏\t1.5\t忽略\nP2\t李\tx1\nP3\t枣\t2\t\t多余\nA2\t重复\t3\r\n"));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(fills, 3); // the refused number never reached the fill-in
    EXPECT_EQ(stored(), QStringList({"A1|苹果|2.5|3||0", "A2|梨|4|1||0", "P1|杏|1.5|||0", "P3|枣|2|||0"}));
    // The new rows stand where they were pasted, the first in the row that was inserted.
    QStringList shown;
    for (int r = 0; r < t.rowCount(); ++r)
        shown << t.value(r, field("编号")).toString();
    EXPECT_EQ(shown, QStringList({"P1", "P3", "A1", "A2"}));
    EXPECT_EQ(t.state(), EditableTable::State::Browse);

    // Into a stored row: its cells are overwritten; a refused line puts it back.
    prompt.expectMessage(QStringLiteral("以下粘贴的行没有保存：\n第1行：字段[单价]的值[?]不是数字。"));
    EXPECT_EQ(t.paste(2, {QStringLiteral("名称"), QStringLiteral("单价")}, QStringLiteral("红苹果\t?")), 0);
    EXPECT_EQ(t.value(2, field("名称")).toString(), QStringLiteral("苹果"));
    EXPECT_EQ(t.paste(2, {QStringLiteral("名称"), QStringLiteral("单价")}, QStringLiteral("红苹果\t3")), 1);
    EXPECT_EQ(stored().first(), QStringLiteral("A1|红苹果|3|3||0"));
}

namespace {
void press(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

class GridEditingTest : public EditableTableTest {
protected:
    void SetUp() override {
        EditableTableTest::SetUp();
        grid.setDataSource(&t);
        grid.setColumns({GridColumn::make(QStringLiteral("编号"), 60), GridColumn::make(QStringLiteral("名称"), 80),
                         GridColumn::make(QStringLiteral("单价"), 60), GridColumn::make(QStringLiteral("数量"), 60)});
        editing = new GridEditing(&grid, &t);
        grid.resize(400, 300);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.view()->setFocus();
    }
    QModelIndex at(int row, int c) { return grid.model()->index(row, c); }
    // Typing into the current cell: the first key opens its editor, the rest go there.
    void type(const QString& text) {
        press(grid.view(), text.at(0).toUpper().unicode(), text.left(1));
        ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        for (const QChar c : text.mid(1))
            press(QApplication::focusWidget(), c.toUpper().unicode(), QString(c));
    }
    DBGridEh grid;
    GridEditing* editing = nullptr;
};
} // namespace

TEST_F(GridEditingTest, TypingEditsTheCellAndEnterMovesOnLeavingTheRowWritesIt) {
    grid.view()->setCurrentIndex(at(0, 1));
    type(QStringLiteral("Pear"));
    press(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.view()->currentIndex(), at(0, 2));
    // The cell that typing goes to is the one selected, not its whole row.
    EXPECT_EQ(grid.view()->selectionModel()->selectedIndexes(), QModelIndexList({at(0, 2)}));
    EXPECT_EQ(t.value(0, field("名称")).toString(), QStringLiteral("Pear"));
    EXPECT_EQ(t.state(), EditableTable::State::Edit);

    // A letter in the amount: refused in the cell, which keeps its value; Enter moves on.
    prompt.expectMessage(QStringLiteral("字段[单价]的值[x]不是数字。"));
    type(QStringLiteral("x"));
    press(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.cellText(0, 2), QStringLiteral("2.5"));
    EXPECT_EQ(grid.view()->currentIndex(), at(0, 3));
    // Enter without an editor moves on too: from the last column to the next row, which
    // writes the row.
    press(grid.view(), Qt::Key_Return);
    EXPECT_EQ(grid.view()->currentIndex(), at(1, 0));
    EXPECT_EQ(grid.view()->selectionModel()->selectedIndexes(), QModelIndexList({at(1, 0)}));
    EXPECT_EQ(t.state(), EditableTable::State::Browse);
    EXPECT_EQ(stored().first(), QStringLiteral("A1|Pear|2.5|3||0"));

    // Esc outside a cell drops the row's unsaved changes.
    type(QStringLiteral("Z9"));
    editing->commitEditor();
    EXPECT_EQ(t.value(1, field("编号")).toString(), QStringLiteral("Z9"));
    press(grid.view(), Qt::Key_Escape);
    EXPECT_EQ(t.value(1, field("编号")).toString(), QStringLiteral("A2"));
    EXPECT_EQ(t.state(), EditableTable::State::Browse);
}

TEST_F(GridEditingTest, CopyAndPasteFollowTheColumnsOnScreen) {
    grid.moveColumn(2, 1); // 编号, 单价, 名称, 数量
    grid.setColumnVisible(3, false);
    grid.view()->selectionModel()->select(at(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.view()->selectionModel()->select(at(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(editing->selectedText(), QStringLiteral("A1\t2.5\t苹果\r\nA2\t4\t梨\r\n"));
    editing->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), editing->selectedText());
    EXPECT_EQ(editing->fieldsFrom(2), QStringList({"单价", "名称"}));
    EXPECT_EQ(editing->fieldsFrom(1), QStringList({"名称"}));

    // Pasted from the focused cell (单价 of the second row) on, in screen order.
    grid.view()->setCurrentIndex(at(1, 2));
    QApplication::clipboard()->setText(QStringLiteral("8\t雪梨\t99\n9\t鸭梨\n"));
    EXPECT_EQ(editing->pasteClipboard(), 2);
    EXPECT_EQ(stored(), QStringList({"A1|苹果|2.5|3||0", "A2|雪梨|8|1||0", "|鸭梨|9|||0"}));

    grid.setReadOnly(true);
    prompt.expectMessage(QStringLiteral("只读状态无法粘贴。"));
    EXPECT_EQ(editing->paste(QStringLiteral("1")), 0);
}

TEST_F(GridEditingTest, ARowThatCannotBeWrittenKeepsTheGridOnIt) {
    grid.setCurrentRow(1);
    ASSERT_TRUE(grid.model()->setData(at(1, 0), QStringLiteral("A1"), Qt::EditRole));
    prompt.expectMessage(QStringLiteral("该编号已经存在！"));
    // A click on another row: the grid goes back to the row being edited, selection too.
    grid.view()->selectionModel()->setCurrentIndex(at(0, 1),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid.view()->selectionModel()->select(at(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(grid.currentRow(), 1);
    const QModelIndexList selected = grid.view()->selectionModel()->selectedIndexes();
    ASSERT_FALSE(selected.isEmpty());
    for (const QModelIndex& i : selected)
        EXPECT_EQ(i.row(), 1);
    EXPECT_EQ(t.editRow(), 1);
}

// A pick list and spin cells hand their text to the table's check as a line cell does, and
// Enter and Tab move on from them as from a line cell.
TEST_F(GridEditingTest, PickListsAndSpinCellsMoveOnAsLineCellsDo) {
    grid.setCellEditor(
        1, GridColumn::Editor::pickList({QStringLiteral("苹果"), QStringLiteral("梨"), QStringLiteral("桃")}));
    grid.setCellEditor(2, GridColumn::Editor::spin());
    grid.setCellEditor(3, GridColumn::Editor::spin());
    auto value = [this](int row, const char* name) { return GridValue::displayText(t.value(row, field(name))); };

    // A name typed into the pick list, then Enter: the next column.
    auto* box = qobject_cast<QComboBox*>(CellEditors::open(grid, 0, 1));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->currentText(), QStringLiteral("苹果"));
    CellEditors::type(box, QStringLiteral("桃子"));
    CellEditors::press(box, Qt::Key_Return);
    EXPECT_EQ(value(0, "名称"), QStringLiteral("桃子"));
    EXPECT_EQ(grid.view()->currentIndex(), at(0, 2));

    // An amount steps by 1 keeping its decimals; Tab hands it on and opens the next cell.
    auto* spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 0, 2));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->stepDecimals(), 4);
    CellEditors::press(spin, Qt::Key_Up);
    EXPECT_EQ(spin->text(), QStringLiteral("3.5"));
    CellEditors::press(spin, Qt::Key_Tab);
    EXPECT_EQ(value(0, "单价"), QStringLiteral("3.5"));
    EXPECT_EQ(grid.view()->currentIndex(), at(0, 3));
    spin = qobject_cast<GridSpinBox*>(CellEditors::current(grid));
    ASSERT_TRUE(spin) << "the next cell's editor is open";

    // A whole number steps to whole numbers; what is typed meets the table's check, and Enter
    // in the last column goes on to the next row, which writes this one.
    EXPECT_EQ(spin->stepDecimals(), 0);
    CellEditors::press(spin, Qt::Key_PageUp);
    EXPECT_EQ(spin->text(), QStringLiteral("13"));
    CellEditors::press(spin, Qt::Key_Return);
    EXPECT_EQ(grid.view()->currentIndex(), at(1, 0));
    EXPECT_EQ(stored().first(), QStringLiteral("A1|桃子|3.5|13||0"));
    spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 1, 3));
    ASSERT_TRUE(spin);
    prompt.expectMessage(QStringLiteral("字段[数量]的值[1.5]不是整数。"));
    CellEditors::type(spin, QStringLiteral("1.5"));
    CellEditors::press(spin, Qt::Key_Return);
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_EQ(value(1, "数量"), QStringLiteral("1"));
    CellEditors::close(grid); // the refused text stays in the cell until then
}

// A text a spin cell's source refuses, on Enter or on Tab, stays in the open cell with the
// source's message, selected so that typing replaces it; the cell keeps its value until a
// text it takes is handed on. A spin cell emptied of its value holds 0; one left empty stays so.
TEST_F(GridEditingTest, ARefusedSpinCellStaysOpenWithItsTextAndAnEmptiedOneHoldsZero) {
    grid.setCellEditor(2, GridColumn::Editor::spin());
    grid.setCellEditor(3, GridColumn::Editor::spin());
    auto value = [this](int row, const char* name) { return GridValue::displayText(t.value(row, field(name))); };
    const struct Case {
        int column;
        const char* typed;
        int key;
        const char* refusal;
        const char* kept;
    } cases[] = {
        {3, "1.5", Qt::Key_Return, "字段[数量]的值[1.5]不是整数。", "1"},
        {3, "xyz", Qt::Key_Tab, "字段[数量]的值[xyz]不是数字。", "1"},
        {2, "1e12", Qt::Key_Return, "字段[单价]的值[1e12]不是数字。", "4"},
        {2, "99999999999999999", Qt::Key_Tab, "数额超出范围。", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 1, c.column));
        ASSERT_TRUE(spin);
        prompt.expectMessage(QString::fromUtf8(c.refusal));
        CellEditors::type(spin, QString::fromUtf8(c.typed));
        CellEditors::press(spin, c.key);
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_EQ(CellEditors::current(grid), spin) << "the cell stays open";
        EXPECT_EQ(grid.view()->currentIndex(), at(1, c.column));
        EXPECT_EQ(spin->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(value(1, grid.column(c.column).fieldName.toUtf8().constData()), QString::fromUtf8(c.kept));
        // The open cell is painted whole: the selected cell under it does not show beside its buttons.
        const QImage shot = grid.view()->viewport()->grab().toImage();
        const QRect typing = spin->findChild<QLineEdit*>()->geometry().translated(spin->pos());
        const QColor selected = grid.view()->palette().color(QPalette::Active, QPalette::Highlight);
        int shown = 0;
        for (int x = typing.right() + 1; x <= spin->geometry().right(); ++x)
            for (int y = spin->geometry().top(); y <= spin->geometry().bottom(); ++y)
                shown += shot.pixelColor(x, y) == selected ? 1 : 0;
        EXPECT_EQ(shown, 0);
        // Corrected: typed over, the number is handed on and the grid moves on.
        CellEditors::type(spin, QStringLiteral("7"));
        CellEditors::press(spin, c.key);
        EXPECT_EQ(value(1, grid.column(c.column).fieldName.toUtf8().constData()), QStringLiteral("7"));
        EXPECT_NE(CellEditors::current(grid), spin) << "the cell was left";
        CellEditors::close(grid);
        // Back to what it held, for the next case.
        ASSERT_TRUE(t.setValue(1, t.fieldIndex(grid.column(c.column).fieldName), QString::fromUtf8(c.kept)));
    }

    // Emptied, the cell holds 0, as its steps and the footer count it.
    auto* spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 1, 2));
    ASSERT_TRUE(spin);
    CellEditors::press(spin, Qt::Key_Backspace);
    EXPECT_EQ(spin->text(), QString());
    CellEditors::press(spin, Qt::Key_Return);
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_EQ(value(1, "单价"), QStringLiteral("0"));
    // Left empty (a new row's), it is not written.
    ASSERT_TRUE(t.setValue(1, field("数量"), QString()));
    spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 1, 3));
    ASSERT_TRUE(spin);
    CellEditors::press(spin, Qt::Key_Return);
    EXPECT_TRUE(t.value(1, field("数量")).isNull());
}

// Editing a table keeps what the grid itself draws and takes from the keyboard: the colours a
// window gives rows, the ellipsis button and the row keys from an open cell editor.
TEST_F(GridEditingTest, TheGridsOwnDrawingAndRowKeysStayWhileItIsEdited) {
    const QColor red(255, 0, 0);
    grid.setRowBackground([red](int row) { return row == 1 ? std::optional<QColor>(red) : std::nullopt; });
    GridColumn code = grid.column(0);
    code.editButton = true;
    grid.setColumn(0, code);
    grid.setCellEditor(1, GridColumn::Editor::pickList({QStringLiteral("苹果")}));
    grid.setRowKeys(true);
    grid.view()->setCurrentIndex(at(0, 2));
    QCoreApplication::sendPostedEvents();

    QTableView* view = grid.view();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(at(1, 2));
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.center().y()), red);

    QSignalSpy clicked(&grid, &DBGridEh::editButtonClicked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      GridDelegate::buttonRect(view->visualRect(at(0, 0))).center());
    EXPECT_EQ(clicked.count(), 1);

    QSignalSpy deleted(&grid, &DBGridEh::deleteRowRequested);
    for (int c : {2, 1}) { // a line cell, a pick list
        QWidget* editor = CellEditors::open(grid, 0, c);
        ASSERT_TRUE(editor) << c;
        CellEditors::press(editor, Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(deleted.count(), 2);
}

// A shortcut of the grid's window and the grid's own row keys meet the open cell's text first,
// handed on as Enter hands it on; a text the source refuses stops them with its message alone,
// the cell staying open with it.
TEST_F(GridEditingTest, AShortcutOrARowKeyHandsTheOpenCellOnFirst) {
    grid.setCellEditor(2, GridColumn::Editor::spin());
    grid.setRowKeys(true);
    QStringList saved; // the price the shortcut's action finds in the row
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &grid);
    QObject::connect(save, &QShortcut::activated, [&] { saved << GridValue::displayText(t.value(1, field("单价"))); });
    QSignalSpy inserted(&grid, &DBGridEh::insertRowRequested);
    auto* spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 1, 2));
    ASSERT_TRUE(spin);
    CellEditors::type(spin, QStringLiteral("x"));
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
    } refused[] = {{"Ctrl+S", Qt::Key_S, Qt::ControlModifier}, {"Insert", Qt::Key_Insert, Qt::NoModifier}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        const size_t before = prompt.shown().size();
        prompt.expectMessage(QStringLiteral("字段[单价]的值[x]不是数字。"));
        CellEditors::press(spin, r.key, r.modifiers);
        EXPECT_EQ(prompt.shown().size(), before + 1);
        ASSERT_EQ(CellEditors::current(grid), spin) << "the cell stays open";
        EXPECT_EQ(spin->text(), QStringLiteral("x"));
    }
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(GridValue::displayText(t.value(1, field("单价"))), QStringLiteral("4"));

    CellEditors::type(spin, QStringLiteral("7"));
    CellEditors::press(spin, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, QStringList{QStringLiteral("7")});
    EXPECT_FALSE(CellEditors::current(grid));
}
