// The credit sale: the customer it opens with and the lookup by name, the confirmation's
// checks in their order, the posting with what is paid and what stays owed (header,
// receipt row, lines, lots, ledgers, points, money), the summary that follows the amounts,
// and the template variables.
#include "SaleDocumentFixture.h"

#include "platform/grid/DBGridEh.h"
#include "purchasing/TSales_SelectPro.h"
#include "purchasing/TSelectoneForm.h"
#include "sales/TSalesTemp.h"
#include "support/LedgerInvariants.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

namespace {

// Drives the credit sale window through its handlers and compares the database rows and field
// texts it leaves with values worked out by hand. SetUp stocks two products, enters a member and
// two ordinary customers, then opens the window, so each test starts from an open document with a
// customer chosen. Tests enter lines with quick and setLine, queue the expected prompts, and call
// SpeedButton1Click to confirm. The main rule followed throughout is that the total less the
// amount paid is what stays owed, and that the same figure reaches the header, the receipt row and
// the summary text.
class CreditSaleTest : public SaleDocumentFixture<TSalesTemp> {
protected:
    // The window reads customers, debts and notes while opening, so showDocument has to come last.
    // A row inserted after it would not take part in the choice of the first customer.
    void SetUp() override {
        SaleDocumentFixture::SetUp();
        f->QiankuanPriceCol = QStringLiteral("会员价"); // the lot's 单价 less 1
        // This lot holds only 3 and the next lot of the same code and barcode holds 10. A sale of
        // 5 therefore has to cross from one to the other, and the barcode alone does not settle
        // which lot is meant.
        apple = addLot("P1", "苹果", "6901", "PG", "3", "8");
        apple2 = addLot("P1", "苹果", "6901", "PG", "10", "8", "6");
        pear = addLot("P2", "梨", "6902", "LI", "10", "3.5", "2");
        // The member is entered first on purpose for the opening test: the window must pass over
        // this row and start with 甲店. C01 begins with 10 points, the base of the point totals
        // checked later.
        addCustomer("M01", "张三", "会员", "0.9", "5");
        addCustomer("C01", "甲店", "批发", "1", "10");
        addCustomer("C02", "乙店", "零售", "1", "0");
        // 甲店 owes 120.6 on posted sales; unposted and paid sales do not count.
        execute(
            QStringLiteral("INSERT INTO 销售记录表 (单号, 仓库, 客户名称, 客户编号, 欠款余额, 已过账, 已清款) VALUES "
                           "('S1', '本仓库', '甲店', 'C01', 100, -1, 0), ('S2', '本仓库', '甲店', 'C01', 20.6, -1, 0), "
                           "('S3', '本仓库', '甲店', 'C01', 50, 0, 0), ('S4', '本仓库', '甲店', 'C01', 60, -1, -1)"));
        // The window picks this value up as the note of a new document. No test types it, yet it
        // is expected in the posted header and in the template variable 附加说明.
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('订单附加说明', '送货上门')"));
        showDocument();
    }
    // Row ids of the lots in 库存表. Lines and stock entries refer to a lot by its id, so the
    // expected rows are built from these values instead of fixed numbers.
    qint64 apple = 0, apple2 = 0, pear = 0;
};

} // namespace

