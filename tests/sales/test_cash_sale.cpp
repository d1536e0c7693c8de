// The cash sale: its show step and life, quick entry and the pickers, totals and
// discounts, the confirmation's checks in their order, the posting at once or saved for
// later, and its printing: template variables, the templates each action loads, the
// receipt on the port.
#include "SaleDocumentFixture.h"

#include "platform/Gbk.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TSales_SelectPro.h"
#include "purchasing/TSelectoneForm.h"
#include "sales/TSalesBox.h"
#include "support/LedgerInvariants.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test drives the shown window by calling its event handlers directly, as a click or a left
// box would, and queues the dialogs it expects on prompt before the call that raises them. Results
// are then read back from the database tables as joined strings and from the window's own boxes,
// so a change in column order or number format shows up as a failed comparison.
class CashSaleTest : public SaleDocumentFixture<TSalesBox> {
protected:
    // The rows go in before showDocument, because showing the window fills its boxes from these
    // tables; a summary or note inserted later appears after another FormShow. P1 gets two lots
    // with different costs, 3 pieces at the default cost 5 and 10 pieces at 6, so that a sale of 5
    // has to span both. Customer C01 starts with 10 points.
    void SetUp() override {
        SaleDocumentFixture::SetUp();
        apple = addLot("P1", "苹果", "6901", "PG", "3", "8");
        apple2 = addLot("P1", "苹果", "6901", "PG", "10", "8", "6");
        pear = addLot("P2", "梨", "6902", "LI", "10", "3.5", "2");
        addCustomer("C01", "甲店", "批发", "1", "10");
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('订单摘要', '批发销售'), "
                               "('订单附加说明', '送货上门')"));
        showDocument();
    }
    // Every table a posting may write but the sale's own header and lines.
    QString ledgerTables() {
        // Joins everything into one string, so that a single comparison before and after shows
        // that nothing moved. COALESCE matters here: in SQLite joining text with NULL gives NULL
        // and group_concat skips NULL, so a customer without a last trade time would otherwise
        // drop out of the snapshot, points included.
        return rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")).join(u',') + u'/' +
               row(QStringLiteral("SELECT (SELECT COUNT(*) FROM 库存明细账), (SELECT COUNT(*) FROM 钱流明细账), "
                                  "(SELECT group_concat(金额) FROM 现金银行表), "
                                  "(SELECT group_concat(积分 || ':' || COALESCE(上次交易时间, '')) FROM 客户表)"));
    }
    // Row IDs of the seeded lots, compared with what the sale lines and the stock ledger record.
    // apple is the older P1 lot, apple2 the newer one.
    qint64 apple = 0, apple2 = 0, pear = 0;
};

} // namespace

