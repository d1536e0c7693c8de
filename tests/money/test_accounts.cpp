// The account window (list, add, rename, delete), the fund adjustment and the fund
// transfer: their questions and messages by exact text, the balances and the ledger rows
// they write, and their refusals.
#include "core/TForm1.h"
#include "core/ledgers/MoneyMovement.h"
#include "money/TMoneyATMForm.h"
#include "money/TMoneyDiaobo.h"
#include "money/TMoneySetForm.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <functional>

namespace {

// Fixture with three accounts whose balances are 1000, 500 and 0. The tests reach the adjustment
// and transfer windows through the account window's own buttons, then compare balances, ledger
// rows and log texts as joined strings, so an extra or reordered row shows up as well as a wrong
// value.
class AccountsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // This name is expected as 制单 in the ledger rows, and logTexts() filters by it.
        f = &openAsLoggedIn(QStringLiteral("王五"));
        // Fixes the date that the expected ledger rows contain.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Removes existing accounts, so that the IDs 1 to 3 are free and the total is known to be
        // 1500.
        execute(QStringLiteral("DELETE FROM 现金银行表"));
        execute(QStringLiteral("INSERT INTO 现金银行表 (编号, 帐号名称, 金额) VALUES (1, '现金', 1000), "
                               "(2, '银行', 500), (3, '支付宝', 0)"));
        // The order counts: the windows are expected to open with the first text of their own
        // category, 盘点差额 for adjustments and 存入银行 for transfers.
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('资金调整摘要', '盘点差额'), "
                               "('资金调整摘要', '记错更正'), ('资金调拨摘要', '存入银行'), "
                               "('资金调拨摘要', '提取现金')"));
        // Fetched but not opened, so a test can change rights or rows before the window appears.
        w = Forms::get<TMoneyATMForm>();
    }
    // Opens the account window, re-read, with the account of that 编号 selected.
    void openOn(int id) {
        w->open();
        // The same window object is used again by later calls, so it is re-read to pick up rows
        // that SQL changed in between.
        w->ToolButton1Click();
        // Column 0 of the grid holds 编号.
        for (int r = 0; r < w->DBGridEh1->rowCount(); ++r)
            if (w->DBGridEh1->cellValue(r, 0).toInt() == id)
                w->DBGridEh1->setCurrentRow(r);
        // The buttons work on the query's current record, so this makes sure that it followed the
        // grid's selection. A failure ends this helper, not the test that called it.
        ASSERT_EQ(w->ADOQuery1->asInteger(QStringLiteral("编号")), id);
    }
    // The ordered subquery gives group_concat its order. Joining with || turns the stored real
    // numbers into text with a decimal, hence 1000.0 in the expected strings.
    QString balances() {
        return scalar(QStringLiteral("SELECT group_concat(帐号名称 || '=' || 金额, ';') FROM "
                                     "(SELECT 帐号名称, 金额 FROM 现金银行表 ORDER BY 编号)"));
    }
    // An empty ledger gives an empty string. In SQL a NULL in one field makes the whole joined row
    // NULL, and group_concat skips it, so such a row would be missing from the result instead of
    // showing a gap.
    QString ledger() {
        return scalar(QStringLiteral(
            "SELECT group_concat(r, ';') FROM (SELECT 类别 || '|' || 单号 || '|' || 摘要 || '|' || 收入总额 || '|' || "
            "支出总额 || '|' || 账户余额 || '|' || 操作账户 || '|' || 制单 || '|' || 日期 AS r FROM 钱流明细账 "
            "ORDER BY 编号)"));
    }
    QString logTexts() {
        return scalar(QStringLiteral("SELECT group_concat(操作, ';') FROM (SELECT 操作 FROM 日志表 WHERE 操作员 = "
                                     "'王五' ORDER BY 编号)"));
    }
    // Returns the window even if the button refused to open it; a test that cares checks
    // isVisible().
    TMoneySetForm* adjustment(int id) {
        openOn(id);
        w->ToolButton5Click();
        return Forms::get<TMoneySetForm>();
    }
    TMoneyDiaobo* transfer(int id) {
        openOn(id);
        w->ToolButton6Click();
        return Forms::get<TMoneyDiaobo>();
    }
    TForm1* f = nullptr;
    TMoneyATMForm* w = nullptr;
};

} // namespace

