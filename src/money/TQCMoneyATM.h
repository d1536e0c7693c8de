#pragma once
// "期初建账-银行资金信息录入": the cash and bank accounts (现金银行表) with their opening
// balances, edited in the grid. The completion of the opening balances books these
// balances into the money ledger.
#include "platform/TForm.h"

class DBGridEh;
class EditableTable;
class GridEditing;
class QToolButton;

class TQCMoneyATM : public TForm {
    Q_OBJECT
public:
    TQCMoneyATM();

    EditableTable* ADOQuery1; // 编号, 帐号名称, 金额
    DBGridEh* DBGridEh1;
    GridEditing* Editing;
    QToolButton* ToolButton1; // 添加
    QToolButton* ToolButton2; // 删除
    QToolButton* ToolButton3; // 保存
    QToolButton* ToolButton4; // 刷新
    QToolButton* ToolButton5; // 关闭

    void FormShow() override;
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    // The row being edited is saved first; false keeps the window open.
    bool FormCloseQuery() override;
};