TEST_F(CreditSaleTest, OpensWithTheFirstCustomerAndLooksNamesUp) {
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("欠款销售"));
    EXPECT_EQ(doc->customerName(), QStringLiteral("甲店"));
    EXPECT_EQ(doc->RzButtonEdit1->count(), 2); // members are not offered
    EXPECT_EQ(doc->customerCode(), QStringLiteral("C01"));
    EXPECT_EQ(doc->customerPoints(), 10);
    EXPECT_EQ(doc->customerAddress(), QStringLiteral("甲店路1号"));
    // The debt is shown rounded to a whole number: 100 + 20.6 = 120.6 becomes 121. The unposted 50
    // and the cleared 60 would show up at once if they were counted.
    EXPECT_EQ(doc->Label16->text(), QStringLiteral("客户欠款总额：121"));
    EXPECT_EQ(doc->RzDateTimeEdit1->date(), QDate(2024, 3, 5));
    EXPECT_EQ(doc->RzDateTimeEdit2->date(), QDate(2024, 3, 5));
    EXPECT_TRUE(doc->RzCheckBox1->isChecked());
    EXPECT_FALSE(doc->RzCheckBox1->isEnabled());
    EXPECT_FALSE(doc->RzCheckBox3->isChecked());
    EXPECT_TRUE(doc->DBGridEh1->isColumnVisible(doc->DBGridEh1->columnByField(QStringLiteral("danjia"))));

    struct Case {
        const char* typed;
        const char* code;
        const char* label;
    };
    // The order of the rows matters. The blank name follows 甲店, so its expected code C01 is what
    // the previous round left behind, while the debt label still falls to 0. Moving that row
    // elsewhere changes the code it must expect.
    const Case cases[] = {{"乙店", "C02", "客户欠款总额：0"},
                          {"张三", "", "客户欠款总额：0"}, // a member is not looked up
                          {"无名", "", "客户欠款总额：0"},
                          {"甲店", "C01", "客户欠款总额：121"},
                          {" ", "C01", "客户欠款总额：0"}}; // a blank name looks nothing up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        doc->RzButtonEdit1->setCurrentText(QString::fromUtf8(c.typed));
        // The text is set from code, so the handler for leaving the box is called by hand; it is
        // the step that turns the name into a code and a debt.
        doc->RzButtonEdit1Exit();
        EXPECT_EQ(doc->customerCode(), QString::fromUtf8(c.code));
        EXPECT_EQ(doc->Label16->text(), QString::fromUtf8(c.label));
    }
    // Opening the list looks the name up too.
    doc->RzButtonEdit1->setCurrentText(QStringLiteral("乙店"));
    doc->RzButtonEdit1DropDown();
    EXPECT_EQ(doc->customerCode(), QStringLiteral("C02"));

    // A customer chosen in the picker: its debt is shown at once.
    chooseCustomer(QStringLiteral("C01"));
    // The code was C02 just before, so C01 here can only come from the picker's choice.
    EXPECT_EQ(doc->customerCode(), QStringLiteral("C01"));
    EXPECT_EQ(doc->Label16->text(), QStringLiteral("客户欠款总额：121"));
}

