// The money ledger list: its month filter at the edges of the first day, the fuzzy search,
// the deletion of one ledger row, and "查看凭证" opening the document behind a row through
// the window that owns that kind, the open owner keeping its rows.
#include "core/TForm1.h"
#include "money/TLook_shouzhi.h"
#include "money/TMoneyAll_Form.h"
#include "money/TShouZhiManger.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TJinhuoPayMoney.h"
#include "purchasing/TLookJinHuoDan.h"
#include "sales/TBackMoney.h"
#include "sales/TLookDingDan.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"
#include "support/SchemaUpgradeRun.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class MoneyLedger : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("王五"));
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    void movement(int id, const char* kind, const char* number, const char* time, const char* account = "现金",
                  const char* date = "2024-03-03", const char* maker = "王五", const char* summary = "") {
        execute(
            QStringLiteral("INSERT INTO 钱流明细账 (编号, 类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, "
                           "制单, 日期, 时间) VALUES (:p1, :p2, :p3, :p4, 10, 0, 10, :p5, :p6, :p7, :p8)"),
            {id, QString::fromUtf8(kind), QString::fromUtf8(number), QString::fromUtf8(summary),
             QString::fromUtf8(account), QString::fromUtf8(maker), QString::fromUtf8(date), QString::fromUtf8(time)});
    }
    static QStringList listed(ListWindow* w) {
        QStringList out;
        for (int r = 0; r < w->ADOQuery1->RecordCount(); ++r)
            out << w->ADOQuery1->value(r, w->ADOQuery1->fieldIndex(QStringLiteral("编号"))).toString();
        return out;
    }
    TMoneyAll_Form* ledger() {
        auto* w = Forms::get<TMoneyAll_Form>();
        w->open();
        return w;
    }
    // Stands the list on the row of that 编号.
    static void select(ListWindow* w, int id) {
        const int at = int(listed(w).indexOf(QString::number(id)));
        ASSERT_GE(at, 0);
        w->ADOQuery1->setRecNo(at);
    }
    TForm1* f = nullptr;
};

} // namespace

// "本月数据" (also on show) lists what was stamped after midnight of the first; a row of the
// first at 00:00:01 is in, one at 00:00:00 is not, whatever the hour of the clock.
TEST_F(MoneyLedger, MonthFilterStartsJustAfterMidnightOfTheFirst) {
    movement(1, "销售单", "1", "2024-02-29 23:59:59");
    movement(2, "销售单", "2", "2024-03-01");
    movement(3, "销售单", "3", "2024-03-01 00:00:01");
    movement(4, "销售单", "4", "2024-03-05");
    movement(5, "销售单", "5", "2024-03-05 00:00:01");
    for (const QDateTime& now :
         {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)),
          QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))}) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        Clock::set(now);
        TMoneyAll_Form* w = ledger();
        EXPECT_EQ(listed(w), QStringList({"3", "4", "5"}));
        EXPECT_EQ(w->StatusPanel0->text(), QStringLiteral("记录总数：3"));
        w->FlatButton7->click();
        EXPECT_EQ(listed(w), QStringList({"1", "2", "3", "4", "5"}));
        w->FlatButton6->click();
        EXPECT_EQ(listed(w), QStringList({"3", "4", "5"}));
        w->close();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("查看钱流明细"));
    EXPECT_FALSE(Forms::get<TMoneyAll_Form>()->ToolButton3->isEnabled());
}

// Midnight of the first in the long form of an older database is taken as later than the first
// while that form stands; once the upgrade wrote the bare date it is not this month's, and a
// second after it still is.
TEST_F(MoneyLedger, AfterTheUpgradeMidnightOfTheFirstInTheLongFormIsNotThisMonth) {
    movement(1, "销售单", "1", "2024-03-01 00:00:00");
    movement(2, "销售单", "2", "2024-03-01T00:00:00.000");
    movement(3, "销售单", "3", "2024-03-01 00:00:01");
    movement(4, "销售单", "4", "2024-02-29T23:59:59");
    TMoneyAll_Form* w = ledger();
    EXPECT_EQ(listed(w), QStringList({"1", "2", "3"}));
    w->close();

    SchemaUpgradeRun::prepare(folder());
    SchemaUpgradeRun::run(*f, prompt);
    w = ledger();
    EXPECT_EQ(listed(w), QStringList({"3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 钱流明细账 ORDER BY 编号")),
              QStringList({"2024-03-01", "2024-03-01", "2024-03-01 00:00:01", "2024-02-29 23:59:59"}));
}

