// The windows that edit table rows in a grid check what is typed into a cell against the
// kind its column is declared with: a value the column cannot hold is refused with one
// message naming the column, the cell keeps its value and nothing is written; a date typed
// in any form the program reads is stored as its canonical text. The cell editors the
// windows give their columns (pick lists, spin cells) are the ones a user opens, also after
// the grid's own passes.
#include "core/TDaoRu.h"
#include "core/TForm1.h"
#include "core/THumanManger.h"
#include "core/frames/LineTable.h"
#include "inventory/TDiaobo_ADD.h"
#include "money/TAdd_shouzhi.h"
#include "money/TQCGuDing.h"
#include "money/TQCKeHu.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSpinBox.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/TableRowSource.h"
#include "platform/grid/XlsWriter.h"
#include "purchasing/TJiaGe_Edit.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TPinMing_Form.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <functional>

// Readable values in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
static void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isValid() ? v.typeName() : "invalid") << ' ' << '"' << v.toString().toStdString() << '"';
}

namespace {

// A grid editor opened on one stored row: its grid, the row's source index and its save.
struct Editor {
    DBGridEh* grid = nullptr;
    int row = -1;
    std::function<void()> save;
};

// The grid's source row whose field holds key.
int rowOf(DBGridEh* grid, const char* field, const QVariant& key) {
    const RowSource* rows = grid->dataSource();
    const int f = rows->fieldIndex(QString::fromUtf8(field));
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->value(r, f).toString() == key.toString())
            return r;
    return -1;
}

class GridEditors : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->LoginQuanxian = QString(100, u'1');
        execute(QStringLiteral("INSERT INTO 员工资料表 (ID, 工号, 姓名, 出生日期, 工资, 可登录) VALUES "
                               "(2, 'E02', '王五', '1980-01-02', 3000, -1)"));
        execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名) VALUES (1, '001', '礼盒')"));
        execute(QStringLiteral("INSERT INTO 商品来源表 (编号, 成品编号, 商品编号, 品名, 数量) VALUES "
                               "(7, '001', '002', '梨', 3)"));
        execute(QStringLiteral("INSERT INTO 固定资产表 (ID, 资产编号, 资产名称, 资产数量, 购置日期) VALUES "
                               "(5, 'G01', '货架', 2, '2020-05-06')"));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 0 WHERE 编号 = 1"));
    }

public:
    Editor staff() {
        auto* w = Forms::get<THumanManger>();
        w->open();
        return {w->DBGridEh1, rowOf(w->DBGridEh1, "ID", 2), [w] { w->ToolButton4Click(); }};
    }
    Editor components() {
        auto* w = Forms::get<TJiaGe_Edit>();
        w->editProduct(QStringLiteral("001"));
        w->LaiyuanButtonClick();
        return {w->DBGridEh2, rowOf(w->DBGridEh2, "编号", 7), [w] { w->FlatButton2Click(); }};
    }
    Editor assets() {
        auto* w = Forms::get<TQCGuDing>();
        w->open();
        return {w->DBGridEh1, rowOf(w->DBGridEh1, "ID", 5), [w] { w->ToolButton4Click(); }};
    }
    Editor accounts() {
        auto* w = Forms::get<TQCMoneyATM>();
        w->open();
        return {w->DBGridEh1, rowOf(w->DBGridEh1, "编号", 1), [w] { w->ToolButton3Click(); }};
    }

protected:
    // Types text into the row's cell of field, as the grid's cell editor hands it over.
    static bool type(const Editor& e, const char* field, const QString& text) {
        const int c = e.grid->columnByField(QString::fromUtf8(field));
        int shown = 0;
        while (e.grid->sourceRow(shown) != e.row)
            ++shown;
        return e.grid->model()->setData(e.grid->model()->index(shown, c), text, Qt::EditRole);
    }

    TForm1* f = nullptr;
};

