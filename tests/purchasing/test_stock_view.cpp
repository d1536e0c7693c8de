// The stock product view: filled from the stock list's current lot, the cost covered by
// the rights, stepping through the stock list as it is shown (buttons and Ctrl with the
// arrow keys), the product editor for the lot's product, and the lot's labels.
#include "support/OneLineTemplate.h"
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "inventory/TKuCunForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/report/Report.h"
#include "purchasing/TEdit_product_Form.h"
#include "purchasing/TJiaGeForm.h"
#include "purchasing/TJiaGe_Edit.h"
#include "purchasing/TSelectGongYingShang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class StockViewTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->LoginQuanxian = QString(100, u'1');
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 进价, 单价) VALUES ('P1', '苹果', 8, 12), "
                               "('P2', '梨', 4, 6)"));
        lot(1, "J1", "P1", "苹果", 8, 30);
        lot(2, "J2", "P2", "梨", 4, 10);
        lot(3, "J3", "P1", "苹果", 9, 20);
        list = Forms::get<TKuCunForm>();
        w = Forms::get<TEdit_product_Form>();
    }
    void lot(int id, const char* number, const char* code, const char* name, double cost, double quantity) {
        execute(
            QStringLiteral("INSERT INTO 库存表 (ID, 进货单号, 商品编号, 品名, 进价, 数量, 仓库, 商品类别, 助记码, "
                           "规格, 单位, 条码, 单价, 会员价, 质保期, 备注, 入库时间, 批发价, 品牌, 产地, 默认折扣, "
                           "供应商编号, 特价) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, 'A仓', '水果', 'pg', '大', '个', "
                           "'6901', 12, 11, '7天', '甜', '2024-03-01 08:30:00', 10.5, '红星', '烟台', 0.9, "
                           "'G01', -1)"),
            {id, QString::fromUtf8(number), QString::fromUtf8(code), QString::fromUtf8(name), cost, quantity});
    }
    // Opens the view on the stock list's row at (source) row, as 查看商品详细 does.
    void view(int row) {
        list->open();
        list->ADOQuery1->setRecNo(row);
        list->FlatButton5Click();
    }
    TForm1* f = nullptr;
    TKuCunForm* list = nullptr;
    TEdit_product_Form* w = nullptr;
};

} // namespace

