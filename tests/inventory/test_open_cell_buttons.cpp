// A cell of the lines still open, with what was typed in its editor, when a button of the
// stocktaking, transfer or assembly window acts on the lines: the typed figure reaches its own
// line before the button acts (the save writes it, the print and export show it, a picked lot
// comes in beside it, a deleted or cleared line leaves nothing behind to fall into another),
// and a figure the line refuses is said once and the button does nothing (the cell ending as
// Enter ends it). Each case clicks the shown window's button as a user does.
#include "core/TForm1.h"
#include "inventory/TCaiZhuangForm.h"
#include "inventory/TCaiZhuangMange.h"
#include "inventory/TCaiZhuang_LOOK.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TDiaobo_SelectPro.h"
#include "inventory/TSelectKucunPro.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "inventory/Tpandian_add.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridSpinBox.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

enum class Window { Stocktaking, Transfer, Disassembly, Assembly };
enum class Action { Pick, PickInOpenPicker, Delete, Clear, Save, Print, Preview, Export, RefusedClear, RefusedSave };

struct Case {
    Window window;
    Action action;
};

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    const char* windows[] = {"Stocktaking", "Transfer", "Disassembly", "Assembly"};
    const char* actions[] = {"Pick", "PickInOpenPicker", "Delete", "Clear", "Save", "Print", "Preview", "Export", "RefusedClear",
                             "RefusedSave"};
    return std::string(windows[int(info.param.window)]) + "_" + actions[int(info.param.action)];
}

// A template of one band per line: its code, "=", and the figure the user types.
QByteArray linesTemplate(const QString& field) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxMasterData Name="MasterData1" Height="20" Top="0" Width="700" DataSetName="SalesMainDB">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="300" Height="20" Text='[SalesMainDB."商品编号"]=[SalesMainDB."%1"]'/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(field)
        .toUtf8();
}

// Makes the lot of the given ID the picker query's current row, as a click on its line does.
void goToLot(db::Query& q, qint64 id) {
    for (q.First(); !q.Eof() && q.asInteger(QStringLiteral("ID")) != id; q.Next()) {
    }
}

} // namespace