TEST_F(GridEditors, EveryGridEditorRefusesWhatItsColumnCannotHoldAndStoresDatesCanonically) {
    using Open = Editor (GridEditors::*)();
    const struct Case {
        Open open;
        const char* table;
        const char* where;
        const char* field;
        const char* typed;
        const char* refusal; // null: accepted
        const char* stored;  // quote() of the stored value once saved
    } cases[] = {
        {&GridEditors::staff, "员工资料表", "ID = 2", "出生日期", "下个月", "字段[出生日期]的值[下个月]不是日期。",
         "'1980-01-02'"},
        {&GridEditors::staff, "员工资料表", "ID = 2", "出生日期", "1990-3-9", nullptr, "'1990-03-09'"},
        {&GridEditors::staff, "员工资料表", "ID = 2", "出生日期", "1990/3/9 8:05", nullptr, "'1990-03-09 08:05:00'"},
        {&GridEditors::staff, "员工资料表", "ID = 2", "工资", "很多", "字段[工资]的值[很多]不是数字。", "3000.0"},
        {&GridEditors::staff, "员工资料表", "ID = 2", "工资", "3500.25", nullptr, "3500.25"},
        {&GridEditors::components, "商品来源表", "编号 = 7", "数量", "3箱", "字段[数量]的值[3箱]不是数字。", "3.0"},
        {&GridEditors::assets, "固定资产表", "ID = 5", "购置日期", "下个月", "字段[购置日期]的值[下个月]不是日期。",
         "'2020-05-06'"},
        {&GridEditors::assets, "固定资产表", "ID = 5", "购置日期", "2023/12/1", nullptr, "'2023-12-01'"},
        {&GridEditors::assets, "固定资产表", "ID = 5", "资产数量", "1.5", "字段[资产数量]的值[1.5]不是整数。", "2"},
        {&GridEditors::accounts, "现金银行表", "编号 = 1", "金额", "一百", "字段[金额]的值[一百]不是数字。", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 <- %3")
                         .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.field), QString::fromUtf8(c.typed))
                         .toStdString());
        const QString read =
            QStringLiteral("SELECT quote(%1) FROM %2 WHERE %3")
                .arg(QString::fromUtf8(c.field), QString::fromUtf8(c.table), QString::fromUtf8(c.where));
        const Editor e = (this->*c.open)();
        ASSERT_GE(e.row, 0);
        const int field = e.grid->dataSource()->fieldIndex(QString::fromUtf8(c.field));
        const QVariant before = e.grid->dataSource()->value(e.row, field);
        if (c.refusal)
            prompt.expectMessage(QString::fromUtf8(c.refusal));
        EXPECT_EQ(type(e, c.field, QString::fromUtf8(c.typed)), c.refusal == nullptr);
        EXPECT_EQ(prompt.remaining(), 0) << "refused as it was typed";
        if (c.refusal) {
            EXPECT_EQ(e.grid->dataSource()->value(e.row, field), before) << "the cell keeps its value";
        }
        e.save();
        EXPECT_EQ(scalar(read), QString::fromUtf8(c.stored));
    }
}

// What else was typed into the row stays to be saved beside the refused cell.
TEST_F(GridEditors, ARefusedCellLeavesTheRowInEditWithTheRestOfItsChanges) {
    const Editor e = staff();
    type(e, "工号", QStringLiteral("E77"));
    prompt.expectMessage(QStringLiteral("字段[出生日期]的值[下个月]不是日期。"));
    type(e, "出生日期", QStringLiteral("下个月"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 工号 || '|' || 出生日期 FROM 员工资料表 WHERE ID = 2")),
              QStringLiteral("E02|1980-01-02"));
    type(e, "出生日期", QStringLiteral("1990/3/9"));
    e.save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 工号 || '|' || 出生日期 FROM 员工资料表 WHERE ID = 2")),
              QStringLiteral("E77|1990-03-09"));
}

// A window whose grid has a column with its own cell editor: how it is opened (with a row to
// edit), refreshed (its rows read again, and the grid's width pass after them) and closed.
struct Window {
    const char* name;
    DBGridEh* grid;
    std::function<void()> open;
    std::function<void()> refresh;
    std::function<void()> close;
};

