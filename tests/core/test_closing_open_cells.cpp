// Windows closed while a cell of their grid is still open, with what was typed in its editor: the
// close hands the cell's text on first, as a button's action does, so that it ends where the
// window keeps what its close keeps (its stored row, or its line for the next showing), and a
// text the cell refuses is said once and keeps the window open with the cell. The program's
// exit closes every shown window so; one that refuses keeps the program on, unless another
// program ends it (the update program), which nothing stops.
#include "core/TDaoRu.h"
#include "core/TForm1.h"
#include "core/THumanManger.h"
#include "core/TTypeForm.h"
#include "inventory/TCaiZhuangForm.h"
#include "inventory/TDiaobo_ADD.h"
#include "inventory/TDiaobo_SelectPro.h"
#include "inventory/TSelectProduct2Pandian.h"
#include "inventory/Tpandian_add.h"
#include "money/TAdd_shouzhi.h"
#include "money/TQCKuCun.h"
#include "money/TSaoMiaoForm.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableQuerySource.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/TableRowSource.h"
#include "purchasing/TJinHuoDan.h"
#include "purchasing/TJinHuoTuiBox.h"
#include "sales/TSalesBox.h"
#include "sales/TSalesTable.h"
#include "sales/TSalesTemp.h"
#include "sales/TSalesTuiBox.h"
#include "support/CellEditors.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>

namespace {

enum class Window {
    Staff,
    Import,
    ScanList,
    OpeningStock,
    Purchase,
    PurchaseReturn,
    CashSale,
    CreditSale,
    SalesReturn,
    CashRegister,
    Stocktaking,
    Transfer,
    Assembly,
    Voucher
};

std::string nameOf(const ::testing::TestParamInfo<Window>& info) {
    const char* names[] = {"Staff",          "Import",   "ScanList",   "OpeningStock", "Purchase",
                           "PurchaseReturn", "CashSale", "CreditSale", "SalesReturn",  "CashRegister",
                           "Stocktaking",    "Transfer", "Assembly",   "Voucher"};
    return names[int(info.param)];
}

// The lot of the given ID added by the picker's 添  加 (its line clicked first), the picker then
// closed.
template <class Picker> void pickLot(Picker* picker, qint64 id) {
    db::Query& q = *picker->ADOQuery1;
    for (q.First(); !q.Eof() && q.asInteger(QStringLiteral("ID")) != id; q.Next()) {
    }
    picker->FlatButton2Click();
    picker->close();
}

// The quick entry of a document window: the code typed into its box and the box's button clicked.
void quickEntry(QComboBox* lookup, QLineEdit* code, const QString& text) {
    lookup->setCurrentIndex(lookup->findText(QStringLiteral("商品编号")));
    code->setText(text);
    for (QToolButton* b : code->findChildren<QToolButton*>())
        if (b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button in the code box";
}

// A program with a warehouse A仓 beside 本仓库, products and their stock lots, a supplier, staff,
// an option list and two scans.
class ClosingFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->JianzhangDone = true;
        f->LoginQuanxian = QString(100, u'1');
        f->DanhaoLength = QStringLiteral("4");
        f->PosCangku = QStringLiteral("本仓库");
        f->PosPriceCol = QStringLiteral("单价");
        f->MinDiscount = QStringLiteral("0.5");
        f->PosNoPrint = true;
        f->PosDirectEdit = true;
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', 'A仓'), ('客户名称', '散客')"));
        execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G01', '甲商行')"));
        execute(QStringLiteral("INSERT INTO 员工资料表 (ID, 工号, 姓名, 部门) VALUES (2, 'E02', '小李', '销售部')"));
        // X is made of 3 A and 1 B.
        execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 单位, 进价, 单价) VALUES ('P1', '货', '个', 5, 8), "
                               "('X', '礼盒', '个', 20, 30), ('A', '苹果', '个', 2, 3), ('B', '盒子', '只', 1, 1.5)"));
        execute(
            QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 数量) VALUES ('X', 'A', 3), ('X', 'B', 1)"));
        execute(
            QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 进货单号, 商品编号, 品名, 单位, 数量, 进价, 单价, 会员价, "
                           "批发价, 默认折扣, 提成率, 特价, 入库时间) VALUES "
                           "(1, '本仓库', 'JH1', 'P1', '货', '个', 10, 5, 8, 7, 6, 1, 0.1, 0, '2024-01-02'), "
                           "(2, 'A仓', 'JH2', 'A', '苹果', '个', 50, 2, 3, 3, 3, 1, 0, 0, '2024-01-03'), "
                           "(3, 'A仓', 'JH3', 'B', '盒子', '只', 5, 1, 1.5, 1.5, 1.5, 1, 0, 0, '2024-01-04')"));
        execute(QStringLiteral(
            "INSERT INTO 单据扫描记录表 (单号, 类别, 备注, 文件名) VALUES ('D1', '发票', '无', 'a.jpg'), "
            "('D2', '发票', '无', 'b.jpg')"));
    }

    // Shows w as the active window.
    static void activate(TForm* w) {
        w->open();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The shown row of the source row whose column c holds id.
    static int rowShown(DBGridEh& grid, int c, qint64 id) {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.dataSource()->value(grid.sourceRow(r), c).toLongLong() == id)
                return r;
        ADD_FAILURE() << "no row " << id;
        return 0;
    }

    TForm1* f = nullptr;
};

} // namespace

