// The sales list and the windows it opens, driven through their buttons: reachability
// from the main window, later posting, paid switches and deletion with their questions
// and backup, the sale view (fill, steps, printing variables, the edit gate and save),
// the receipts window (its add button as its caller sets it, offered again by 刷新数据) and
// the customer settlement, and the stock ledger opening a sale.
#include "SaleBooksFixture.h"

#include "core/frames/ListWindow.h"
#include "inventory/TKuCunChuRu.h"
#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/grid/DBGridEh.h"
#include "sales/TBackMoney.h"
#include "sales/TDingdanManger.h"
#include "sales/TKehuJZ.h"
#include "sales/TLookDingDan.h"
#include "support/LedgerInvariants.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Texts the windows show, handed to prompt as the message or question to expect next. A changed
// wording in a window has to be changed here as well.
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");
const QString kPosted = QStringLiteral("该订单已是有效状态！");
const QString kSwitched = QStringLiteral("操作完毕,数据缓冲3-5秒才会刷新。");
const QString kReceived = QStringLiteral("操作完毕，稍后请刷新，数据缓冲3-5秒才会刷新。");
const QString kPaidQuestion = QStringLiteral("欠款余额小于等于零，是否将该销售单状态改为[已清款]？");
const QString kEdited = QStringLiteral("修改销售单成功，请稍候3-5秒再刷新查看");

// Most tests stand the list on a sale, press one of its buttons and then work in the window that
// opens. The expected messages and questions are queued on prompt before the click that raises
// them, in the order they appear. Database, cash and lots are then read back through the fixture.
class SalesWindowsTest : public SaleBooksFixture {
protected:
    // The fixture's own setup comes first, then the windows are fetched from Forms. The pointers
    // are borrowed and are not deleted here.
    void SetUp() override {
        SaleBooksFixture::SetUp();
        list = Forms::get<TDingdanManger>();
        view = Forms::get<TLookDingDan>();
        back = Forms::get<TBackMoney>();
        settle = Forms::get<TKehuJZ>();
    }
    // Stands the open list on the sale (opening it when it is closed).
    void select(const QString& number) {
        if (!list->isVisible())
            list->open();
        db::Query& q = *list->ADOQuery1;
        // Reading a value by row number does not move the cursor; setRecNo does, and the list's
        // buttons act on the row it stands on.
        for (int r = 0; r < q.RecordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("单号"))).toString() == number)
                q.setRecNo(r);
        // An ASSERT in a helper leaves just the helper. When the sale is not in the list the
        // failure is recorded, but the calling test goes on with the cursor where it was.
        ASSERT_EQ(list->currentKey(), number);
    }
    // Flags are stored as -1 for yes and 0 for no, so "-1|0|60" is a posted sale that is not
    // marked paid and owes 60.
    QString header(const QString& number) {
        return row(QStringLiteral("SELECT 已过账, 已清款, 欠款余额 FROM 销售记录表 WHERE 单号 = :p1"), {number});
    }
    // Every right but position n.
    static QString allBut(int n) { return QString(n - 1, u'1') + u'0'; }
    TDingdanManger* list = nullptr;
    TLookDingDan* view = nullptr;
    TBackMoney* back = nullptr;
    TKehuJZ* settle = nullptr;
};

} // namespace

TEST_F(SalesWindowsTest, TheMainWindowReachesTheListAndTheWindowsItOpens) {
    QAbstractButton* entry = f->button(QStringLiteral("ToolButton11"));
    ASSERT_TRUE(entry->isEnabled());
    entry->click();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("订单明细"));
    // These three open the sale view, the receipts window and the customer settlement.
    for (QPushButton* b : {list->FlatButton1, list->FlatButton3, list->FlatButton10})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看订单明细'")), 1);
}

