#include "money/TMoneyDiaobo.h"

#include "core/MoneyMovement.h"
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

TMoneyDiaobo::TMoneyDiaobo()
    : FundForm({QStringLiteral("资金调拨"), QStringLiteral(" 请选择目标帐号和输入调拨金额。"),
                QStringLiteral("金    额："), QStringLiteral("确定调拨"), QStringLiteral("资金调拨摘要")}) {
    setObjectName(QStringLiteral("MoneyDiaobo"));
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzEdit3 = new QLineEdit(this);
    RzEdit3->setObjectName(QStringLiteral("RzEdit3"));
    RzEdit3->setReadOnly(true);
    RzComboBox2 = new QComboBox(this);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    connect(RzNumericEdit1, &QLineEdit::textChanged, this, [this] { RzNumericEdit1Change(); });
    connect(RzEdit2, &QLineEdit::textChanged, this, [this] { RzNumericEdit1Change(); });
    layOut(RzComboBox2, {{QStringLiteral("目标帐号："), RzComboBox1},
                         {QStringLiteral("调拨金额："), RzNumericEdit1},
                         {QStringLiteral("帐号余额："), RzEdit3}});
    resize(380, 320);
}

void TMoneyDiaobo::RzNumericEdit1Change() {
    const std::optional<Currency> amount = Currency::parse(RzNumericEdit1->text());
    const Currency balance = Currency::parse(RzEdit2->text()).value_or(Currency());
    // While the amount is no number, or the balance left does not fit, it is left empty.
    try {
        RzEdit3->setText(amount ? (balance - *amount).toString() : QString());
    } catch (const CurrencyOverflow&) {
        RzEdit3->clear();
    }
}

void TMoneyDiaobo::FlatButton1Click() {
    Prompt& p = Prompt::current();
    const std::optional<Currency> amount = amountOrRefuse(QStringLiteral("调拨金额"));
    if (!amount)
        return;
    // No amount: nothing to do. A negative one is booked as typed: the source's row carries
    // a negative 支出总额, the target's a negative 收入总额.
    if (*amount == Currency())
        return;
    const QString source = RzEdit1->text();
    const QString target = RzComboBox1->currentText();
    if (target.isEmpty()) {
        p.message(QStringLiteral("请选择目标帐号。"), QStringLiteral("提示"), Prompt::Icon::Warning);
        return;
    }
    // Account names compare without regard to case in the database, so "Bank" and "bank"
    // are one account there.
    if (target.compare(source, Qt::CaseInsensitive) == 0) {
        p.message(QStringLiteral("请选择另一个目标帐号。"), QStringLiteral("提示"), Prompt::Icon::Warning);
        return;
    }
    if (!accountsExist({source, target}))
        return;
    TForm1* f = Forms::get<TForm1>();
    db::Query& q = *f->TEMPADO;
    if (!p.question(QStringLiteral("确认把[") + source + QStringLiteral("]帐号的[") + amount->toString() +
                        QStringLiteral("]元调拨到[") + target + QStringLiteral("]帐号上吗？"),
                    QStringLiteral("提示")))
        return;
    try {
        FundOperations::transfer(q, source, target, *amount, RzComboBox2->currentText(), f->LoginName,
                                 Clock::canonical(Clock::today()));
    } catch (const db::Error& e) {
        p.message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // The source's balance as it is now, so 帐号余额： tells what a further transfer leaves.
    try {
        RzEdit2->setText(Money::balance(q, source).toString());
    } catch (const db::Error&) {
        // The transfer is booked; the field keeps the balance it showed.
    }
    p.message(QStringLiteral("操作完毕!"));
}
