#pragma once
// "资金调整": sets one account's balance to a typed amount and books the difference in the
// money ledger (调整单). Opened by the account window, which writes the account's name and
// balance into the two read-only fields.
#include "platform/TForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TMoneySetForm : public TForm {
    Q_OBJECT
public:
    TMoneySetForm();

    QLabel* RzPanel1;          // banner
    QLineEdit* RzEdit1;        // 帐号名称： (read-only)
    QLineEdit* RzEdit2;        // 现在金额： (read-only)
    QLineEdit* RzNumericEdit1; // 新的金额：
    QComboBox* RzComboBox1;    // 摘    要：
    QCheckBox* RzCheckBox1;    // the ledger row is always written
    QPushButton* FlatButton1;  // 保存修改
    QPushButton* FlatButton2;  // 关  闭

    void FormShow() override;
    void FlatButton1Click();
    void FlatButton2Click();
};