TEST_F(SalesWindowsTest, LaterPostingOnceAndThePaidSwitchesActOnTheStoredSale) {
    // 0001 is saved unposted and owes nothing, 0002 is posted with 4 open, and 0003 is just a
    // reserved number.
    saveSale(QStringLiteral("0001"), 2, false);
    saveSale(QStringLiteral("0002"), 1, true, 4);
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES ('0003', :p1, :p2)"),
            {kToday, f->LoginName});
    list->open();
    EXPECT_EQ(list->recordCount(), 2) << "the placeholder is not listed";

    select(QStringLiteral("0001"));
    prompt.answerQuestion(true, QStringLiteral("确认该订单已到款并且入账吗?单号：0001"))
        .expectMessage(QStringLiteral("操作完毕!,请稍候，数据缓冲3-5秒才会刷新。"));
    list->FlatButton5Click();
    EXPECT_EQ(header(QStringLiteral("0001")), QStringLiteral("-1|-1|0"));
    // Read from the list's own query without a reload, so the window has to update the row itself
    // after posting.
    EXPECT_TRUE(list->ADOQuery1->asFlag(QStringLiteral("已过账"))) << "the row acted on shows it";
    const QString posted = snapshot();
    prompt.expectMessage(kPosted);
    // The second posting ends at the message. The equal snapshot shows that stock and money are
    // not booked twice.
    list->FlatButton5Click();
    EXPECT_EQ(snapshot(), posted);

    select(QStringLiteral("0002"));
    prompt.expectMessage(QStringLiteral("该订单已是未清款状态！"));
    // This button switches to unpaid and FlatButton2 to paid. Each one refuses with a message when
    // the sale is already in that state.
    list->FlatButton9Click();
    prompt
        .answerQuestion(true,
                        QStringLiteral("注意：此操作不会对现金或银行产生影响，只是更改状态，确定要所选进货单改为已"
                                       "清款吗?"))
        .answerQuestion(true, QStringLiteral("是否将欠款余额改为零？"))
        .expectMessage(kSwitched);
    // Two questions are answered: the first allows the switch, the second also sets the 4 still
    // owed to zero.
    list->FlatButton2Click();
    EXPECT_EQ(header(QStringLiteral("0002")), QStringLiteral("-1|-1|0"));
    EXPECT_TRUE(list->ADOQuery1->asFlag(QStringLiteral("已清款")));
    EXPECT_EQ(list->ADOQuery1->asString(QStringLiteral("欠款余额")), QStringLiteral("0"));
    prompt.expectMessage(QStringLiteral("该订单已是已清款状态！"));
    list->FlatButton2Click();
    prompt
        .answerQuestion(true,
                        QStringLiteral("注意：此操作不会对现金或银行产生影响，只是更改状态，确定要所选进货单改为未"
                                       "清款吗?"))
        .expectMessage(kSwitched);
    list->FlatButton9Click();
    // Switching back to unpaid clears the flag alone. The 4 that was set to zero does not return,
    // so the sale is open with 0 owed.
    EXPECT_EQ(header(QStringLiteral("0002")), QStringLiteral("-1|0|0"));
}