class OpenCellButtons : public ProgramFixture, public ::testing::WithParamInterface<Case> {
protected:
    // What differs between the windows: how their lines are filled, the cell typed into and
    // the buttons, the save's questions and the rows it writes.
    struct Harness {
        DocumentWindow* window = nullptr;
        DBGridEh* grid = nullptr;
        const char* field = nullptr;   // the cell typed into, on line 0
        QStringList before;            // the figure of that field on each line before typing
        const char* typed = nullptr;   // a figure the line takes
        const char* refused = nullptr; // one it refuses, with its message; null: none
        const char* refusal = nullptr;
        QToolButton *del = nullptr, *clear = nullptr, *print = nullptr, *preview = nullptr, *exportRtf = nullptr;
        QPushButton* save = nullptr;
        QString* templateFile = nullptr;
        QWidget* picker = nullptr;      // the lot picker; null: none
        QToolButton* choose = nullptr;  // 选择商品, which opens it
        std::function<void()> addPicked; // one more lot added by the picker's 添  加
        QString picked;                 // the picked line's code and figure, "P3=4"
        std::function<void()> expectSave; // the questions and messages of the save
        std::function<QStringList()> written; // what the save wrote, to compare
        QStringList writtenTyped;             // ... after a save of the typed figure
    };

    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 = '仓库'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', 'A仓'), ('仓库', 'B仓'), "
                               "('仓库', 'C仓')"));
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 单位, 数量, 进价, 单价) VALUES "
                               "(1, 'A仓', 'P1', '苹果', '个', 10, 3, 5), (2, 'A仓', 'P2', '梨', '个', 7, 2, 4), "
                               "(3, 'C仓', 'P3', '桃', '个', 4, 1, 2), (4, 'A仓', 'A', '苹果', '个', 50, 2, 3), "
                               "(5, 'A仓', 'B', '盒子', '只', 5, 1, 1.5), (6, 'B仓', 'X', '礼盒', '个', 10, 20, 30)"));
        // X is made of 3 A and 1 B.
        execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号, 品名, 单位, 进价, 单价) VALUES "
                               "(11, 'X', '礼盒', '个', 20, 30), (12, 'A', '苹果', '个', 2, 3), "
                               "(13, 'B', '盒子', '只', 1, 1.5)"));
        execute(
            QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 数量) VALUES ('X', 'A', 3), ('X', 'B', 1)"));
        switch (GetParam().window) {
        case Window::Stocktaking:
            stocktaking();
            break;
        case Window::Transfer:
            transfer();
            break;
        case Window::Disassembly:
        case Window::Assembly:
            assembly(GetParam().window == Window::Disassembly);
            break;
        }
        w.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
    }

    LineTable& lines() { return *w.window->MemTableEh1; }
    static std::string joined(const QStringList& l) { return l.join(u',').toStdString(); }
    // The field typed into, line by line.
    QStringList figures() {
        QStringList out;
        for (int r = 0; r < lines().rowCount(); ++r)
            out << lines().text(r, QString::fromUtf8(w.field));
        return out;
    }
    // Each line as the templates print it.
    QStringList printed() {
        QStringList out;
        for (int r = 0; r < lines().rowCount(); ++r)
            out << lines().text(r, QStringLiteral("商品编号")) + u'=' + lines().text(r, QString::fromUtf8(w.field));
        return out;
    }
    // Opens line 0's cell and types text into it, leaving the editor open.
    QWidget* typeIntoCell(const char* text) {
        QWidget* editor = CellEditors::open(*w.grid, 0, w.grid->columnByField(QString::fromUtf8(w.field)));
        if (editor)
            CellEditors::type(editor, QString::fromUtf8(text));
        return editor;
    }
    static void click(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
    }
    // An editor still open is handed on (as the next save would hand it): it must not fall
    // into a line it was not typed into.
    QStringList figuresOnceHandedOn() {
        w.grid->commitEditor();
        return figures();
    }

    void stocktaking() {
        auto* doc = Forms::get<Tpandian_add>();
        auto* picker = Forms::get<TSelectProduct2Pandian>();
        doc->open();
        doc->ToolButton9Click();
        auto addLot = [picker](qint64 id) {
            goToLot(*picker->ADOQuery1, id);
            picker->FlatButton2Click();
        };
        addLot(1);
        addLot(2);
        picker->close();
        w.window = doc;
        w.grid = doc->DBGridEh1;
        w.field = "pandianshu";
        w.before = {"10", "7"};
        w.typed = "12";
        w.refused = "abc";
        w.refusal = "数量必须为数字。";
        w.del = doc->ToolButton8;
        w.clear = doc->ToolButton2;
        w.print = doc->ToolButton3;
        w.preview = doc->ToolButton5;
        w.exportRtf = doc->ToolButton1;
        w.save = doc->SpeedButton1;
        w.templateFile = &f->PandianFile;
        w.picker = picker;
        w.choose = doc->ToolButton9;
        w.addPicked = [picker] {
            goToLot(*picker->ADOQuery1, 3);
            click(picker->FlatButton2);
        };
        w.picked = QStringLiteral("P3=4");
        w.expectSave = [this] {
            prompt.answerQuestion(true, QStringLiteral("确认无误吗?")).expectMessage(QStringLiteral("操作完成!"));
        };
        w.written = [this] {
            return rows(QStringLiteral("SELECT 'lot', ID, 数量 FROM 库存表 WHERE ID IN (1, 2) UNION ALL "
                                       "SELECT 'line', 商品ID, 盘点数 FROM 盘点明细记录表 ORDER BY 1, 2"));
        };
        w.writtenTyped = {"line|1|12", "line|2|7", "lot|1|12", "lot|2|7"};
    }

    void transfer() {
        auto* doc = Forms::get<TDiaobo_ADD>();
        auto* picker = Forms::get<TDiaobo_SelectPro>();
        doc->open();
        doc->FlatComboBox2->setCurrentText(QStringLiteral("B仓"));
        doc->ToolButton9Click();
        auto addLot = [picker](qint64 id) {
            goToLot(*picker->ADOQuery1, id);
            picker->FlatButton2Click();
        };
        addLot(1);
        addLot(3);
        picker->close();
        w.window = doc;
        w.grid = doc->DBGridEh1;
        w.field = "moveshuliang";
        w.before = {"10", "4"};
        w.typed = "3";
        w.refused = "abc";
        w.refusal = "移动数量必须是数字!";
        w.del = doc->ToolButton8;
        w.clear = doc->ToolButton2;
        w.print = doc->ToolButton3;
        w.preview = doc->ToolButton5;
        w.save = doc->SpeedButton1;
        w.templateFile = &f->DiaoboFile;
        w.picker = picker;
        w.choose = doc->ToolButton9;
        w.addPicked = [picker] {
            goToLot(*picker->ADOQuery1, 2);
            click(picker->FlatButton2);
        };
        w.picked = QStringLiteral("P2=7");
        w.expectSave = [this] {
            prompt.answerQuestion(true, QStringLiteral("向[B仓]仓库共移动[7]件商品，确认无误吗？"))
                .expectMessage(QStringLiteral("操作完成!"));
        };
        w.written = [this] {
            return rows(QStringLiteral("SELECT 'lot', ID, 数量 FROM 库存表 WHERE ID IN (1, 3) UNION ALL "
                                       "SELECT 'line', 商品ID, 调拨数 FROM 调拨明细表 ORDER BY 1, 2"));
        };
        w.writtenTyped = {"line|1|3", "line|3|4", "lot|1|7", "lot|3|0"};
    }

    void assembly(bool apart) {
        auto* doc = Forms::get<TCaiZhuangForm>();
        doc->open();
        doc->FlatComboBox1->setCurrentText(QStringLiteral("A仓"));
        if (apart) {
            doc->RzPageControl1->setCurrentIndex(0);
            doc->RzButtonEdit1ButtonClick();
            auto* picker = Forms::get<TSelectKucunPro>();
            goToLot(*picker->ADOQuery1, 6);
            picker->FlatButton2Click();
            picker->close();
        } else {
            doc->RzPageControl1->setCurrentIndex(1);
            doc->RzButtonEdit2->setText(QStringLiteral("X"));
        }
        w.window = doc;
        w.grid = apart ? doc->C_DBGridEh : doc->Z_DBGridEh;
        w.field = "shuliang";
        w.before = {"3", "1"};
        w.typed = "6";
        w.del = doc->ToolButton8;
        w.clear = doc->ToolButton2;
        w.print = doc->ToolButton3;
        w.preview = doc->ToolButton5;
        w.exportRtf = doc->ToolButton1;
        w.save = doc->SpeedButton1;
        w.templateFile = &f->CaizhuangFile;
        w.expectSave = [this, apart] {
            prompt.answerQuestion(true, apart ? QStringLiteral("确认执行拆开操作吗？") : QStringLiteral("确认执行组装操作吗？"))
                .expectMessage(QStringLiteral("操作完毕!"));
        };
        // Taken apart, the components enter A仓 as new lots; put together, their lots lose
        // the lines' quantities.
        w.written = [this] {
            return rows(QStringLiteral("SELECT 'lot', 商品编号, 数量 FROM 库存表 WHERE 商品编号 IN ('A', 'B') UNION ALL "
                                       "SELECT 'line', 商品编号, 数量 FROM 拆装记录明细表 ORDER BY 1, 2, 3"));
        };
        w.writtenTyped = apart ? QStringList{"line|A|6", "line|B|1", "lot|A|6", "lot|A|50", "lot|B|1", "lot|B|5"}
                               : QStringList{"line|A|6", "line|B|1", "lot|A|44", "lot|B|4"};
    }

    TForm1* f = nullptr;
    Harness w;
};