// Runs the same sale twice in one window, which also shows that the state left by the first
// confirmation is good enough to start the second. The amounts are 5 x 8 + 1 x 3.5 = 43.5, less 1
// of freight, so 42.5 is received.
TEST_F(CashSaleTest, PostedAtOnceOrSavedForLater) {
    // Saved first: it takes no stock, so the posted sale after it sees the same lots.
    for (const bool posted : {false, true}) {
        SCOPED_TRACE(posted ? "posted" : "saved");
        chooseCustomer(QStringLiteral("C01"));
        quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
        quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
        setLine(0, "5", "8");
        doc->DBNumberEditEh2->setValue(Currency::fromInt(1));
        doc->DBNumberEditEh2Exit();
        doc->FlatComboBox5->setCurrentText(QStringLiteral("小李"));
        doc->RzDateTimeEdit1->setDate(QDate(2024, 3, 4));
        doc->RzDateTimeEdit1Exit();
        // This box decides between posting and saving. Its click handler carries the choice over
        // to RzCheckBox2, and the two end up in 已过账 and 已清款, where true is stored as -1 and false
        // as 0.
        doc->RzCheckBox1->setChecked(posted);
        doc->RzCheckBox1Click();
        EXPECT_EQ(doc->RzCheckBox2->isChecked(), posted);
        const QString number = doc->RzEdit1->text();
        const QString before = ledgerTables();
        const LedgerInvariants ledgers(connection());
        prompt.answerQuestion(true, QStringLiteral("实收总额为：42.500，确认无误吗?"))
            .expectMessage(QStringLiteral("操作完成!"));
        doc->SpeedButton1Click();
        EXPECT_TRUE(ledgers.kept());

        // 5 of P1 from a lot holding 3 (进价 5) and the next lot of P1 (进价 6); 1 of P2 (进价 2).
        const QString flags = posted ? QStringLiteral("-1|-1") : QStringLiteral("0|0");
        // A posted sale is costed from the lots it really takes: 3 x 5 + 2 x 6 + 1 x 2 = 29,
        // leaving 42.5 - 29 = 13.5. A saved one takes no stock yet and uses the cost of each
        // line's own lot: 5 x 5 + 1 x 2 = 27, leaving 15.5.
        const QString cost = posted ? QStringLiteral("29|13.5") : QStringLiteral("27|15.5");
        EXPECT_EQ(
            row(QStringLiteral("SELECT 仓库, 客户名称, 客户编号, 客户地址, 联系方式, 业务员, 部门, 收款账户, 实收总额, "
                               "应收总额, 件数, 进价总额, 利润, 欠款余额, 已过账, 已清款, 摘要, 附加说明, 运费, 日期 "
                               "FROM 销售记录表 WHERE 单号 = :p1"),
                {number}),
            QStringLiteral("本仓库|甲店|C01|甲店路1号|555-C01|小李|销售部|现金|42.5|43.5|6|") + cost +
                QStringLiteral("|0|") + flags + QStringLiteral("|批发销售|送货上门|1|2024-03-04"));
        const QString posting = posted ? QStringLiteral("-1") : QStringLiteral("0");
        // The lines keep the cost of their own lot in both passes, so P1 shows 5 x (8 - 5) = 15
        // even when 2 pieces came from the dearer lot. The line profits therefore add up to 16.5,
        // not to the header's profit: the header also loses 1 of freight, and 2 more for the
        // second lot when posted.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT 商品编号, 商品ID, 数量, 单价, 实价, 进价, 已过账, 发货仓库, 销售员, 客户编号, "
                                "时间, 短日期, 利润, 备注 FROM 销售记录明细表 WHERE 单号 = '") +
                 number + QStringLiteral("' ORDER BY 编号")),
            QStringList(
                {QStringLiteral("P1|%1|5|8|8|5|%2|本仓库|小李|C01|2024-03-04|2024-03-04|15|注").arg(apple).arg(posting),
                 QStringLiteral("P2|%1|1|3.5|3.5|2|%2|本仓库|小李|C01|2024-03-04|2024-03-04|1.5|注")
                     .arg(pear)
                     .arg(posting)}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
                  QStringLiteral("销售订单，单号：") + number);
        if (!posted) {
            EXPECT_EQ(ledgerTables(), before);
        } else {
            // The older lot is emptied first, 3 - 3 = 0, and stays in the table with quantity 0;
            // the remaining 2 come out of the next lot, 10 - 2 = 8.
            EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")),
                      QStringList({QStringLiteral("%1|0").arg(apple), QStringLiteral("%1|8").arg(apple2),
                                   QStringLiteral("%1|9").arg(pear)}));
            // The stock ledger gets one row per sale line and not one per lot: all 5 pieces of P1
            // stand under the line's own lot, although 2 of them were taken from the other.
            EXPECT_EQ(rows(QStringLiteral("SELECT 分类, 商品编号, 商品ID, 操作数量, 仓库, 操作员, 摘要 FROM 库存明细账 "
                                          "WHERE 单号 = '") +
                           number + QStringLiteral("' ORDER BY 编号")),
                      QStringList({QStringLiteral("出库|P1|%1|-5|本仓库|管理员|全款销售").arg(apple),
                                   QStringLiteral("出库|P2|%1|-1|本仓库|管理员|全款销售").arg(pear)}));
            // The whole part of the received total.
            EXPECT_EQ(row(QStringLiteral("SELECT 积分, 上次交易时间 FROM 客户表 WHERE 客户编号 = 'C01'")),
                      QStringLiteral("52|2024-03-05 10:00:00"));
            // The cash account held 1000, so the balance after this sale is 1042.5. The row
            // carries the document's date, 4 March, while the customer's last trade time checked
            // above is the clock's, 5 March at 10:00.
            EXPECT_EQ(
                row(QStringLiteral("SELECT 类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期 FROM "
                                   "钱流明细账")),
                QStringLiteral("销售单|") + number + QStringLiteral("|批发销售|42.5|0|1042.5|现金|管理员|2024-03-04"));
        }

        // Cleared under a new number; customer, discount, freight and the rest stay.
        EXPECT_EQ(lt().rowCount(), 0);
        EXPECT_NE(doc->RzEdit1->text(), number);
        // The new number is already reserved in the database: the placeholder text begins with the
        // number followed by a # sign.
        EXPECT_TRUE(placeholder().startsWith(doc->RzEdit1->text() + u'#'));
        EXPECT_EQ(doc->customerName(), QStringLiteral("甲店"));
        EXPECT_EQ(doc->FlatEdit1->text(), QStringLiteral("C01"));
        EXPECT_EQ(doc->DBNumberEditEh2->text(), QStringLiteral("1.000"));
        EXPECT_EQ(doc->FlatComboBox5->currentText(), QStringLiteral("小李"));
        EXPECT_EQ(doc->RzCheckBox1->isChecked(), posted);
        EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("0.000"));
        EXPECT_EQ(doc->RzNumericEdit2->text(), QStringLiteral("0.000"));
        doc->RzDateTimeEdit1->setDate(QDate(2024, 3, 5));
    }
}

