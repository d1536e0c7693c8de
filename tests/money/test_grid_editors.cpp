// The windows that edit table rows in a grid check what is typed into a cell against the
// kind its column is declared with: a value the column cannot hold is refused with one
// message naming the column, the cell keeps its value and nothing is written; a date typed
// in any form the program reads is stored as its canonical text.
#include "core/TForm1.h"
#include "core/THumanManger.h"
#include "money/TQCGuDing.h"
#include "money/TQCMoneyATM.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/TableRowSource.h"
#include "purchasing/TJiaGe_Edit.h"
#include "support/ProgramFixture.h"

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

} // namespace
