// The supplier balance adjustment (rows, balance after, log row, one transaction, the
// disabled button, Enter adjusting regardless) and the supplier picker writing its choice back.
#include "PurchaseFixture.h"

#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TGYMoney.h"
#include "purchasing/TSelectGongYingShang.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Drives the supplier balance adjustment window and the supplier picker, then reads the outcome
// back from the tables with plain SQL. SetUp gives G01 a balance of 100 and G02 none, and the
// expected figures follow from those two. openFor fills the window's supplier fields before
// opening it, and amounts then go in either through enter, which takes the key path, or through
// ToolButton4Click. Messages are announced to prompt before the step that raises them.
class SupplierBalanceTest : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        execute(QStringLiteral("UPDATE 供应商表 SET 余额 = 100 WHERE 商号 = 'G01'"));
        // NULL rather than 0, so that EmptyBalanceCountsAsZero has a balance that is truly
        // missing.
        execute(QStringLiteral("UPDATE 供应商表 SET 余额 = NULL WHERE 商号 = 'G02'"));
        // The window is expected to start on the first of these remarks, 预付, which then appears in
        // the adjustment row.
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('供应商余额调整备注', '预付'), "
                               "('供应商余额调整备注', '冲账')"));
        w = Forms::get<TGYMoney>();
    }
    void openFor(const char* code, const char* name) {
        w->Shanghao = QString::fromUtf8(code);
        w->Shangming = QString::fromUtf8(name);
        w->open();
    }
    // Types the amount and presses Enter in the amount box.
    void enter(const QString& amount) {
        w->RzNumericEdit1->setText(amount);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers at once, so the adjustment has finished when enter returns, and the
        // box needs no keyboard focus.
        QApplication::sendEvent(w->RzNumericEdit1, &press);
    }
    QString balance(const char* code) {
        return scalar(QStringLiteral("SELECT 余额 FROM 供应商表 WHERE 商号 = :p1"), {QString::fromUtf8(code)});
    }
    QString adjustments() {
        // One string for the whole table, rows parted by ';'. In SQLite a NULL in one column makes
        // the joined row NULL and group_concat skips it, so a match also proves that each column
        // was filled.
        return scalar(
            QStringLiteral("SELECT group_concat(商号 || '|' || 商名 || '|' || 日期 || '|' || 操作金额 || '|' || "
                           "余额 || '|' || 备注 || '|' || 操作员, ';') FROM 供应商余额调整表"));
    }
    int logRows() { return count(QStringLiteral("日志表"), QStringLiteral("操作 LIKE '供应商余额调整%'")); }
    TGYMoney* w = nullptr;
};

} // namespace

TEST_F(SupplierBalanceTest, AdjustmentWritesRowBalanceAndLogOnceUntilRefresh) {
    openFor("G01", "甲商行");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("供应商余额调整 商名：甲商行"));
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 3, 5));
    EXPECT_EQ(w->RzComboBox1->currentText(), QStringLiteral("预付"));

    prompt.expectMessage(QStringLiteral("操作完毕，请点击刷新数据。"));
    enter(QStringLiteral("-30"));
    // 100 - 30 = 70: the row keeps the signed amount and the balance after it.
    EXPECT_EQ(adjustments(), QStringLiteral("G01|甲商行|2024-03-05|-30.0|70.0|预付|") + f->LoginName);
    EXPECT_EQ(balance("G01").toDouble(), 70.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 WHERE 操作 LIKE '供应商余额调整%'")),
              QStringLiteral("供应商余额调整 商号：G01，支付金额：-30.000"));
    EXPECT_FALSE(w->ToolButton4->isEnabled());

    // A second Enter while the button is disabled adjusts again, on the running balance.
    prompt.expectMessage(QStringLiteral("操作完毕，请点击刷新数据。"));
    enter(QStringLiteral("-30"));
    // The second row starts from 70, not from the 100 the window was opened with: 70 - 30 = 40.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(操作金额 || '|' || 余额, ';') FROM 供应商余额调整表")),
              QStringLiteral("-30.0|70.0;-30.0|40.0"));
    EXPECT_EQ(balance("G01").toDouble(), 40.0);
    EXPECT_EQ(logRows(), 2);
    EXPECT_FALSE(w->ToolButton4->isEnabled());

    // 刷新数据 lists the rows and enables the button; the next adjustment runs on.
    w->ToolButton3Click();
    EXPECT_TRUE(w->ToolButton4->isEnabled());
    EXPECT_EQ(w->DBGridEh1->rowCount(), 2);
    prompt.expectMessage(QStringLiteral("操作完毕，请点击刷新数据。"));
    enter(QStringLiteral("12.5"));
    // The highest 编号 is the newest row: 40 + 12.5 = 52.5.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 余额 FROM 供应商余额调整表 ORDER BY 编号 DESC LIMIT 1")).toDouble(), 52.5);
    EXPECT_EQ(balance("G01").toDouble(), 52.5);
    // Still NULL, read back as an empty string: the updates touched only the supplier shown.
    EXPECT_EQ(balance("G02"), QString());
}