class CellEditorWindows : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->LoginQuanxian = QString(100, u'1');
        execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 IN ('部门', '职位', '仓库', '规格', '费用名称', "
                               "'费用备注', '备注')"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('部门', '销售部'), ('部门', '仓储部'), "
                               "('职位', '店长'), ('仓库', '一仓'), ('仓库', '二仓'), ('规格', '大'), "
                               "('费用名称', '水电'), ('费用名称', '房租'), ('费用备注', '月付'), ('备注', '赠品')"));
        execute(QStringLiteral("DELETE FROM 供应商表"));
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G2', '乙'), ('G1', '甲')"));
        execute(QStringLiteral("DELETE FROM 类别表"));
        execute(QStringLiteral("INSERT INTO 类别表 (类别名) VALUES ('水果'), ('干货')"));
        execute(QStringLiteral("DELETE FROM 品名表"));
        execute(QStringLiteral("INSERT INTO 品名表 (品名, 类别名) VALUES ('苹果', '水果')"));
        execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名) VALUES (1, '001', '礼盒')"));
        execute(QStringLiteral("INSERT INTO 客户表 (客户编号, 客户类型, 客户名称) VALUES ('K01', '会员', '丁')"));
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 供应商编号, 商品类别, 品名, 进价, 单价, 数量, "
                               "库存上限, 库存下限) VALUES ('一仓', 'P1', 'G1', '水果', '苹果', 1, 2, 3, 9, 1)"));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 0 WHERE 编号 = 1"));
    }

    // A window of its kind, the default close.
    template <class W> static Window window(const char* name, DBGridEh* grid, std::function<void()> refresh) {
        W* w = Forms::get<W>();
        return {name, grid, [w] { w->open(); }, std::move(refresh), [w] { w->close(); }};
    }
    // A document window's line, added as a picker adds one.
    static void addLine(LineTable& t, const QString& moved = {}) {
        const int row = t.append();
        t.set(row, QStringLiteral("商品编号"), QStringLiteral("001"));
        t.set(row, QStringLiteral("pinming"), QStringLiteral("礼盒"));
        if (!moved.isEmpty())
            t.set(row, moved, 5);
        t.post(row);
    }

    // A document window, opened with a line to edit (add adds one) and refreshed by a line more.
    template <class W> static Window withLines(const char* name, std::function<void()> add) {
        W* w = Forms::get<W>();
        Window d = window<W>(name, w->DBGridEh1, add);
        d.open = [w, add] {
            w->open();
            if (w->MemTableEh1->rowCount() == 0)
                add();
        };
        return d;
    }

public:
    Window staff() {
        auto* w = Forms::get<THumanManger>();
        return window<THumanManger>("人员管理", w->DBGridEh1, [w] { w->ToolButton5Click(); });
    }
    Window customers() {
        auto* w = Forms::get<TQCKeHu>();
        return window<TQCKeHu>("期初客户", w->DBGridEh1, [w] { w->ToolButton5Click(); });
    }
    Window stock() {
        auto* w = Forms::get<TQCKuCun>();
        w->Generated = true; // no reminder on closing
        return window<TQCKuCun>("期初库存", w->DBGridEh1, [w] { w->ToolButton5Click(); });
    }
    Window accounts() {
        auto* w = Forms::get<TQCMoneyATM>();
        return window<TQCMoneyATM>("期初现金银行", w->DBGridEh1, [w] { w->ToolButton4Click(); });
    }
    Window names() {
        auto* w = Forms::get<TPinMing_Form>();
        return window<TPinMing_Form>("商品品名", w->DBGridEh1, [w] { w->ToolButton4Click(); });
    }
    Window voucher() {
        auto* w = Forms::get<TAdd_shouzhi>();
        return withLines<TAdd_shouzhi>("收支单", [w] { w->ToolButton1Click(); });
    }
    Window purchase() {
        auto* w = Forms::get<TJinHuoDan>();
        return withLines<TJinHuoDan>("进货单", [w] { addLine(*w->MemTableEh1); });
    }
    Window transfer() {
        auto* w = Forms::get<TDiaobo_ADD>();
        return withLines<TDiaobo_ADD>("调拨单", [w] { addLine(*w->MemTableEh1, QStringLiteral("moveshuliang")); });
    }
    Window import() {
        auto* w = Forms::get<TDaoRu>();
        XlsWriter x;
        x.setSheetName(QStringLiteral("供应商"));
        x.setText(0, 0, QStringLiteral("商号"));
        x.setText(0, 1, QStringLiteral("商名"));
        const QString path = folder() + QStringLiteral("/suppliers.xls");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(x.workbook());
        file.close();
        Window d = window<TDaoRu>("导入", w->DBGridEh1, [w] { w->FlatComboBox6Exit(); });
        d.open = [w, path] {
            w->open();
            if (w->FileName.isEmpty()) {
                w->FlatComboBox6->setCurrentText(QStringLiteral("供应商表"));
                w->FlatComboBox6Exit();
                EXPECT_TRUE(w->chooseWorkbook(path));
            }
        };
        return d;
    }

    // The design column titled title; -1 when none.
    static int columnTitled(const DBGridEh& grid, const char* title) {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.column(c).caption() == QString::fromUtf8(title))
                return c;
        return -1;
    }

    TForm1* f = nullptr;
};

