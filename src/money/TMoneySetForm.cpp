#include "money/TMoneySetForm.h"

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

TMoneySetForm::TMoneySetForm() {
    setObjectName(QStringLiteral("MoneySetForm"));
    setWindowTitle(QStringLiteral("资金调整"));

    RzPanel1 = new QLabel(QStringLiteral(" 请输入新的金额。"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setReadOnly(true);
    RzEdit2 = new QLineEdit(this);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    RzEdit2->setReadOnly(true);
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->setEditable(true);
    RzCheckBox1 = new QCheckBox(QStringLiteral("使用“调整单”记录到明细账 (&S)"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox1->setChecked(true);
    RzCheckBox1->setEnabled(false);
    FlatButton1 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("帐号名称："), RzEdit1);
    fields->addRow(QStringLiteral("现在金额："), RzEdit2);
    fields->addRow(QStringLiteral("新的金额："), RzNumericEdit1);
    fields->addRow(QStringLiteral("摘    要："), RzComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPanel1);
    layout->addLayout(fields);
    layout->addWidget(RzCheckBox1);
    layout->addLayout(buttons);
    resize(380, 260);
}

void TMoneySetForm::FormShow() {
    TForm1* f = Forms::get<TForm1>();
    try {
        MoneyOptions::loadSummaries(*f->TEMPADO, RzComboBox1, QStringLiteral("资金调整摘要"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TMoneySetForm::FlatButton1Click() {
    const std::optional<Currency> newAmount = Currency::parse(RzNumericEdit1->text());
    if (!newAmount) {
        Prompt::current().message(QStringLiteral("新的金额必须是一个数字。"), QStringLiteral("提示"),
                                  Prompt::Icon::Warning);
        return;
    }
    const QString account = RzEdit1->text();
    if (*newAmount == Currency::parse(RzEdit2->text()).value_or(Currency()))
        return;
    TForm1* f = Forms::get<TForm1>();
    try {
        // An account deleted since the window opened is not booked against.
        if (!FundOperations::accountExists(*f->TEMPADO, account)) {
            Prompt::current().message(QStringLiteral("帐号[") + account +
                                          QStringLiteral("]不存在，请关闭本窗口后重新选择。"),
                                      QStringLiteral("提示"), Prompt::Icon::Warning);
            return;
        }
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    if (!Prompt::current().question(QStringLiteral("确认把[") + account + QStringLiteral("]帐号的金额修改为：") +
                                        newAmount->toString() + QStringLiteral(" 吗？"),
                                    QStringLiteral("提示")))
        return;
    try {
        FundOperations::adjust(*f->TEMPADO, account, *newAmount, RzComboBox1->currentText(), f->LoginName,
                               Clock::canonical(Clock::today()));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // The account now holds the new amount; a second save of it does nothing.
    RzEdit2->setText(newAmount->toString());
    Prompt::current().message(QStringLiteral("操作完毕!"));
}

void TMoneySetForm::FlatButton2Click() {
    close();
}
