#pragma once
// "资金调拨": moves an amount from one account to another, with one ledger row for each
// (调整单). Opened by the account window, which writes the source account's name and
// balance into the read-only fields and fills the list of target accounts.
#include "money/FundForm.h"

class TMoneyDiaobo : public FundForm {
    Q_OBJECT
public:
    TMoneyDiaobo();

    // RzEdit1/RzEdit2: the source and its balance (金    额：); RzNumericEdit1: 调拨金额：
    QComboBox* RzComboBox1; // 目标帐号：
    QLineEdit* RzEdit3;     // 帐号余额： (read-only: balance - transfer amount)
    QComboBox* RzComboBox2; // 摘    要：

    // Recomputes 帐号余额： from the source's balance and the transfer amount.
    void RzNumericEdit1Change();
    void FlatButton1Click() override; // 确定调拨
};
