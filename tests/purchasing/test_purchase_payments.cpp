// Payments on purchase documents and the settlement of a supplier's open documents: the
// rows each writes, the money through the account, the questions and their order, the
// refusals, the hand-over from the purchase list, and rollback of a failure midway.
#include "PurchaseFixture.h"

#include "platform/Forms.h"
#include "platform/NumberBox.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/report/ReportDataSet.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/PurchasePayment.h"
#include "purchasing/TGongyingJZ.h"
#include "purchasing/TJinHuoManger.h"
#include "purchasing/TJinhuoPayMoney.h"
#include "support/LedgerInvariants.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPaidDone = QStringLiteral("操作完毕，请稍候再刷新，数据缓冲3-5秒才会刷新。");
// Comes before the closing message, and only when the debt after the payment is zero or below; a
// reversal that leaves something owed does not ask.
const QString kPaidOff = QStringLiteral("欠款余额小于等于零，是否将该进货单状态改为[已清款]？");
const QString kBackedUp = QStringLiteral("已备份数据库,确定后开始操作。");
const QString kSettled = QStringLiteral("结帐操作完毕！");

// The windows are mostly opened through the purchase list's own buttons, so the tests also cover
// what the list hands over and what it refuses.
class PaymentTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        list = Forms::get<TJinHuoManger>();
        pay = Forms::get<TJinhuoPayMoney>();
        settle = Forms::get<TGongyingJZ>();
    }
    // A posted document of supplier (G01 or G02) owing total − paid.
    void owing(const QString& number, int total, int paid, const char* supplier = "G01") {
        // The lambda changes the supplier in the document before it is saved, so the header and
        // the rows made from it agree. Any supplier other than G01 gets the name 乙商行.
        saveDocument(number, QStringLiteral("二仓"), true, Currency::fromInt(total), Currency::fromInt(paid),
                     {{"P1", 1}}, [supplier](PurchasePosting::Document& d) {
                         d.supplier = QString::fromUtf8(supplier);
                         d.supplierName = d.supplier == u"G01" ? QStringLiteral("甲商行") : QStringLiteral("乙商行");
                     });
    }
    // 付款操作 on the document, as the user presses it in the list.
    void openPayments(const QString& number) {
        positionOn(*list->ADOQuery1, number);
        list->FlatButton3Click();
    }
    // 供应商结帐 on the document's supplier.
    void openSettlement(const QString& number) {
        // Any document of the supplier will do: the settlement takes the supplier from it and then
        // lists that supplier's open documents.
        positionOn(*list->ADOQuery1, number);
        list->FlatButton10Click();
    }
    // The settlement list's row of a document.
    int rowOf(const QString& number) {
        // The row found here is what the grid's click handler takes. A document that is not listed
        // gives -1, which the settlement test uses to check membership.
        db::Query& q = *settle->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("单号"))).toString() == number)
                return r;
        return -1;
    }
    // Reads as "debt|flag", the debt first and -1 for fully paid: "0|-1" is settled, "0|0" owes
    // nothing but is still open.
    QString header(const QString& number) {
        return row(QStringLiteral("SELECT 欠款余额, 已清款 FROM 采购明细表 WHERE 单号 = :p1"), {number});
    }
    // The payment rows written after the posting's own, in order, and their money rows.
    QStringList payments(const QString& number) {
        // A payment and its money row are tied by the payment's 编号 stored as text in 摘要. The
        // posting's own payment has no 付款单 row, so the join drops it. A payment without a money
        // row would be missing and one with two would appear twice, so a size of 1 checks both.
        // Fields counted from 0: amount 0, debt 1, supplier 5 and 6, 收入总额 7, 支出总额 8, balance 9.
        return rows(
            QStringLiteral("SELECT p.支付金额, p.欠款余额, p.支付日期, p.付款账户, p.操作员, p.商号, p.商名, "
                           "m.收入总额, m.支出总额, m.账户余额, m.操作账户, m.制单, m.日期 FROM 采购挂账记录表 p "
                           "JOIN 钱流明细账 m ON m.类别 = '付款单' AND m.单号 = p.进货单号 AND m.摘要 = "
                           "CAST(p.编号 AS TEXT) WHERE p.进货单号 = '%1' ORDER BY p.编号")
                .arg(number));
    }
    TJinHuoManger* list = nullptr;
    TJinhuoPayMoney* pay = nullptr;
    TGongyingJZ* settle = nullptr;
};