TEST_F(SalesWindowsTest, DeletionAsksBacksUpAPostedSaleAndTakesItsRowOutOfTheList) {
    saveSale(QStringLiteral("0001"), 3, true);
    saveSale(QStringLiteral("0002"), 1, false);
    const QString ask1 = QStringLiteral("真的要删除这张订单吗?销售单号：0001");
    const QString restore = QStringLiteral("是否恢复该单影响的库存数量和资金？");
    const QString force = QStringLiteral("已过账的订单不建议删除，是否强制删除？");
    list->open();
    ASSERT_EQ(list->recordCount(), 2);

    // Without the right, and with the forced deletion refused: nothing happens.
    const QString before = snapshot();
    select(QStringLiteral("0001"));
    // The right is checked before the first question, so the message is all that appears.
    f->LoginQuanxian = allBut(25);
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->ToolButton5Click();
    f->LoginQuanxian.clear();
    // A posted sale takes three answers. No to the last one must leave everything as it was,
    // although the two before were answered Yes.
    prompt.answerQuestion(true, ask1).answerQuestion(true, restore).answerQuestion(false, force);
    list->ToolButton5Click();
    EXPECT_EQ(snapshot(), before);
    // The backup belongs after the last Yes; a refused deletion must not leave a file behind.
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));

    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, ask1)
        .answerQuestion(true, restore)
        .answerQuestion(true, force)
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("操作完成!"));
    list->ToolButton5Click();
    // The check is told that a document was removed on purpose, unlike the plain kept() used for
    // receipts and edits.
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_EQ(lot(10), 5) << "the 3 sold are back in the lot";
    // The sale had brought in 3 × 8 = 24, which left the account again with the restore.
    EXPECT_EQ(cash(), 100);
    EXPECT_EQ(list->recordCount(), 1);
    // The deleted row is gone from the list without a reload, and the cursor stands on the sale
    // that remains.
    EXPECT_EQ(list->currentKey(), QStringLiteral("0002"));

    // An unposted sale: one question, no backup.
    prompt.answerQuestion(true, QStringLiteral("真的要删除这张订单吗?销售单号：0002"))
        .expectMessage(QStringLiteral("操作完成!"));
    list->ToolButton5Click();
    EXPECT_EQ(list->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录表")), 0);
    // One entry for each deletion carried out; the two refused attempts on 0001 left none.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '删除销售单,单号:%'")), 2);
}

TEST_F(SalesWindowsTest, TheViewCopiesTheSaleAndAnswersThePrintVariables) {
    // 3 from the first lot and 2 from the second at 8 each make 40, of which 10 stays open.
    saveSale(QStringLiteral("0001"), 3, true, 10, 2);
    // Fills in what the view and the print variables must show. The 应收总额 of 50 is set apart from
    // the 40 actually charged, so the two cannot be mixed up.
    execute(QStringLiteral(
        "UPDATE 销售记录表 SET 业务员 = '王五', 运费 = 5, 附加说明 = '送货', 客户地址 = '北街', 联系方式 = "
        "'123', 应收总额 = 50 WHERE 单号 = '0001'"));
    select(QStringLiteral("0001"));
    list->FlatButton1Click();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("查看销售单"));
    EXPECT_EQ(view->FlatPanel2->text(), "0001");
    EXPECT_EQ(view->FlatPanel1->text(), "2024-05-06");
    EXPECT_EQ(view->FlatComboBox1->currentText(), "M1");
    EXPECT_EQ(view->FlatComboBox3->currentText(), "张三");
    EXPECT_EQ(view->FlatComboBox2->currentText(), "一仓");
    EXPECT_EQ(view->FlatComboBox5->currentText(), "王五");
    EXPECT_EQ(view->DBNumberEditEh2->text(), "40");
    EXPECT_EQ(view->FlatComboBox4->currentText(), "10");
    EXPECT_EQ(view->FlatEdit7->currentText(), "现金");
    EXPECT_EQ(view->FlatEdit1->text(), "5");
    EXPECT_EQ(view->Label8->text(), "送货");
    EXPECT_EQ(view->Edit1->text(), "全款销售");
    EXPECT_TRUE(view->RzCheckBox1->isChecked());
    EXPECT_FALSE(view->RzCheckBox2->isChecked());
    // The view opens locked: the amounts cannot be typed in and the jinjia column is hidden. Both
    // change once editing is allowed.
    EXPECT_TRUE(view->isLocked());
    EXPECT_FALSE(view->DBNumberEditEh2->isEnabled());
    EXPECT_FALSE(view->DBGridEh1->column(view->DBGridEh1->columnByField(QStringLiteral("jinjia"))).visible);

    // The lines in the order written, each with its lot and row.
    const LineTable& t = *view->MemTableEh1;
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.text(0, QStringLiteral("ID")), "10");
    EXPECT_EQ(t.text(1, QStringLiteral("ID")), "20");
    // RealID is the line's own 编号 in 销售记录明细表, and the line written first has the smallest. ID is
    // the lot, so the two must not be exchanged.
    EXPECT_EQ(t.text(0, QStringLiteral("RealID")),
              scalar(QStringLiteral("SELECT MIN(编号) FROM 销售记录明细表 WHERE 单号 = '0001'")));
    EXPECT_EQ(t.text(1, QStringLiteral("cangku")), "一仓");
    EXPECT_EQ(t.number(0, QStringLiteral("xiaoji")), cur(24));

    // Several values are worked out from others: 已付金额 is 40 - 10 = 30, 优惠 is 40 - 50 = -10, and
    // 大写金额 spells out the 40. The rest are taken from the sale as they stand.
    const struct {
        const char* name;
        const char* value;
    } variables[] = {{"单号", "0001"},     {"日期", "2024-05-06"}, {"发货仓库", "一仓"},    {"业务员", "王五"},
                     {"收款账户", "现金"}, {"购买单位", "张三"},   {"客户地址", "北街"},    {"联系方式", "123"},
                     {"已付金额", "30"},   {"应付总额", "50"},     {"找零", "0"},           {"优惠", "-10"},
                     {"本次总额", "40"},   {"实收总额", "40"},     {"欠款余额", "10"},      {"附加说明", "送货"},
                     {"摘要", "全款销售"}, {"操作员", "管理员"},   {"大写金额", "肆拾元整"}};
    for (const auto& v : variables)
        EXPECT_EQ(view->reportVariable(QString::fromUtf8(v.name)), QString::fromUtf8(v.value)) << v.name;
    // An unsupported name gives no value at all, which differs from a known variable that happens
    // to be empty.
    for (const char* none : {"折扣", "客户积分"})
        EXPECT_FALSE(view->reportVariable(QString::fromUtf8(none)).has_value()) << none;

    // The receipt's port cannot be opened: said, nothing else.
    f->TicketPort = QStringLiteral("LPT9");
    f->PlainTicketPrint = false;
    prompt.expectMessage(QStringLiteral("打印出错，无法打印小票!"));
    view->ToolButton7Click();
}