class ClosingWithAnOpenCell : public ClosingFixture, public ::testing::WithParamInterface<Window> {
protected:
    // What differs between the windows: the cell typed into, what it takes and refuses, and
    // where the close leaves what it took.
    struct Harness {
        TForm* window = nullptr;
        DBGridEh* grid = nullptr;
        int row = 0; // the shown row typed into
        QString field;
        QString typed;                 // a text the cell takes
        QString refused, refusal;      // one it refuses and its message; empty: none
        std::function<QString()> kept; // the field of that row where the close keeps it
        QStringList told;              // what the window's own close says once it has closed
        QString keptAfter;             // what kept() holds after the close, when not the typed text
    };

    void SetUp() override {
        ClosingFixture::SetUp();
        switch (GetParam()) {
        case Window::Staff: {
            auto* w = Forms::get<THumanManger>();
            activate(w);
            h = {w,
                 w->DBGridEh1,
                 rowShown(*w->DBGridEh1, 0, 2),
                 QStringLiteral("出生日期"),
                 QStringLiteral("1990-05-04"),
                 QStringLiteral("下个月"),
                 QStringLiteral("字段[出生日期]的值[下个月]不是日期。"),
                 [this] { return scalar(QStringLiteral("SELECT 出生日期 FROM 员工资料表 WHERE ID = 2")); },
                 {},
                 {}};
            break;
        }
        case Window::Import: {
            auto* w = Forms::get<TDaoRu>();
            activate(w);
            w->FlatComboBox6->setCurrentText(QStringLiteral("供应商表"));
            w->FlatComboBox6Exit();
            ASSERT_GT(w->Mapping->rowCount(), 0);
            // The mapping is the window's own, made again at its next showing.
            h = {w,
                 w->DBGridEh1,
                 0,
                 QStringLiteral("duiying"),
                 QStringLiteral("名称"),
                 {},
                 {},
                 [w] { return w->Mapping->value(w->DBGridEh1->sourceRow(0), 1).toString(); },
                 {},
                 {}};
            break;
        }
        case Window::ScanList: {
            auto* w = Forms::get<TSaoMiaoForm>();
            activate(w);
            ASSERT_EQ(w->DBGrideh1->rowCount(), 2);
            const QString code =
                w->Notes->value(w->DBGrideh1->sourceRow(0), w->Notes->fieldIndex(QStringLiteral("单号"))).toString();
            h = {w,
                 w->DBGrideh1,
                 0,
                 QStringLiteral("备注"),
                 QStringLiteral("已核对"),
                 {},
                 {},
                 [this, code] {
                     return scalar(QStringLiteral("SELECT 备注 FROM 单据扫描记录表 WHERE 单号 = :p1"), {code});
                 },
                 {},
                 {}};
            break;
        }
        case Window::OpeningStock: {
            auto* w = Forms::get<TQCKuCun>();
            activate(w);
            h = {w,
                 w->DBGridEh1,
                 rowShown(*w->DBGridEh1, 0, 1),
                 QStringLiteral("数量"),
                 QStringLiteral("12"),
                 QStringLiteral("abc"),
                 QStringLiteral("字段[数量]的值[abc]不是数字。"),
                 [this] { return scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")); },
                 // Its close reminds of the opening-stock steps, once the rows are written.
                 {QStringLiteral(
                     "提醒：您没有使用[自动生成期初商品]功能，如果已录入完库存或新增了库存商品，建议使用该功能，"
                     "这样就不用在期初商品录入里面再手动录入。")},
                 {}};
            break;
        }
        case Window::Purchase:
            document(Forms::get<TJinHuoDan>());
            break;
        case Window::PurchaseReturn:
            document(Forms::get<TJinHuoTuiBox>());
            break;
        case Window::CashSale:
            document(Forms::get<TSalesBox>());
            break;
        case Window::CreditSale:
            document(Forms::get<TSalesTemp>());
            break;
        case Window::SalesReturn:
            document(Forms::get<TSalesTuiBox>());
            break;
        case Window::CashRegister: {
            auto* w = Forms::get<TSalesTable>();
            activate(w);
            w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(QStringLiteral("商品编号")));
            w->RzButtonEdit2->setText(QStringLiteral("P1"));
            w->RzButtonEdit2KeyPressEnter();
            lines(w, w->DBGridEh1, QStringLiteral("shuliang"), QStringLiteral("3"),
                  QStringLiteral("12345678901234567890"), QStringLiteral("数额超出范围。"));
            // Its close empties the sale: what it keeps is no line.
            h.kept = [w] { return QString::number(w->MemTableEh1->rowCount()); };
            h.keptAfter = QStringLiteral("0");
            break;
        }
        case Window::Stocktaking: {
            auto* w = Forms::get<Tpandian_add>();
            activate(w);
            w->ToolButton9Click();
            pickLot(Forms::get<TSelectProduct2Pandian>(), 2);
            activate(w);
            lines(w, w->DBGridEh1, QStringLiteral("pandianshu"), QStringLiteral("12"), QStringLiteral("abc"),
                  QStringLiteral("数量必须为数字。"));
            break;
        }
        case Window::Transfer: {
            auto* w = Forms::get<TDiaobo_ADD>();
            activate(w);
            w->FlatComboBox2->setCurrentText(QStringLiteral("本仓库"));
            w->ToolButton9Click();
            pickLot(Forms::get<TDiaobo_SelectPro>(), 2);
            activate(w);
            lines(w, w->DBGridEh1, QStringLiteral("moveshuliang"), QStringLiteral("3"), QStringLiteral("abc"),
                  QStringLiteral("移动数量必须是数字!"));
            break;
        }
        case Window::Assembly: {
            auto* w = Forms::get<TCaiZhuangForm>();
            activate(w);
            w->FlatComboBox1->setCurrentText(QStringLiteral("A仓"));
            w->RzPageControl1->setCurrentIndex(1);
            w->RzButtonEdit2->setText(QStringLiteral("X"));
            lines(w, w->Z_DBGridEh, QStringLiteral("shuliang"), QStringLiteral("6"), {}, {});
            break;
        }
        case Window::Voucher: {
            auto* w = Forms::get<TAdd_shouzhi>();
            activate(w);
            QTest::mouseClick(w->ToolButton1, Qt::LeftButton); // 增加一行
            CellEditors::close(*w->DBGridEh1);
            lines(w, w->DBGridEh1, QStringLiteral("danjia"), QStringLiteral("50"), QStringLiteral("abc"),
                  QStringLiteral("金额必须是数字!"));
            break;
        }
        }
    }

