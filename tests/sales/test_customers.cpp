// The customer list and the windows it opens: members hidden at first, the discount reset
// over the listed codes, statements bound by value (a code with a quote), the record
// dialogs, deletion, the balance adjustment and the transaction report; the main window's
// entries into the sales returns, customers and member cards.
#include "CashRegisterFixture.h"

#include "core/RecordFields.h"
#include "core/TAdd_Data_Form.h"
#include "core/TLOOK_DataForm.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "platform/grid/DBGridEh.h"
#include "sales/TKHMoney.h"
#include "sales/TKeHuForm.h"
#include "sales/TKehuJZ.h"
#include "sales/TKehuReport.h"
#include "sales/TSelectKeHuForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Works the customer list and the windows it opens through their click handlers, then checks the
// rows shown, the tables and the log. SetUp adds four rows to 客户表, two customers and two member
// cards, and fetches the list window without opening it, so a test can add its own data before
// calling open. Most tests then place the list on a customer with select, and the handler called
// next works on that row. Code C01 belongs to both a customer and a card, which shows whether an
// action goes by code or by row.
class CustomersTest : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        f->MemberDiscount = QStringLiteral("0.85");
        addCustomer("C01", "甲店", "批发", "1");
        addCustomer("C02", "乙店", "零售", "1");
        addCustomer("C01", "甲卡", "会员", "0.9"); // a member card with a customer's code
        addCustomer("M9", "丙卡", "会员", "0.9");
        list = Forms::get<TKeHuForm>();
    }
    // Reads the names from the list's query in the order shown. A query that is not active gives
    // an empty result, so this can be called before the list has loaded.
    QStringList listed() {
        QStringList out;
        const db::Query& q = *list->ADOQuery1;
        for (int r = 0; q.Active() && r < q.RecordCount(); ++r)
            out << q.value(r, q.fieldIndex(QStringLiteral("客户名称"))).toString();
        return out;
    }
    // Moves the query to the row with this name, which the next handler then takes as its
    // customer. A name that is not listed moves nothing and is caught by the final check. Members
    // are hidden at first, so their names can be selected only once the list shows them.
    void select(const QString& name) {
        db::Query& q = *list->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("客户名称"))).toString() == name)
                q.setRecNo(r);
        ASSERT_EQ(q.asString(QStringLiteral("客户名称")), name);
    }
    // Reads the table itself and not the list, so a change to a customer who is not listed shows
    // up as well.
    QStringList discounts() { return rows(QStringLiteral("SELECT 客户名称, 会员折扣 FROM 客户表 ORDER BY ID")); }
    TKeHuForm* list = nullptr;
};

} // namespace