// With no lines there is nothing to cost, so the whole typed amount becomes profit: 20 - 0 = 20,
// and the account goes from 1000 to 1020. Two questions have to be accepted, first the one about
// the empty list, then the one about the total, which repeats the text as typed, 20 and not
// 20.000.
TEST_F(CashSaleTest, AnEmptyListAcceptedStillBooksTheReceivedTotal) {
    const QString number = doc->RzEdit1->text();
    doc->RzNumericEdit1->setText(QStringLiteral("20"));
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("商品列表为空,是否忽略?"))
        .answerQuestion(true, QStringLiteral("实收总额为：20，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(row(QStringLiteral("SELECT 件数, 进价总额, 利润, 实收总额 FROM 销售记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("0|0|20|20"));
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 账户余额 FROM 钱流明细账 WHERE 单号 = :p1"), {number}),
              QStringLiteral("20|1020"));
}

TEST_F(CashSaleTest, TotalsFreightAndTruncation) {
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    setLine(0, "20", "5");
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("100.000"));
    EXPECT_EQ(doc->RzNumericEdit2->text(), QStringLiteral("70.000")); // 20 at the list price 3.5
    // Freight is taken off the received total, 100 - 5 = 95. The exit handler has to run for the
    // new value to reach the total.
    doc->DBNumberEditEh2->setValue(Currency::fromInt(5));
    doc->DBNumberEditEh2Exit();
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("95.000"));
    // A total typed over stands until the next recalculation.
    doc->RzNumericEdit1->setText(QStringLiteral("90"));
    doc->DBGridEh1Exit();
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("95.000"));

    doc->DBNumberEditEh2->setValue(Currency());
    f->TruncSaleTotal = true;
    // Toward zero, on the exact amounts.
    const struct {
        // Each case rules out a different shortcut. 99.9 must not round up to 100; -3.7 must
        // become -3, where rounding down would give -4; and 100 x 0.29 must be exactly 29, since
        // in binary floating point the product falls just below 29 and would be cut to 28.
        const char *qty, *price, *total;
    } cases[] = {{"1", "99.9", "99.000"}, {"-1", "3.7", "-3.000"}, {"100", "0.29", "29.000"}};
    for (const auto& c : cases) {
        setLine(0, c.qty, c.price);
        EXPECT_EQ(doc->RzNumericEdit1->text(), QString::fromUtf8(c.total)) << c.qty << " x " << c.price;
    }
}

TEST_F(CashSaleTest, DocumentDiscountWithTheFloorAndSpecialPrices) {
    f->MinDiscount = QStringLiteral("0.8");
    // A lot at 10 marked as a special price. It enters the document twice, once through the picker
    // and once by quick entry, to compare how the two lines react to the same discount.
    const qint64 sweets = addLot("P5", "特价糖", "6905", "TT", "10", "10", "5", true);
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    // The picker takes the lot's special price flag, quick entry does not.
    doc->ToolButton6Click();
    // The picker is searched by lot ID, so the test does not depend on the order in which its
    // query lists the lots. The rows end up as 0 for P1, 1 for P5 from the picker and 2 for P5
    // from quick entry.
    auto* picker = Forms::get<TSales_SelectPro>();
    ASSERT_TRUE(picker->isVisible());
    for (int r = 0; r < picker->ADOQuery1->RecordCount(); ++r)
        if (picker->ADOQuery1->value(r, picker->ADOQuery1->fieldIndex(QStringLiteral("ID"))).toLongLong() == sweets)
            picker->ADOQuery1->setRecNo(r);
    picker->FlatButton2Click();
    picker->close();
    quick(QStringLiteral("商品编号"), QStringLiteral("P5"));
    EXPECT_EQ(lt().text(1, QStringLiteral("tejia")), QStringLiteral("-1"));
    EXPECT_TRUE(lt().text(2, QStringLiteral("tejia")).isEmpty());

    doc->FlatEdit4->setText(QStringLiteral("0.5")); // changed while not focused: applied at once
    EXPECT_EQ(doc->FlatEdit4->text(), QStringLiteral("0.8"));
    // The floor lifts 0.5 to 0.8, giving 8 x 0.8 = 6.4 for P1 and 10 x 0.8 = 8 for the
    // quick-entered P5. The line flagged as special keeps its 10, so the total is 6.4 + 10 + 8 =
    // 24.4.
    EXPECT_EQ(saleLines(), QStringLiteral("P1 x 1 @ 6.4, P5 x 1 @ 10, P5 x 1 @ 8"));
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("24.400"));

    // Entering the total box with per-line discounts: the customer's last price, the
    // discount raised to the floor, special prices repriced too; an empty discount stays.
    execute(QStringLiteral("INSERT INTO 销售记录明细表 (单号, 客户编号, 商品编号, 单价) VALUES ('X1', 'C01', 'P1', 7), "
                           "('X2', 'C01', 'P1', 7.5), ('X3', 'C02', 'P5', 9), ('X4', '0', 'P5', 9)"));
    // One line below the floor, one special line above it and one with no discount at all, to take
    // the three paths of the repricing that RzNumericEdit1Enter does.
    lt().set(0, QStringLiteral("zhekou"), QStringLiteral("0.7"));
    lt().set(1, QStringLiteral("zhekou"), QStringLiteral("0.9"));
    lt().set(2, QStringLiteral("zhekou"), QString());
    doc->RzNumericEdit1Enter();
    EXPECT_EQ(saleLines(), QStringLiteral("P1 x 1 @ 6.4, P5 x 1 @ 10, P5 x 1 @ 8")) << "only with ItemZhekou";
    f->ItemZhekou = true;
    doc->setCustomerCode(QStringLiteral("C01"));
    doc->RzNumericEdit1Enter();
    EXPECT_EQ(lt().text(0, QStringLiteral("zhekou")), QStringLiteral("0.8"));
    // P1 is raised from 0.7 to 0.8 and stays at 6.4. The special P5 follows its own discount this
    // time, 10 x 0.9 = 9, and the line without a discount keeps 8; together 23.4.
    EXPECT_EQ(saleLines(), QStringLiteral("P1 x 1 @ 6.4, P5 x 1 @ 9, P5 x 1 @ 8"));
    // The later of the two sales of P1 to C01 counts, 7.5 and not 7. It is shown for information
    // and does not enter the price, which is still worked out from the list price 8. P5 stays
    // blank because its earlier sales belong to other customer codes.
    EXPECT_EQ(lt().text(0, QStringLiteral("scdanjia")), QStringLiteral("7.5"));
    EXPECT_TRUE(lt().text(1, QStringLiteral("scdanjia")).isEmpty());
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("23.400"));
    // No customer chosen: no last prices, even where sales to code "0" exist.
    doc->setCustomerCode(QStringLiteral("0"));
    // Blanked by hand first, so that a last price found afterwards can only have been written by
    // the call that follows.
    lt().set(0, QStringLiteral("scdanjia"), QString());
    doc->RzNumericEdit1Enter();
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(lt().text(r, QStringLiteral("scdanjia")).isEmpty()) << r;
}

