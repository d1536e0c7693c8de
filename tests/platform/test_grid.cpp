// The data grid: footer sums, footers kept under their columns, sorting by title
// clicks, the current row shared with a query, flag columns and the find dialog.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridFindDialog.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSpinBox.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/TableRowSource.h"
#include "support/CellEditors.h"
#include "support/PromptFixture.h"
#include "support/RedrawSpy.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

GridColumn col(const QString& field, int width = 80) {
    GridColumn c;
    c.fieldName = field;
    c.width = width;
    return c;
}

QStringList columnTexts(const DBGridEh& grid, int c) {
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.cellText(r, c);
    return out;
}

class GridTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        grid.setObjectName(QStringLiteral("DBGridEh1"));
        grid.setDataSource(&rows);
        grid.setColumns({col(QStringLiteral("单号")), col(QStringLiteral("品名")), col(QStringLiteral("数量")),
                         col(QStringLiteral("金额")), col(QStringLiteral("有效"))});
    }
    TableRowSource rows{{QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("金额"),
                         QStringLiteral("有效")}};
    DBGridEh grid;

    // The grid in a shown window between two fields, in Tab order before, grid, after; the
    // grid leaves the window again at the end.
    struct BetweenFields {
        explicit BetweenFields(DBGridEh& g) : grid(g) {
            grid.setParent(&window);
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(&before);
            layout->addWidget(&grid);
            layout->addWidget(&after);
            window.show();
            window.activateWindow();
            QWidget::setTabOrder(&before, grid.view());
            QWidget::setTabOrder(grid.view(), &after);
        }
        ~BetweenFields() { grid.setParent(nullptr); }
        DBGridEh& grid;
        QWidget window;
        QLineEdit before{&window}, after{&window};
    };
};

TEST_F(GridTest, FooterSumsAreExactToFourDecimals) {
    // Ten times 0.1 in floating point is 0.9999999999999999; the footer sums amounts.
    for (int i = 0; i < 10; ++i)
        rows.appendRow({QStringLiteral("D%1").arg(i), QStringLiteral("苹果"), 1, 0.1, -1});
    rows.appendRow({QStringLiteral("D10"), QStringLiteral("梨"), 2, 1234.5678, 0});
    rows.appendRow({QStringLiteral("D11"), QStringLiteral("桃"), QVariant(), -0.0001, 0});
    rows.appendRow(
        {QStringLiteral("D12"), QStringLiteral("李"), 3, QVariant::fromValue(Currency::fromRaw(333333333)), 0});
    rows.appendRow({QStringLiteral("D13"), QStringLiteral("杏"), 4, QStringLiteral("0.00005"), 0});
    grid.setFooterText(0, QStringLiteral("合计："));
    grid.setFooterSum(2);
    grid.setFooterSum(3);

    EXPECT_EQ(grid.footerValue(0), QStringLiteral("合计："));
    EXPECT_EQ(grid.footerValue(1), QString());
    EXPECT_EQ(grid.footerValue(2), QStringLiteral("19"));
    // 1 + 1234.5678 - 0.0001 + 33333.3333 + 0 (0.00005 rounds half to even to 0)
    EXPECT_EQ(grid.footerSum(3), Currency::fromRaw(345689010));
    EXPECT_EQ(grid.footerValue(3), QStringLiteral("34568.901"));

    // The sum follows the rows: a changed value and a further row.
    rows.setEditable(true);
    ASSERT_TRUE(rows.setValue(10, 3, 0.0001));
    rows.appendRow({QStringLiteral("D14"), QStringLiteral("枣"), 1, 0.9999, 0});
    EXPECT_EQ(grid.footerValue(3), QStringLiteral("33335.3332"));

    GridColumn money = grid.column(3);
    money.displayFormat = QStringLiteral("#,##0.00");
    grid.setColumn(3, money);
    EXPECT_EQ(grid.footerValue(3), QStringLiteral("33,335.33"));
}