// Posts the same 36.000 sale three times, partly paid, unpaid with zero profit, and paid in full.
// The rounds share one window and one database, so stock, points and the account balance carry
// over from one to the next.
TEST_F(CreditSaleTest, PostsWhatIsPaidAndKeepsWhatIsOwed) {
    struct Case {
        const char* paid;
        bool zeroProfit;
        const char* header;  // 实收总额, 欠款余额, 已清款, 已过账
        const char* receipt; // 回款金额, 欠款余额
    };
    // With a total of 36, paying 30 leaves 6, paying 0 leaves 36 and paying 36 leaves 0. Only the
    // last sets 已清款 to -1, the value used here for true; 已过账 is -1 in each round.
    const Case cases[] = {
        {"30", false, "36|6|0|-1", "30|6"}, {"0", true, "36|36|0|-1", "0|36"}, {"36", false, "36|0|-1|-1", "36|0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
        quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
        setLine(0, "5", "7");
        // The raw value carries four decimals, so 15000 is 1.5. This amount is taken off the
        // lines: 37.5 - 1.5 = 36, the total named in the confirmation question.
        doc->DBNumberEditEh2->setValue(Currency::fromRaw(15000));
        doc->DBNumberEditEh2Exit();
        doc->DBNumberEditEh1->setText(QString::fromUtf8(c.paid));
        doc->FlatComboBox5->setCurrentText(QStringLiteral("小李"));
        // The document date is moved a day back from the date the window opened with. That keeps
        // it apart from the date of the receipt row, and the payment date is a third value, so a
        // mixed-up column shows.
        doc->RzDateTimeEdit1->setDate(QDate(2024, 3, 4));
        doc->RzDateTimeEdit1Exit();
        doc->RzDateTimeEdit2->setDate(QDate(2024, 3, 20));
        doc->RzCheckBox3->setChecked(c.zeroProfit);
        const QString number = doc->RzEdit1->text();
        // Read before posting because earlier rounds have already paid into the account. The
        // expected balance is this figure plus the amount paid now.
        const double balance = scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")).toDouble();
        const LedgerInvariants ledgers(connection());
        // The answers are queued before the click because the handler asks its question and shows
        // its message before it returns.
        prompt.answerQuestion(true, QStringLiteral("本次总额为：36.000，确认无误吗?"))
            .expectMessage(QStringLiteral("操作完成!"));
        doc->SpeedButton1Click();
        EXPECT_TRUE(ledgers.kept());

        // Takes everything after the first separator of the receipt text, so "30|6" yields 6. The
        // summary in the header and in the money ledger must both quote this amount.
        const QString owed = QString::fromUtf8(c.receipt).section(u'|', 1);
        EXPECT_EQ(
            row(QStringLiteral("SELECT 实收总额, 欠款余额, 已清款, 已过账 FROM 销售记录表 WHERE 单号 = :p1"), {number}),
            QString::fromUtf8(c.header));
        EXPECT_EQ(row(QStringLiteral("SELECT 摘要 FROM 销售记录表 WHERE 单号 = :p1"), {number}),
                  QStringLiteral("欠款：") + owed);
        // The receipt row keeps 2024-03-05 although the document is dated 2024-03-04, whereas the
        // money ledger below takes the document date.
        EXPECT_EQ(row(QStringLiteral("SELECT 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, 客户名称, 客户编号 FROM "
                                     "欠款明细记录表 WHERE 销售单号 = :p1"),
                      {number}),
                  QString::fromUtf8(c.receipt) + QStringLiteral("|2024-03-05|现金|管理员|甲店|C01"));
        const QString in = QString::fromUtf8(c.paid);
        EXPECT_EQ(
            row(QStringLiteral("SELECT 收入总额, 账户余额, 摘要, 日期 FROM 钱流明细账 WHERE 单号 = :p1"), {number}),
            in + u'|' + QString::number(balance + in.toDouble()) + QStringLiteral("|欠款：") + owed +
                QStringLiteral("|2024-03-04"));
        // The same goods bring a profit in the first round; with the box ticked the header has to
        // store 0 whatever the cost was.
        if (c.zeroProfit) {
            EXPECT_EQ(row(QStringLiteral("SELECT 利润 FROM 销售记录表 WHERE 单号 = :p1"), {number}),
                      QStringLiteral("0"));
        }

        // The loop variable is a reference, so comparing addresses identifies the first round. The
        // figures below hold only there, since later rounds start from lots and points that this
        // one has changed.
        if (&c == &cases[0]) {
            // 5 of P1 from a lot holding 3 (进价 5) and the next lot (进价 6), 1 of P2 (进价 2).
            EXPECT_EQ(
                row(QStringLiteral("SELECT 仓库, 客户名称, 客户编号, 客户地址, 联系方式, 业务员, 部门, 收款账户, "
                                   "应收总额, 件数, 进价总额, 利润, 附加说明, 运费, 付款日期, 日期 FROM 销售记录表 "
                                   "WHERE 单号 = :p1"),
                    {number}),
                QStringLiteral("本仓库|甲店|C01|甲店路1号|555-C01|小李|销售部|现金|37.5|6|29|7|送货上门|1.5|"
                               "2024-03-20|2024-03-04"));
            // The line keeps the first lot's cost for its whole quantity: (7 - 5) x 5 = 10. The
            // header above uses the real lots instead, 3 x 5 + 2 x 6 + 1 x 2 = 29, so its profit
            // is 36 - 29 = 7 and not the sum of the line profits.
            EXPECT_EQ(
                rows(QStringLiteral("SELECT 商品编号, 商品ID, 数量, 单价, 实价, 进价, 已过账, 发货仓库, 销售员, "
                                    "客户编号, 时间, 短日期, 利润 FROM 销售记录明细表 WHERE 单号 = '") +
                     number + QStringLiteral("' ORDER BY 编号")),
                QStringList(
                    {QStringLiteral("P1|%1|5|7|7|5|-1|本仓库|小李|C01|2024-03-04|2024-03-04|10").arg(apple),
                     QStringLiteral("P2|%1|1|2.5|2.5|2|-1|本仓库|小李|C01|2024-03-04|2024-03-04|0.5").arg(pear)}));
            // The first lot is emptied before the second is touched: 3 - 3 = 0, then 10 - 2 = 8.
            // The pear lot goes from 10 to 9.
            EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")),
                      QStringList({QStringLiteral("%1|0").arg(apple), QStringLiteral("%1|8").arg(apple2),
                                   QStringLiteral("%1|9").arg(pear)}));
            // The stock ledger has one entry per sale line, not per lot. The whole -5 stands under
            // the first lot's id although 2 of the pieces left the second.
            EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 操作数量, 仓库, 摘要 FROM 库存明细账 WHERE 单号 = '") +
                           number + QStringLiteral("' ORDER BY 编号")),
                      QStringList({QStringLiteral("%1|-5|本仓库|欠款销售").arg(apple),
                                   QStringLiteral("%1|-1|本仓库|欠款销售").arg(pear)}));
            EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'C01'")), QStringLiteral("46"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
                      QStringLiteral("欠款销售，单号：") + number);
        }

        // Cleared: a new number, no lines, freight, totals and paid amount 0; the customer,
        // dates and 零利润 stay.
        EXPECT_EQ(lt().rowCount(), 0);
        EXPECT_NE(doc->RzEdit1->text(), number);
        EXPECT_EQ(doc->DBNumberEditEh2->text(), QStringLiteral("0.000"));
        EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("0.000"));
        EXPECT_EQ(doc->DBNumberEditEh1->text(), QStringLiteral("0.000"));
        EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("欠款：0"));
        // The label goes back to 0 with the other amounts although C01 still owes money. The debt
        // is not looked up again by the clearing itself.
        EXPECT_EQ(doc->Label16->text(), QStringLiteral("客户欠款总额：0"));
        EXPECT_EQ(doc->customerCode(), QStringLiteral("C01"));
        EXPECT_EQ(doc->RzDateTimeEdit2->date(), QDate(2024, 3, 20));
        EXPECT_EQ(doc->RzCheckBox3->isChecked(), c.zeroProfit);
    }
    // Points: the whole part of each total.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'C01'")), QStringLiteral("118"));
}

