#pragma once
// "资金调拨": moves an amount from one account to another, with one ledger row for each
// (调整单). Opened by the account window, which writes the source account's name and
// balance into the read-only fields and fills the list of target accounts.
#include "platform/TForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TMoneyDiaobo : public TForm {
    Q_OBJECT
public:
    TMoneyDiaobo();

    QLabel* RzPanel1;          // banner
    QLineEdit* RzEdit1;        // 帐号名称： (source, read-only)
    QLineEdit* RzEdit2;        // 金    额： (source's balance, read-only)
    QComboBox* RzComboBox1;    // 目标帐号：
    QLineEdit* RzNumericEdit1; // 调拨金额：
    QLineEdit* RzEdit3;        // 帐号余额： (read-only: balance - transfer amount)
    QComboBox* RzComboBox2;    // 摘    要：
    QCheckBox* RzCheckBox1;    // the ledger rows are always written
    QPushButton* FlatButton1;  // 确定调拨
    QPushButton* FlatButton2;  // 关  闭

    void FormShow() override;
    // Recomputes 帐号余额： from the source's balance and the transfer amount.
    void RzNumericEdit1Change();
    void FlatButton1Click();
    void FlatButton2Click();
};