TEST_F(SalesWindowsTest, TheViewStepsInTheListsOrderButNotThroughALentCursor) {
    for (const char* n : {"0001", "0002", "0003"})
        saveSale(QString::fromUtf8(n), 1, true);
    list->open();
    list->load(1); // 所有数据, newest number first
    // Rows count from 0, so with the newest number first this is 0003, and stepping forward goes
    // down to 0002 and 0001.
    list->ADOQuery1->setRecNo(0);
    list->FlatButton1Click();
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
    view->ToolButton1Click(); // 上  页 at the first sale: nothing
    EXPECT_EQ(view->FlatPanel2->text(), "0003");
    view->ToolButton2Click();
    view->ToolButton2Click();
    // The steps move the list's own cursor along, which is why the list stands on 0001 at the end
    // of the test.
    EXPECT_EQ(view->FlatPanel2->text(), "0001");
    view->ToolButton2Click(); // at the last
    EXPECT_EQ(view->FlatPanel2->text(), "0001");

    // Opened by number (as a ledger does): one sale, no steps, the list keeps its rows.
    ASSERT_TRUE(ListWindow::openDocument(QStringLiteral("TDingdanManger"), QStringLiteral("0002")));
    EXPECT_EQ(view->FlatPanel2->text(), "0002");
    // The view now shows a sale that was not reached through the list's cursor, so both step
    // buttons must do nothing, even though 0002 has neighbours on either side in the list.
    view->ToolButton1Click();
    view->ToolButton2Click();
    EXPECT_EQ(view->FlatPanel2->text(), "0002");
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_EQ(list->currentKey(), QStringLiteral("0001"));
}

