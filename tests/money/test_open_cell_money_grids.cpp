// A cell still open, with what was typed in its editor, when a button of an opening-balance
// editor acts on its rows: the typed value is in the row the button saves, and one the column
// refuses is said once while the button does nothing (no row added, saved or deleted), the cell
// ending as Enter ends it. A note typed into the scan list is written before the list is
// read again. Each case clicks the shown window's button as a user does.
#include "core/TForm1.h"
#include "money/TQCGongying.h"
#include "money/TQCGuDing.h"
#include "money/TQCKeHu.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "money/TQCShangPing.h"
#include "money/TSaoMiaoForm.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableQuerySource.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridSpinBox.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

enum class Editor { Suppliers, Stock, Products, Customers, Accounts, Assets };
enum class Action { Add, Save, RefusedAdd, RefusedSave, RefusedDelete, RefusedClose, RefusedPaste };

struct Case {
    Editor editor;
    Action action;
};

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    const char* editors[] = {"Suppliers", "Stock", "Products", "Customers", "Accounts", "Assets"};
    const char* actions[] = {"Add", "Save", "RefusedAdd", "RefusedSave", "RefusedDelete", "RefusedClose", "RefusedPaste"};
    return std::string(editors[int(info.param.editor)]) + "_" + actions[int(info.param.action)];
}

// What differs between the editors: the row stored before, the cell typed into and the buttons.
struct Design {
    const char* table;
    const char* key;
    const char* stored; // INSERT of the rows there before (the accounts' first is delivered)
    int row;            // the grid row typed into, whose key is 2
    const char* field;
    const char* typed;
    const char* refused; // null: the column takes any text
};

const Design& designOf(Editor e) {
    static const Design designs[] = {
        {"供应商表", "ID", "INSERT INTO 供应商表 (ID, 商号, 商名) VALUES (1, '001', '甲'), (2, '002', '乙')", 1,
         "联系人", "张三", nullptr},
        {"库存表", "ID",
         "INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 进价, 单价, 数量) VALUES (1, 'A仓', 'P1', '苹果', 3, 5, 10), "
         "(2, 'A仓', 'P2', '梨', 2, 4, 7)",
         1, "数量", "12", "abc"},
        {"商品表", "ID",
         "INSERT INTO 商品表 (ID, 商品编号, 品名, 进价, 单价) VALUES (1, 'P1', '苹果', 3, 5), (2, 'P2', '梨', 2, 4)", 1,
         "进价", "8", "abc"},
        {"客户表", "ID",
         "INSERT INTO 客户表 (ID, 客户编号, 客户类型, 客户名称, 积分) VALUES (1, '001', '普通', '丙', 0), "
         "(2, '002', '普通', '丁', 0)",
         1, "积分", "5", "abc"},
        {"现金银行表", "编号", "INSERT INTO 现金银行表 (编号, 帐号名称, 金额) VALUES (2, '银行', 0)", 1, "金额", "100",
         "abc"},
        {"固定资产表", "ID",
         "INSERT INTO 固定资产表 (ID, 资产编号, 资产名称, 资产数量) VALUES (1, '001', '电脑', 1), (2, '002', '桌子', 2)",
         1, "资产数量", "3", "abc"},
    };
    return designs[int(e)];
}

} // namespace

