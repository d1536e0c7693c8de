#pragma once
// "资金调整": sets one account's balance to a typed amount and books the difference in the
// money ledger (调整单). Opened by the account window, which writes the account's name and
// balance into the two read-only fields.
#include "money/FundForm.h"

class TMoneySetForm : public FundForm {
    Q_OBJECT
public:
    TMoneySetForm();

    // RzEdit2: 现在金额：; RzNumericEdit1: 新的金额：
    QComboBox* RzComboBox1; // 摘    要：

    void FlatButton1Click() override; // 保存修改
};
