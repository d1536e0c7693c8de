// A new shop's first day, from the delivered database: log in, type in the opening
// supplier, stock and funds, declare the books opened, then buy and sell.
#include "core/TForm1.h"
#include "core/TLoginForm.h"
#include "core/frames/LineTable.h"
#include "money/TQCGongying.h"
#include "money/TQCKuCun.h"
#include "money/TQCMoneyATM.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "purchasing/TJinHuoDan.h"
#include "sales/TSalesTable.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

namespace {

// Drives the real forms through one continuous story, in which each step uses the rows left by the
// one before. Buying and selling are refused until the books are declared open, and from then on
// the opening editors are refused instead. Typed values go in through the grid models and menu
// entries through their actions, while the results are read back from the database. Expected
// prompts are queued before the call that raises them.
class NewShop : public ProgramFixture {
protected:
    static void type(DBGridEh* grid, int row, const char* field, const QString& text) {
        const QModelIndex i = grid->model()->index(row, grid->columnByField(QString::fromUtf8(field)));
        ASSERT_TRUE(grid->model()->setData(i, text, Qt::EditRole)) << field;
    }
    void menu(TForm1& f, const char* entry) {
        QAction* a = f.menuItem(QString::fromLatin1(entry));
        ASSERT_TRUE(a && a->isEnabled()) << entry;
        a->trigger();
    }
};

} // namespace