// A source that keeps its sums (a list's cursor over a whole table) is read row by row for no
// footer: neither for a sum nor for the footer of a column without one.
TEST_F(GridTest, FootersOfASourceKeepingItsSumsReadNoRow) {
    class KeptSums : public TableRowSource {
    public:
        using TableRowSource::TableRowSource;
        mutable int reads = 0;
        QVariant value(int row, int field) const override {
            ++reads;
            return TableRowSource::value(row, field);
        }
        std::optional<Sum> sum(const QString&, bool) const override { return Sum{true, Currency::fromInt(7)}; }
    } kept{{QStringLiteral("单号"), QStringLiteral("金额")}};
    for (int i = 0; i < 100; ++i)
        kept.appendRow({QStringLiteral("D%1").arg(i), 1});
    DBGridEh sums;
    sums.setDataSource(&kept);
    sums.setColumns({col(QStringLiteral("单号")), col(QStringLiteral("金额"))});
    sums.setFooterText(0, QStringLiteral("合计："));
    sums.setFooterSum(1);
    kept.reads = 0;
    EXPECT_EQ(sums.footerSum(0), Currency());
    EXPECT_EQ(sums.footerValue(0), QStringLiteral("合计："));
    EXPECT_EQ(sums.footerSum(1), Currency::fromInt(7));
    EXPECT_EQ(sums.footerValue(1), QStringLiteral("7"));
    EXPECT_EQ(kept.reads, 0);
}

TEST_F(GridTest, FooterStaysUnderItsColumnWhenColumnsMoveResizeOrScroll) {
    rows.appendRow({QStringLiteral("D1"), QStringLiteral("苹果"), 1, 2.5, -1});
    grid.setFooterText(0, QStringLiteral("合计："));
    grid.setFooterSum(3);
    grid.resize(260, 200);
    grid.show();
    QHeaderView* header = grid.view()->horizontalHeader();
    auto check = [&] {
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (!grid.isColumnVisible(c))
                continue;
            const QRect cell = grid.footer()->cellRect(c);
            const QPoint headerLeft = header->mapToGlobal(QPoint(header->sectionViewportPosition(c), 0));
            EXPECT_EQ(grid.footer()->mapToGlobal(cell.topLeft()).x(), headerLeft.x()) << "column " << c;
            EXPECT_EQ(cell.width(), header->sectionSize(c)) << "column " << c;
        }
    };
    check();
    grid.moveColumn(3, 0);
    grid.setColumnWidth(0, 150);
    check();
    EXPECT_EQ(grid.columnPosition(3), 0);
    EXPECT_EQ(grid.columnPosition(0), 1);
    grid.view()->horizontalScrollBar()->setValue(40);
    check();
    grid.setColumnVisible(1, false);
    EXPECT_TRUE(grid.footer()->cellRect(1).isEmpty());
    check();
}

TEST_F(GridTest, TitleClickSortsLoadedRowsAscendingThenDescending) {
    const QVariantList qty = {10, 9, 100, QVariant(), 2.5};
    const QStringList names = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("中"), QStringLiteral("a"),
                               QStringLiteral("B")};
    for (int i = 0; i < 5; ++i)
        rows.appendRow({QStringLiteral("D%1").arg(i), names[i], qty[i], 0, 0});
    rows.setCurrentRow(2); // 中, 100
    grid.view()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(columnTexts(grid, 2), QStringList({"", "2.5", "9", "10", "100"}));
    EXPECT_EQ(grid.sourceRow(grid.currentRow()), 2) << "the current row stays on its record";
    grid.view()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(columnTexts(grid, 2), QStringList({"100", "10", "9", "2.5", ""}));
    EXPECT_EQ(grid.sortOrder(), Qt::DescendingOrder);

    // Texts: code point order without regard to case, case deciding ties; not the machine's locale.
    grid.titleClick(1);
    EXPECT_EQ(columnTexts(grid, 1), QStringList({"A", "a", "B", "b", "中"}));

    // Moving the source's row moves the grid to that record's place.
    rows.setCurrentRow(0); // b
    EXPECT_EQ(grid.cellText(grid.currentRow(), 1), QStringLiteral("b"));
    // Title sorting off: a click does nothing.
    grid.setTitleSort(false);
    grid.view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(grid.sortColumn(), 1);
}

// The width a text needs in a cell of the grid not to be cut short (as the item delegate
// lays it out, to a fraction of a pixel; its margins and the grid line).
int cellNeed(const DBGridEh& grid, const QString& text) {
    return int(std::ceil(QFontMetricsF(grid.view()->font()).horizontalAdvance(text))) + 6 + 1;
}

