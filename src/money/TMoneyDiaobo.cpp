#include "money/TMoneyDiaobo.h"

#include "core/MoneyMovement.h"
#include "core/TForm1.h"
#include "money/FundOperations.h"
#include "money/MoneyOptions.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMoneyDiaobo::TMoneyDiaobo() {
    setObjectName(QStringLiteral("MoneyDiaobo"));
    setWindowTitle(QStringLiteral("资金调拨"));

    RzPanel1 = new QLabel(QStringLiteral(" 请选择目标帐号和输入调拨金额。"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setReadOnly(true);
    RzEdit2 = new QLineEdit(this);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    RzEdit2->setReadOnly(true);
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzEdit3 = new QLineEdit(this);
    RzEdit3->setObjectName(QStringLiteral("RzEdit3"));
    RzEdit3->setReadOnly(true);
    RzComboBox2 = new QComboBox(this);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    RzComboBox2->setEditable(true);
    RzCheckBox1 = new QCheckBox(QStringLiteral("使用“调整单”记录到明细账 (&S)"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox1->setChecked(true);
    RzCheckBox1->setEnabled(false);
    FlatButton1 = new QPushButton(QStringLiteral("确定调拨"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    connect(RzNumericEdit1, &QLineEdit::textChanged, this, [this] { RzNumericEdit1Change(); });
    connect(RzEdit2, &QLineEdit::textChanged, this, [this] { RzNumericEdit1Change(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("帐号名称："), RzEdit1);
    fields->addRow(QStringLiteral("金    额："), RzEdit2);
    fields->addRow(QStringLiteral("目标帐号："), RzComboBox1);
    fields->addRow(QStringLiteral("调拨金额："), RzNumericEdit1);
    fields->addRow(QStringLiteral("帐号余额："), RzEdit3);
    fields->addRow(QStringLiteral("摘    要："), RzComboBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPanel1);
    layout->addLayout(fields);
    layout->addWidget(RzCheckBox1);
    layout->addLayout(buttons);
    resize(380, 320);
}

void TMoneyDiaobo::FormShow() {
    TForm1* f = Forms::get<TForm1>();
    try {
        MoneyOptions::loadSummaries(*f->TEMPADO, RzComboBox2, QStringLiteral("资金调拨摘要"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TMoneyDiaobo::RzNumericEdit1Change() {
    const std::optional<Currency> amount = Currency::parse(RzNumericEdit1->text());
    const Currency balance = Currency::parse(RzEdit2->text()).value_or(Currency());
    // While the amount is no number the remaining balance is left empty.
    RzEdit3->setText(amount ? (balance - *amount).toString() : QString());
}

void TMoneyDiaobo::FlatButton1Click() {
    Prompt& p = Prompt::current();
    const std::optional<Currency> amount = Currency::parse(RzNumericEdit1->text());
    if (!amount) {
        p.message(QStringLiteral("调拨金额必须是一个数字。"), QStringLiteral("提示"), Prompt::Icon::Warning);
        return;
    }
    // No amount: nothing to do. A negative one would move money the other way round.
    if (*amount == Currency())
        return;
    if (*amount < Currency()) {
        p.message(QStringLiteral("调拨金额必须大于0。"), QStringLiteral("提示"), Prompt::Icon::Warning);
        return;
    }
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
    TForm1* f = Forms::get<TForm1>();
    db::Query& q = *f->TEMPADO;
    try {
        for (const QString& account : {source, target}) {
            if (!FundOperations::accountExists(q, account)) {
                p.message(QStringLiteral("帐号[") + account + QStringLiteral("]不存在，请关闭本窗口后重新选择。"),
                          QStringLiteral("提示"), Prompt::Icon::Warning);
                return;
            }
        }
    } catch (const db::Error& e) {
        p.message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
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

void TMoneyDiaobo::FlatButton2Click() {
    close();
}