TEST_F(CashSaleTest, QuickEntryAndTheStockPicker) {
    // Two lots share the barcode: the older one, a line of its own at each entry.
    quick(QStringLiteral("条码"), QStringLiteral("6901"));
    // The surrounding spaces are trimmed before the lookup. The second entry adds another line for
    // the same lot instead of raising the quantity of the first.
    quick(QStringLiteral("条码"), QStringLiteral(" 6901 "));
    EXPECT_EQ(saleLines(), QStringLiteral("P1 x 1 @ 8, P1 x 1 @ 8"));
    EXPECT_EQ(lt().text(1, QStringLiteral("ID")), QString::number(apple));
    EXPECT_TRUE(doc->RzButtonEdit2->text().isEmpty());
    EXPECT_EQ(lt().text(0, QStringLiteral("jinhuodanhao")), QStringLiteral("JH1"));
    EXPECT_EQ(lt().text(0, QStringLiteral("cangku")), QStringLiteral("本仓库"));

    // With the prompt on, the chooser gets the lookup; by 商品编号 it never does.
    f->SameCodePrompt = true;
    auto* chooser = Forms::get<TSelectoneForm>();
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(lt().rowCount(), 3);
    // The document gains no line while the chooser is open, so the count stays at 3. The chooser
    // holds the target list and the lookup, and adds the line itself when a lot is double-clicked.
    quick(QStringLiteral("条码"), QStringLiteral("6901"));
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_EQ(lt().rowCount(), 3);
    EXPECT_EQ(chooser->Mode, QStringLiteral("全款销售"));
    EXPECT_EQ(chooser->TargetList.data(), doc->MemTableEh1);
    EXPECT_EQ(chooser->CallerForm.data(), doc);
    EXPECT_EQ(chooser->Lookup.warehouse, QStringLiteral("本仓库"));
    EXPECT_EQ(chooser->Lookup.code, QStringLiteral("6901"));
    // Record positions count from 0, so this is the second lot with that barcode, the one quick
    // entry would not have picked by itself.
    chooser->ADOQuery1->setRecNo(1);
    chooser->DBGridEh1DblClick();
    EXPECT_EQ(lt().text(3, QStringLiteral("ID")), QString::number(apple2));

    // Only lots of the shipping warehouse.
    addLot("P9", "橙", "6909", "CZ", "5", "4", "2", false, "二仓");
    lt().clear();
    // P9 lies in the other warehouse, so the entry finds nothing and adds no line. The same code
    // works as soon as the shipping warehouse is changed.
    quick(QStringLiteral("商品编号"), QStringLiteral("P9"));
    EXPECT_EQ(lt().rowCount(), 0);
    doc->FlatComboBox2->setCurrentText(QStringLiteral("二仓"));
    quick(QStringLiteral("商品编号"), QStringLiteral("P9"));
    EXPECT_EQ(lt().text(0, QStringLiteral("cangku")), QStringLiteral("二仓"));

    // The stock picker needs the warehouse, and follows it when the box is left.
    auto* picker = Forms::get<TSales_SelectPro>();
    doc->FlatComboBox2->setCurrentIndex(-1);
    prompt.expectMessage(QStringLiteral("请选择发货仓库！"));
    doc->ToolButton6Click();
    EXPECT_FALSE(picker->isVisible());
    doc->FlatComboBox2->setCurrentText(QStringLiteral("本仓库"));
    doc->ToolButton6Click();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Mode, QStringLiteral("全款销售"));
    EXPECT_EQ(picker->Cangku, QStringLiteral("本仓库"));
    EXPECT_EQ(picker->TargetList.data(), doc->MemTableEh1);
    lt().clear();
    picker->ADOQuery1->setRecNo(0);
    // Adding the same lot twice from the picker gives one line with quantity 2, unlike quick
    // entry, where each entry makes a line of its own.
    picker->FlatButton2Click();
    picker->FlatButton2Click();
    EXPECT_EQ(lt().rowCount(), 1);
    EXPECT_EQ(lt().text(0, QStringLiteral("shuliang")), QStringLiteral("2"));
    doc->FlatComboBox2->setCurrentText(QStringLiteral("二仓"));
    // The picker is still open here. The exit handler of the warehouse box passes the new
    // warehouse on to it, so it does not go on offering lots from the old one.
    doc->FlatComboBox2Exit();
    EXPECT_EQ(picker->Cangku, QStringLiteral("二仓"));
    picker->close();
}