TEST_F(StockViewTest, ShowsTheStockListsCurrentLot) {
    view(1);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查看库存商品资料"));
    EXPECT_EQ(w->KucunId, 2);
    EXPECT_EQ(w->ShangpinBianhao, QStringLiteral("P2"));
    const std::pair<QString, const char*> boxes[] = {
        {w->DanhaoEdit->text(), "J2"},
        {w->BianhaoEdit->text(), "P2"},
        {w->LeibieBox->currentText(), "水果"},
        {w->PinmingBox->currentText(), "梨"},
        {w->CangkuEdit->text(), "A仓"},
        {w->ZjmaEdit->text(), "pg"},
        {w->GuigeEdit->text(), "大"},
        {w->DanweiEdit->text(), "个"},
        {w->TiaomaEdit->text(), "6901"},
        {w->DanjiaEdit->text(), "12"},
        {w->HuiyuanjiaEdit->text(), "11"},
        {w->ShuliangEdit->text(), "10"},
        {w->ZhibaoEdit->text(), "7天"},
        {w->BeizhuEdit->text(), "甜"},
        {w->RukuEdit->text(), "2024-03-01 08:30:00"},
        {w->PifajiaEdit->text(), "10.5"},
        {w->PinpaiEdit->text(), "红星"},
        {w->ChandiEdit->text(), "烟台"},
        {w->ZhekouEdit->text(), "0.9"},
        {w->ShanghaoEdit->text(), "G01"},
    };
    for (const auto& [shown, expected] : boxes)
        EXPECT_EQ(shown, QString::fromUtf8(expected));
    EXPECT_TRUE(w->TejiaCheck->isChecked());
    EXPECT_FALSE(w->TejiaCheck->isEnabled());
    EXPECT_TRUE(w->BianhaoEdit->isReadOnly());
    // The supplier picker's choice is only shown.
    execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G07', '丙商行')"));
    w->ShanghaoButtonClick();
    auto* picker = Forms::get<TSelectGongYingShang>();
    ASSERT_TRUE(picker->isVisible());
    picker->FlatButton1Click();
    EXPECT_EQ(w->ShanghaoEdit->text(), QStringLiteral("G07"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 供应商编号 FROM 库存表 WHERE ID = 2")), QStringLiteral("G01"));
}

TEST_F(StockViewTest, TheCostIsCoveredByTheRights) {
    struct Case {
        QString rights;
        bool covered;
    } cases[] = {
        {QString(), true},                                // the start state stays
        {QString(10, u'1') + QStringLiteral("1"), false}, // "1" lifts the cover
        {QStringLiteral("1111"), false},                  // too short: as it was
        {QString(10, u'1') + QStringLiteral("2"), false}, // another character: as it was
        {QString(10, u'1') + QStringLiteral("0"), true},  // "0" lays it
        {QString(10, u'1') + QStringLiteral("x"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        w->close();
        f->LoginQuanxian = c.rights;
        view(0);
        EXPECT_EQ(w->costCovered(), c.covered);
        EXPECT_EQ(w->Panel2->toolTip(), QStringLiteral("有权限的用户可见"));
        // A covered cost is not in the box, nor on the label.
        EXPECT_EQ(w->JinjiaEdit->text(), c.covered ? QString() : QStringLiteral("8"));
        EXPECT_EQ(w->reportVariable(QStringLiteral("进价")), c.covered ? QString() : QStringLiteral("8"));
    }
    // Stepping keeps the cover as it is while the window stays open.
    f->LoginQuanxian = QString(10, u'1') + QStringLiteral("1");
    w->ToolButton2Click();
    EXPECT_TRUE(w->costCovered());
    EXPECT_TRUE(w->JinjiaEdit->text().isEmpty());
}

TEST_F(StockViewTest, StepsThroughTheStockListAsShown) {
    view(0);
    w->ToolButton1Click(); // 上个 at the first lot
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J1"));
    w->ToolButton2Click();
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J2"));
    EXPECT_EQ(w->KucunId, 2);
    // Ctrl with the arrow keys, also while a box has the focus; a plain arrow does nothing.
    QTest::keyClick(w->PinmingBox, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J3"));
    QTest::keyClick(w->BeizhuEdit, Qt::Key_Right, Qt::ControlModifier); // at the last lot
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J3"));
    EXPECT_EQ(list->ADOQuery1->RecNo(), 2);
    QTest::keyClick(w->BeizhuEdit, Qt::Key_Up);
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J3"));
    QTest::keyClick(w->BeizhuEdit, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J1"));

    // A list sorted by a click on a title steps in the order shown: 数量 30, 20, 10.
    list->DBGrideh1->sortByColumn(list->DBGrideh1->columnByField(QStringLiteral("数量")), Qt::DescendingOrder);
    w->ToolButton2Click();
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J3"));
    w->ToolButton2Click();
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J2"));
    w->ToolButton2Click();
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J2"));
    w->ToolButton1Click();
    EXPECT_EQ(w->DanhaoEdit->text(), QStringLiteral("J3"));
}

TEST_F(StockViewTest, OpensTheProductEditorForTheLotsProductByItsCode) {
    auto* editor = Forms::get<TJiaGe_Edit>();
    f->LoginQuanxian = QString(10, u'1') + QStringLiteral("0");
    view(1);
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton3Click();
    EXPECT_FALSE(editor->isVisible());

    f->LoginQuanxian = QString(); // grants every right tested for "0"
    w->ToolButton3Click();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->OldBianhao, QStringLiteral("P2"));
    EXPECT_EQ(editor->PinmingBox->currentText(), QStringLiteral("梨"));
    // Not through the product list: it stays closed and unlogged, and 下个 has no list.
    auto* products = Forms::get<TJiaGeForm>();
    EXPECT_FALSE(products->isVisible());
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看商品管理'")), 0);
    editor->ToolButton2Click();
    EXPECT_EQ(editor->OldBianhao, QStringLiteral("P2"));

    // A lot whose product is gone: the editor opens with empty boxes.
    execute(QStringLiteral("DELETE FROM 商品表 WHERE 商品编号 = 'P1'"));
    w->ToolButton1Click();
    ASSERT_EQ(w->BianhaoEdit->text(), QStringLiteral("P1"));
    w->ToolButton3Click();
    EXPECT_TRUE(editor->BianhaoEdit->text().isEmpty());
    EXPECT_TRUE(editor->PinmingBox->currentText().isEmpty());
}

TEST_F(StockViewTest, TheBarcodeReminderNamesOnlyALotOfAnotherName) {
    ASSERT_TRUE(writeOneLineTemplate(dataFile(QStringLiteral("条码.fr3")), QStringLiteral("[品名]/[单价]/[进价]")));
    f->BiaoqianFile = f->TiaomaFile = QStringLiteral("条码.fr3");
    f->LoginQuanxian = QString(10, u'1') + QStringLiteral("0");
    view(0);
    // Lots 1 and 3 (苹果) and 2 (梨) share the barcode: the first other-named one is named.
    prompt.expectMessage(QStringLiteral("该条码已经存在。商品编号为：P2")).answerExec(0, QStringLiteral("预览"));
    w->TiaomaButtonClick();
    ASSERT_FALSE(w->frxReport1().document().isEmpty());
    EXPECT_EQ(w->frxReport1().document().pages.front().texts(), QStringList{QStringLiteral("苹果/12/")});
    execute(QStringLiteral("UPDATE 库存表 SET 条码 = '6902' WHERE ID = 2"));
    prompt.answerExec(0, QStringLiteral("预览"));
    w->TiaomaButtonClick();
    prompt.answerExec(0, QStringLiteral("预览"));
    w->BiaoqianButtonClick();
    EXPECT_EQ(w->frxReport1().document().pages.front().texts(), QStringList{QStringLiteral("苹果/12/")});
}
