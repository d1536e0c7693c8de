/*
 * Lets the user replace an account's balance with a typed amount and book the change. The caller
 * fills RzEdit1 with the account and RzEdit2 with its balance; FlatButton1Click then checks the
 * amount, the account and the user's consent in turn before FundOperations::adjust writes.
 */
#include "money/TMoneySetForm.h"

#include "core/TForm1.h"
#include "money/FundOperations.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>

TMoneySetForm::TMoneySetForm()
    : FundForm({QStringLiteral("资金调整"), QStringLiteral(" 请输入新的金额。"), QStringLiteral("现在金额："),
                QStringLiteral("保存修改"), QStringLiteral("资金调整摘要")}) {
    setObjectName(QStringLiteral("MoneySetForm"));
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    layOut(RzComboBox1, {{QStringLiteral("新的金额："), static_cast<QWidget*>(RzNumericEdit1)}});
    resize(380, 260);
}

// Each check returns before anything is written, and the question comes last, so the user is not
// asked about a save that would be refused.
void TMoneySetForm::FlatButton1Click() {
    const std::optional<Currency> newAmount = amountOrRefuse(QStringLiteral("新的金额"));
    if (!newAmount)
        return;
    const QString account = RzEdit1->text();
    // Compares values, not text: with 100.00 shown, typing 100 ends here and books nothing. A
    // shown balance that does not parse counts as zero.
    if (*newAmount == Currency::parse(RzEdit2->text()).value_or(Currency()))
        return;
    // An account deleted since the window opened is not booked against.
    if (!accountsExist({account}))
        return;
    TForm1* f = Forms::get<TForm1>();
    if (!Prompt::current().question(QStringLiteral("确认把[") + account + QStringLiteral("]帐号的金额修改为：") +
                                        newAmount->toString() + QStringLiteral(" 吗？"),
                                    QStringLiteral("提示")))
        return;
    try {
        FundOperations::adjust(*f->TEMPADO, account, *newAmount, RzComboBox1->currentText(), f->LoginName,
                               Clock::canonical(Clock::today()));
    } catch (const db::Error& e) {
        // RzEdit2 keeps the old balance on failure, so pressing save again is not taken for an
        // unchanged amount.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    } catch (const CurrencyOverflow&) {
        // The change between the amounts does not fit: nothing was written.
        Prompt::current().message(CurrencyOverflow::message());
        return;
    }
    // The account now holds the new amount; a second save of it does nothing.
    RzEdit2->setText(newAmount->toString());
    Prompt::current().message(QStringLiteral("操作完毕!"));
}