TEST_F(CashSaleTest, ChecksInTheirOrderWriteNothing) {
    // With the accounts gone and the window filled again, the account box is empty through all the
    // checks below. None of them reports that, which shows that the account is checked after them
    // and just before the final question.
    execute(QStringLiteral("DELETE FROM 现金银行表"));
    doc->FormShow();
    const LedgerInvariants ledgers(connection());
    const QString before = untouched();
    prompt.answerQuestion(false, QStringLiteral("商品列表为空,是否忽略?"));
    doc->SpeedButton1Click();
    EXPECT_EQ(untouched(), before);
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    const QString withLine = untouched();

    // Malformed text can be put in through the date box's inner line edit, whereas setDate takes
    // nothing but a date.
    auto* dateText = doc->RzDateTimeEdit1->findChild<QLineEdit*>();
    ASSERT_NE(dateText, nullptr);
    // Each entry holds a step that breaks the document, a step that mends it, and the messages
    // expected in between. Blank and malformed amounts are told apart: a total of one space is
    // reported as empty, 1.2.3 as not a number. A blank price brings two messages, since it first
    // counts as a sale below cost and is then refused as empty.
    const std::vector<Check> checks = {
        {[&] { doc->RzButtonEdit1->setCurrentText(QStringLiteral("  ")); },
         [&] { doc->RzButtonEdit1->setCurrentText(QStringLiteral("散客")); },
         {QStringLiteral("客户名称不能为空!")}},
        {[&] { doc->FlatComboBox2->setCurrentIndex(-1); },
         [&] { doc->FlatComboBox2->setCurrentIndex(0); },
         {QStringLiteral("请选择发货仓库！")}},
        {[&] { doc->RzNumericEdit1->setText(QStringLiteral(" ")); },
         [&] { doc->RefreshTotals(); },
         {QStringLiteral("实收金额不能为空!")}},
        {[&] { dateText->setText(QStringLiteral("2024-13-45")); },
         [&] {
             // Two different days in turn, so that the second call is sure to change the date and
             // leave the box with 5 March.
             doc->RzDateTimeEdit1->setDate(QDate(2024, 3, 4));
             doc->RzDateTimeEdit1->setDate(QDate(2024, 3, 5));
         },
         {QStringLiteral("下单日期时间格式不正确!")}},
        {[&] { lt().set(0, QStringLiteral("shijia"), QString()); },
         [&] { setLine(0, "1", "8"); },
         {QStringLiteral("提醒：P1 是亏本销售。"), QStringLiteral("实收单价不能为空！")}},
        {[&] { doc->RzNumericEdit1->setText(QStringLiteral("1.2.3")); },
         [&] { doc->RefreshTotals(); },
         {QStringLiteral("金额必须是数字!")}},
        {[&] { doc->DBNumberEditEh2->setText(QStringLiteral("1.2.3")); },
         [&] { doc->DBNumberEditEh2->setValue(Currency()); },
         {QStringLiteral("金额必须是数字!")}},
    };
    confirmFailingEachCheck(checks);
    EXPECT_EQ(saleLines(), QStringLiteral("P1 x 1 @ 8"));

    // No account at all, then No to the question.
    prompt.expectMessage(QStringLiteral("请先在【资金银行】中设置一个收款帐号。"));
    doc->SpeedButton1Click();
    // Once an account is there, the confirmation gets as far as its question; answering No must
    // write nothing either.
    doc->FlatComboBox6->addItem(QStringLiteral("现金"));
    prompt.answerQuestion(false, QStringLiteral("实收总额为：8.000，确认无误吗?"));
    doc->SpeedButton1Click();

    EXPECT_EQ(untouched(), withLine);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(CashSaleTest, AFailureMidwayKeepsTheSaleAndASecondConfirmationPostsOnce) {
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    const QString number = doc->RzEdit1->text();
    const QString held = placeholder();
    const int logRows = count(QStringLiteral("日志表"));
    const LedgerInvariants ledgers(connection());
    // The trigger makes SQLite reject the cash ledger row, so the posting fails after it has
    // begun. Everything it wrote must be rolled back together: header, lines, stock, stock ledger
    // and log. The trigger's own text is what the user gets to see.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 钱流明细账 "
                           "BEGIN SELECT RAISE(ABORT, '钱流明细账写入失败'); END"));
    prompt.answerQuestion(true).expectMessage(QStringLiteral("钱流明细账写入失败"));
    doc->SpeedButton1Click();
    // The reserved number is itself a row of 销售记录表, with 仓库 still NULL. The condition leaves it
    // out and counts sales that were really saved.
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")) + count(QStringLiteral("库存明细账")), 0);
    EXPECT_EQ(count(QStringLiteral("日志表")), logRows);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {pear}), QStringLiteral("10"));
    // The window keeps its lines, its number and the reservation after the failure, so the user
    // can confirm again without entering anything anew.
    EXPECT_EQ(saleLines(), QStringLiteral("P2 x 1 @ 3.5"));
    EXPECT_EQ(doc->RzEdit1->text(), number);
    EXPECT_EQ(placeholder(), held);

    execute(QStringLiteral("DROP TRIGGER refuse"));
    prompt.answerQuestion(true).expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    // The same number confirmed again finds its row saved: refused, nothing written twice.
    doc->RzEdit1->setText(number);
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    // The row under this number is a finished sale by now and no longer a placeholder, so the
    // confirmation refuses it. The stock stays at 10 - 1 = 9 and the refused line remains on
    // screen.
    prompt.answerQuestion(true).expectMessage(SalePosting::placeholderMessage());
    doc->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("销售记录明细表"), QStringLiteral("单号 = '") + number + u'\''), 1);
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {pear}), QStringLiteral("9"));
    EXPECT_EQ(saleLines(), QStringLiteral("P2 x 1 @ 3.5"));
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(CashSaleTest, ShowFillsTheHeaderAndTheWindowsLife) {
    execute(
        QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户名称', '零售客'), ('订单摘要', '零售')"));
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 0)"));
    execute(QStringLiteral("INSERT INTO 员工资料表 (姓名) VALUES ('阿宝')"));
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '助记码' WHERE 类别 = '收银台查询方式'"));
    deliverTemplate("销售单.fr3");
    deliverTemplate("报价单.fr3");
    f->SalesFile = QStringLiteral("销售单.fr3");
    f->ItemZhekou = true;
    // A customer is chosen before the window is filled, to show that FormShow goes back to the
    // walk-in customer with code 0.
    doc->setCustomerCode(QStringLiteral("C01"));
    doc->FormShow();
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("全款销售"));
    EXPECT_EQ(doc->customerName(), QStringLiteral("散客"));
    EXPECT_EQ(doc->RzButtonEdit1->count(), 2);
    EXPECT_EQ(doc->customerCode(), QStringLiteral("0"));
    EXPECT_EQ(doc->FlatEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(doc->FlatComboBox2->currentText(), QStringLiteral("本仓库"));
    EXPECT_EQ(doc->FlatComboBox2->count(), 2);
    EXPECT_EQ(doc->FlatComboBox5->currentText(), QStringLiteral("管理员"));
    EXPECT_EQ(doc->FlatComboBox5->itemText(0), QStringLiteral("小李"));
    EXPECT_EQ(doc->FlatComboBox6->currentText(), QStringLiteral("现金"));
    EXPECT_EQ(doc->FlatComboBox6->count(), 2);
    EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("批发销售"));
    EXPECT_EQ(doc->FlatComboBox4->currentText(), QStringLiteral("送货上门"));
    EXPECT_EQ(doc->RzComboBox1->currentText(), QStringLiteral("助记码"));
    EXPECT_EQ(doc->RzDateTimeEdit1->date(), QDate(2024, 3, 5));
    EXPECT_EQ(doc->ComboBox1->currentText(), QStringLiteral("销售单.fr3"));
    EXPECT_GE(doc->ComboBox1->findText(QStringLiteral("报价单.fr3")), 0);
    EXPECT_TRUE(doc->ToolButton7->isHidden());
    EXPECT_TRUE(doc->RzCheckBox1->isChecked());
    EXPECT_FALSE(doc->RzCheckBox2->isEnabled());
    QStringList shown;
    // Collects the visible captions in grid order, so hiding, adding or moving a column changes
    // the string.
    for (int c = 0; c < doc->DBGridEh1->columnCount(); ++c)
        if (doc->DBGridEh1->isColumnVisible(c))
            shown << doc->DBGridEh1->column(c).caption();
    EXPECT_EQ(shown.join(u','), QStringLiteral("商品编号,品名,规格,单位,上次单价,实收单价,数量,折扣,小计"));
    EXPECT_EQ(doc->DBGridEh1->footerValue(0), QStringLiteral("合计："));

    // Opening the drop-down forgets a chosen customer; the code display follows.
    doc->setCustomerCode(QStringLiteral("C01"));
    // The exit handler copies the customer code into the display box; the drop-down handler sets
    // both back to 0.
    doc->RzButtonEdit1Exit();
    EXPECT_EQ(doc->FlatEdit1->text(), QStringLiteral("C01"));
    doc->RzButtonEdit1DropDown();
    EXPECT_EQ(doc->FlatEdit1->text(), QStringLiteral("0"));

    // Closing releases the number and keeps the lines; the next show reserves again.
    doc->open();
    quick(QStringLiteral("助记码"), QStringLiteral("LI"));
    // No sale has been confirmed here: the one row is the number reserved by the open window. It
    // goes when the window closes and is made again by the next open.
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 1);
    doc->close();
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 0);
    doc->open();
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 1);
    EXPECT_EQ(saleLines(), QStringLiteral("P2 x 1 @ 3.5"));
    // Opening a window that is open neither reserves nor clears.
    const QString held = placeholder();
    doc->open();
    EXPECT_EQ(placeholder(), held);
    // 废弃退出: cleared, closed, no number held.
    doc->FlatButton1Click();
    EXPECT_FALSE(doc->isVisible());
    EXPECT_EQ(lt().rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 0);
}