TEST_F(NewShop, OpensItsBooksAndThenBuysAndSells) {
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    auto* login = Forms::get<TLoginForm>();
    login->open();
    login->ComboBox1->setCurrentText(firstUser());
    login->Edit2->setText(defaultPassword());
    login->FlatButton1Click();
    TForm1* f = Forms::get<TForm1>();
    ASSERT_TRUE(f->isVisible());
    // The refusals below depend on the books still being unopened after login.
    ASSERT_FALSE(f->JianzhangDone);

    // Nothing can be bought or sold yet.
    prompt
        .expectMessage(
            QStringLiteral("期初建账尚未完成，无法开始进货，如果期初数据已经录入完毕，请点击[期初建账]菜单下的"
                           "[期初建账完成]选项!"))
        .expectMessage(QStringLiteral("期初建账尚未完成，无法开始销售!"));
    f->FlatButton6Click();
    f->FlatButton30Click();

    // The opening supplier.
    menu(*f, "N14");
    auto* suppliers = Forms::get<TQCGongying>();
    suppliers->ToolButton1Click();
    type(suppliers->DBGridEh1, 0, "商名", QStringLiteral("甲商行"));
    suppliers->close();
    // No save button was pressed: the row is stored once the window has closed, with a code 001
    // that the test never typed.
    EXPECT_EQ(row(QStringLiteral("SELECT 商号, 商名 FROM 供应商表")), QStringLiteral("001|甲商行"));

    // The opening stock, and the products made from it.
    menu(*f, "N15");
    auto* stock = Forms::get<TQCKuCun>();
    stock->ToolButton1Click();
    type(stock->DBGridEh1, 0, "品名", QStringLiteral("苹果"));
    type(stock->DBGridEh1, 0, "条码", QStringLiteral("6901"));
    type(stock->DBGridEh1, 0, "进价", QStringLiteral("5"));
    type(stock->DBGridEh1, 0, "单价", QStringLiteral("8"));
    type(stock->DBGridEh1, 0, "数量", QStringLiteral("10"));
    stock->ToolButton4Click();
    // The message belongs to the next click, which makes the products; the click before it saved
    // the stock row.
    prompt.expectMessage(QStringLiteral("操作成功！已根据商品编号生成商品，请在[期初商品录入]中查看。"));
    stock->ToolButton6Click();
    stock->close();
    EXPECT_FALSE(stock->isVisible());
    // Warehouse, goods code and supplier were not typed. The supplier 001 is the one entered
    // above.
    EXPECT_EQ(row(QStringLiteral("SELECT 仓库, 商品编号, 供应商编号, 品名, 数量 FROM 库存表")),
              QStringLiteral("本仓库|001|001|苹果|10"));
    EXPECT_EQ(row(QStringLiteral("SELECT 商品编号, 品名, 条码 FROM 商品表")), QStringLiteral("001|苹果|6901"));

    // The opening funds.
    menu(*f, "N17");
    auto* funds = Forms::get<TQCMoneyATM>();
    // Row 0 already exists in the delivered database, so no row is added first.
    type(funds->DBGridEh1, 0, "金额", QStringLiteral("1000"));
    funds->ToolButton5Click();

    // Books opened: the opening rows, and the editors are closed for good.
    prompt.answerQuestion(true)
        .answerQuestion(false,
                        QStringLiteral("提醒：是否保存一次期初库存数据(以便以后进行库存对比)？可在[结存记录]中查看"))
        .expectMessage(QStringLiteral("恭喜！软件已建账完成!,您可以开始第一笔业务了。"))
        .expectMessage(QStringLiteral("建账已经完成，无法再更改!"));
    menu(*f, "N31");
    menu(*f, "N14");
    EXPECT_TRUE(f->JianzhangDone);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = '建账完成'")), QStringLiteral("是"));

    // A purchase of 4 more, paid 20 in cash.
    f->FlatButton6Click();
    auto* purchase = Forms::get<TJinHuoDan>();
    ASSERT_TRUE(purchase->isVisible());
    purchase->RzComboBox1->setCurrentText(QStringLiteral("商品编号"));
    purchase->RzButtonEdit2->setText(QStringLiteral("001"));
    purchase->RzButtonEdit2ButtonClick();
    // Looking up the code must add one line before its quantity can be set.
    ASSERT_EQ(purchase->MemTableEh1->rowCount(), 1);
    purchase->MemTableEh1->set(0, QStringLiteral("shuliang"), QStringLiteral("4"));
    purchase->MemTableEh1->post(0);
    purchase->DBNumberEditEh2->setText(QStringLiteral("0"));
    // 4 pieces at the opening cost of 5 make 20, so the purchase is paid in full.
    purchase->DBNumberEditEh1->setText(QStringLiteral("20"));
    prompt.answerQuestion(true, QStringLiteral("已付金额为：20.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    purchase->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 商号, 仓库, 付款账户, 本次总额 FROM 采购明细表 WHERE 仓库 IS NOT NULL")),
              QStringLiteral("001|本仓库|现金|20"));
    purchase->close();

    // A cash-register sale of 2 at 8, from the opening lot.
    f->FlatButton30Click();
    auto* pos = Forms::get<TSalesTable>();
    ASSERT_TRUE(pos->isVisible());
    pos->RzComboBox1->setCurrentIndex(pos->RzComboBox1->findText(QStringLiteral("商品编号")));
    // Entering the same code twice gives one line of quantity 2, not two lines, hence 2 × 8 = 16
    // in the prompt.
    for (int i = 0; i < 2; ++i) {
        pos->RzButtonEdit2->setText(QStringLiteral("001"));
        pos->RzButtonEdit2KeyPressEnter();
    }
    ASSERT_EQ(pos->MemTableEh1->rowCount(), 1);
    prompt.answerQuestion(true, QStringLiteral("实收金额：16\n确认无误吗？"))
        .answerQuestion(false, QStringLiteral("操作完毕，是否打印小票吗？"));
    pos->SpeedButton1Click();

    // The purchase made a second lot instead of raising the first. The sale took 2 from the older
    // one: 10 - 2 = 8, with 4 untouched.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 库存表 ORDER BY ID")), QStringList({"8", "4"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 分类, 操作数量, 摘要 FROM 库存明细账 ORDER BY 编号")).first(),
              QStringLiteral("入库|10|期初库存"));
    // One movement each for the opening stock, the purchase and the sale.
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 3);
    // Each balance carries on from the row before: 1000 - 20 = 980, then 980 + 16 = 996. The
    // account's stored amount must agree with the last one.
    EXPECT_EQ(rows(QStringLiteral("SELECT 类别, 收入总额, 支出总额, 账户余额 FROM 钱流明细账 ORDER BY 编号")),
              QStringList({"调整单|1000|0|1000", "进货单|0|20|980", "销售单|16|0|996"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), QStringLiteral("996"));
}