    // A document window shown with one line of P1 from its quick entry.
    template <class W> void document(W* w) {
        activate(w);
        quickEntry(w->RzComboBox1, w->RzButtonEdit2, QStringLiteral("P1"));
        ASSERT_EQ(w->MemTableEh1->rowCount(), 1);
        lines(w, w->DBGridEh1, QStringLiteral("shuliang"), QStringLiteral("3"), QStringLiteral("12345678901234567890"),
              QStringLiteral("数额超出范围。"));
    }

    // The first line of a document window's lines, kept for its next showing.
    void lines(DocumentWindow* w, DBGridEh* grid, const QString& field, const QString& typed, const QString& refused,
               const QString& refusal) {
        h = {w, grid, 0, field, typed, refused, refusal, [w, field] { return w->MemTableEh1->text(0, field); }, {}, {}};
    }

    QWidget* typeIntoCell(const QString& text) {
        QWidget* editor = CellEditors::open(*h.grid, h.row, h.grid->columnByField(h.field));
        if (editor)
            CellEditors::type(editor, text);
        return editor;
    }

    Harness h;
};

// The close box with a refused text in the cell keeps the window open, the cell's message said
// once and nothing else; with a text the cell takes, the window closes and keeps it, its own
// close saying what it says.
TEST_P(ClosingWithAnOpenCell, TheCloseBoxKeepsWhatWasTyped) {
    ASSERT_TRUE(h.grid);
    const QString before = h.kept();
    if (!h.refused.isEmpty()) {
        ASSERT_TRUE(typeIntoCell(h.refused));
        prompt.expectMessage(h.refusal);
        h.window->windowHandle()->close();
        EXPECT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(prompt.remaining(), 0);
        EXPECT_TRUE(h.window->isVisible());
        EXPECT_EQ(h.kept(), before);
        CellEditors::close(*h.grid);
    }
    QWidget* editor = typeIntoCell(h.typed);
    ASSERT_TRUE(editor);
    for (const QString& said : h.told)
        prompt.expectMessage(said);
    h.window->windowHandle()->close();
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_EQ(CellEditors::current(*h.grid), nullptr) << "an editor left open in the hidden window";
    EXPECT_EQ(h.kept(), h.keptAfter.isEmpty() ? h.typed : h.keptAfter);
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosingWithAnOpenCell,
                         ::testing::Values(Window::Staff, Window::Import, Window::ScanList, Window::OpeningStock,
                                           Window::Purchase, Window::PurchaseReturn, Window::CashSale,
                                           Window::CreditSale, Window::SalesReturn, Window::CashRegister,
                                           Window::Stocktaking, Window::Transfer, Window::Assembly, Window::Voucher),
                         nameOf);