// One payment and what it must leave behind in the header, the money row and the account. The
// three expectations have to fit together: an amount of 100 is "0|100" in the money row and -100
// in cash.
struct PayCase {
    const char* name;
    int total, paid; // the document owes total − paid
    const char* amount;
    int question; // -1: none; 0: answered no; 1: yes
    const char* header;
    const char* money; // 收入总额|支出总额
    double cash;       // the account's change
};

} // namespace

TEST_F(PaymentTest, APaymentMovesTheDebtAndTheAccountAndAsksOnlyWhenNothingIsOwed) {
    // The debt after is the debt before minus the amount: 300 - (-50) = 350, 100 - 150 = -50. A
    // negative amount is booked as 收入总额. Paying 0 on a debt of 0 moves no money but still brings
    // up the question, which lets the user mark the document as paid.
    const PayCase cases[] = {
        {"owes 300 pays 100", 300, 0, "100", -1, "200|0", "0|100", -100},
        {"pays all, fully paid", 300, 0, "300", 1, "0|-1", "0|300", -300},
        {"pays all, not marked", 300, 0, "300", 0, "0|0", "0|300", -300},
        {"a reversal of 50", 300, 0, "-50", -1, "350|0", "50|0", 50},
        {"a reversal while nothing is owed", 300, 300, "-50", -1, "50|0", "50|0", 50},
        {"pays more than owed", 300, 200, "150", 0, "-50|0", "0|150", -150},
        {"pays nothing on nothing owed", 300, 300, "0", 1, "0|-1", "0|0", 0},
    };
    int n = 0;
    for (const PayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("F%1").arg(++n);
        owing(number, c.total, c.paid);
        const double before = cash();
        const LedgerInvariants ledgers(connection());
        openPayments(number);
        ASSERT_TRUE(pay->isVisible());
        ASSERT_TRUE(pay->FlatButton3->isEnabled());
        pay->Shanghao = QStringLiteral("X99"); // the row's supplier comes from the document itself
        // A day other than today, so the rows show whether the chosen date or the current one was
        // written.
        pay->RzDateTimeEdit1->setDate(QDate(2024, 3, 7));
        pay->RzNumericEdit2->setText(QString::fromUtf8(c.amount));
        // The question is scripted only where it must appear, which keeps the cases without one
        // distinct from those answered no.
        if (c.question >= 0)
            prompt.answerQuestion(c.question == 1, kPaidOff);
        prompt.expectMessage(kPaidDone);
        pay->FlatButton3Click();

        EXPECT_EQ(header(number), QString::fromUtf8(c.header));
        const double after = before + c.cash;
        EXPECT_DOUBLE_EQ(cash(), after);
        // The payment row keeps the debt left after this payment, so it must equal the first part
        // of the expected header.
        const QString owed = QString::fromUtf8(c.header).section(u'|', 0, 0);
        const QStringList written = payments(number);
        ASSERT_EQ(written.size(), 1) << "one payment row with its money row";
        // The first call fills %1 to %4 and the second fills %5. %4 brings two columns at once,
        // for example "0|100", so the text has thirteen fields although the pattern seems to show
        // twelve.
        EXPECT_EQ(written[0], QStringLiteral("%1|%2|2024-03-07|现金|%3|G01|甲商行|%4|%5|现金|%3|2024-03-07")
                                  .arg(QString::fromUtf8(c.amount), owed, f->LoginName, QString::fromUtf8(c.money))
                                  .arg(after));
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '添加付款记录，进货单号 %1，支付金额：%2'")
                                                      .arg(number, QString::fromUtf8(c.amount))),
                  1);
        // The window shows the new row, stands on today again and waits for 刷新数据.
        EXPECT_EQ(pay->ADOQuery1->RecordCount(), 2);
        EXPECT_EQ(pay->RzDateTimeEdit1->date(), QDate(2024, 3, 5));
        EXPECT_FALSE(pay->FlatButton3->isEnabled());
        pay->FlatButton3Click(); // disabled: nothing
        EXPECT_EQ(payments(number).size(), 1);
        EXPECT_TRUE(ledgers.kept());
        // Closed so that the visibility check of the next case tests a new opening and not this
        // one.
        pay->close();
    }
}