// Spoils one field at a time and confirms, expecting the matching message and an unchanged
// database. Answering no to the empty list or to the final total must be just as free of effects.
TEST_F(CreditSaleTest, ChecksInTheirOrderWriteNothing) {
    const LedgerInvariants ledgers(connection());
    const QString before = untouched();
    prompt.answerQuestion(false, QStringLiteral("商品列表为空,是否忽略?"));
    doc->SpeedButton1Click();
    EXPECT_EQ(untouched(), before);
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    // Entering the line may itself change what the snapshot covers, so the state to compare with
    // is taken again here, before the failing confirmations.
    const QString withLine = untouched();

    // A date box cannot be given an impossible date through setDate, so the bad text is put
    // straight into its inner line edit.
    auto dateText = [](QDateEdit* box) { return box->findChild<QLineEdit*>(); };
    // The box may still hold the wanted date behind the bad text, and setting an equal date need
    // not redraw it. Going through the following day makes the second call a real change.
    auto resetDate = [](QDateEdit* box, QDate d) {
        box->setDate(d.addDays(1));
        box->setDate(d);
    };
    auto customer = [this](const char* name) {
        doc->RzButtonEdit1->setCurrentText(QString::fromUtf8(name));
        doc->RzButtonEdit1Exit();
    };
    // Each entry holds a step that spoils a field, a step that restores it and the messages
    // expected in between. The restoring step matters because the later entries need the earlier
    // fields to be valid again. An emptied price gives two messages: it is first reported as a
    // loss for P1 and then refused as missing.
    const std::vector<Check> checks = {
        {[&] { doc->RzButtonEdit1->setCurrentText(QStringLiteral(" ")); },
         [&] { customer("甲店"); },
         {QStringLiteral("欠款销售需要选择一个客户，且客户名称不能为空!")}},
        {[&] { doc->setCustomerCode(QStringLiteral("0")); },
         [&] { customer("甲店"); },
         {QStringLiteral("请选择一个客户!")}},
        {[&] { doc->FlatComboBox2->setCurrentIndex(-1); },
         [&] { doc->FlatComboBox2->setCurrentIndex(0); },
         {QStringLiteral("请选择发货仓库！")}},
        {[&] { dateText(doc->RzDateTimeEdit1)->setText(QStringLiteral("2024-13-45")); },
         [&] { resetDate(doc->RzDateTimeEdit1, QDate(2024, 3, 5)); },
         {QStringLiteral("下单日期时间格式不正确!")}},
        {[&] { dateText(doc->RzDateTimeEdit2)->setText(QStringLiteral("2024-13-45")); },
         [&] { resetDate(doc->RzDateTimeEdit2, QDate(2024, 3, 5)); },
         {QStringLiteral("付款日期时间格式不正确!")}},
        {[&] { lt().set(0, QStringLiteral("shijia"), QString()); },
         [&] { setLine(0, "1", "7"); },
         {QStringLiteral("提醒：P1 是亏本销售。"), QStringLiteral("实收单价不能为空！")}},
        {[&] { doc->DBNumberEditEh1->setText(QStringLiteral("1.2.3")); },
         [&] { doc->DBNumberEditEh1->setValue(Currency()); },
         {QStringLiteral("金额必须是数字!")}},
        {[&] { doc->FlatComboBox6->setCurrentIndex(-1); },
         [&] { doc->FlatComboBox6->setCurrentIndex(0); },
         {QStringLiteral("请先在【资金银行】中设置一个收款帐号。")}},
    };
    confirmFailingEachCheck(checks);
    // With every field restored, the confirmation gets as far as the total, 1 x 7 = 7.000.
    // Declining here is the last point at which nothing may have been written.
    prompt.answerQuestion(false, QStringLiteral("本次总额为：7.000，确认无误吗?"));
    doc->SpeedButton1Click();

    EXPECT_EQ(untouched(), withLine);
    EXPECT_TRUE(ledgers.kept());

    // Without a customer who is not a member the window opens with no name.
    execute(QStringLiteral("DELETE FROM 客户表 WHERE 客户类型 <> '会员'"));
    // The window is already open, so its show handler is called directly to choose the first
    // customer again. The member M01 is still in the table and must not be taken as a substitute.
    doc->FormShow();
    EXPECT_TRUE(doc->customerName().isEmpty());
    prompt.expectMessage(QStringLiteral("欠款销售需要选择一个客户，且客户名称不能为空!"));
    doc->SpeedButton1Click();
}