TEST_F(SalesWindowsTest, TheEditIsGatedChecksEveryNumberAndSavesThroughTheSale) {
    // The sale takes 3 of lot 10 and 2 of lot 20 and is paid in full with 40, which puts the
    // account at 140.
    saveSale(QStringLiteral("0001"), 3, true, 0, 2);
    saveSale(QStringLiteral("0002"), 1, false);
    select(QStringLiteral("0002"));
    list->FlatButton1Click();
    prompt.expectMessage(QStringLiteral("未生效的订单无法编辑！"));
    // An unposted sale is refused although the operator has the right; the view stays locked.
    view->ToolButton8Click();
    EXPECT_TRUE(view->isLocked());

    select(QStringLiteral("0001"));
    list->FlatButton1Click();
    // The same position guards the deletion of a sale in the list.
    f->LoginQuanxian = allBut(25);
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    view->ToolButton8Click();
    EXPECT_TRUE(view->isLocked());
    f->LoginQuanxian.clear();
    view->ToolButton8Click();
    ASSERT_FALSE(view->isLocked());
    EXPECT_TRUE(view->FlatButton2->isEnabled());
    // Unlocking also brings the jinjia column into view.
    EXPECT_TRUE(view->DBGridEh1->column(view->DBGridEh1->columnByField(QStringLiteral("jinjia"))).visible);

    // Numbers that are none, no warehouse, an account that is none: refused, nothing written.
    const QString before = snapshot();
    // The last character is the letter O. The text must be refused as a whole and not read as 4.
    view->DBNumberEditEh2->setText(QStringLiteral("4O"));
    prompt.expectMessage(QStringLiteral("金额必须是数字!"));
    view->FlatButton2Click();
    // Each wrong field is put right before the next one is spoiled, so every refusal comes from
    // the check it is meant for.
    view->DBNumberEditEh2->setText(QStringLiteral("50"));
    view->FlatComboBox4->setCurrentText(QStringLiteral("x"));
    prompt.expectMessage(QStringLiteral("金额必须是数字!"));
    view->FlatButton2Click();
    view->FlatComboBox4->setCurrentText(QStringLiteral("0"));
    view->FlatComboBox2->setCurrentText(QString());
    prompt.expectMessage(QStringLiteral("发货仓库不能为空!"));
    view->FlatButton2Click();
    view->FlatComboBox2->setCurrentText(QStringLiteral("一仓"));
    // The account box accepts typed text, so a name that is not among the accounts has to be
    // caught when saving.
    view->FlatEdit7->setCurrentText(QStringLiteral("保险柜"));
    prompt.expectMessage(QStringLiteral("收款账户不存在，请从列表中选择一个账户。"));
    view->FlatButton2Click();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(view->isVisible());

    // Line 1 down to 1, line 2 deleted, total up by 10.
    view->FlatEdit7->setCurrentText(QStringLiteral("现金"));
    view->MemTableEh1->set(0, QStringLiteral("shuliang"), 1);
    // The delete button works on the current line, so the cursor is moved to the second line
    // first.
    view->MemTableEh1->setCurrentRow(1);
    view->ToolButton10Click();
    ASSERT_EQ(view->MemTableEh1->rowCount(), 1);
    const LedgerInvariants ledgers(connection());
    prompt.expectMessage(kEdited);
    view->FlatButton2Click();
    EXPECT_TRUE(ledgers.kept());
    EXPECT_FALSE(view->isVisible());
    // Lot 10 held 5 before the sale and now gives up 1 instead of 3. Lot 20 gets its 2 back with
    // the deleted line.
    EXPECT_EQ(lot(10), 4);
    EXPECT_EQ(lot(20), 10);
    // The 40 received before is replaced by 50, so the account goes from 140 to 150.
    EXPECT_EQ(cash(), 150);
    // The total of 50 typed in above stands, although the one line left comes to 1 × 8; changing
    // lines does not recalculate it. 件数 does follow the lines.
    EXPECT_EQ(row(QStringLiteral("SELECT 实收总额, 件数 FROM 销售记录表 WHERE 单号 = '0001'")), QStringLiteral("50|1"));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '修改销售单，单号：0001'")), 1);
}