// Every column a window gives a pick list or a spin box opens that editor in the shown window,
// and still does after a width change, a refresh of the rows and a close and reopen with the
// grid layout restored.
TEST_F(CellEditorWindows, TheColumnsEditorIsTheOneTheUserOpensThroughEveryPassOfTheGrid) {
    enum class Editor { Typed, Fixed, Spin }; // a drop-down taking typed text, one of its items only, a spin box
    const struct Case {
        Window (CellEditorWindows::*window)();
        const char* column;
        Editor editor;
        QStringList items;
    } cases[] = {
        {&CellEditorWindows::staff, "部门", Editor::Typed, {"销售部", "仓储部"}},
        {&CellEditorWindows::staff, "职位", Editor::Typed, {"店长"}},
        {&CellEditorWindows::staff, "性别", Editor::Fixed, {"男", "女"}},
        {&CellEditorWindows::customers, "客户类型", Editor::Fixed, {"普通", "会员"}},
        {&CellEditorWindows::stock, "仓库", Editor::Fixed, {"一仓", "二仓"}},
        {&CellEditorWindows::stock, "供应商编号", Editor::Typed, {"G2", "G1"}},
        {&CellEditorWindows::stock, "商品类别", Editor::Typed, {"水果", "干货"}},
        {&CellEditorWindows::stock, "品名", Editor::Typed, {"苹果"}},
        {&CellEditorWindows::stock, "规格", Editor::Typed, {"大"}},
        {&CellEditorWindows::voucher, "费用名称", Editor::Typed, {"水电", "房租"}},
        {&CellEditorWindows::voucher, "费用备注", Editor::Typed, {"月付"}},
        {&CellEditorWindows::voucher, "收入金额", Editor::Spin, {}},
        {&CellEditorWindows::voucher, "支出金额", Editor::Spin, {}},
        {&CellEditorWindows::names, "类别名", Editor::Typed, {"水果", "干货"}},
        {&CellEditorWindows::import, "源数据字段", Editor::Typed, {"商名", "商号"}},
        {&CellEditorWindows::purchase, "备注", Editor::Typed, {"赠品"}},
        {&CellEditorWindows::accounts, "金额", Editor::Spin, {}},
        {&CellEditorWindows::transfer, "移动数量", Editor::Spin, {}},
    };
    for (const Case& c : cases) {
        const Window w = (this->*c.window)();
        DBGridEh& grid = *w.grid;
        const int column = columnTitled(grid, c.column);
        ASSERT_GE(column, 0) << w.name << " " << c.column;
        auto expect = [&](const char* pass) {
            SCOPED_TRACE(QStringLiteral("%1 %2, %3")
                             .arg(QString::fromUtf8(w.name), QString::fromUtf8(c.column), QString::fromUtf8(pass))
                             .toStdString());
            ASSERT_GT(grid.rowCount(), 0);
            QWidget* editor = CellEditors::open(grid, 0, column);
            ASSERT_TRUE(editor) << "no editor opened";
            if (c.editor == Editor::Spin) {
                EXPECT_TRUE(qobject_cast<GridSpinBox*>(editor)) << editor->metaObject()->className();
            } else {
                auto* box = qobject_cast<QComboBox*>(editor);
                ASSERT_TRUE(box) << editor->metaObject()->className();
                EXPECT_EQ(box->isEditable(), c.editor == Editor::Typed);
                EXPECT_EQ(CellEditors::items(*box), c.items);
            }
            CellEditors::close(grid);
        };
        w.open();
        // A hidden column (the purchase's 备注) is shown first, as a restored layout shows it.
        grid.setColumnVisible(column, true);
        expect("shown");
        grid.setColumnWidth(column, grid.columnWidth(column) + 40, true);
        expect("after a width change");
        w.refresh();
        expect("after a refresh");
        w.close();
        w.open();
        expect("reopened");
        w.close();
    }
}