TEST_F(GridTest, ColumnsStartWideEnoughForTitleAndFirstRowsButKeepTheUsersWidth) {
    const QString time = QStringLiteral("2026-12-15 21:52:10");
    const QString longText = QString(200, QChar(u'长'));
    std::vector<GridColumn> columns = {col(QStringLiteral("单号"), 30), col(QStringLiteral("品名"), 30),
                                       col(QStringLiteral("数量"), 30), col(QStringLiteral("金额"), 30),
                                       col(QStringLiteral("有效"), 30)};
    columns[1].title = QStringLiteral("本次进货商品名称");
    columns[3].footer = GridColumn::Footer::Sum;
    grid.setColumns(columns);
    grid.setColumnWidth(2, 30, true); // the user's width
    grid.show();
    QHeaderView* header = grid.view()->horizontalHeader();
    // Titles before any row, as wide as the header itself would make them.
    EXPECT_GE(header->sectionSize(1), header->sectionSizeHint(1));
    EXPECT_GT(header->sectionSizeHint(1), 30);

    for (int i = 0; i < 60; ++i)
        rows.appendRow(
            {time, i == 3 ? longText : QStringLiteral("苹果"), time, 12345678.5, i == 59 ? time : QString()});
    QCoreApplication::processEvents();
    EXPECT_GE(header->sectionSize(0), cellNeed(grid, time));
    EXPECT_EQ(header->sectionSize(0), grid.shownWidth(0));
    EXPECT_EQ(grid.columnWidth(0), 30) << "the column's own width stays as set";
    // A long text widens its column to about forty characters, not to the whole text.
    EXPECT_GE(header->sectionSize(1), cellNeed(grid, QString(30, QChar(u'x'))));
    EXPECT_LT(header->sectionSize(1), cellNeed(grid, longText) / 2);
    // The footer's sum fits under its column.
    EXPECT_GE(header->sectionSize(3), grid.fontMetrics().horizontalAdvance(grid.footerValue(3)) + 6);
    // The user's width stays; rows after the first screenful do not count.
    EXPECT_EQ(header->sectionSize(2), 30);
    EXPECT_LT(header->sectionSize(4), cellNeed(grid, time));

    // A drag is the user's too; emptied, the other columns go back to their titles.
    header->resizeSection(1, 44);
    rows.clear();
    rows.appendRow({QStringLiteral("D1"), longText, 1, 1, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), 44);
    EXPECT_LT(header->sectionSize(0), cellNeed(grid, time));

    // A longer title given later widens its column, and only that column.
    const int before = header->sectionSize(3);
    GridColumn renamed = grid.column(0);
    renamed.title = QStringLiteral("单号（采购明细表中的单据编号）");
    grid.setColumn(0, renamed);
    EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
    EXPECT_GT(header->sectionSize(0), cellNeed(grid, time));
    EXPECT_EQ(header->sectionSize(3), before);
}

TEST_F(GridTest, FittingToTheGridWidthWidensColumnsButNeverSqueezesThem) {
    const QString time = QStringLiteral("2026-12-15 21:52:10");
    for (int i = 0; i < 3; ++i)
        rows.appendRow({time, QStringLiteral("结算员甲"), 3, 1200.5, 0});
    grid.setAutoFitColWidths(true);
    grid.resize(900, 200);
    grid.show();
    QHeaderView* header = grid.view()->horizontalHeader();
    int total = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        EXPECT_GE(header->sectionSize(c), grid.shownWidth(c)) << c;
        total += header->sectionSize(c);
    }
    EXPECT_EQ(total, grid.view()->viewport()->width()) << "room to spare is shared out";

    // Narrower than the columns together: each keeps its width and the grid scrolls.
    grid.resize(150, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(header->sectionSize(0), cellNeed(grid, time));
    EXPECT_GT(grid.view()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(GridTest, TabPastTheLastEditableCellGoesOnToTheNextFieldAndEnterStays) {
    rows.appendRow({QStringLiteral("D1"), QStringLiteral("苹果"), 1, 2.5, 0});
    rows.appendRow({QStringLiteral("D2"), QStringLiteral("梨"), 2, 3.5, 0});
    rows.setEditable(true);
    GridColumn readOnly = grid.column(0);
    readOnly.readOnly = true;
    grid.setColumn(0, readOnly);
    grid.setColumnVisible(4, false);
    grid.setReadOnly(false);
    BetweenFields fields(grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fields.window));
    QLineEdit &before = fields.before, &after = fields.after;
    QTableView* v = grid.view();
    const QModelIndex last = v->model()->index(1, 3), first = v->model()->index(0, 1);

    // Not editing, and from an open cell editor.
    v->setFocus();
    v->setCurrentIndex(last);
    QTest::keyClick(v, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &after);
    v->setFocus();
    v->setCurrentIndex(last);
    v->edit(last);
    ASSERT_NE(QApplication::focusWidget(), v);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &after);
    // Shift+Tab in the first editable cell goes back; Tab between cells stays in the grid.
    v->setFocus();
    v->setCurrentIndex(first);
    QTest::keyClick(v, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &before);
    v->setFocus();
    v->setCurrentIndex(first);
    QTest::keyClick(v, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), v);
    EXPECT_EQ(v->currentIndex(), v->model()->index(0, 2));
    // Tabbed into from the field before, the grid starts in the current line's first
    // editable cell, not in its read-only code.
    v->setCurrentIndex(v->model()->index(1, 0));
    before.setFocus();
    QTest::keyClick(&before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), v);
    EXPECT_EQ(v->currentIndex(), v->model()->index(1, 1));
    v->setFocus();
    // Enter in the last cell's editor commits and stays.
    v->setCurrentIndex(last);
    v->edit(last);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), v);
}