TEST_F(SalesWindowsTest, ReceiptsAreBookedFromAnyOpeningAfterRefresh) {
    saveSale(QStringLiteral("0001"), 20, true, 100); // 160, 100 open
    saveSale(QStringLiteral("0002"), 20, true, 100);
    saveSale(QStringLiteral("0003"), 1, true); // paid

    // Position 15 is the right to book receipts. It is checked in the list, so the window does not
    // open at all.
    f->LoginQuanxian = allBut(15);
    select(QStringLiteral("0001"));
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->FlatButton3Click();
    EXPECT_FALSE(back->isVisible());
    f->LoginQuanxian.clear();

    list->FlatButton3Click();
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->windowTitle(), QStringLiteral("还款记录 单号：0001"));
    EXPECT_EQ(back->KehuMingcheng, QStringLiteral("张三"));
    // The row already there is the one the sale wrote for itself when it was posted.
    EXPECT_EQ(back->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(back->RzDateTimeEdit1->date(), QDate(2024, 5, 6));
    ASSERT_TRUE(back->FlatButton3->isEnabled());
    // A refused amount does not use up the opening: the button still works for the 40 entered
    // next.
    back->RzNumericEdit2->setText(QStringLiteral("x"));
    prompt.expectMessage(QStringLiteral("金额必须是数字!"));
    back->FlatButton3Click();
    back->RzNumericEdit2->setText(QStringLiteral("40"));
    prompt.expectMessage(kReceived);
    back->FlatButton3Click();
    // 100 - 40 leaves 60, so no question about marking the sale paid is asked.
    EXPECT_EQ(header(QStringLiteral("0001")), QStringLiteral("-1|0|60"));
    EXPECT_EQ(back->ADOQuery1->RecordCount(), 2);
    EXPECT_FALSE(back->FlatButton3->isEnabled()) << "one receipt per opening";
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '添加客户回款记录，单号 0001，回款金额：40'")), 1);
    // This is the 刷新数据 button, which enables booking again after a receipt.
    back->FlatButton89Click();
    back->RzNumericEdit2->setText(QStringLiteral("60"));
    // 60 - 60 = 0 brings up the question, since it is asked when the rest is zero or less. Yes
    // sets the paid flag along with the receipt.
    prompt.answerQuestion(true, kPaidQuestion).expectMessage(kReceived);
    Q_EMIT back->RzNumericEdit2->returnPressed(); // Enter books as the button does
    EXPECT_EQ(header(QStringLiteral("0001")), QStringLiteral("-1|-1|0"));

    // The whole amount, the question answered No.
    select(QStringLiteral("0002"));
    list->FlatButton3Click();
    back->RzNumericEdit2->setText(QStringLiteral("100"));
    prompt.answerQuestion(false, kPaidQuestion).expectMessage(kReceived);
    back->FlatButton3Click();
    // No holds back the flag alone. The receipt is booked and nothing is owed, yet the sale still
    // counts as open.
    EXPECT_EQ(header(QStringLiteral("0002")), QStringLiteral("-1|0|0"));

    // A paid sale opens with the button disabled, and Enter books nothing; "刷新数据" offers
    // it, and a reversing receipt goes onto the sale.
    const QString before = snapshot();
    select(QStringLiteral("0003"));
    // A paid sale is announced first and then opened, so that its receipts can be looked at.
    prompt.expectMessage(QStringLiteral("该订单已清款，确定后查看清款记录。"));
    list->FlatButton3Click();
    EXPECT_EQ(back->Danhao, QStringLiteral("0003"));
    EXPECT_FALSE(back->FlatButton3->isEnabled());
    back->RzNumericEdit2->setText(QStringLiteral("-5"));
    // Enter must respect the disabled button, or a receipt could be booked past it.
    Q_EMIT back->RzNumericEdit2->returnPressed();
    EXPECT_EQ(snapshot(), before);
    back->FlatButton89Click();
    ASSERT_TRUE(back->FlatButton3->isEnabled());
    const double cashBefore = cash();
    prompt.expectMessage(kReceived);
    back->FlatButton3Click();
    // 0 - (-5) = 5 is owed again. The paid flag stays set and no question is asked, because the
    // rest is above zero.
    EXPECT_EQ(header(QStringLiteral("0003")), QStringLiteral("-1|-1|5"));
    EXPECT_EQ(cash(), cashBefore - 5);
    EXPECT_EQ(rows(QStringLiteral("SELECT 回款金额, 欠款余额, 客户名称, 客户编号 FROM 欠款明细记录表 WHERE 销售单号 = "
                                  "'0003' ORDER BY 编号")),
              QStringList({QStringLiteral("8|0|张三|M1"), QStringLiteral("-5|5|张三|M1")}));
    // A negative receipt is written as a positive expense, with 0 as income.
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额 FROM 钱流明细账 WHERE 类别 = '回款单' AND 单号 = '0003'")),
              QStringLiteral("0|5"));
    EXPECT_FALSE(back->FlatButton3->isEnabled()) << "one receipt per refresh";

    // Opened with the button disabled (as the money ledger opens it): 刷新数据 lets it book.
    back->close();
    // The last argument decides whether booking is offered at once. Customer name and code are
    // left empty here, as this caller has just the number.
    back->openFor(QStringLiteral("0001"), QString(), QString(), false);
    ASSERT_TRUE(back->isVisible());
    // The sale's own row and the receipts of 40 and 60.
    EXPECT_EQ(back->ADOQuery1->RecordCount(), 3);
    EXPECT_FALSE(back->FlatButton3->isEnabled());
    back->FlatButton89Click();
    ASSERT_TRUE(back->FlatButton3->isEnabled());
    back->RzNumericEdit2->setText(QStringLiteral("-20"));
    prompt.expectMessage(kReceived);
    back->FlatButton3Click();
    EXPECT_EQ(header(QStringLiteral("0001")), QStringLiteral("-1|-1|20"));
    EXPECT_EQ(back->ADOQuery1->RecordCount(), 4);
}