TEST_F(PaymentTest, TheListHandsOverTheDocumentAndTheWindowRechecksWhenPressed) {
    owing(QStringLiteral("0001"), 300, 0);
    owing(QStringLiteral("0002"), 300, 300);
    // The last argument false marks the document as paid without touching its debt; in the
    // settlement tests B keeps its 70 that way.
    PurchaseDeletion::setPaid(*f->TEMPADO, QStringLiteral("0002"), false);
    saveDocument(QStringLiteral("0003"), QStringLiteral("二仓"), false, Currency::fromInt(40), Currency());

    // An unposted document is refused by the list itself, before the payment window opens.
    prompt.expectMessage(QStringLiteral("该订单尚未生效，无法查看！"));
    openPayments(QStringLiteral("0003"));
    EXPECT_FALSE(pay->isVisible());

    // The same missing right is tried again later on the window's own button, since the right can
    // change while the window is open.
    f->LoginQuanxian = QStringLiteral("10");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    openPayments(QStringLiteral("0001"));
    EXPECT_FALSE(pay->isVisible());
    f->LoginQuanxian.clear();

    // Properties set through the list's button land in the window's fields.
    prompt.expectMessage(QStringLiteral("该进货单已清货款,点确定查看付款记录。"));
    openPayments(QStringLiteral("0002"));
    EXPECT_EQ(pay->Danhao, "0002");
    EXPECT_EQ(pay->Shanghao, "G01");
    EXPECT_EQ(pay->Shangming, "甲商行");
    EXPECT_EQ(pay->windowTitle(), "进货单付款记录 进货单号：0002");
    EXPECT_FALSE(pay->FlatButton3->isEnabled());
    // 刷新数据 offers the button again, and the fully paid document takes any amount: a
    // reversal of 50 owes 50 again, puts 50 back into the account and books it as 收入总额.
    pay->FlatButton89Click();
    ASSERT_TRUE(pay->FlatButton3->isEnabled());
    {
        const double before = cash();
        const LedgerInvariants ledgers(connection());
        pay->RzNumericEdit2->setText(QStringLiteral("-50"));
        prompt.expectMessage(kPaidDone);
        pay->FlatButton3Click();
        EXPECT_EQ(header(QStringLiteral("0002")), "50|-1");
        EXPECT_DOUBLE_EQ(cash(), before + 50);
        const QStringList written = payments(QStringLiteral("0002"));
        ASSERT_EQ(written.size(), 1);
        // Fields 0 and 1 are the amount and the debt after it, 7 to 9 the money row's income,
        // expense and balance.
        EXPECT_EQ(written[0].section(u'|', 0, 1), "-50|50");
        EXPECT_EQ(written[0].section(u'|', 7, 9), QStringLiteral("50|0|%1").arg(before + 50));
        EXPECT_TRUE(ledgers.kept());
    }

    openPayments(QStringLiteral("0001")); // visible already: only the fields and the button change
    EXPECT_EQ(pay->Danhao, "0001");
    ASSERT_TRUE(pay->FlatButton3->isEnabled());
    // The window is already visible, so it is activated by hand; the title and the payment list
    // then follow the number handed over.
    pay->FormActivate();
    EXPECT_EQ(pay->windowTitle(), "进货单付款记录 进货单号：0001");
    EXPECT_EQ(pay->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(pay->FlatComboBox1->currentText(), "现金");

    const LedgerInvariants ledgers(connection());
    // Noted before the refused and failed attempts below and compared after the last of them, so
    // one check covers them together.
    const QStringList before = rows(QStringLiteral("SELECT * FROM 钱流明细账"));
    // No text, two decimal points and a plain letter all fail as numbers. The check comes before
    // any write, so the button stays usable for the next attempt.
    for (const char* bad : {"", "1.2.3", "x"}) {
        pay->RzNumericEdit2->setText(QString::fromUtf8(bad));
        prompt.expectMessage(QStringLiteral("金额必须是数字!"));
        pay->FlatButton3Click();
    }
    pay->RzNumericEdit2->setText(QStringLiteral("10"));
    // A failure in the money row takes the payment row and the debt back with it.
    execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 钱流明细账 BEGIN SELECT RAISE(ABORT, '写入失败'); END"));
    // Without a text any message is accepted here; the next lines then look for the trigger's own
    // wording inside it.
    prompt.expectMessage();
    pay->FlatButton3Click();
    EXPECT_TRUE(prompt.messages().last().contains(QStringLiteral("写入失败")));
    EXPECT_TRUE(pay->FlatButton3->isEnabled());
    // The one row left is the posting's own, so the payment row written before the money row
    // failed has been taken back.
    EXPECT_EQ(count(QStringLiteral("采购挂账记录表"), QStringLiteral("进货单号 = '0001'")), 1);
    execute(QStringLiteral("DROP TRIGGER refuse"));
    f->LoginQuanxian = QStringLiteral("10");
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    pay->FlatButton3Click();
    f->LoginQuanxian.clear();
    // Changed in the database behind the open window: the posted state has to be read again on the
    // press, not remembered from the opening.
    execute(QStringLiteral("UPDATE 采购明细表 SET 有效 = 0 WHERE 单号 = '0001'"));
    prompt.expectMessage(QStringLiteral("该订单尚未生效，无法付款！"));
    pay->FlatButton3Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 钱流明细账")), before);
    EXPECT_EQ(header(QStringLiteral("0001")), "300|0");
    EXPECT_TRUE(ledgers.kept());
}

// The money ledger opens the window with the number only and the button disabled: it pays
// nothing until "刷新数据" enables the button, and then pays as from any other caller.
TEST_F(PaymentTest, AViewCallersDisabledButtonPaysAfterRefresh) {
    owing(QStringLiteral("0001"), 300, 0);
    pay->Danhao = QStringLiteral("0001");
    pay->Shanghao.clear();
    pay->Shangming.clear();
    pay->FlatButton3->setEnabled(false);
    // Opened directly, which passes by the list's checks and leaves the button as the caller set
    // it.
    pay->open();
    EXPECT_EQ(pay->ADOQuery1->RecordCount(), 1);
    EXPECT_FALSE(pay->FlatButton3->isEnabled());
    pay->RzNumericEdit2->setText(QStringLiteral("100"));
    // Enter must respect the disabled button too. No message is scripted, and the debt of 300 is
    // checked afterwards.
    Q_EMIT pay->RzNumericEdit2->returnPressed(); // disabled: nothing
    pay->FlatButton3Click();
    EXPECT_EQ(header(QStringLiteral("0001")), "300|0");
    EXPECT_EQ(payments(QStringLiteral("0001")).size(), 0);

    pay->FlatButton89Click();
    ASSERT_TRUE(pay->FlatButton3->isEnabled());
    prompt.expectMessage(kPaidDone);
    Q_EMIT pay->RzNumericEdit2->returnPressed(); // Enter pays as the button does
    EXPECT_EQ(header(QStringLiteral("0001")), "200|0");
    ASSERT_EQ(payments(QStringLiteral("0001")).size(), 1);
    // The caller left the supplier fields blank, so these values can only have been read from the
    // document.
    EXPECT_EQ(payments(QStringLiteral("0001"))[0].section(u'|', 5, 6), "G01|甲商行") << "the document's supplier";
    EXPECT_FALSE(pay->FlatButton3->isEnabled());

    // The purchase list offers the button at once.
    pay->close();
    openPayments(QStringLiteral("0001"));
    EXPECT_TRUE(pay->FlatButton3->isEnabled());
    pay->RzNumericEdit2->setText(QStringLiteral("100"));
    prompt.expectMessage(kPaidDone);
    pay->FlatButton3Click();
    EXPECT_EQ(header(QStringLiteral("0001")), "100|0");

    pay->setWindowTitle(QStringLiteral("进货单付款记录 进货单号：0001"));
    prompt.answerExec(0, QStringLiteral("预览"));
    pay->FlatButton1Click();
    // The header printed on each page is taken from the window's title at the moment of printing.
    EXPECT_EQ(pay->PrintDBGridEh1->pageHeader(), pay->windowTitle());
    EXPECT_EQ(pay->PrintDBGridEh1->pageHeaderFont().pointSize(), 18);
    EXPECT_TRUE(pay->PrintDBGridEh1->fitGridToPageWidth());
    EXPECT_FALSE(pay->PrintDBGridEh1->rowAutoStretch());
}

TEST_F(PaymentTest, TheSettlementPaysEachSelectedDocumentInFullInOneGo) {
    // Three documents must be listed: A, B and C. E belongs to another supplier, P is already
    // marked as paid and U is not posted.
    owing(QStringLiteral("A"), 30, 0);
    owing(QStringLiteral("B"), 70, 0);
    owing(QStringLiteral("C"), 50, 50); // nothing owed but not marked
    owing(QStringLiteral("E"), 5, 0, "G02");
    owing(QStringLiteral("P"), 20, 20);
    PurchaseDeletion::setPaid(*f->TEMPADO, QStringLiteral("P"), false);
    saveDocument(QStringLiteral("U"), QStringLiteral("二仓"), false, Currency::fromInt(40), Currency());

    openSettlement(QStringLiteral("A"));
    ASSERT_TRUE(settle->isVisible());
    EXPECT_EQ(settle->windowTitle(), "供应商结帐 商名：甲商行");
    EXPECT_EQ(settle->Shanghao, "G01");
    EXPECT_EQ(settle->Shangming, "甲商行");
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '供应商结帐 商名：甲商行'")), 1);
    // Only the supplier's effective documents that are not fully paid.
    EXPECT_EQ(settle->ADOQuery1->RecordCount(), 3);
    for (const char* number : {"A", "B", "C"})
        EXPECT_GE(rowOf(QString::fromUtf8(number)), 0) << number;

    // Selected by clicks, B first; the choice column marks them.
    const int a = rowOf(QStringLiteral("A")), b = rowOf(QStringLiteral("B")), c = rowOf(QStringLiteral("C"));
    settle->DBGrideh1CellClick(b);
    settle->DBGrideh1CellClick(c);
    settle->DBGrideh1CellClick(a);
    // A click switches the choice, so the second one on C takes it out and leaves B and then A in
    // the order they were clicked.
    settle->DBGrideh1CellClick(c); // taken back
    EXPECT_EQ(settle->DBGrideh1->cellText(b, 0), "√");
    EXPECT_EQ(settle->DBGrideh1->cellText(c, 0), "");

    const double before = cash();
    const LedgerInvariants ledgers(connection());
    // 70 for B plus 30 for A; C was taken back and would have added 0 in any case.
    prompt.answerQuestion(true, QStringLiteral("应付总额为：100，确认无误吗?"))
        .expectMessage(kBackedUp)
        .expectMessage(kSettled);
    settle->FlatButton6Click();
    EXPECT_EQ(settle->FlatEdit4->text(), "100");
    EXPECT_EQ(header(QStringLiteral("A")), "0|-1");
    EXPECT_EQ(header(QStringLiteral("B")), "0|-1");
    EXPECT_EQ(header(QStringLiteral("C")), "0|0");
    EXPECT_DOUBLE_EQ(cash(), before - 100);
    const QString user = f->LoginName;
    // The running balance shows the order of payment: B comes first and leaves 70 less, then A
    // leaves 100 less than at the start. Both are written with today's date and the user's name.
    EXPECT_EQ(payments(QStringLiteral("B")),
              QStringList{QStringLiteral("70|0|2024-03-05|现金|%1|G01|甲商行|0|70|%2|现金|%1|2024-03-05")
                              .arg(user)
                              .arg(before - 70)});
    EXPECT_EQ(payments(QStringLiteral("A")),
              QStringList{QStringLiteral("30|0|2024-03-05|现金|%1|G01|甲商行|0|30|%2|现金|%1|2024-03-05")
                              .arg(user)
                              .arg(before - 100)});
    EXPECT_LT(scalar(QStringLiteral("SELECT MAX(编号) FROM 采购挂账记录表 WHERE 进货单号 = 'B'")).toInt(),
              scalar(QStringLiteral("SELECT MAX(编号) FROM 采购挂账记录表 WHERE 进货单号 = 'A'")).toInt())
        << "in the order selected";
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_TRUE(ledgers.kept());

    // The list keeps what it showed and the button waits for 刷  新.
    EXPECT_FALSE(settle->FlatButton6->isEnabled());
    EXPECT_EQ(settle->ADOQuery1->RecordCount(), 3);
    settle->FlatButton1Click();
    EXPECT_TRUE(settle->FlatButton6->isEnabled());
    // A and B are now marked as paid and drop out. C stays because the list goes by the mark and
    // not by the debt, which is 0.
    EXPECT_EQ(settle->ADOQuery1->RecordCount(), 1);
    EXPECT_TRUE(settle->selectedRows().empty());
}

TEST_F(PaymentTest, TheSettlementPaysWhatIsOwedWhenItRunsAndSkipsWhatIsNoLongerOpen) {
    owing(QStringLiteral("A"), 30, 0);
    owing(QStringLiteral("B"), 70, 0);
    owing(QStringLiteral("N"), 0, 20); // owes -20: settling pays -20, which puts 20 back
    openSettlement(QStringLiteral("A"));
    settle->FlatButton3Click(); // 全  选
    ASSERT_EQ(settle->selectedRows().size(), 3u);
    // After the list was loaded: 20 paid on A, B marked fully paid.
    {
        db::Query q(&connection());
        ASSERT_EQ(PurchasePayment::pay(q, {QStringLiteral("A"), Currency::fromInt(20), QStringLiteral("2024-03-05"),
                                           QStringLiteral("现金"), f->LoginName})
                      .result,
                  PurchasePayment::Result::Paid);
        // Marked as paid with its debt of 70 kept, so B can be skipped only if the settlement
        // looks at the mark again when it runs.
        PurchaseDeletion::setPaid(q, QStringLiteral("B"), false);
    }
    const double before = cash();
    const LedgerInvariants ledgers(connection());
    // The question uses the figures loaded with the list: 30 + 70 - 20 = 80. What is really paid
    // differs, because the rows are read again: 10 for A, nothing for B and -20 for N.
    prompt.answerQuestion(true, QStringLiteral("应付总额为：80，确认无误吗?"))
        .expectMessage(kBackedUp)
        .expectMessage(kSettled);
    settle->FlatButton6Click();
    EXPECT_DOUBLE_EQ(cash(), before - 10 + 20);
    EXPECT_EQ(header(QStringLiteral("A")), "0|-1");
    // B was selected but is no longer open: its debt stays as it was and no payment row is written
    // for it.
    EXPECT_EQ(header(QStringLiteral("B")), "70|-1");
    EXPECT_EQ(header(QStringLiteral("N")), "0|-1");
    // A has two payments by now, the 20 from above and the 10 the settlement found still owed, so
    // the last one is looked at.
    EXPECT_EQ(payments(QStringLiteral("A")).last().section(u'|', 0, 1), "10|0");
    EXPECT_EQ(payments(QStringLiteral("B")).size(), 0);
    // What N owed (-20) is paid out as 支出总额 -20 (收入总额 0); the account rises by 20.
    EXPECT_EQ(payments(QStringLiteral("N")).last().section(u'|', 0, 1), "-20|0");
    EXPECT_EQ(payments(QStringLiteral("N")).last().section(u'|', 7, 8), "0|-20");
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PaymentTest, ARefusedOrFailedSettlementWritesNothing) {
    owing(QStringLiteral("A"), 30, 0);
    owing(QStringLiteral("B"), 70, 0);
    openSettlement(QStringLiteral("A"));
    // Takes the rows of the four tables a settlement could change, so the comparison at the end
    // notices any difference in them, not just in the debts.
    const auto everything = [this] {
        return rows(QStringLiteral("SELECT * FROM 采购挂账记录表")) + rows(QStringLiteral("SELECT * FROM 钱流明细账")) +
               rows(QStringLiteral("SELECT * FROM 采购明细表")) + rows(QStringLiteral("SELECT * FROM 现金银行表"));
    };
    const QStringList before = everything();
    const LedgerInvariants ledgers(connection());

    prompt.expectMessage(QStringLiteral("请至少用鼠标选择一条记录。"));
    settle->FlatButton6Click();

    settle->FlatButton3Click();
    // Answering no stops before the backup, so neither of the backup messages is expected.
    prompt.answerQuestion(false);
    settle->FlatButton6Click();

    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb")))); // a folder where the copy must go
    prompt.answerQuestion(true).expectMessage(QStringLiteral("备份数据库失败，操作已取消。"));
    settle->FlatButton6Click();
    // The folder has to be removed again, otherwise the next attempt would stop at the backup and
    // not reach the trigger.
    ASSERT_TRUE(QDir().rmdir(dataFile(QStringLiteral("自动备份.mdb"))));

    // The second document's payment row fails: the first one's writes go back too.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 采购挂账记录表 WHEN NEW.进货单号 = 'B' "
                           "BEGIN SELECT RAISE(ABORT, '写入失败'); END"));
    // The backup message comes before the first write, so it appears even though the settlement
    // then fails.
    prompt.answerQuestion(true).expectMessage(kBackedUp).expectMessage();
    settle->FlatButton6Click();
    EXPECT_TRUE(prompt.messages().last().contains(QStringLiteral("写入失败")));
    // Unlike after a successful settlement, the button stays enabled, so the user can try again
    // without reloading the list.
    EXPECT_TRUE(settle->FlatButton6->isEnabled());
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(ledgers.kept());

    // An empty list: nothing at all.
    settle->ADOQuery1->Close();
    settle->FlatButton6Click();
}