// A spin cell steps the amount it holds with its buttons' keys and hands it on with Enter. A
// text the window refuses (letters; a number written with an exponent, which the program does
// not read) is met with the window's own message and stays in the open cell to be corrected,
// the cell keeping its value, in the shown window and after each pass of its grid; an emptied
// cell holds 0.
TEST_F(CellEditorWindows, SpinCellsStepTheirAmountAndKeepTheWindowsChecks) {
    const struct Case {
        Window (CellEditorWindows::*window)();
        const char* column;
        const char* field;
        const char* stepped;                            // the cell after Up, Up, Down from its start
        std::function<QString(const QString&)> refusal; // the message of a refused text
    } cases[] = {
        {&CellEditorWindows::voucher, "收入金额", "danjia", "1",
         [](const QString&) { return QStringLiteral("金额必须是数字!"); }},
        {&CellEditorWindows::accounts, "金额", "金额", "1",
         [](const QString& typed) { return QStringLiteral("字段[金额]的值[%1]不是数字。").arg(typed); }},
        {&CellEditorWindows::transfer, "移动数量", "moveshuliang", "6",
         [](const QString&) { return QStringLiteral("移动数量必须是数字!"); }},
    };
    for (const Case& c : cases) {
        const Window w = (this->*c.window)();
        SCOPED_TRACE(w.name);
        DBGridEh& grid = *w.grid;
        const int column = columnTitled(grid, c.column);
        w.open();
        const RowSource* rows = grid.dataSource();
        const int field = rows->fieldIndex(QString::fromUtf8(c.field));
        const int row = grid.sourceRow(0);
        const auto cell = [&] { return GridValue::displayText(rows->value(row, field)); };
        QWidget* editor = CellEditors::open(grid, 0, column);
        ASSERT_TRUE(qobject_cast<GridSpinBox*>(editor));
        for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
            CellEditors::press(editor, key);
        CellEditors::press(editor, Qt::Key_Return);
        EXPECT_EQ(cell(), QString::fromUtf8(c.stepped));

        QString held = QString::fromUtf8(c.stepped);
        int n = 10; // the corrections typed: 11, 12, ...
        const auto refuseThenCorrect = [&](const char* pass) {
            SCOPED_TRACE(pass);
            auto* spin = qobject_cast<GridSpinBox*>(CellEditors::open(grid, 0, column));
            ASSERT_TRUE(spin);
            for (const QString& typed : {QStringLiteral("xyz"), QStringLiteral("1e12")}) {
                SCOPED_TRACE(typed.toStdString());
                prompt.expectMessage(c.refusal(typed));
                CellEditors::type(spin, typed); // over the cell's text, which is selected
                CellEditors::press(spin, Qt::Key_Return);
                EXPECT_EQ(prompt.remaining(), 0);
                ASSERT_EQ(CellEditors::current(grid), spin) << "the cell stays open";
                EXPECT_EQ(grid.view()->currentIndex(), grid.model()->index(0, column));
                EXPECT_EQ(spin->text(), typed);
                EXPECT_EQ(cell(), held);
            }
            held = QString::number(++n);
            CellEditors::type(spin, held);
            CellEditors::press(spin, Qt::Key_Return);
            EXPECT_EQ(cell(), held);
            CellEditors::close(grid);
        };
        refuseThenCorrect("shown");
        grid.setColumnWidth(column, grid.columnWidth(column) + 40, true);
        refuseThenCorrect("after a width change");
        w.refresh();
        held = cell(); // the accounts read again drop the row's edit not yet written
        refuseThenCorrect("after a refresh");
        w.close();
        w.open();
        held = cell();
        refuseThenCorrect("reopened");

        // Emptied, the cell holds 0.
        editor = CellEditors::open(grid, 0, column);
        ASSERT_TRUE(editor);
        CellEditors::press(editor, Qt::Key_Backspace);
        CellEditors::press(editor, Qt::Key_Return);
        EXPECT_EQ(cell(), QStringLiteral("0"));
        CellEditors::close(grid);
        w.close();
    }
    // The account's amount was written as emptied.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 编号 = 1")), QStringLiteral("0"));
}

} // namespace