TEST_F(SalesWindowsTest, SettlementOfTheCustomersOpenSales) {
    saveSale(QStringLiteral("A"), 10, true, 30);
    saveSale(QStringLiteral("B"), 10, true, 70);
    saveSale(QStringLiteral("C"), 1, true);  // paid
    saveSale(QStringLiteral("D"), 1, false); // not posted
    // The settlement takes its customer from the row the list stands on, and all four sales belong
    // to 张三.
    select(QStringLiteral("A"));
    list->FlatButton10Click();
    ASSERT_TRUE(settle->isVisible());
    EXPECT_EQ(settle->windowTitle(), QStringLiteral("客户结帐 客户名称：张三"));
    // Just A and B are offered: C is paid and D is not posted.
    ASSERT_EQ(settle->ADOQuery1->RecordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '客户结帐 客户名称：张三'")), 1);

    prompt.expectMessage(QStringLiteral("请至少用鼠标选择一条记录。"));
    // Without a selection the window stops at the message, before the question and before any
    // backup.
    settle->FlatButton6Click();
    settle->FlatButton3Click(); // 全  选
    const double before = cash();
    const LedgerInvariants ledgers(connection());
    // 30 + 70 = 100 is put to the operator first; the backup follows the Yes and comes before the
    // bookings.
    prompt.answerQuestion(true, QStringLiteral("应付总额为：100，确认无误吗?"))
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("结帐操作完毕！"));
    settle->FlatButton6Click();
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(settle->FlatEdit4->text(), QStringLiteral("100"));
    EXPECT_EQ(header(QStringLiteral("A")), QStringLiteral("-1|-1|0"));
    EXPECT_EQ(header(QStringLiteral("B")), QStringLiteral("-1|-1|0"));
    EXPECT_EQ(cash(), before + 100);
    // The rows the sales wrote for themselves received 50 and 10 and left a rest, so they do not
    // match and exactly the two settlement rows are counted.
    EXPECT_EQ(count(QStringLiteral("欠款明细记录表"),
                    QStringLiteral("操作员 = '管理员' AND 回款金额 IN (30, 70) AND 欠款余额 = 0")),
              2);
    // The rows just settled are still shown, so the button stays off until a refresh has reloaded
    // them.
    EXPECT_FALSE(settle->FlatButton6->isEnabled());
    settle->FlatButton1Click(); // 刷  新
    EXPECT_TRUE(settle->FlatButton6->isEnabled());
    EXPECT_EQ(settle->ADOQuery1->RecordCount(), 0);

    // The list's export proposes the caption as a bare file name.
    settle->openFor(QStringLiteral("M1"), QStringLiteral("甲/乙..丙"));
    prompt.answerSaveFileAs(QString(), 0);
    settle->FlatButton89Click();
    // The last thing shown is the save dialog, and its text is the proposed name.
    EXPECT_EQ(prompt.shown().back().text, QStringLiteral("客户结帐 客户名称：甲_乙_丙"));
}