TEST_F(AccountsTest, MainEntryShowsTheAccountsWithTheirSumAndLogs) {
    // With no rights at all the account list still opens.
    f->LoginQuanxian.clear();
    f->ToolButton46Click();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("资金银行"));
    ASSERT_EQ(w->DBGridEh1->rowCount(), 3);
    EXPECT_EQ(w->DBGridEh1->cellText(1, w->DBGridEh1->columnByField(QStringLiteral("帐号名称"))),
              QStringLiteral("银行"));
    EXPECT_EQ(w->DBGridEh1->footerValue(0), QStringLiteral("合计："));
    // 1000 + 500 + 0.
    EXPECT_EQ(w->DBGridEh1->footerSum(w->DBGridEh1->columnByField(QStringLiteral("金额"))), Currency::fromInt(1500));
    EXPECT_EQ(logTexts(), QStringLiteral("查看现金银行表"));

    // 刷    新 shows balances changed elsewhere.
    execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 10 WHERE 编号 = 3"));
    w->ToolButton1Click();
    // 1000 + 500 + 10, once the grid has been read again; column 2 is 金额.
    EXPECT_EQ(w->DBGridEh1->footerSum(2), Currency::fromInt(1510));
}

TEST_F(AccountsTest, AddAcceptsADuplicateNameAndIgnoresBlankOrCancel) {
    openOn(1);
    // The second argument is the question text the input box is expected to show.
    prompt.answerInput(QStringLiteral("农行"), QStringLiteral("输入新的帐号名字"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    w->ToolButton2Click();
    EXPECT_EQ(prompt.shown().front().title, QStringLiteral("提示"));
    // 现金 exists already; the program takes the name again and creates a second account.
    prompt.answerInput(QStringLiteral("现金"), QStringLiteral("输入新的帐号名字"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    w->ToolButton2Click();
    // No message is scripted for the blank name or for the cancelled box below, as neither reports
    // success.
    prompt.answerInput(QStringLiteral("   "));
    w->ToolButton2Click();
    // std::nullopt stands for Cancel, as distinct from OK with empty text.
    prompt.answerInput(std::nullopt);
    w->ToolButton2Click();

    // New accounts start at 0 and come after the old ones; the two ignored inputs added nothing.
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;银行=500.0;支付宝=0.0;农行=0.0;现金=0.0"));
    EXPECT_EQ(w->DBGridEh1->rowCount(), 5);
    // Opening the window wrote the one log row; adding accounts logs nothing.
    EXPECT_EQ(logTexts(), QStringLiteral("查看现金银行表"));
}

TEST_F(AccountsTest, RenameChangesOnlyTheAccountList) {
    // These two rows, a ledger entry and a purchase line, refer to the account by its name. They
    // are there to show that a rename does not reach them.
    execute(QStringLiteral("INSERT INTO 钱流明细账 (类别, 单号, 操作账户) VALUES ('进货单', 'J1', '银行')"));
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 付款账户, 仓库) VALUES ('J1', '银行', '本仓库')"));
    openOn(2);
    // The question quotes the current name, which shows that the selected account is the one being
    // renamed.
    prompt.answerInput(QStringLiteral("工商银行"), QStringLiteral("输入修改后的帐号名字，原来的名称：银行"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    w->ToolButton3Click();
    EXPECT_EQ(prompt.shown().front().title, QStringLiteral("提示"));
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;工商银行=500.0;支付宝=0.0"));
    // Earlier bookings keep the name they were written with.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作账户 FROM 钱流明细账")), QStringLiteral("银行"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 付款账户 FROM 采购明细表 WHERE 单号 = 'J1'")), QStringLiteral("银行"));

    // A blank name changes nothing.
    openOn(2);
    prompt.answerInput(QStringLiteral(" "));
    w->ToolButton3Click();
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;工商银行=500.0;支付宝=0.0"));
}

TEST_F(AccountsTest, DeleteAsksRemovesTheRowAndLogs) {
    openOn(2);
    // No leaves the account in place and, as the log check at the end shows, writes no log row.
    prompt.answerQuestion(false, QStringLiteral("真的要删除所选帐号吗?帐号名称：银行"));
    w->ToolButton4Click();
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;银行=500.0;支付宝=0.0"));

    prompt.answerQuestion(true, QStringLiteral("真的要删除所选帐号吗?帐号名称：银行"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    w->ToolButton4Click();
    // The question and then the message are the last two dialogs, so the entry before the last is
    // the question whose title is checked next.
    EXPECT_EQ(prompt.shown().back().kind, ScriptedPrompt::Kind::Message);
    EXPECT_EQ(prompt.shown().at(prompt.shown().size() - 2).title, QStringLiteral("提示"));
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;支付宝=0.0"));
    // The 500 of the deleted account has gone from the total without a refresh by the test.
    EXPECT_EQ(w->DBGridEh1->footerSum(2), Currency::fromInt(1000));
    // Unlike adding, a confirmed deletion is logged, with the account's name.
    EXPECT_EQ(logTexts(), QStringLiteral("查看现金银行表;删除帐号：银行"));
}

TEST_F(AccountsTest, AdjustmentUpOrDownBooksOnlyTheDifference) {
    struct Case {
        const char* typed;
        const char* question;
        const char* row;
    };
    // From 1000 to 1200 books 200 as income; from 1000 to 750.5 books 249.5 as expense. The other
    // column is 0, and the balance column holds the new amount. The reason is prefixed with 资金调整：.
    const Case cases[] = {
        {"1200", "确认把[现金]帐号的金额修改为：1200 吗？",
         "调整单|0|资金调整：盘点差额|200.0|0.0|1200.0|现金|王五|2024-03-05"},
        {"750.5", "确认把[现金]帐号的金额修改为：750.5 吗？",
         "调整单|0|资金调整：盘点差额|0.0|249.5|750.5|现金|王五|2024-03-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts the balance back to 1000 for every case. This writes past the ledger, so it must
        // come before the LedgerInvariants object is built.
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 1000 WHERE 编号 = 1"));
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        const LedgerInvariants ledgers(connection());
        TMoneySetForm* s = adjustment(1);
        ASSERT_TRUE(s->isVisible());
        EXPECT_EQ(s->RzPanel1->text(), QStringLiteral(" 请输入新的金额。"));
        EXPECT_EQ(s->RzEdit1->text(), QStringLiteral("现金"));
        EXPECT_EQ(s->RzEdit2->text(), QStringLiteral("1000"));
        EXPECT_EQ(s->RzComboBox1->currentText(), QStringLiteral("盘点差额"));
        EXPECT_EQ(s->RzComboBox1->count(), 2);
        // The box is ticked and disabled, so the user cannot clear it.
        EXPECT_TRUE(s->RzCheckBox1->isChecked());
        EXPECT_FALSE(s->RzCheckBox1->isEnabled());

        s->RzNumericEdit1->setText(QString::fromUtf8(c.typed));
        prompt.answerQuestion(true, QString::fromUtf8(c.question));
        prompt.expectMessage(QStringLiteral("操作完毕!"));
        s->FlatButton1Click();
        EXPECT_EQ(ledger(), QString::fromUtf8(c.row));
        // Read on its own the amount prints as typed, 1200, while the ledger text above shows
        // 1200.0 because SQL joined it with ||.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 编号 = 1")), QString::fromUtf8(c.typed));

        // Saved again, the same amount does nothing: the window shows the new balance.
        EXPECT_EQ(s->RzEdit2->text(), QString::fromUtf8(c.typed));
        // No question is scripted here: an amount equal to the shown balance ends without asking.
        s->FlatButton1Click();
        EXPECT_EQ(ledger(), QString::fromUtf8(c.row));
        // Closed so that the next case opens the window anew and reads the reset balance.
        s->close();
        EXPECT_TRUE(ledgers.kept());
    }
    // Neither adjustment wrote a log row; the other accounts kept their balances.
    EXPECT_EQ(logTexts(), QStringLiteral("查看现金银行表"));
    // 750.5 is the result of the second case; the reset before it wiped out the first.
    EXPECT_EQ(balances(), QStringLiteral("现金=750.5;银行=500.0;支付宝=0.0"));
}

TEST_F(AccountsTest, AdjustmentToTheShownAmountAnsweredNoOrOfAGoneAccountDoesNothing) {
    const LedgerInvariants ledgers(connection());
    TMoneySetForm* s = adjustment(2);
    // Equal to the balance shown, so nothing is asked and nothing booked.
    s->RzNumericEdit1->setText(QStringLiteral("500"));
    s->FlatButton1Click();
    s->RzNumericEdit1->setText(QStringLiteral("20"));
    // The question comes, but No must leave the ledger and the balance alone.
    prompt.answerQuestion(false, QStringLiteral("确认把[银行]帐号的金额修改为：20 吗？"));
    s->FlatButton1Click();
    EXPECT_EQ(ledger(), QString());
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;银行=500.0;支付宝=0.0"));

    // The account was deleted since the window opened: refused before the question.
    execute(QStringLiteral("DELETE FROM 现金银行表 WHERE 编号 = 2"));
    // The window still shows 银行, so the program has to look the account up again when saving.
    prompt.expectMessage(QStringLiteral("帐号[银行]不存在，请关闭本窗口后重新选择。"));
    s->FlatButton1Click();
    EXPECT_EQ(ledger(), QString());
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(AccountsTest, AdjustmentBooksAgainstTheBalanceAtSaveTime) {
    // Built before the payment below, so that booking is checked along with the adjustment.
    const LedgerInvariants ledgers(connection());
    TMoneySetForm* s = adjustment(1);
    EXPECT_EQ(s->RzEdit2->text(), QStringLiteral("1000"));
    // A posting after the window opened takes 100 out of the account.
    MoneyMovement paid;
    paid.account = QStringLiteral("现金");
    paid.out = Currency::fromInt(100);
    paid.kind = QStringLiteral("进货单");
    paid.number = QStringLiteral("J9");
    paid.date = QStringLiteral("2024-03-05");
    paid.operatorName = f->LoginName;
    {
        // Money::move runs inside a transaction of its own, committed and closed by the end of
        // this block, before the window saves on the same connection.
        db::Transaction t(&connection());
        Money::move(*f->TEMPADO, paid);
        t.commit();
    }

    s->RzNumericEdit1->setText(QStringLiteral("1200"));
    // A reason typed by hand is accepted although the list does not contain it.
    s->RzComboBox1->setEditText(QStringLiteral("补记"));
    prompt.answerQuestion(true, QStringLiteral("确认把[现金]帐号的金额修改为：1200 吗？"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    s->FlatButton1Click();
    // The balance is 900 by now, so reaching 1200 books 300 and not the 200 that the shown 1000
    // would suggest. The filter on 类别 leaves out the payment's own row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 收入总额 || '|' || 支出总额 || '|' || 账户余额 || '|' || 摘要 FROM "
                                    "钱流明细账 WHERE 类别 = '调整单'")),
              QStringLiteral("300.0|0.0|1200.0|资金调整：补记"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 编号 = 1")).toDouble(), 1200.0);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(AccountsTest, AdjustmentNeedsRight78) {
    f->LoginQuanxian = QString(100, u'1');
    // Rights count from 1 and the string from 0, so index 77 is right 78. The others are granted,
    // which ties the refusal to this one.
    f->LoginQuanxian[77] = u'0';
    openOn(1);
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    w->ToolButton5Click();
    EXPECT_FALSE(Forms::get<TMoneySetForm>()->isVisible());
}

TEST_F(AccountsTest, AmountsThatAreNoNumberAreRefused) {
    // Both windows are open together on 现金, so each bad text can be tried in either.
    TMoneySetForm* s = adjustment(1);
    TMoneyDiaobo* d = transfer(1);
    // Two decimal points, nothing, letters, and a thousands separator: 1,000 is not read as a
    // thousand.
    for (const char* typed : {"1.2.3", "", "abc", "1,000"}) {
        SCOPED_TRACE(typed);
        s->RzNumericEdit1->setText(QString::fromUtf8(typed));
        prompt.expectMessage(QStringLiteral("新的金额必须是一个数字。"));
        s->FlatButton1Click();
        d->RzNumericEdit1->setText(QString::fromUtf8(typed));
        // This field shows what would remain in the source account, and stays empty when the
        // amount cannot be read.
        EXPECT_EQ(d->RzEdit3->text(), QString());
        prompt.expectMessage(QStringLiteral("调拨金额必须是一个数字。"));
        d->FlatButton1Click();
    }
    EXPECT_EQ(ledger(), QString());
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;银行=500.0;支付宝=0.0"));
}

TEST_F(AccountsTest, TransferMovesTheAmountWithTwoRowsSourceFirst) {
    const LedgerInvariants ledgers(connection());
    TMoneyDiaobo* d = transfer(1);
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->RzPanel1->text(), QStringLiteral(" 请选择目标帐号和输入调拨金额。"));
    EXPECT_EQ(d->RzEdit1->text(), QStringLiteral("现金"));
    EXPECT_EQ(d->RzEdit2->text(), QStringLiteral("1000"));
    // Two of the three accounts: the source is left out of its own target list.
    ASSERT_EQ(d->RzComboBox1->count(), 2);
    EXPECT_EQ(d->RzComboBox1->itemText(0), QStringLiteral("银行"));
    EXPECT_EQ(d->RzComboBox1->itemText(1), QStringLiteral("支付宝"));
    EXPECT_EQ(d->RzComboBox1->currentText(), QStringLiteral("银行"));
    EXPECT_EQ(d->RzComboBox2->currentText(), QStringLiteral("存入银行"));

    d->RzNumericEdit1->setText(QStringLiteral("300"));
    // 1000 less 300, worked out while typing and before anything is saved.
    EXPECT_EQ(d->RzEdit3->text(), QStringLiteral("700"));
    prompt.answerQuestion(true, QStringLiteral("确认把[现金]帐号的[300]元调拨到[银行]帐号上吗？"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    d->FlatButton1Click();
    EXPECT_EQ(prompt.shown().front().title, QStringLiteral("提示"));
    // 300 leaves one account and enters the other, so the sum stays at 1500.
    EXPECT_EQ(balances(), QStringLiteral("现金=700.0;银行=800.0;支付宝=0.0"));
    // The source's expense row comes first, then the target's income row, and either holds the new
    // balance of its own account. Here the reason has no prefix, unlike an adjustment's.
    EXPECT_EQ(ledger(), QStringLiteral("调整单|0|存入银行|0.0|300.0|700.0|现金|王五|2024-03-05;"
                                       "调整单|0|存入银行|300.0|0.0|800.0|银行|王五|2024-03-05"));
    EXPECT_EQ(d->RzEdit2->text(), QStringLiteral("700"));
    // The window shows the new balance of 700 and the 300 is still typed in, so the preview moves
    // on to 400.
    EXPECT_EQ(d->RzEdit3->text(), QStringLiteral("400"));
    EXPECT_EQ(logTexts(), QStringLiteral("查看现金银行表"));

    // Answered No: nothing more.
    d->RzComboBox1->setCurrentIndex(1);
    // The amount is still 300, but the question must name the newly chosen target.
    prompt.answerQuestion(false, QStringLiteral("确认把[现金]帐号的[300]元调拨到[支付宝]帐号上吗？"));
    d->FlatButton1Click();
    EXPECT_EQ(balances(), QStringLiteral("现金=700.0;银行=800.0;支付宝=0.0"));
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(AccountsTest, NegativeTransferIsBookedAsTyped) {
    TMoneyDiaobo* d = transfer(1);
    d->RzNumericEdit1->setText(QStringLiteral("-50"));
    // 1000 - (-50) is 1050.
    EXPECT_EQ(d->RzEdit3->text(), QStringLiteral("1050"));
    prompt.answerQuestion(true, QStringLiteral("确认把[现金]帐号的[-50]元调拨到[银行]帐号上吗？"));
    prompt.expectMessage(QStringLiteral("操作完毕!"));
    d->FlatButton1Click();
    EXPECT_EQ(balances(), QStringLiteral("现金=1050.0;银行=450.0;支付宝=0.0"));
    // The sign stays with the amount: the source has an expense of -50 and the target an income of
    // -50. The columns are not swapped and the order is still source first.
    EXPECT_EQ(ledger(), QStringLiteral("调整单|0|存入银行|0.0|-50.0|1050.0|现金|王五|2024-03-05;"
                                       "调整单|0|存入银行|-50.0|0.0|450.0|银行|王五|2024-03-05"));
    EXPECT_EQ(d->RzEdit2->text(), QStringLiteral("1050"));
}

TEST_F(AccountsTest, TransferRefusals) {
    struct Case {
        const char* name;
        const char* amount;
        // Changes the window or the tables after the amount is entered. May be empty, in which
        // case the window is used as opened.
        std::function<void(TMoneyDiaobo*)> prepare;
        const char* message;
    };
    const auto noTarget = [](TMoneyDiaobo* d) { d->RzComboBox1->clear(); };
    // Adding an item leaves the current choice alone, so the new last entry also has to be
    // selected.
    const auto sameAccount = [](TMoneyDiaobo* d) {
        d->RzComboBox1->addItem(QStringLiteral("现金"));
        d->RzComboBox1->setCurrentIndex(d->RzComboBox1->count() - 1);
    };
    // A null message means the click must end in silence. Bank against bank shows that names are
    // compared without regard to case. The "target gone" case deletes 银行 for good, so the cases
    // after it must not need that account; the two there replace the target themselves.
    const Case cases[] = {
        {"zero does nothing", "0", nullptr, nullptr},
        {"no target", "50", noTarget, "请选择目标帐号。"},
        {"same account", "50", sameAccount, "请选择另一个目标帐号。"},
        {"same account in other case", "50",
         [](TMoneyDiaobo* d) {
             d->RzEdit1->setText(QStringLiteral("Bank"));
             d->RzComboBox1->addItem(QStringLiteral("bank"));
             d->RzComboBox1->setCurrentIndex(d->RzComboBox1->count() - 1);
         },
         "请选择另一个目标帐号。"},
        {"target gone", "50",
         [this](TMoneyDiaobo*) { execute(QStringLiteral("DELETE FROM 现金银行表 WHERE 编号 = 2")); },
         "帐号[银行]不存在，请关闭本窗口后重新选择。"},
        // A negative amount meets the same refusals of its target.
        {"no target, negative", "-50", noTarget, "请选择目标帐号。"},
        {"same account, negative", "-50", sameAccount, "请选择另一个目标帐号。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerInvariants ledgers(connection());
        // Opening the window again for every case undoes what the previous prepare did to its
        // fields and target list.
        TMoneyDiaobo* d = transfer(1);
        d->RzNumericEdit1->setText(QString::fromUtf8(c.amount));
        if (c.prepare)
            c.prepare(d);
        if (c.message)
            prompt.expectMessage(QString::fromUtf8(c.message));
        d->FlatButton1Click();
        EXPECT_EQ(ledger(), QString());
        // The source account still holds its full balance after the refusal.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 编号 = 1")).toDouble(), 1000.0);
        d->close();
        EXPECT_TRUE(ledgers.kept());
    }

    // With a single account the target list is empty.
    execute(QStringLiteral("DELETE FROM 现金银行表 WHERE 编号 <> 1"));
    TMoneyDiaobo* d = transfer(1);
    // Account 1 is both the only one left and the source, so there is nothing to offer as a
    // target.
    EXPECT_EQ(d->RzComboBox1->count(), 0);
    d->RzNumericEdit1->setText(QStringLiteral("5"));
    prompt.expectMessage(QStringLiteral("请选择目标帐号。"));
    d->FlatButton1Click();
    EXPECT_EQ(ledger(), QString());
}

TEST_F(AccountsTest, FailedLedgerRowLeavesBalancesAsTheyWere) {
    // Fails the booking for 银行 but lets other accounts through. The transfer writes the source row
    // for 现金 first, so it breaks halfway. SQLite's ABORT takes back just the failing statement,
    // and the earlier changes have to be rolled back by the program.
    execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 钱流明细账 WHEN NEW.操作账户 = '银行' BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END"));
    const LedgerInvariants ledgers(connection());
    TMoneyDiaobo* d = transfer(1);
    d->RzNumericEdit1->setText(QStringLiteral("300"));
    prompt.answerQuestion(true);
    // Any text is accepted here, since the wording comes from the database error; the check below
    // merely rules out the success message.
    prompt.expectMessage();
    d->FlatButton1Click();
    EXPECT_NE(prompt.messages().back(), QStringLiteral("操作完毕!"));
    d->close();

    // The adjusted account is 银行 itself, so here the single ledger row is the one that fails.
    TMoneySetForm* s = adjustment(2);
    s->RzNumericEdit1->setText(QStringLiteral("10"));
    prompt.answerQuestion(true);
    prompt.expectMessage();
    s->FlatButton1Click();
    EXPECT_NE(prompt.messages().back(), QStringLiteral("操作完毕!"));

    // Not even the 现金 row of the transfer remains, although the trigger had let it pass.
    EXPECT_EQ(ledger(), QString());
    EXPECT_EQ(balances(), QStringLiteral("现金=1000.0;银行=500.0;支付宝=0.0"));
    EXPECT_TRUE(ledgers.kept());
}
