#pragma once
// "供应商余额调整": a supplier's running balance 供应商表.余额. Each adjustment adds a
// signed amount to it and records one row of 供应商余额调整表 with the balance after
// it, in one transaction with its operation-log row. No posting reads this balance and
// no money moves in the accounts.
#include "platform/NumberBox.h"
#include "platform/TForm.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QToolButton;
class DBGridEh;
class PrintDBGridEh;
namespace db {
class Query;
}

class TGYMoney : public TForm {
    Q_OBJECT
public:
    TGYMoney();

    QString Shanghao;  // the supplier's 商号, set by the caller
    QString Shangming; // the supplier's 商名, set by the caller

    DBGridEh* DBGridEh1;        // the supplier's adjustment rows
    QDateEdit* RzDateTimeEdit1; // 支付日期：
    NumberBox* RzNumericEdit1;  // 付款金额：, three decimals
    QComboBox* RzComboBox1;     // 备注：
    QToolButton* ToolButton1;   // 打印预览
    QToolButton* ToolButton2;   // 导出EXCEL
    QToolButton* ToolButton3;   // 刷新数据
    QToolButton* ToolButton4;   // 添加支付记录
    QToolButton* ToolButton5;   // 关  闭
    QLabel* StatusBar1;
    db::Query* ADOQuery1;
    PrintDBGridEh* PrintDBGridEh1;

    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    // 添加支付记录; Enter in the amount box runs it whether or not the button is enabled.
    void ToolButton4Click();
    void ToolButton5Click();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void load();
};