TEST_P(OpenCellButtons, WhatIsTypedReachesItsOwnLineBeforeTheButtonActs) {
    ASSERT_EQ(joined(figures()), joined(w.before));
    const Action action = GetParam().action;
    const bool refusing = action == Action::RefusedClear || action == Action::RefusedSave;
    ASSERT_TRUE(!refusing || w.refused);
    if (action == Action::Print || action == Action::Preview || action == Action::Export) {
        *w.templateFile = QStringLiteral("lines.fr3");
        QFile t(dataFile(QStringLiteral("lines.fr3")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(linesTemplate(QString::fromUtf8(w.field)));
    }
    // The picker open already, from lots picked before, and the window active again.
    if (action == Action::PickInOpenPicker) {
        click(w.choose);
        ASSERT_TRUE(w.picker->isVisible());
        w.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
    }
    QWidget* editor = typeIntoCell(refusing ? w.refused : w.typed);
    ASSERT_TRUE(editor);
    QStringList typed = w.before;
    typed[0] = QString::fromUtf8(w.typed);
    const QStringList nothingWritten = w.written();

    switch (action) {
    case Action::Pick:
    case Action::PickInOpenPicker: {
        if (action == Action::Pick) {
            click(w.choose);
            ASSERT_TRUE(w.picker->isVisible());
        } else {
            // The user goes over to the picker's window, which takes the keyboard.
            w.picker->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.picker));
        }
        w.addPicked();
        ASSERT_EQ(lines().rowCount(), 3);
        EXPECT_EQ(joined(figuresOnceHandedOn()), joined(typed + QStringList{w.picked.section(u'=', 1)}));
        EXPECT_EQ(printed().last().toStdString(), w.picked.toStdString());
        break;
    }
    case Action::Delete:
        // The line typed into is the current one, and goes; the other keeps its figure.
        click(w.del);
        EXPECT_EQ(joined(figuresOnceHandedOn()), joined(w.before.mid(1)));
        break;
    case Action::Clear:
        click(w.clear);
        EXPECT_EQ(lines().rowCount(), 0);
        EXPECT_EQ(CellEditors::current(*w.grid), nullptr);
        EXPECT_EQ(joined(figuresOnceHandedOn()), "");
        break;
    case Action::Save:
        w.expectSave();
        click(w.save);
        EXPECT_EQ(joined(w.written()), joined(w.writtenTyped));
        EXPECT_EQ(lines().rowCount(), 0);
        break;
    case Action::Print:
        prompt.answerExec(0, QStringLiteral("打印"));
        click(w.print);
        EXPECT_EQ(joined(figures()), joined(typed));
        break;
    case Action::Preview:
        prompt.answerExec(0, QStringLiteral("预览"));
        click(w.preview);
        EXPECT_EQ(joined(figures()), joined(typed));
        break;
    case Action::Export: {
        const QString path = folder() + QStringLiteral("/lines.doc");
        prompt.answerSaveFile(path, QStringLiteral("导出RTF文档"));
        click(w.exportRtf);
        EXPECT_EQ(joined(figures()), joined(typed));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray rtf = out.readAll();
        for (const QString& line : printed())
            EXPECT_TRUE(rtf.contains(line.toLatin1())) << line.toStdString() << "\n" << rtf.toStdString();
        break;
    }
    case Action::RefusedClear:
    case Action::RefusedSave:
    {
        // Said once; the button does nothing. The cell ends as Enter ends it: a spin cell stays
        // open with the text to be corrected, a text cell closes with the line's figure kept.
        const bool spin = qobject_cast<GridSpinBox*>(editor) != nullptr;
        prompt.expectMessage(QString::fromUtf8(w.refusal));
        click(action == Action::RefusedClear ? static_cast<QAbstractButton*>(w.clear) : w.save);
        EXPECT_EQ(joined(prompt.messages()), w.refusal);
        EXPECT_EQ(joined(figures()), joined(w.before));
        EXPECT_EQ(joined(w.written()), joined(nothingWritten));
        QWidget* open = CellEditors::current(*w.grid);
        if (spin) {
            if (open)
                EXPECT_EQ(GridDelegate::editorText(open).toStdString(), w.refused);
            else
                ADD_FAILURE() << "the spin cell was closed";
        } else {
            EXPECT_EQ(open, nullptr) << "the text cell was left open";
        }
        CellEditors::close(*w.grid);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, OpenCellButtons,
                         ::testing::Values(Case{Window::Stocktaking, Action::Pick},
                                           Case{Window::Stocktaking, Action::PickInOpenPicker},
                                           Case{Window::Stocktaking, Action::Delete},
                                           Case{Window::Stocktaking, Action::Clear},
                                           Case{Window::Stocktaking, Action::Save},
                                           Case{Window::Stocktaking, Action::Print},
                                           Case{Window::Stocktaking, Action::Preview},
                                           Case{Window::Stocktaking, Action::Export},
                                           Case{Window::Stocktaking, Action::RefusedClear},
                                           Case{Window::Stocktaking, Action::RefusedSave},
                                           Case{Window::Transfer, Action::Pick},
                                           Case{Window::Transfer, Action::PickInOpenPicker},
                                           Case{Window::Transfer, Action::Delete},
                                           Case{Window::Transfer, Action::Clear},
                                           Case{Window::Transfer, Action::Save},
                                           Case{Window::Transfer, Action::Print},
                                           Case{Window::Transfer, Action::Preview},
                                           Case{Window::Transfer, Action::RefusedClear},
                                           Case{Window::Transfer, Action::RefusedSave},
                                           Case{Window::Disassembly, Action::Delete},
                                           Case{Window::Disassembly, Action::Clear},
                                           Case{Window::Disassembly, Action::Save},
                                           Case{Window::Disassembly, Action::Print},
                                           Case{Window::Disassembly, Action::Preview},
                                           Case{Window::Disassembly, Action::Export},
                                           Case{Window::Assembly, Action::Delete},
                                           Case{Window::Assembly, Action::Clear},
                                           Case{Window::Assembly, Action::Save},
                                           Case{Window::Assembly, Action::Print},
                                           Case{Window::Assembly, Action::Preview},
                                           Case{Window::Assembly, Action::Export}),
                         nameOf);

namespace {

class OpenCellAssemblyView : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        execute(QStringLiteral("INSERT INTO 拆装记录表 (拆装类别, 单号, 日期, 商品编号, 品名, 数量, 进价, 单价, 存放仓库, "
                               "操作员) VALUES ('组装商品', 'CZ1', '2024-03-05', 'X', '礼盒', 1, 7, 12, 'A仓', '管理员')"));
        execute(QStringLiteral("INSERT INTO 拆装记录明细表 (拆装类别, 单号, 商品编号, 品名, 单位, 数量, 进价, 仓库, 库存ID) "
                               "VALUES ('组装商品', 'CZ1', 'A', '苹果', '个', 3, 2, 'A仓', 4), "
                               "('组装商品', 'CZ1', 'B', '盒子', '只', 1, 1, 'A仓', 5)"));
        auto* list = Forms::get<TCaiZhuangMange>();
        list->open();
        list->FlatButton1Click();
        view = Forms::get<TCaiZhuang_LOOK>();
        ASSERT_TRUE(view->isVisible());
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        f->CaizhuangFile = QStringLiteral("lines.fr3");
        QFile t(dataFile(QStringLiteral("lines.fr3")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(linesTemplate(QStringLiteral("shuliang")));
    }
    std::string quantities() {
        QStringList out;
        for (int r = 0; r < view->MemTableEh1->rowCount(); ++r)
            out << view->MemTableEh1->text(r, QStringLiteral("商品编号")) + u'=' +
                       view->MemTableEh1->text(r, QStringLiteral("shuliang"));
        return out.join(u',').toStdString();
    }
    TForm1* f = nullptr;
    TCaiZhuang_LOOK* view = nullptr;
};

} // namespace

// The view's copy takes changed quantities for its printout: one still in its cell's editor is
// in the export.
TEST_F(OpenCellAssemblyView, TheTypedQuantityIsPrinted) {
    DBGridEh& grid = *view->Z_DBGridEh;
    ASSERT_EQ(quantities(), "B=1,A=3"); // the last written first
    QWidget* editor = CellEditors::open(grid, 0, grid.columnByField(QStringLiteral("shuliang")));
    ASSERT_TRUE(editor);
    CellEditors::type(editor, QStringLiteral("2"));
    const QString path = folder() + QStringLiteral("/view.doc");
    prompt.answerSaveFile(path, QStringLiteral("导出RTF文档"));
    QTest::mouseClick(view->ToolButton9, Qt::LeftButton);
    EXPECT_EQ(quantities(), "B=2,A=3");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray rtf = out.readAll();
    EXPECT_TRUE(rtf.contains("B=2") && rtf.contains("A=3")) << rtf.toStdString();
    EXPECT_EQ(count(QStringLiteral("拆装记录明细表"), QStringLiteral("数量 = 2")), 0) << "the view changes no row";
}