// A sale the receipts window left overpaid owes a negative amount: its settlement books that
// amount as (negative) income, taking it out of the account.
TEST_F(SalesWindowsTest, AnOverpaidSaleIsSettledWithANegativeIncome) {
    saveSale(QStringLiteral("A"), 10, true, 30); // 80, 30 open
    select(QStringLiteral("A"));
    list->FlatButton3Click();
    back->RzNumericEdit2->setText(QStringLiteral("50"));
    // The rest is 30 - 50 = -20, below zero, so the question comes up here too. With No the sale
    // stays unpaid and can still be settled.
    prompt.answerQuestion(false, kPaidQuestion).expectMessage(kReceived);
    back->FlatButton3Click();
    ASSERT_EQ(header(QStringLiteral("A")), QStringLiteral("-1|0|-20"));

    list->FlatButton10Click();
    // The open sale is listed although it owes less than nothing.
    ASSERT_EQ(settle->ADOQuery1->RecordCount(), 1);
    settle->FlatButton3Click(); // 全  选
    const double before = cash();
    const LedgerInvariants ledgers(connection());
    prompt.answerQuestion(true, QStringLiteral("应付总额为：-20，确认无误吗?"))
        .expectMessage(kBackedUp)
        .expectMessage(QStringLiteral("结帐操作完毕！"));
    settle->FlatButton6Click();
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(header(QStringLiteral("A")), QStringLiteral("-1|-1|0"));
    EXPECT_EQ(cash(), before - 20);
    // The two ways of booking differ: the settlement writes -20 as income, whereas a negative
    // amount in the receipts window becomes a positive expense. The account ends up 20 lower
    // either way.
    EXPECT_EQ(rows(QStringLiteral("SELECT 收入总额, 支出总额 FROM 钱流明细账 WHERE 类别 = '回款单' AND 单号 = 'A' "
                                  "ORDER BY 编号")),
              QStringList({QStringLiteral("50|0"), QStringLiteral("-20|0")}));
    // In order: the 50 paid with the sale, the 50 that overpaid it, and the settlement that brings
    // the rest from -20 to 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT 回款金额, 欠款余额 FROM 欠款明细记录表 WHERE 销售单号 = 'A' ORDER BY 编号")),
              QStringList({QStringLiteral("50|30"), QStringLiteral("50|-20"), QStringLiteral("-20|0")}));
}

TEST_F(SalesWindowsTest, TheStockLedgerOpensTheSaleOfAnOutRowAndTheListKeepsItsRows) {
    saveSale(QStringLiteral("0001"), 2, true);
    saveSale(QStringLiteral("0002"), 1, true);
    list->open();
    select(QStringLiteral("0002"));
    auto* ledger = Forms::get<TKuCunChuRu>();
    ledger->open();
    // Within this test rows is the ledger's query and hides the fixture's helper of the same name.
    db::Query& rows = *ledger->ADOQuery1;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (rows.value(r, rows.fieldIndex(QStringLiteral("单号"))).toString() == u"0001")
            rows.setRecNo(r);
    // The loop must have landed on the outgoing row of 0001, as this is the kind of row that leads
    // to a sale.
    ASSERT_EQ(rows.asString(QStringLiteral("分类")), QStringLiteral("出库"));
    ledger->FlatButton1Click();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->FlatPanel2->text(), "0001");
    // Opened by number, the view has no list to walk through, and the list keeps both its rows and
    // its place on 0002.
    EXPECT_FALSE(view->steps());
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_EQ(list->currentKey(), QStringLiteral("0002"));
}