namespace {

// The program's exit with two windows shown: the option-list editor with a value typed over
// another and not yet written (its row not left), and a voucher with an amount it refuses still
// in its cell.
class ProgramExit : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('单位', '个')"));
        options = Forms::get<TTypeForm>();
        options->Leibie = QStringLiteral("单位");
        activate(options);
        QWidget* cell = CellEditors::open(*options->DBGridEh1, 0, 0);
        ASSERT_TRUE(cell);
        CellEditors::type(cell, QStringLiteral("只"));
        CellEditors::press(cell, Qt::Key_Return);
        ASSERT_EQ(unit(), "个") << "not written before the exit";
        f->show();
        voucher = Forms::get<TAdd_shouzhi>();
        activate(voucher);
        QTest::mouseClick(voucher->ToolButton1, Qt::LeftButton); // 增加一行
        CellEditors::close(*voucher->DBGridEh1);
        amount = CellEditors::open(*voucher->DBGridEh1, 0, voucher->DBGridEh1->columnByField(QStringLiteral("danjia")));
        ASSERT_TRUE(amount);
        CellEditors::type(amount, QStringLiteral("abc"));
        prompt.expectMessage(QStringLiteral("金额必须是数字!"));
    }
    std::string unit() {
        return scalar(QStringLiteral("SELECT group_concat(下拉值) FROM 属性设置表 WHERE 类别 = '单位'")).toStdString();
    }
    std::string inLine() { return voucher->MemTableEh1->text(0, QStringLiteral("danjia")).toStdString(); }

    TTypeForm* options = nullptr;
    TAdd_shouzhi* voucher = nullptr;
    QWidget* amount = nullptr;
};

} // namespace

// 退出系统 closes every shown window by its own close, the option list writing its value; the
// voucher refuses the amount in its cell, said once, and stays before the user with the cell open
// and its text, the main window open too: the program goes on. Corrected, the exit ends it.
TEST_F(ProgramExit, ARefusedTextStopsTheExitBeforeTheUser) {
    f->menuItem(QStringLiteral("MenuItem7"))->trigger();
    EXPECT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_FALSE(AppExit::requested());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(voucher->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), voucher, 5000);
    ASSERT_EQ(CellEditors::current(*voucher->DBGridEh1), amount);
    EXPECT_EQ(GridDelegate::editorText(amount), QStringLiteral("abc"));
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(unit(), "只");

    CellEditors::type(amount, QStringLiteral("50"));
    f->menuItem(QStringLiteral("MenuItem7"))->trigger();
    EXPECT_TRUE(AppExit::requested());
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(voucher->isVisible());
    EXPECT_EQ(inLine(), "50");
}

// Ended by another program (the update program), nobody may be there to answer: every window
// closes whatever it holds, the refused amount said once and dropped, the option list's value
// written.
TEST_F(ProgramExit, AnEndAskedByAnotherProgramIsNotStopped) {
    f->closeRegardless();
    EXPECT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.remaining(), 0);
    EXPECT_TRUE(AppExit::requested());
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(voucher->isVisible());
    EXPECT_EQ(CellEditors::current(*voucher->DBGridEh1), nullptr);
    EXPECT_EQ(inLine(), "0");
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(unit(), "只");
}