class OpenCellOpeningEditors : public ProgramFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        execute(QString::fromUtf8(d.stored));
        switch (GetParam().editor) {
        case Editor::Suppliers:
            table(Forms::get<TQCGongying>());
            break;
        case Editor::Stock:
            table(Forms::get<TQCKuCun>());
            break;
        case Editor::Products:
            table(Forms::get<TQCShangPing>());
            break;
        case Editor::Customers:
            table(Forms::get<TQCKeHu>());
            break;
        case Editor::Assets:
            table(Forms::get<TQCGuDing>());
            break;
        case Editor::Accounts: {
            auto* w = Forms::get<TQCMoneyATM>();
            window = w;
            grid = w->DBGridEh1;
            rows_ = w->ADOQuery1;
            add = w->ToolButton1;
            del = w->ToolButton2;
            save = w->ToolButton3;
            break;
        }
        }
        window->open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void table(OpeningEditor* w) {
        window = w;
        grid = w->DBGridEh1;
        rows_ = w->ADOQuery1;
        add = w->ToolButton1;
        del = w->ToolButton2;
        save = w->ToolButton4;
    }
    // The typed field of the stored row 2.
    std::string stored() {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 2")
                          .arg(QString::fromUtf8(d.field), QString::fromUtf8(d.table), QString::fromUtf8(d.key)))
            .toStdString();
    }
    int storedRows() { return count(QString::fromUtf8(d.table)); }
    static void click(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
    }

    const Design& d = designOf(GetParam().editor);
    TForm1* f = nullptr;
    TForm* window = nullptr;
    DBGridEh* grid = nullptr;
    EditableTable* rows_ = nullptr;
    QToolButton *add = nullptr, *del = nullptr, *save = nullptr;
};