TEST_F(SupplierBalanceTest, EmptyBalanceCountsAsZero) {
    openFor("G02", "乙商行");
    prompt.expectMessage(QStringLiteral("操作完毕，请点击刷新数据。"));
    w->RzNumericEdit1->setText(QStringLiteral("50"));
    w->ToolButton4Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 余额 FROM 供应商余额调整表 WHERE 商号 = 'G02'")).toDouble(), 50.0);
    EXPECT_EQ(balance("G02").toDouble(), 50.0);
}

// No amount or a text that is no number writes nothing and says "金额必须是数字!", by the
// button and by Enter alike; a number too large for an amount says "数额超出范围。".
TEST_F(SupplierBalanceTest, NoAmountOrNoNumberIsRefusedAndWritesNothing) {
    openFor("G01", "甲商行");
    // Includes texts a lenient number parser would take: an exponent, NaN, a thousands comma,
    // full-width digits and a number with trailing letters.
    for (const char* amount :
         {"", "  ", "abc", "1a", "--3", "１２", "12abc", "NaN", "1,000", "1e3", "99999999999999999"}) {
        SCOPED_TRACE(amount);
        // Only the seventeen nines start with '9', so the first character is enough to pick the
        // expected message.
        const bool tooLarge = QString::fromUtf8(amount).startsWith(u'9');
        for (bool byEnter : {false, true}) {
            prompt.expectMessage(tooLarge ? QStringLiteral("数额超出范围。") : QStringLiteral("金额必须是数字!"));
            if (byEnter) {
                enter(QString::fromUtf8(amount));
            } else {
                w->RzNumericEdit1->setText(QString::fromUtf8(amount));
                w->ToolButton4Click();
            }
            EXPECT_EQ(count(QStringLiteral("供应商余额调整表")), 0);
            // A successful adjustment disables the button, so it must stay enabled after each
            // refusal.
            EXPECT_TRUE(w->ToolButton4->isEnabled());
        }
    }
    EXPECT_EQ(balance("G01").toDouble(), 100.0);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(SupplierBalanceTest, FailedBalanceUpdateLeavesNoRow) {
    // The trigger aborts each update of the supplier table, so the adjustment fails at the
    // balance. The adjustment row and the log row must then be absent too, or the history would
    // show a payment that the balance never received.
    execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON 供应商表 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    openFor("G01", "甲商行");
    prompt.expectMessage();
    w->RzNumericEdit1->setText(QStringLiteral("-30"));
    w->ToolButton4Click();
    EXPECT_EQ(count(QStringLiteral("供应商余额调整表")), 0);
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(balance("G01").toDouble(), 100.0);
    EXPECT_TRUE(w->ToolButton4->isEnabled());
}

TEST_F(SupplierBalanceTest, PickerSearchesAndWritesTheChoiceBack) {
    execute(QStringLiteral("UPDATE 供应商表 SET 公司地址 = '北京路5号' WHERE 商号 = 'G02'"));
    auto* caller = Forms::get<TGYMoney>();
    // TargetEdit points to this local box, so it must stay in scope until the last choice is
    // written.
    QLineEdit box;
    auto* p = Forms::get<TSelectGongYingShang>();
    p->TargetEdit = &box;
    p->CallerForm = caller;
    p->open();
    EXPECT_EQ(p->DBGridEh1->rowCount(), 2);

    // By a part of the address, then by a part of the code.
    p->Edit1->setText(QStringLiteral("京路"));
    Q_EMIT p->Edit1->returnPressed();
    ASSERT_EQ(p->DBGridEh1->rowCount(), 1);
    p->Edit1->setText(QStringLiteral("02"));
    p->Button1Click();
    ASSERT_EQ(p->DBGridEh1->rowCount(), 1);

    p->FlatButton1Click();
    EXPECT_EQ(box.text(), QStringLiteral("G02"));
    EXPECT_EQ(box.toolTip(), QStringLiteral("乙商行"));
    // The test never opens the caller itself; making the choice is what shows it.
    EXPECT_TRUE(caller->isVisible());
    EXPECT_FALSE(p->isVisible());

    // An empty list writes an empty code and hint.
    p->open();
    // The box still holds G02 from the first choice, so the empty texts below prove that it was
    // overwritten.
    p->Edit1->setText(QStringLiteral("无此"));
    p->Button1Click();
    p->FlatButton1Click();
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.toolTip(), QString());
}
