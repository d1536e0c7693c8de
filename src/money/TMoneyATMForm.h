#pragma once
// "资金银行": the list of cash and bank accounts (现金银行表) with their balances. Adds,
// renames and deletes accounts, and opens the fund adjustment and the fund transfer for
// the selected account.
#include "platform/TForm.h"

class QToolButton;
class DBGridEh;
namespace db {
class Query;
}

class TMoneyATMForm : public TForm {
    Q_OBJECT
public:
    TMoneyATMForm();

    DBGridEh* DBGridEh1;      // 编号, 帐号名称, 金额
    QToolButton* ToolButton1; // 刷    新
    QToolButton* ToolButton2; // 增加帐号
    QToolButton* ToolButton3; // 修改名称
    QToolButton* ToolButton4; // 删除帐号
    QToolButton* ToolButton5; // 资金调整
    QToolButton* ToolButton6; // 资金调拨
    QToolButton* ToolButton7; // 关    闭
    db::Query* ADOQuery1;     // the accounts

    void FormShow() override;
    void FormClose() override;
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();

private:
    void reopen();
    // The selected account; false when the list is empty.
    bool selected(qint64& id, QString& name, QString& amount) const;
};