// A name that no customer bears (or only a member) is looked up to an empty code, and the
// sale goes through under it; a paid amount above the total posts too, leaving a negative
// amount owed, and the account takes what was paid.
TEST_F(CreditSaleTest, ATypedNameAndAnOverpaymentPost) {
    struct Case {
        const char* name;
        const char* paid;
        const char* header;  // 客户名称, 客户编号, 实收总额, 欠款余额, 已清款, 已过账, 摘要
        const char* receipt; // 回款金额, 欠款余额, 客户名称, 客户编号
    };
    // Each sale is one P2 at 2.5. Paying 1 leaves 1.5 and paying 10 leaves 2.5 - 10 = -7.5, and
    // the overpaid sale keeps 已清款 at 0. 甲店 has to stay last, because the check on unchanged points
    // leaves out the third entry by its position.
    const Case cases[] = {
        {"无名", "0", "无名||2.5|2.5|0|-1|欠款：2.5", "0|2.5|无名|"},
        {"张三", "1", "张三||2.5|1.5|0|-1|欠款：1.5", "1|1.5|张三|"}, // a member is not looked up
        {"甲店", "10", "甲店|C01|2.5|-7.5|0|-1|欠款：-7.5", "10|-7.5|甲店|C01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->RzButtonEdit1->setCurrentText(QString::fromUtf8(c.name));
        doc->RzButtonEdit1Exit();
        quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
        doc->DBNumberEditEh1->setText(QString::fromUtf8(c.paid));
        const QString number = doc->documentNumber();
        const QStringList points = rows(QStringLiteral("SELECT 客户编号 || ':' || 积分 FROM 客户表 ORDER BY ID"));
        const double balance = scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")).toDouble();
        const LedgerInvariants ledgers(connection());
        prompt.answerQuestion(true, QStringLiteral("本次总额为：2.500，确认无误吗?"))
            .expectMessage(QStringLiteral("操作完成!"));
        doc->SpeedButton1Click();
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(row(QStringLiteral("SELECT 客户名称, 客户编号, 实收总额, 欠款余额, 已清款, 已过账, 摘要 FROM "
                                     "销售记录表 WHERE 单号 = :p1"),
                      {number}),
                  QString::fromUtf8(c.header));
        EXPECT_EQ(row(QStringLiteral("SELECT 回款金额, 欠款余额, 客户名称, 客户编号 FROM 欠款明细记录表 WHERE "
                                     "销售单号 = :p1"),
                      {number}),
                  QString::fromUtf8(c.receipt));
        // The full amount paid is booked as income and nothing as expense, so the 7.5 paid beyond
        // the total is not booked as change.
        EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额 FROM 钱流明细账 WHERE 单号 = :p1"), {number}),
                  QString::fromUtf8(c.paid) + QStringLiteral("|0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")).toDouble(),
                  balance + QString::fromUtf8(c.paid).toDouble());
        // Field 1 of the expected header is the customer code. The lines must carry the same code,
        // which is empty for the first two names.
        EXPECT_EQ(row(QStringLiteral("SELECT 客户编号 FROM 销售记录明细表 WHERE 单号 = :p1"), {number}),
                  QString::fromUtf8(c.header).section(u'|', 1, 1));
        if (&c != &cases[2]) {
            // Nobody's points change for a name no customer bears.
            EXPECT_EQ(rows(QStringLiteral("SELECT 客户编号 || ':' || 积分 FROM 客户表 ORDER BY ID")), points);
        }
    }
    // Only the third sale belongs to C01, and it adds the whole part of 2.5: 10 + 2 = 12. The 10
    // paid has no influence.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'C01'")), QStringLiteral("12"));
}