TEST_P(OpenCellOpeningEditors, WhatIsTypedIsInTheRowTheButtonActsOn) {
    const Action action = GetParam().action;
    const bool refusing = action != Action::Add && action != Action::Save;
    ASSERT_TRUE(!refusing || d.refused);
    const int before = storedRows();
    const std::string was = stored();
    const QString text = QString::fromUtf8(refusing ? d.refused : d.typed);
    const int sourceRow = grid->sourceRow(d.row);
    const int field = rows_->fieldIndex(QString::fromUtf8(d.field));
    const std::string held = rows_->value(sourceRow, field).toString().toStdString();
    QWidget* editor = CellEditors::open(*grid, d.row, grid->columnByField(QString::fromUtf8(d.field)));
    ASSERT_TRUE(editor);
    CellEditors::type(editor, text);

    switch (action) {
    case Action::Add:
        // The row typed into is saved before the new one is added.
        click(add);
        EXPECT_EQ(stored(), d.typed);
        EXPECT_EQ(rows_->rowCount(), before + 1);
        break;
    case Action::Save:
        click(save);
        EXPECT_EQ(stored(), d.typed);
        EXPECT_EQ(rows_->state(), EditableTable::State::Browse);
        break;
    case Action::RefusedAdd:
    case Action::RefusedSave:
    case Action::RefusedDelete:
    case Action::RefusedClose:
    case Action::RefusedPaste: {
        const QString refusal =
            QStringLiteral("字段[") + QString::fromUtf8(d.field) + QStringLiteral("]的值[") + text + QStringLiteral("]不是数字。");
        const bool spin = qobject_cast<GridSpinBox*>(editor) != nullptr;
        prompt.expectMessage(refusal);
        if (action == Action::RefusedClose) {
            // The close box: the close saves the row being edited, so the refusal keeps it open.
            window->close();
            EXPECT_TRUE(window->isVisible());
        } else if (action == Action::RefusedPaste) {
            // 粘贴数据 of the grid's menu, a spreadsheet's row on the clipboard.
            QApplication::clipboard()->setText(QStringLiteral("31\r\n"));
            static_cast<OpeningEditor*>(window)->N2->trigger();
        } else {
            click(action == Action::RefusedAdd ? add : action == Action::RefusedSave ? save : del);
        }
        EXPECT_EQ(prompt.messages().join(u',').toStdString(), refusal.toStdString());
        EXPECT_EQ(rows_->rowCount(), before);
        EXPECT_EQ(rows_->value(sourceRow, field).toString().toStdString(), held);
        EXPECT_EQ(storedRows(), before);
        EXPECT_EQ(stored(), was);
        // The cell ends as Enter ends it: a spin cell stays open with the text to be
        // corrected, a text cell closes with the row's value kept.
        QWidget* open = CellEditors::current(*grid);
        if (spin) {
            if (open)
                EXPECT_EQ(GridDelegate::editorText(open).toStdString(), text.toStdString());
            else
                ADD_FAILURE() << "the spin cell was closed";
        } else {
            EXPECT_EQ(open, nullptr) << "the text cell was left open";
        }
        CellEditors::close(*grid);
        rows_->cancel();
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, OpenCellOpeningEditors,
                         ::testing::Values(Case{Editor::Suppliers, Action::Add}, Case{Editor::Suppliers, Action::Save},
                                           Case{Editor::Stock, Action::Add}, Case{Editor::Stock, Action::Save},
                                           Case{Editor::Stock, Action::RefusedAdd},
                                           Case{Editor::Stock, Action::RefusedSave},
                                           Case{Editor::Stock, Action::RefusedDelete},
                                           Case{Editor::Stock, Action::RefusedClose},
                                           Case{Editor::Stock, Action::RefusedPaste},
                                           Case{Editor::Products, Action::Add}, Case{Editor::Products, Action::Save},
                                           Case{Editor::Products, Action::RefusedAdd},
                                           Case{Editor::Products, Action::RefusedSave},
                                           Case{Editor::Customers, Action::Add},
                                           Case{Editor::Customers, Action::Save},
                                           Case{Editor::Customers, Action::RefusedAdd},
                                           Case{Editor::Customers, Action::RefusedSave},
                                           Case{Editor::Accounts, Action::Add}, Case{Editor::Accounts, Action::Save},
                                           Case{Editor::Accounts, Action::RefusedAdd},
                                           Case{Editor::Accounts, Action::RefusedSave},
                                           Case{Editor::Accounts, Action::RefusedDelete},
                                           Case{Editor::Accounts, Action::RefusedClose},
                                           Case{Editor::Assets, Action::Add}, Case{Editor::Assets, Action::Save},
                                           Case{Editor::Assets, Action::RefusedAdd},
                                           Case{Editor::Assets, Action::RefusedSave}),
                         nameOf);

namespace {

class OpenCellScanNotes : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        execute(QStringLiteral("INSERT INTO 单据扫描记录表 (单号, 类别, 备注, 文件名) VALUES ('D1', '发票', '无', 'a.jpg'), "
                               "('D2', '发票', '无', 'b.jpg')"));
        w = Forms::get<TSaoMiaoForm>();
        w->open();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    std::string notes() {
        return rows(QStringLiteral("SELECT 备注 FROM 单据扫描记录表 ORDER BY 编号")).join(u',').toStdString();
    }
    TSaoMiaoForm* w = nullptr;
};

} // namespace

// A note still in its cell's editor when a button of the list reads the rows again (刷新, 所有数据,
// 本月数据): it is written to its scan first.
TEST_F(OpenCellScanNotes, ANoteTypedIsWrittenBeforeTheListIsReadAgain) {
    DBGridEh& grid = *w->DBGrideh1;
    const int column = grid.columnByField(QStringLiteral("备注"));
    ASSERT_GE(column, 0);
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {w->ToolButton14, "刷新"}, {w->FlatButton7, "所有数据"}, {w->FlatButton6, "本月数据"}};
    int n = 0;
    for (const auto& [button, caption] : buttons) {
        SCOPED_TRACE(caption);
        ASSERT_EQ(grid.rowCount(), 2);
        const int row = grid.sourceRow(0);
        const QString code = w->Notes->value(row, w->Notes->fieldIndex(QStringLiteral("单号"))).toString();
        QWidget* editor = CellEditors::open(grid, 0, column);
        ASSERT_TRUE(editor);
        const QString note = QStringLiteral("已核对") + QString::number(++n);
        CellEditors::type(editor, note);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(scalar(QStringLiteral("SELECT 备注 FROM 单据扫描记录表 WHERE 单号 = :p1"), {code}).toStdString(),
                  note.toStdString())
            << notes();
    }
}
