/*
 * Builds the widgets the fund windows have in common and gives those windows shared checks and
 * messages. The constructor creates the widgets without placing them; the derived window then
 * calls layOut with its own 摘要 box and extra rows. That call has to come before FormShow, which
 * fills the box layOut stored. The checks amountOrRefuse and accountsExist tell the user
 * themselves what is wrong, so a confirm handler has only to stop on an empty or false result.
 */
#include "money/FundForm.h"

#include "core/TForm1.h"
#include "money/FundOperations.h"
#include "money/MoneyOptions.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FundForm::FundForm(const Texts& texts) : m_balanceLabel(texts.balanceLabel), m_summaryList(texts.summaryList) {
    setWindowTitle(texts.caption);
    RzPanel1 = new QLabel(texts.banner, this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setReadOnly(true);
    RzEdit2 = new QLineEdit(this);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    RzEdit2->setReadOnly(true);
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("使用“调整单”记录到明细账 (&S)"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox1->setChecked(true);
    RzCheckBox1->setEnabled(false);
    FlatButton1 = new QPushButton(texts.confirmText, this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    // FlatButton1Click is pure virtual here. The lambda resolves it at the click, when the derived
    // window is fully built, so the derived override runs.
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
}

void FundForm::layOut(QComboBox* summaryBox, const std::vector<std::pair<QString, QWidget*>>& rows) {
    // Kept for FormShow; the pointer is null until this call.
    m_summaryBox = summaryBox;
    summaryBox->setEditable(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("帐号名称："), RzEdit1);
    fields->addRow(m_balanceLabel, RzEdit2);
    for (const auto& [label, field] : rows)
        fields->addRow(label, field);
    fields->addRow(QStringLiteral("摘    要："), summaryBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPanel1);
    layout->addLayout(fields);
    layout->addWidget(RzCheckBox1);
    layout->addLayout(buttons);
}

void FundForm::FormShow() {
    try {
        // Each call reads the options afresh and replaces whatever text was left in the box.
        MoneyOptions::loadSummaries(*Forms::get<TForm1>()->TEMPADO, m_summaryBox, m_summaryList);
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

void FundForm::FlatButton2Click() {
    close();
}

std::optional<Currency> FundForm::amountOrRefuse(const QString& label) const {
    const QString text = RzNumericEdit1->text();
    const std::optional<Currency> amount = Currency::parse(text);
    // Rejected text is examined a second time to tell a number that is too large from text that is
    // no number; both cases return an empty result. Sign and zero are not looked at here.
    if (!amount)
        Prompt::current().message(Currency::isOutOfRange(text) ? CurrencyOverflow::message()
                                                               : label + QStringLiteral("必须是一个数字。"),
                                  QStringLiteral("提示"), Prompt::Icon::Warning);
    return amount;
}

bool FundForm::accountsExist(const QStringList& accounts) const {
    try {
        // Stops at the first name not found, so at most one such message appears; an empty list
        // gives true. A failed query also gives false, because the accounts could not be
        // confirmed.
        for (const QString& account : accounts) {
            if (!FundOperations::accountExists(*Forms::get<TForm1>()->TEMPADO, account)) {
                Prompt::current().message(QStringLiteral("帐号[") + account +
                                              QStringLiteral("]不存在，请关闭本窗口后重新选择。"),
                                          QStringLiteral("提示"), Prompt::Icon::Warning);
                return false;
            }
        }
    } catch (const db::Error& e) {
        showError(e.message());
        return false;
    }
    return true;
}

void FundForm::showError(const QString& text) {
    Prompt::current().message(text, {}, Prompt::Icon::Error);
}