TEST_F(MoneyLedger, FuzzySearchCoversNumberKindAccountDateAndMaker) {
    movement(1, "进货单", "JH100", "2024-03-02 10:00:00", "现金", "2024-03-03", "王五");
    movement(2, "收支单", "SZ7", "2024-03-02 10:00:00", "银行卡", "2024-03-04", "赵六");
    movement(3, "调整单", "0", "2024-03-02 10:00:00", "现金", "2024-03-04", "王五", "隐藏词");
    TMoneyAll_Form* w = ledger();
    const struct {
        const char* text;
        QStringList found;
    } cases[] = {{"H10", {"1"}}, {"收支", {"2"}}, {"银行", {"2"}}, {"03-04", {"2", "3"}}, {"赵", {"2"}}, {"隐藏", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->searchBox()->setEditText(QString::fromUtf8(c.text));
        w->FlatButton8->click();
        QStringList found = listed(w);
        found.sort();
        EXPECT_EQ(found, c.found);
    }
}

// Deleting a ledger row changes no balance and recomputes no other row; right 76 first.
TEST_F(MoneyLedger, DeletingARowLeavesTheBalances) {
    movement(1, "销售单", "1", "2024-03-02 10:00:00");
    movement(2, "销售单", "2", "2024-03-02 11:00:00");
    const QString balances = scalar(QStringLiteral("SELECT group_concat(金额) FROM 现金银行表"));
    TMoneyAll_Form* w = ledger();
    select(w, 1);
    QString refused(100, u'1');
    refused[75] = u'0';
    f->LoginQuanxian = refused;
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    f->LoginQuanxian.clear();
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 2);

    LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("真的要清除这条记录?此操作只是清除这里的一条记录，不会恢复库存和资金。"))
        .expectMessage(QStringLiteral("操作完毕!"));
    w->ToolButton5Click();
    EXPECT_EQ(listed(w), QStringList{"2"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT 账户余额 FROM 钱流明细账")), QStringLiteral("10"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(金额) FROM 现金银行表")), balances);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("删除钱流明细记录，编号：1"));
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
}

// Every kind with a document names the window that shows it; the others none.
TEST_F(MoneyLedger, EachKindNamesTheWindowOfItsDocument) {
    using Via = TMoneyAll_Form::Source::Via;
    const struct {
        const char* kind;
        const char* window; // nullptr: no document
        Via via;
    } cases[] = {
        {"收支单", "TShouZhiManger", Via::List},
        {"销售单", "TDingdanManger", Via::List},
        {"进货单", "TJinHuoManger", Via::List},
        {"退货单", "TTuiHuoManger", Via::List},
        {"采购退货单", "TJinHuoTuiManger", Via::List},
        {"回款单", "TBackMoney", Via::Receipts},
        {"付款单", "TJinhuoPayMoney", Via::Payments},
        {"调整单", nullptr, Via::List},
        {"销毁单", nullptr, Via::List},
        {"", nullptr, Via::List},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto source = TMoneyAll_Form::sourceOf(QString::fromUtf8(c.kind));
        ASSERT_EQ(source.has_value(), c.window != nullptr);
        if (source) {
            EXPECT_EQ(source->window, QString::fromUtf8(c.window));
            EXPECT_EQ(source->via, c.via);
        }
    }
}