TEST_F(CustomersTest, TheMainWindowReachesReturnsCustomersAndMembers) {
    for (const char* name : {"FlatButton16", "ToolButton8", "ToolButton3"}) {
        ASSERT_TRUE(f->button(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(f->button(QString::fromLatin1(name))->isEnabled()) << name;
    }
    for (const char* name : {"MenuItem5", "MenuItem6"})
        EXPECT_TRUE(f->menuItem(QString::fromLatin1(name))->isEnabled()) << name;

    f->menuItem(QStringLiteral("MenuItem6"))->trigger();
    EXPECT_TRUE(list->isVisible());
    f->button(QStringLiteral("ToolButton3"))->click();
    EXPECT_TRUE(Forms::byName(QStringLiteral("TMemberForm"))->isVisible());

    // 录入新的客户 runs the list's own 新增, the customer picker's 新  增 the same dialog.
    auto* dialog = Forms::get<TAdd_Data_Form>();
    // The two lambdas have different types, so both are wrapped in std::function to fit one list
    // to loop over.
    for (const std::function<void()>& run :
         {std::function<void()>([&] { f->menuItem(QStringLiteral("MenuItem5"))->trigger(); }),
          std::function<void()>([&] { Forms::get<TSelectKeHuForm>()->FlatButton4Click(); })}) {
        // Closed first so that a dialog left open by the previous round cannot satisfy the
        // visibility check.
        dialog->close();
        run();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("新建一个客户"));
        EXPECT_EQ(dialog->TableName, QStringLiteral("客户表"));
        EXPECT_EQ(dialog->FieldList.first(), QStringLiteral("客户编号=string"));
        EXPECT_EQ(dialog->FieldList.size(), 12);
        // The first field arrives filled with a proposed code. Neither round saves, so four
        // customers remain and the second dialog proposes 005 again.
        EXPECT_EQ(RecordFields::text(dialog->fields().fields().front()), QStringLiteral("005"));
    }
    EXPECT_TRUE(list->ToolButton3->isEnabled());
}

TEST_F(CustomersTest, MembersStayHiddenUntilAskedAndTheResetChangesTheListedCodes) {
    list->open();
    EXPECT_EQ(listed(), (QStringList{"甲店", "乙店"}));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看客户资料明细'")), 1);

    // The search finds C01's customer and its member card; the reset changes both, and only them.
    list->FlatComboBox4->setCurrentText(QStringLiteral("C01"));
    list->FlatButton8->click();
    EXPECT_EQ(listed(), (QStringList{"甲店", "甲卡"}));
    prompt.answerOkCancel(true, QStringLiteral("是否把列表中显示客户的会员折扣改为默认会员折扣?"))
        .expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"))
        .expectMessage(QStringLiteral("操作完毕,请稍候3-5秒再刷新。"));
    list->FlatButton11Click();
    // C02 and M9 were not listed and keep 1 and 0.9; both C01 rows take the default 0.85.
    EXPECT_EQ(discounts(), (QStringList{"甲店|0.85", "乙店|1", "甲卡|0.85", "丙卡|0.9"}));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '列表客户会员折扣改为默认会员折扣'")), 1);

    // Cancel, or a failed backup: nothing changes.
    f->MemberDiscount = QStringLiteral("0.5");
    prompt.answerOkCancel(false);
    list->FlatButton11Click();
    QFile::remove(dataFile(QStringLiteral("自动备份.mdb")));
    // A directory under the backup file's name makes the backup fail. The reset must then stop
    // before it changes any discount.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb"))));
    prompt.answerOkCancel(true).expectMessage(QStringLiteral("备份数据库失败，操作已取消。"));
    list->FlatButton11Click();
    EXPECT_EQ(discounts(), (QStringList{"甲店|0.85", "乙店|1", "甲卡|0.85", "丙卡|0.9"}));

    list->FlatButton7->click(); // 显示所有客户: by code, descending
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(listed().first(), QStringLiteral("丙卡"));
}

TEST_F(CustomersTest, StatementsBindTheCodeAndTheViewKeepsCodesUnique) {
    // The quote in this code would end a string literal if the code were pasted into a statement.
    // In the inserts below it is doubled by hand; the windows have to bind it as a value.
    addCustomer("O'K", "引号店", "批发", "1");
    execute(
        QStringLiteral("INSERT INTO 退货明细记录 (单号, 日期, 客户编号, 金额, 件数, 收货仓库) VALUES "
                       "('T1', '2024-03-02', 'O''K', 30, 3, '本仓库'), ('T2', '2024-03-02', 'C01', 10, 1, '本仓库')"));
    execute(QStringLiteral(
        "INSERT INTO 销售记录表 (单号, 日期, 仓库, 客户编号, 件数, 实收总额, 已过账) VALUES "
        "('S1', '2024-03-03', '本仓库', 'O''K', 2, 20, -1), ('S2', '2024-03-03', '本仓库', 'C01', 1, 9, -1)"));
    list->open();
    select(QStringLiteral("引号店"));

    auto* viewer = Forms::get<TShowSQLTable>();
    list->FlatButton2Click();
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->RzPanel1->text(), QStringLiteral(" 客户编号[O'K]的退货记录"));
    // Exactly one row proves both points: the code with the quote is found, and the return of C01
    // stays out.
    ASSERT_EQ(viewer->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(viewer->ADOQuery1->asString(QStringLiteral("单号")), QStringLiteral("T1"));
    EXPECT_EQ(viewer->SumCol1, 4);

    viewer->close();
    list->FlatButton5Click();
    auto* range = Forms::get<TPubDateSearch>();
    EXPECT_EQ(range->TitleText->text(), QStringLiteral("客户交易汇总-客户编号:O'K"));
    // The range dialog's button runs the statement, and the result appears in the same viewer that
    // showed the returns. S1 in place of T1 shows that the viewer was loaded again.
    range->FlatButton89Click();
    ASSERT_EQ(viewer->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(viewer->ADOQuery1->asString(QStringLiteral("单号")), QStringLiteral("S1"));

    // The view dialog refuses the code another customer holds.
    select(QStringLiteral("乙店"));
    list->FlatButton1Click();
    auto* view = Forms::get<TLOOK_DataForm>();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("客户资料"));
    // The first field of the dialog is the customer code. Giving 乙店 the code of 引号店 must be
    // refused on saving, and the count of one below shows that nothing was stored.
    RecordFields::setText(view->fields().fields().front(), QStringLiteral("O'K"));
    prompt.expectMessage(QStringLiteral("该客户编号已经存在！"));
    view->FlatButton3Click();
    EXPECT_EQ(count(QStringLiteral("客户表"), QStringLiteral("客户编号 = 'O''K'")), 1);
}

TEST_F(CustomersTest, DeletionNeedsItsRightAndKeepsTheCustomersDocuments) {
    execute(QStringLiteral("INSERT INTO 退货明细记录 (单号, 客户编号, 收货仓库) VALUES ('T1', 'C02', '本仓库')"));
    list->open();
    select(QStringLiteral("乙店"));
    // Twenty-nine granted rights followed by a 0 refuse only the thirtieth position, the one
    // deletion asks for. Without that right the handler stops before its question; with the string
    // cleared it goes on to ask.
    f->LoginQuanxian = QString(29, u'1') + u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->ToolButton5Click();
    f->LoginQuanxian.clear();
    prompt.answerQuestion(false, QStringLiteral("真的要删除这条记录吗?"));
    list->ToolButton5Click();
    // Counted after the missing right and after the declined question, so neither of them may have
    // removed a row.
    EXPECT_EQ(count(QStringLiteral("客户表")), 4);
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?"));
    list->ToolButton5Click();
    // The list reloads after the deletion and still hides the members, which leaves one name
    // although three rows remain in the table.
    EXPECT_EQ(listed(), QStringList{"甲店"});
    EXPECT_EQ(count(QStringLiteral("客户表"), QStringLiteral("客户名称 = '乙店'")), 0);
    // The return entered for C02 outlives its customer; deleting the customer touches only 客户表.
    EXPECT_EQ(count(QStringLiteral("退货明细记录")), 1);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '删除客户资料，客户名称：乙店'")), 1);
}

// 客户结帐 hands the settlement the customer's own open, posted sales with its code bound.
TEST_F(CustomersTest, SettlementListsTheCustomersOpenPostedSales) {
    // Each row besides S1 misses one condition for 甲店: S2 is cleared, S3 is not posted and S4
    // belongs to another customer. -1 stands for true in both flags.
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 仓库, 客户编号, 欠款余额, 已清款, 已过账) VALUES "
                           "('S1', '2024-03-01', '本仓库', 'C01', 30, 0, -1), "
                           "('S2', '2024-03-02', '本仓库', 'C01', 0, -1, -1), "
                           "('S3', '2024-03-02', '本仓库', 'C01', 20, 0, 0), "
                           "('S4', '2024-03-03', '本仓库', 'C02', 70, 0, -1)"));
    list->open();
    select(QStringLiteral("甲店"));
    list->FlatButton9Click();
    auto* settle = Forms::get<TKehuJZ>();
    ASSERT_TRUE(settle->isVisible());
    EXPECT_EQ(settle->windowTitle(), QStringLiteral("客户结帐 客户名称：甲店"));
    EXPECT_EQ(settle->KehuBianhao, QStringLiteral("C01"));
    ASSERT_EQ(settle->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(settle->ADOQuery1->asString(QStringLiteral("单号")), QStringLiteral("S1"));

    // Opened again for another customer while still shown, it lists that customer's sales.
    select(QStringLiteral("乙店"));
    // The settlement window is not closed in between, so it has to replace its rows even though it
    // is already visible.
    list->FlatButton9Click();
    ASSERT_EQ(settle->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(settle->ADOQuery1->asString(QStringLiteral("单号")), QStringLiteral("S4"));
}

TEST_F(CustomersTest, TheBalanceAdjustmentKeepsTheRunningBalance) {
    // The update goes by name, so only 甲店 starts from 100. The member card with the same code
    // keeps its own balance, which makes the two results below differ.
    execute(QStringLiteral("UPDATE 客户表 SET 余额 = 100 WHERE 客户名称 = '甲店'"));
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户余额调整备注', '预收')"));
    list->open();
    select(QStringLiteral("甲店"));
    list->FlatButton10Click();
    auto* w = Forms::get<TKHMoney>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户余额调整 客户名称：甲店"));
    EXPECT_EQ(w->RzComboBox1->currentText(), QStringLiteral("预收"));

    // Not a number: refused, nothing written.
    for (const char* amount : {"abc", "", "１２", "12abc", "NaN", "1,000"}) {
        SCOPED_TRACE(amount);
        w->RzNumericEdit1->setText(QString::fromUtf8(amount));
        prompt.expectMessage(QStringLiteral("金额必须是数字!"));
        w->ToolButton4Click();
        EXPECT_EQ(count(QStringLiteral("客户余额调整表")), 0);
        // The button stays usable after a refusal so that the amount can be corrected; only a
        // completed adjustment switches it off.
        EXPECT_TRUE(w->ToolButton4->isEnabled());
    }
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '客户余额调整%'")), 0);

    prompt.expectMessage(QStringLiteral("操作完毕，请点击刷新数据，新添加的记录才会出现。"));
    w->RzNumericEdit1->setText(QStringLiteral("-30"));
    w->ToolButton4Click();
    // The stored balance is the one after the operation, 100 - 30 = 70, taken from the selected
    // customer and not from the card.
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户编号, 客户名称, 日期, 操作金额, 余额, 备注, 操作员 FROM 客户余额调整表")),
              QStringList{QStringLiteral("C01|甲店|2024-03-05|-30|70|预收|管理员")});
    // Every row of the code follows, the member card of the same code too.
    EXPECT_EQ(rows(QStringLiteral("SELECT 余额 FROM 客户表 WHERE 客户编号 = 'C01' ORDER BY ID")),
              (QStringList{"70", "-30"}));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '客户余额调整 客户编号：C01，支付金额：-30'")), 1);
    // After an adjustment the button is disabled, which keeps a second click from booking the
    // amount again. ToolButton3 makes it available for the next entry.
    EXPECT_FALSE(w->ToolButton4->isEnabled());
    w->ToolButton3Click();
    EXPECT_TRUE(w->ToolButton4->isEnabled());
    EXPECT_EQ(w->DBGridEh1->rowCount(), 1);
}