TEST_F(CreditSaleTest, TheSummaryFollowsTheAmountsAndTheTemplateVariables) {
    f->QiankuanPriceCol = QStringLiteral("单价");
    f->CompanyName = QStringLiteral("小店");
    addLot("P6", "糕", "6906", "G", "20", "10");
    quick(QStringLiteral("商品编号"), QStringLiteral("P6"));
    // 11 x 10 = 110, less the 10 entered below = 100, less the 30 paid = 70.
    setLine(0, "11", "10");
    doc->DBNumberEditEh2->setValue(Currency::fromInt(10));
    doc->DBNumberEditEh2Exit();
    doc->DBNumberEditEh1->setValue(Currency::fromInt(30));
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("100.000"));
    EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("欠款：70"));

    const QString number = doc->RzEdit1->text();
    // 优惠 is the total less the lines, 100 - 110 = -10. 欠款总额 stays at 121 because this sale is not
    // posted yet, while 欠款余额 is what this sale alone would leave. The texts differ in their
    // decimals from one variable to the next, and a template prints them as they come.
    const std::pair<const char*, QString> expected[] = {
        {"单号", number},
        {"日期", QStringLiteral("2024-03-05")},
        {"发货仓库", QStringLiteral("本仓库")},
        {"业务员", f->LoginName},
        {"收款账户", QStringLiteral("现金")},
        {"购买单位", QStringLiteral("甲店")},
        {"客户地址", QStringLiteral("甲店路1号")},
        {"联系方式", QStringLiteral("555-C01")},
        {"已付金额", QStringLiteral("30.000")},
        {"本次总额", QStringLiteral("100.000")},
        {"实收总额", QStringLiteral("100.000")},
        {"应付总额", QStringLiteral("110")},
        {"优惠", QStringLiteral("-10")},
        {"找零", QStringLiteral("0")},
        {"折扣", QStringLiteral("1.0")},
        {"大写金额", QStringLiteral("壹佰元整")},
        {"欠款余额", QStringLiteral("70.00")},
        {"欠款总额", QStringLiteral("121")},
        {"客户积分", QStringLiteral("10")},
        {"附加说明", QStringLiteral("送货上门")},
        {"摘要", QStringLiteral("欠款：70")},
        {"操作员", f->LoginName},
        {"公司名称", QStringLiteral("小店")},
    };
    // A name the window does not know turns into a question mark, so it fails the comparison and
    // cannot pass for an empty value.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(doc->reportVariable(QString::fromUtf8(name)).value_or(QStringLiteral("?")), value) << name;

    // A total typed over, a paid amount typed: the summary follows both.
    doc->RzNumericEdit1->setText(QStringLiteral("90"));
    EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("欠款：60"));
    doc->DBNumberEditEh1->setText(QStringLiteral("90.5"));
    EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("欠款：-0.5"));
    doc->DBNumberEditEh1->setText(QStringLiteral("abc"));
    EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("欠款：-0.5"));

    // The document discount with its floor, as the cash sale has it.
    f->MinDiscount = QStringLiteral("0.8");
    // 0.7 lies below the floor and is raised to 0.8. The price becomes 10 x 0.8 = 8 and the total
    // 11 x 8 - 10 = 78, which replaces the 90 typed over it before.
    doc->FlatEdit4->setText(QStringLiteral("0.7"));
    EXPECT_EQ(doc->FlatEdit4->text(), QStringLiteral("0.8"));
    EXPECT_EQ(saleLines(), QStringLiteral("P6 x 11 @ 8"));
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("78.000"));
}