// 查看凭证 (and the double click) shows the document through its owner; an owner the user
// has open keeps its rows and its place; the payments and receipts windows open with their
// adding button disabled until 刷新数据.
TEST_F(MoneyLedger, ViewOpensTheDocumentThroughItsOwnerKeepingTheOwnersRows) {
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 操作员, 仓库, 商号, 商名, 本次总额, 有效, 时间) VALUES "
                           "('JH1', '2024-03-01', '王五', '主仓库', 'S1', '甲供应商', 100, -1, '2024-03-01 09:00:00'), "
                           "('JH2', '2024-03-02', '王五', '主仓库', 'S1', '甲供应商', 50, -1, '2024-03-02 09:00:00')"));
    execute(QStringLiteral("INSERT INTO 临时收支表 (单号, 日期, 操作员, 操作账户, 收支类别, 收入总额, 支出总额, 有效) "
                           "VALUES ('SZ5', '2024-03-03', '王五', '现金', '房租', 0, 80, -1)"));
    movement(1, "进货单", "JH1", "2024-03-02 10:00:00");
    movement(2, "收支单", "SZ5", "2024-03-03 10:00:00");
    movement(3, "付款单", "JH2", "2024-03-04 10:00:00");
    movement(4, "调整单", "0", "2024-03-04 11:00:00");
    movement(5, "销毁单", "JH9", "2024-03-04 12:00:00");
    movement(6, "付款单", "JH1", "2024-03-04 13:00:00");
    execute(QStringLiteral(
        "INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库, 客户编号, 客户名称, 实收总额, 欠款余额, 已过账, "
        "时间) VALUES ('XS1', '2024-03-03', '王五', '主仓库', 'C1', '甲店', 40, 25, -1, "
        "'2024-03-03 09:00:00')"));
    execute(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员) "
                           "VALUES ('XS1', 15, 25, '2024-03-04', '现金', '王五')"));
    movement(7, "销售单", "XS1", "2024-03-03 09:00:00");
    movement(8, "回款单", "XS1", "2024-03-04 14:00:00");

    auto* purchases = Forms::get<TJinHuoManger>();
    purchases->open();
    ASSERT_EQ(purchases->recordCount(), 2);
    purchases->ADOQuery1->setRecNo(1);
    const QString standing = purchases->currentKey();

    TMoneyAll_Form* w = ledger();
    select(w, 1);
    w->FlatButton1Click();
    auto* purchaseView = Forms::get<TLookJinHuoDan>();
    ASSERT_TRUE(purchaseView->isVisible());
    EXPECT_EQ(purchaseView->FlatPanel2->text(), QStringLiteral("JH1"));
    EXPECT_EQ(purchases->recordCount(), 2);
    EXPECT_EQ(purchases->currentKey(), standing);
    purchaseView->close();

    select(w, 2);
    w->DBGrideh1->rowDoubleClicked(w->ADOQuery1->RecNo());
    auto* voucherView = Forms::get<TLook_shouzhi>();
    ASSERT_TRUE(voucherView->isVisible());
    EXPECT_EQ(voucherView->RzEdit1->text(), QStringLiteral("SZ5"));
    EXPECT_EQ(voucherView->FlatComboBox1->text(), QStringLiteral("房租"));
    EXPECT_FALSE(Forms::get<TShouZhiManger>()->isVisible()) << "the owning list is not shown";
    voucherView->close();

    select(w, 3);
    w->FlatButton1Click();
    auto* pay = Forms::get<TJinhuoPayMoney>();
    ASSERT_TRUE(pay->isVisible());
    EXPECT_EQ(pay->Danhao, QStringLiteral("JH2"));
    EXPECT_FALSE(pay->FlatButton3->isEnabled());
    // Still open, it shows the next payment row's document.
    select(w, 6);
    w->FlatButton1Click();
    EXPECT_EQ(pay->Danhao, QStringLiteral("JH1"));
    EXPECT_EQ(pay->windowTitle(), QStringLiteral("进货单付款记录 进货单号：JH1"));
    EXPECT_FALSE(pay->FlatButton3->isEnabled());
    pay->close();

    select(w, 7);
    w->FlatButton1Click();
    auto* saleView = Forms::get<TLookDingDan>();
    ASSERT_TRUE(saleView->isVisible());
    EXPECT_EQ(saleView->documentNumber(), QStringLiteral("XS1"));
    saleView->close();

    // The receipts of a sale open with adding disabled; 刷新数据 offers it, and the receipt
    // carries the customer fields the ledger passed (its row holds none).
    select(w, 8);
    w->FlatButton1Click();
    auto* receipts = Forms::get<TBackMoney>();
    ASSERT_TRUE(receipts->isVisible());
    EXPECT_EQ(receipts->Danhao, QStringLiteral("XS1"));
    EXPECT_EQ(receipts->windowTitle(), QStringLiteral("还款记录 单号：XS1"));
    EXPECT_EQ(receipts->DBGridEh1->rowCount(), 1);
    EXPECT_FALSE(receipts->FlatButton3->isEnabled());
    receipts->FlatButton89Click();
    ASSERT_TRUE(receipts->FlatButton3->isEnabled());
    receipts->RzNumericEdit2->setText(QStringLiteral("25"));
    prompt.answerQuestion(false, QStringLiteral("欠款余额小于等于零，是否将该销售单状态改为[已清款]？"))
        .expectMessage(QStringLiteral("操作完毕，稍后请刷新，数据缓冲3-5秒才会刷新。"));
    receipts->FlatButton3Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 回款金额, 欠款余额, 客户名称, 客户编号 FROM 欠款明细记录表 ORDER BY 编号")),
              QStringList({QStringLiteral("15|25||"), QStringLiteral("25|0||")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 欠款余额 FROM 销售记录表 WHERE 单号 = 'XS1'")), QStringLiteral("0"));
    receipts->close();

    // Kinds without a document open nothing.
    for (int id : {4, 5}) {
        select(w, id);
        w->FlatButton1Click();
        for (const QString& name : Forms::created()) {
            if (name != QLatin1String("TForm1") && name != QLatin1String("TMoneyAll_Form") &&
                name != QLatin1String("TJinHuoManger")) {
                EXPECT_FALSE(Forms::byName(name)->isVisible()) << name.toStdString();
            }
        }
    }
}

// The payments window opened from a 付款单 row starts with "添加支付记录" disabled; "刷新数据"
// enables it, and it then pays on the document shown, as opened from any other caller.
TEST_F(MoneyLedger, ThePaymentsWindowOpenedFromARowPaysAfterRefresh) {
    execute(
        QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 操作员, 仓库, 商号, 商名, 本次总额, 欠款余额, 有效, 时间) "
                       "VALUES ('JH1', '2024-03-01', '王五', '主仓库', 'S1', '甲供应商', 100, 100, -1, "
                       "'2024-03-01 09:00:00')"));
    execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 500 WHERE 帐号名称 = '现金'"));
    movement(1, "付款单", "JH1", "2024-03-04 10:00:00");
    TMoneyAll_Form* w = ledger();
    select(w, 1);
    w->FlatButton1Click();
    auto* pay = Forms::get<TJinhuoPayMoney>();
    ASSERT_TRUE(pay->isVisible());
    EXPECT_EQ(pay->Danhao, QStringLiteral("JH1"));
    EXPECT_FALSE(pay->FlatButton3->isEnabled());

    pay->FlatButton89Click();
    ASSERT_TRUE(pay->FlatButton3->isEnabled());
    const LedgerInvariants ledgers(connection());
    pay->RzNumericEdit2->setText(QStringLiteral("30"));
    prompt.expectMessage(QStringLiteral("操作完毕，请稍候再刷新，数据缓冲3-5秒才会刷新。"));
    pay->FlatButton3Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货单号, 支付金额, 欠款余额, 商号, 商名 FROM 采购挂账记录表")),
              QStringList{QStringLiteral("JH1|30|70|S1|甲供应商")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT 欠款余额 FROM 采购明细表 WHERE 单号 = 'JH1'")), QStringLiteral("70"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), QStringLiteral("470"));
    EXPECT_TRUE(ledgers.kept());
    EXPECT_FALSE(pay->FlatButton3->isEnabled());
    pay->close();
}