TEST_F(CashSaleTest, TheCostHintNeedsItsRight) {
    quick(QStringLiteral("商品编号"), QStringLiteral("P1"));
    setLine(0, "5", "8");
    // Rights are a string with one character per right. Index 23, the 24th character, decides
    // whether the cost total may be seen, and the handler checks it itself even though its button
    // is hidden by default.
    f->LoginQuanxian = QString(100, u'1');
    f->LoginQuanxian[23] = u'0';
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    doc->ToolButton7Click();
    f->LoginQuanxian[23] = u'1';
    // 5 pieces at the line's own cost of 5. The hint does not look at how much the lot holds;
    // posting this line would cost 3 x 5 + 2 x 6 = 27.
    prompt.expectMessage(QStringLiteral("进价总额为：25 元"));
    doc->ToolButton7Click();
}

TEST_F(CashSaleTest, TemplateVariablesAndTheTemplateEachActionLoads) {
    chooseCustomer(QStringLiteral("C01"));
    addLot("P6", "糕", "6906", "G", "20", "10");
    quick(QStringLiteral("商品编号"), QStringLiteral("P6"));
    setLine(0, "10", "9");
    f->CompanyName = QStringLiteral("小店");
    const QString number = doc->RzEdit1->text();
    // 10 pieces at 9 against a list price of 10: 90 is received, and 优惠 is 90 - 100 = -10. The
    // points are the customer's 10 from before this sale, as nothing has been posted yet.
    const std::pair<const char*, QString> expected[] = {{"单号", number},
                                                        {"日期", QStringLiteral("2024-03-05")},
                                                        {"发货仓库", QStringLiteral("本仓库")},
                                                        {"业务员", f->LoginName},
                                                        {"收款账户", QStringLiteral("现金")},
                                                        {"购买单位", QStringLiteral("甲店")},
                                                        {"客户地址", QStringLiteral("甲店路1号")},
                                                        {"联系方式", QStringLiteral("555-C01")},
                                                        {"已付金额", QStringLiteral("90.000")},
                                                        {"应付总额", QStringLiteral("90.000")},
                                                        {"找零", QStringLiteral("0")},
                                                        {"优惠", QStringLiteral("-10")},
                                                        {"折扣", QStringLiteral("1")},
                                                        {"本次总额", QStringLiteral("90.000")},
                                                        {"实收总额", QStringLiteral("90.000")},
                                                        {"大写金额", QStringLiteral("玖拾元整")},
                                                        {"公司名称", QStringLiteral("小店")},
                                                        {"欠款余额", QStringLiteral("0")},
                                                        {"客户积分", QStringLiteral("10")},
                                                        {"附加说明", QStringLiteral("送货上门")},
                                                        {"摘要", QStringLiteral("批发销售")},
                                                        {"操作员", f->LoginName}};
    // A variable the document does not supply comes back empty and is compared as a question mark,
    // so it fails under its own name instead of stopping the test.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(doc->reportVariable(QString::fromUtf8(name)).value_or(QStringLiteral("?")), value) << name;
    EXPECT_FALSE(doc->reportVariable(QStringLiteral("欠款总额")));
    const report::ReportDataSet& ds = *doc->MemTableEh1;
    EXPECT_EQ(ds.dataSetName(), QStringLiteral("SalesMainDB"));
    for (const char* field : {"id", "scdanjia", "xiaoji", "tejia", "zhekou"})
        EXPECT_GE(ds.fieldIndex(QString::fromUtf8(field)), 0) << field;

    // 导  出 loads SalesFile; a name with a folder part loads nothing.
    deliverTemplate("销售单.fr3");
    for (const char* file : {"销售单.fr3", "../data/销售单.fr3", ".."}) {
        SCOPED_TRACE(file);
        f->SalesFile = QString::fromUtf8(file);
        const QString out = folder() + QStringLiteral("/export.doc");
        // Removed before each pass, so that a file left by the previous name cannot be mistaken
        // for this one's output.
        QFile::remove(out);
        prompt.answerSaveFile(out);
        doc->ToolButton1Click();
        EXPECT_TRUE(prompt.shown().back().text.endsWith(QStringLiteral("销售单") + number + QStringLiteral(".doc")));
        // The sale number reaches the file through the template, so it must be found for the plain
        // file name and must be missing for the two others. The suggested name above is the same
        // in each pass.
        EXPECT_EQ(fileBytes(out).contains(number.toLatin1()), QLatin1String(file) == QLatin1String("销售单.fr3"));
    }

    // 打  印 and 预  览 load the print-format choice and total the lines first; the
    // quotation loads BaojiaFile.
    doc->ComboBox1->setCurrentText(QStringLiteral("销售单.fr3"));
    // A wrong total typed on purpose: the preview has to bring it back to 90 from the lines before
    // the template reads it.
    doc->RzNumericEdit1->setText(QStringLiteral("1"));
    prompt.answerExec(0, QStringLiteral("预览"));
    doc->ToolButton5Click();
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("90.000"));
    prompt.answerExec(0, QStringLiteral("打印"));
    doc->ToolButton3Click();
    doc->ComboBox1->setCurrentText(QStringLiteral("../data/销售单.fr3"));
    doc->ToolButton3Click(); // an empty report prints nothing, asks nothing
    f->BaojiaFile = QStringLiteral("报价单.fr3");
    prompt.answerExec(0, QStringLiteral("预览"));
    doc->FlatButton2Click();

    // Printed after the posting when the setting says so, through the print-format choice.
    f->AutoPrintSale = true;
    for (const char* file : {"销售单.fr3", "../data/销售单.fr3"}) {
        SCOPED_TRACE(file);
        doc->ComboBox1->setCurrentText(QString::fromUtf8(file));
        quick(QStringLiteral("商品编号"), QStringLiteral("P6"));
        // Both passes must end in a saved sale. The print dialog is expected in the first alone,
        // where the chosen name loads a template; in the second the report is empty and the
        // posting still completes.
        prompt.answerQuestion(true);
        if (QLatin1String(file) == QLatin1String("销售单.fr3"))
            prompt.answerExec(0, QStringLiteral("打印"));
        prompt.expectMessage(QStringLiteral("操作完成!"));
        doc->SpeedButton1Click();
    }
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 2);
}