TEST_F(PaymentTest, TheDetailedReportOfTheSuppliersOpenDocuments) {
    owing(QStringLiteral("A"), 30, 0);
    owing(QStringLiteral("B"), 70, 70);
    PurchaseDeletion::setPaid(*f->TEMPADO, QStringLiteral("B"), false);
    openSettlement(QStringLiteral("A"));
    f->GongyingReportFile = QStringLiteral("供应商交易表.fr3");
    prompt.answerExec(0, QStringLiteral("预览"));
    settle->FlatButton5Click();
    EXPECT_EQ(settle->HuizongText, "供应商名称：甲商行，供应商编号：G01 的结帐清单");
    const db::Query& q = *settle->ADOQuery2;
    // A has one line and so gives one report row; B is marked as paid and must not be in it.
    EXPECT_EQ(q.RecordCount(), 1);
    // Column names found in both joined tables carry the table's name in front, and those found in
    // one stay bare. The report layout addresses its fields by these names, so the bare 单号 must
    // not exist.
    for (const char* field :
         {"采购明细表.单号", "采购明细记录表.单号", "采购明细表.商号", "本次总额", "品名", "短日期"})
        EXPECT_TRUE(q.hasField(QString::fromUtf8(field))) << field;
    EXPECT_FALSE(q.hasField(QStringLiteral("单号")));

    // An empty file name stands for a cancelled dialog: nothing is exported, and only the proposed
    // file name is checked.
    prompt.answerSaveFile(QString());
    settle->FlatButton2Click();
    EXPECT_TRUE(prompt.shown().back().text.endsWith(QStringLiteral("供应商结帐明细.doc")));

    prompt.answerExec(0, QStringLiteral("预览"));
    settle->SpeedButton1Click();
    EXPECT_EQ(settle->PrintDBGridEh1->pageHeader(), "供应商结帐 商名：甲商行");
}