TEST_F(CreditSaleTest, LinesTakeTheCreditPriceColumnAndThePickersItsMode) {
    // The price column is read when a line is added, so changing it after the window has opened
    // still affects the next line.
    f->QiankuanPriceCol = QStringLiteral("批发价");
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    EXPECT_EQ(saleLines(), QStringLiteral("P2 x 1 @ 6"));
    EXPECT_EQ(lt().text(0, QStringLiteral("danjia")), QStringLiteral("6"));
    doc->ToolButton6Click();
    auto* picker = Forms::get<TSales_SelectPro>();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Mode, QStringLiteral("欠款销售"));
    picker->close();
    f->SameCodePrompt = true;
    // Two lots share this barcode, so with the prompt switched on the window asks which one is
    // meant before it adds a line.
    quick(QStringLiteral("条码"), QStringLiteral("6901"));
    auto* chooser = Forms::get<TSelectoneForm>();
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->Mode, QStringLiteral("欠款销售"));
    // The double click takes the chooser's current row. The line that results must use the credit
    // price column too, just as a directly entered one does.
    chooser->DBGridEh1DblClick();
    EXPECT_EQ(saleLines(), QStringLiteral("P2 x 1 @ 6, P1 x 1 @ 6"));
}

TEST_F(CreditSaleTest, ClosingReleasesTheNumberAndUnticksZeroProfit) {
    doc->RzCheckBox3->setChecked(true);
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    // An open document holds its number through a header row that has no warehouse yet. Closing
    // has to remove that row, and opening again creates one.
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NULL")), 1);
    doc->close();
    EXPECT_FALSE(doc->RzCheckBox3->isChecked());
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NULL")), 0);
    doc->open();
    // The entered line survives closing and reopening; only the reserved number and the zero
    // profit tick are given up.
    EXPECT_EQ(lt().rowCount(), 1);
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NULL")), 1);
}