TEST_F(CashSaleTest, TheReceiptGoesToThePort) {
    const QString fifo = folder() + QStringLiteral("/lp0");
    // A named pipe takes the place of the printer port, so the bytes the window sends can be read
    // back. The reading end is opened first and without blocking: opening it the ordinary way
    // would wait for a writer, and a writer opening a pipe without a reader would wait in turn.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    f->TicketPort = fifo;
    f->TicketTop1 = QStringLiteral("欢迎光临");
    quick(QStringLiteral("商品编号"), QStringLiteral("P2"));
    setLine(0, "2", "3.5");
    const QString number = doc->RzEdit1->text();

    // Taken before printing, so that the bytes on the port can be compared with those built from
    // the same receipt: 2 x 3.5 = 7.
    const ReceiptPrinting::Receipt r = doc->receipt();
    EXPECT_EQ(r.kind, ReceiptPrinting::Kind::CashSale);
    EXPECT_EQ(r.number, number);
    EXPECT_EQ(r.received, QStringLiteral("7.000"));
    EXPECT_EQ(r.top[0], QStringLiteral("欢迎光临"));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].name, QStringLiteral("梨"));
    EXPECT_EQ(r.lines[0].quantity, Currency::fromInt(2));
    EXPECT_EQ(r.lines[0].total, Currency::fromInt(7));

    doc->FlatButton4Click();
    QByteArray got;
    char buffer[4096];
    // Reads until the pipe is empty. Nothing reads while the click is running, so the whole
    // receipt has to fit into the pipe's buffer.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, int(n));
    ::close(reader);
    EXPECT_EQ(got, ReceiptPrinting::receiptBytes(r));
    // The length 4 is given explicitly for the four leading bytes. The text after them is compared
    // in GBK, the encoding in which the receipt is sent.
    EXPECT_TRUE(got.startsWith(QByteArray("\x1b\x40\r\n", 4) + Gbk::encode(QStringLiteral("欢迎光临\r\n"))));
    EXPECT_TRUE(got.contains(Gbk::encode(QStringLiteral("单号：") + number + QStringLiteral("\r\n"))));
    EXPECT_TRUE(got.contains(Gbk::encode(QStringLiteral("实收总额：7.000\r\n"))));

    // A port that is no device says so; nothing else changes.
    f->TicketPort = folder() + QStringLiteral("/no-such-port");
    prompt.expectMessage(QStringLiteral("打印出错，无法打印小票!"));
    doc->FlatButton4Click();
    EXPECT_EQ(saleLines(), QStringLiteral("P2 x 2 @ 3.5"));
}