TEST_F(GridTest, TabInAReadOnlyGridGoesOnToTheNextField) {
    rows.appendRow({QStringLiteral("D1"), QStringLiteral("苹果"), 1, 2.5, 0});
    rows.appendRow({QStringLiteral("D2"), QStringLiteral("梨"), 2, 3.5, 0});
    BetweenFields fields(grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fields.window));
    QLineEdit &before = fields.before, &after = fields.after;
    QTableView* v = grid.view();
    // From any cell, the first as the last: the rows stay where they were.
    for (const QModelIndex& at : {v->model()->index(0, 0), v->model()->index(1, 4)}) {
        v->setFocus();
        v->setCurrentIndex(at);
        QTest::keyClick(v, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &after) << at.row() << "," << at.column();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), &before) << at.row() << "," << at.column();
        EXPECT_EQ(v->currentIndex().row(), at.row());
    }
}

TEST_F(GridTest, FlagColumnsShowCheckBoxes) {
    rows.appendRow({QStringLiteral("D1"), QStringLiteral("甲"), 1, 1, -1});
    rows.appendRow({QStringLiteral("D2"), QStringLiteral("乙"), 1, 1, 0});
    rows.appendRow({QStringLiteral("D3"), QStringLiteral("丙"), 1, 1, QVariant()});
    GridColumn flag = grid.column(4);
    flag.checkBox = true;
    grid.setColumn(4, flag);
    GridModel* m = grid.model();
    EXPECT_EQ(m->data(m->index(0, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(m->index(1, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m->data(m->index(2, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(m->data(m->index(0, 4), Qt::DisplayRole).isValid());
    // Read-only grid: the box cannot be changed; an editable one stores -1 / 0.
    EXPECT_FALSE(m->setData(m->index(1, 4), Qt::Checked, Qt::CheckStateRole));
    rows.setEditable(true);
    grid.setReadOnly(false);
    EXPECT_TRUE(m->setData(m->index(1, 4), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(rows.value(1, 4).toLongLong(), -1);
}

// A column's cell editor is part of its description: the grid's own passes (widths, fitting,
// visibility, the width pass after rows are read, another column changed) keep it. A fixed
// pick list offers its items only, and shows a value held that is not among them until
// another is chosen.
TEST_F(GridTest, ACellEditorStaysThroughTheGridsPasses) {
    rows.appendRow({QStringLiteral("D1"), QStringLiteral("丙"), 1, 2.5, 0});
    rows.setEditable(true);
    grid.setReadOnly(false);
    GridColumn name = grid.column(1);
    name.editor = GridColumn::Editor::pickList({QStringLiteral("甲"), QStringLiteral("乙")}, true);
    grid.setColumn(1, name);
    grid.setCellEditor(3, GridColumn::Editor::spin());
    grid.resize(500, 200);
    grid.show();
    const std::vector<std::pair<const char*, std::function<void()>>> passes = {
        {"shown", [] {}},
        {"a width", [this] { grid.setColumnWidth(1, 150, true); }},
        {"hidden and shown",
         [this] {
             grid.setColumnVisible(1, false);
             grid.setColumnVisible(1, true);
         }},
        {"fitted", [this] { grid.setAutoFitColWidths(true); }},
        {"rows read",
         [this] {
             rows.appendRow({QStringLiteral("D2"), QStringLiteral("甲"), 2, 3, 0});
         }},
        {"another column", [this] { grid.setFooterSum(2); }},
        {"sorted", [this] { grid.titleClick(0); }},
    };
    for (const auto& [pass, run] : passes) {
        SCOPED_TRACE(pass);
        run();
        auto* box = qobject_cast<QComboBox*>(CellEditors::open(grid, 0, 1));
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(CellEditors::items(*box), QStringList({"丙", "甲", "乙"}));
        EXPECT_EQ(box->currentText(), QStringLiteral("丙"));
        CellEditors::press(box, Qt::Key_Return);
        EXPECT_EQ(rows.value(grid.sourceRow(0), 1).toString(), QStringLiteral("丙"));
        EXPECT_TRUE(qobject_cast<GridSpinBox*>(CellEditors::open(grid, 0, 3)));
        CellEditors::close(grid);
    }
    // Choosing another item writes it.
    auto* box = qobject_cast<QComboBox*>(CellEditors::open(grid, 0, 1));
    ASSERT_TRUE(box);
    box->setCurrentIndex(2);
    CellEditors::press(box, Qt::Key_Return);
    EXPECT_EQ(rows.value(grid.sourceRow(0), 1).toString(), QStringLiteral("乙"));
}

// Moving to a cell of another row (a click) while a cell is edited hands the editor's text on
// and makes that cell current, without opening an editor beside it: only Enter goes on.
TEST_F(GridTest, MovingToAnotherRowWhileEditingStopsInTheCellMovedTo) {
    rows.appendRow({QStringLiteral("D1"), QStringLiteral("甲"), 1, 2.5, 0});
    rows.appendRow({QStringLiteral("D2"), QStringLiteral("乙"), 2, 3, 0});
    rows.setEditable(true);
    grid.setReadOnly(false);
    grid.show();
    QWidget* editor = CellEditors::open(grid, 0, 1);
    ASSERT_TRUE(editor);
    CellEditors::type(editor, QStringLiteral("丙"));
    grid.view()->selectionModel()->setCurrentIndex(grid.model()->index(1, 1), QItemSelectionModel::ClearAndSelect);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rows.value(0, 1).toString(), QStringLiteral("丙"));
    EXPECT_EQ(grid.view()->currentIndex(), grid.model()->index(1, 1));
    EXPECT_FALSE(CellEditors::current(grid));
}

TEST_F(GridTest, FindDialogMovesToNextMatchAndSaysWhenThereIsNone) {
    const QStringList names = {QStringLiteral("青苹果"), QStringLiteral("香蕉"), QStringLiteral("红苹果"),
                               QStringLiteral("Apple")};
    for (int i = 0; i < names.size(); ++i)
        rows.appendRow({QStringLiteral("苹果-%1").arg(i), names[i], i, 0, 0});
    grid.setCurrentRow(0);
    GridFindDialog* find = grid.findDialog();
    find->refreshColumns();
    find->textEdit->setText(QStringLiteral("苹果"));
    find->columnBox->setCurrentIndex(find->columnBox->findText(QStringLiteral("品名")));
    EXPECT_TRUE(find->findNextClick());
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(find->findNextClick()); // wraps to the first row
    EXPECT_EQ(grid.currentRow(), 0);

    // All columns: 单号 holds 苹果 in every row.
    EXPECT_TRUE(grid.findNext(QStringLiteral("苹果"), -1));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_TRUE(grid.findNext(QStringLiteral("apple"), 1));
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_FALSE(grid.findNext(QStringLiteral("apple"), 1, false, true));
    EXPECT_FALSE(grid.findNext(QStringLiteral("苹"), 1, true));

    prompt.expectMessage(QStringLiteral("找不到“葡萄”。"));
    find->textEdit->setText(QStringLiteral("葡萄"));
    EXPECT_FALSE(find->findNextClick());
    EXPECT_EQ(grid.currentRow(), 3);
}

TEST(GridValue, DisplayFormats) {
    struct Case {
        QVariant value;
        const char* format;
        const char* text;
    };
    const std::vector<Case> cases = {
        {1234.5678, "", "1234.5678"},
        {0.1 + 0.2, "", "0.3"},
        {1234.5678, "#,##0.00", "1,234.57"},
        {-1234567.005, "#,##0.00", "-1,234,567.01"},
        {2.5, "0.00", "2.50"},
        {2.5, "#,##0.##", "2.5"},
        {0.004, "0.00", "0.00"},
        {0.25, "#.##", ".25"},
        {12, "0件", "12件"},
        {QVariant::fromValue(Currency::fromRaw(-5)), "0.000", "-0.001"},
        {QVariant(), "0.00", ""},
        {QStringLiteral("2026-12-15 08:05:09"), "yyyy-mm-dd", "2026-12-15"},
        {QStringLiteral("2026-12-15 08:05:09"), "yyyy/mm/dd hh:nn", "2026/12/15 08:05"},
        {QDate(2026, 1, 2), "", "2026-01-02"},
        {QStringLiteral("不是日期"), "yyyy-mm-dd", "不是日期"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridValue::displayText(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.format << " " << c.value.toString().toStdString();
}

using GridQueryTest = PromptFixture;

TEST_F(GridQueryTest, GridFollowsQueryAndQueryFollowsGrid) {
    QTemporaryDir dir;
    db::Connection conn;
    conn.open(dir.filePath(QStringLiteral("t.mdb")), QStringLiteral("k"), true);
    conn.exec(QStringLiteral("CREATE TABLE 采购明细表 (单号 TEXT, 本次总额 REAL, 有效 INTEGER)"));
    for (int i = 0; i < 6; ++i)
        conn.exec(
            QStringLiteral("INSERT INTO 采购明细表 VALUES ('JH%1', %2, %3)").arg(i).arg(i * 1.5).arg(i % 2 ? -1 : 0));
    db::Query q(&conn);
    q.setSql(QStringLiteral("SELECT * FROM 采购明细表 ORDER BY 单号"));
    q.Open();

    DBGridEh grid;
    grid.setQuery(&q);
    grid.createColumnsFromSource();
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.currentRow(), 0);

    q.setRecNo(3);
    EXPECT_EQ(grid.currentRow(), 3);
    grid.setCurrentRow(5);
    EXPECT_EQ(q.RecNo(), 5);

    // A cell changed in memory is drawn again on any row, not only the current one.
    RedrawSpy redraw(grid);
    q.setCachedValue(2, QStringLiteral("有效"), qint64(-1));
    EXPECT_TRUE(redraw.covers(2, 2));
    EXPECT_EQ(grid.cellText(2, 2), QStringLiteral("-1"));
    EXPECT_EQ(q.RecNo(), 5);

    grid.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(grid.cellText(grid.currentRow(), 0), QStringLiteral("JH5"));
    q.First();
    EXPECT_EQ(grid.cellText(grid.currentRow(), 0), QStringLiteral("JH0"));
    EXPECT_EQ(grid.currentRow(), 5);

    // Reopening with another statement keeps the user's column layout; rows are read again,
    // in the statement's order: the title sort held for the rows it sorted, its arrow goes.
    grid.moveColumn(2, 0);
    grid.setColumnWidth(0, 140);
    q.Close();
    q.setSql(QStringLiteral("SELECT * FROM 采购明细表 WHERE 有效 <> 0 ORDER BY 单号"));
    q.Open();
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnPosition(2), 0);
    EXPECT_EQ(grid.view()->horizontalHeader()->sectionSize(0), 140);
    EXPECT_EQ(columnTexts(grid, 0), QStringList({"JH1", "JH3", "JH5"}));
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_FALSE(grid.view()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid.sourceRow(grid.currentRow()), q.RecNo());
    // So does running the same statement again.
    grid.sortByColumn(1, Qt::DescendingOrder);
    ASSERT_EQ(columnTexts(grid, 0), QStringList({"JH5", "JH3", "JH1"}));
    q.Close();
    q.Open();
    EXPECT_EQ(columnTexts(grid, 0), QStringList({"JH1", "JH3", "JH5"}));
    EXPECT_FALSE(grid.view()->horizontalHeader()->isSortIndicatorShown());
    q.Close();
    EXPECT_EQ(grid.rowCount(), 0);
}

} // namespace