TEST_F(CustomersTest, TheTransactionReportSumsTheCustomersPostedSales) {
    // Only S1 and S2 count for 甲店: 30 + 12.5 = 42.5 in sales, 3 + 1 = 4 pieces and 5 + 0 = 5 owed.
    // S3 is not posted and S4 belongs to C02; their 99 would stand out in the sums.
    execute(
        QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 仓库, 客户编号, 件数, 实收总额, 欠款余额, 已过账) VALUES "
                       "('S1', '2024-03-02', '本仓库', 'C01', 3, 30, 5, -1), "
                       "('S2', '2024-03-04', '本仓库', 'C01', 1, 12.5, 0, -1), "
                       "('S3', '2024-03-04', '本仓库', 'C01', 9, 99, 0, 0), "
                       "('S4', '2024-03-04', '本仓库', 'C02', 9, 99, 0, -1)"));
    // S1 gets two lines and S2 none, so the report's rows differ in number from its sales.
    execute(
        QStringLiteral("INSERT INTO 销售记录明细表 (单号, 商品编号, 数量) VALUES ('S1', 'P1', 1), ('S1', 'P2', 2)"));
    list->open();
    select(QStringLiteral("甲店"));
    list->FlatButton6Click();
    auto* r = Forms::get<TKehuReport>();
    ASSERT_TRUE(r->isVisible());
    EXPECT_EQ(r->RzPanel1->text(), QStringLiteral("甲店"));
    EXPECT_EQ(r->HuizongText,
              QStringLiteral("从2024-03-01到2024-03-05日,该客户有效单:2张,销售总额：42.5元,共:4件,欠款总额:5元"));
    QStringList got;
    // A reference to the report's own query, so it shows the new result after the report is run
    // again further down.
    const db::Query& q = *r->ADOQuery1;
    // Both tables have a 单号, so the field is named with its table. A sale without lines still
    // appears, with an empty product code. S1 takes two rows here, yet its 30 enters the summary
    // once.
    for (int i = 0; i < q.RecordCount(); ++i)
        got << q.value(i, q.fieldIndex(QStringLiteral("销售记录表.单号"))).toString() + u':' +
                   q.value(i, q.fieldIndex(QStringLiteral("商品编号"))).toString();
    EXPECT_EQ(got, (QStringList{"S1:P1", "S1:P2", "S2:"}));

    r->RzDateTimeEdit1->setDate(QDate(2024, 4, 1));
    r->RzDateTimeEdit2->setDate(QDate(2024, 4, 30));
    // A period without sales still counts as a successful run. The number of sales reads 0, but
    // the sums have no rows to add and leave their places in the text empty.
    ASSERT_TRUE(r->ZBPrint());
    EXPECT_EQ(r->HuizongText,
              QStringLiteral("从2024-04-01到2024-04-30日,该客户有效单:0张,销售总额：元,共:件,欠款总额:元"));
    EXPECT_EQ(q.RecordCount(), 0);
}
