// A cell still open, with what was typed in its editor, when a button of a grid that edits
// stored rows acts on them, or the window closes: the catalogue editors (categories, product
// names) and the bill of materials of the product editor. What was typed is in the row the button
// or the close writes, and never in the row a button adds; Esc in the cell drops it. Each case
// clicks the shown window's button or close box, or types its key, as a user does.
#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "purchasing/TJiaGe_Edit.h"
#include "purchasing/TLeibie_Form.h"
#include "purchasing/TPinMing_Form.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
}

enum class Catalogue { Categories, Names };
enum class Action { Save, Add, Close, CloseBox, Esc };

struct Case {
    Catalogue catalogue;
    Action action;
};

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    const char* catalogues[] = {"Categories", "Names"};
    const char* actions[] = {"Save", "Add", "Close", "CloseBox", "Esc"};
    return std::string(catalogues[int(info.param.catalogue)]) + "_" + actions[int(info.param.action)];
}

class OpenCellCatalogues : public ProgramFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        execute(QStringLiteral("INSERT INTO 类别表 (类别名, 类别码) VALUES ('水果', 'A'), ('蔬菜', 'B')"));
        execute(QStringLiteral("INSERT INTO 品名表 (类别名, 品名) VALUES ('水果', '苹果'), ('蔬菜', '白菜')"));
        if (GetParam().catalogue == Catalogue::Categories) {
            auto* c = Forms::get<TLeibie_Form>();
            c->SqlText = QStringLiteral("select 类别名,类别码 from 类别表 ");
            w = c;
            table = QStringLiteral("类别表");
            field = QStringLiteral("类别名");
        } else {
            w = Forms::get<TPinMing_Form>();
            table = QStringLiteral("品名表");
            field = QStringLiteral("品名");
        }
        w->open();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // The typed column of the stored rows, in ID order.
    std::string stored() {
        return rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(field, table)).join(u',').toStdString();
    }
    // The column as the grid holds it, row by row.
    std::string held() {
        TableRowSource* r = w->rows();
        QStringList out;
        for (int i = 0; i < r->rowCount(); ++i)
            out << r->value(i, r->fieldIndex(field)).toString();
        return out.join(u',').toStdString();
    }
    CatalogGridForm* w = nullptr;
    QString table, field;
};

} // namespace

TEST_P(OpenCellCatalogues, WhatIsTypedIsWrittenIntoItsOwnRow) {
    DBGridEh& grid = *w->DBGridEh1;
    ASSERT_EQ(grid.rowCount(), 2);
    QWidget* editor = CellEditors::open(grid, 1, grid.columnByField(field)); // the second stored row
    ASSERT_TRUE(editor);
    CellEditors::type(editor, QStringLiteral("干果"));
    const std::string first =
        rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID LIMIT 1").arg(field, table)).value(0).toStdString();

    switch (GetParam().action) {
    case Action::Save:
        click(w->ToolButton3);
        EXPECT_EQ(stored(), first + ",干果");
        break;
    case Action::Add:
        // The row typed into is written before the new one is added; the new one is empty.
        click(w->ToolButton1);
        EXPECT_EQ(held(), first + ",干果,");
        EXPECT_EQ(stored(), first + ",干果");
        break;
    case Action::Close:
    case Action::CloseBox:
        // 关闭, or the window's close box: the close writes the row being edited.
        if (GetParam().action == Action::Close)
            click(w->ToolButton5);
        else
            w->windowHandle()->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored(), first + ",干果");
        break;
    case Action::Esc: {
        // Esc ends the edit in the cell, the row as it was, and the window stays; the next Esc
        // closes it with nothing written.
        const std::string was = held();
        CellEditors::escape(editor);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(CellEditors::current(grid), nullptr);
        EXPECT_EQ(held(), was);
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored(), was);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, OpenCellCatalogues,
    ::testing::Values(Case{Catalogue::Categories, Action::Save}, Case{Catalogue::Categories, Action::Add},
                      Case{Catalogue::Categories, Action::Close}, Case{Catalogue::Categories, Action::CloseBox},
                      Case{Catalogue::Categories, Action::Esc}, Case{Catalogue::Names, Action::Save},
                      Case{Catalogue::Names, Action::Add}, Case{Catalogue::Names, Action::Close},
                      Case{Catalogue::Names, Action::CloseBox}, Case{Catalogue::Names, Action::Esc}),
    nameOf);

namespace {

class OpenCellBillOfMaterials : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名, 单位, 进价, 单价, 批发价, 默认折扣) VALUES "
                               "(1, 'X', '礼盒', '个', 20, 30, 25, 1), (2, 'A', '苹果', '个', 2, 3, 3, 1), "
                               "(3, 'B', '盒子', '只', 1, 2, 2, 1)"));
        execute(QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 品名, 数量) VALUES ('X', 'A', '苹果', 3), "
                               "('X', 'B', '盒子', 1)"));
        w = Forms::get<TJiaGe_Edit>();
        w->editProduct(QStringLiteral("X"));
        w->LaiyuanButtonClick();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    std::string stored() {
        return rows(QStringLiteral("SELECT 商品编号, 数量 FROM 商品来源表 WHERE 成品编号 = 'X' ORDER BY 编号"))
            .join(u',')
            .toStdString();
    }
    TJiaGe_Edit* w = nullptr;
};

} // namespace

// 保存, 刷新 and 删除 of the panel with a quantity still in its cell's editor: the quantity is
// written to its component before the button acts.
TEST_F(OpenCellBillOfMaterials, TheTypedQuantityIsWrittenBeforeTheButtonActs) {
    struct Step {
        QPushButton* button;
        const char* typed;
        const char* after;
    };
    const Step steps[] = {{w->FlatButton2, "5", "A|5,B|1"}, {w->FlatButton3, "6", "A|6,B|1"}};
    DBGridEh& grid = *w->DBGridEh2;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button->text().toStdString());
        QWidget* editor = CellEditors::open(grid, 0, grid.columnByField(QStringLiteral("数量")));
        ASSERT_TRUE(editor);
        CellEditors::type(editor, QString::fromUtf8(s.typed));
        click(s.button);
        EXPECT_EQ(stored(), s.after);
    }
    // The component typed into is the current one, and goes; the other keeps its quantity.
    QWidget* editor = CellEditors::open(grid, 0, grid.columnByField(QStringLiteral("数量")));
    ASSERT_TRUE(editor);
    CellEditors::type(editor, QStringLiteral("7"));
    click(w->FlatButton4);
    EXPECT_EQ(stored(), "B|1");
    EXPECT_EQ(w->components()->rowCount(), 1);
}

// The window closed by its close box with a quantity still in its cell: the quantity is written to
// its component. One the component cannot take keeps the window open with it.
TEST_F(OpenCellBillOfMaterials, TheCloseWritesTheTypedQuantity) {
    DBGridEh& grid = *w->DBGridEh2;
    const int column = grid.columnByField(QStringLiteral("数量"));
    QWidget* editor = CellEditors::open(grid, 0, column);
    ASSERT_TRUE(editor);
    CellEditors::press(editor, Qt::Key_Delete); // emptied
    prompt.expectMessage(QStringLiteral("数量必须为数字。"));
    w->windowHandle()->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prompt.messages(), QStringList{QStringLiteral("数量必须为数字。")});
    EXPECT_EQ(stored(), "A|3,B|1");

    editor = CellEditors::open(grid, 0, column);
    ASSERT_TRUE(editor);
    CellEditors::type(editor, QStringLiteral("8"));
    w->windowHandle()->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(), "A|8,B|1");
}
