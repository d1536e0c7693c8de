#pragma once
// The base of the balance adjustment windows (供应商余额调整, 客户余额调整): one party's
// adjustment rows in a read-only grid, and "添加支付记录" adding a signed amount to the
// party's balance with its journal row and its operation-log row in one transaction
// (BalanceJournal). The button is disabled after each adjustment until "刷新数据"; Enter in
// the amount box adjusts whether or not it is enabled. An empty box or a text that is no
// number adjusts nothing and is refused with "金额必须是数字!" (ViewWindow::amountIn, as in
// the other amount windows). A window derives from it, names its tables and texts in a
// Design and hands the party its caller set.
#include "core/ledgers/BalanceJournal.h"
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

class BalanceWindow : public TForm {
    Q_OBJECT
public:
    struct Design {
        QString objectName;
        // "供应商余额调整". The caption is the title, the ledger's name column and "：",
        // followed by the party's name; the log row the title, the code column and "："
        // followed by the code, "，支付金额：" and the amount as typed; the option list of 备注
        // is the title + "备注", 导出EXCEL proposes the title + "清单".
        QString title;
        BalanceJournal::Ledger ledger;
        QString done;         // the message after an adjustment
        QString status;       // the status line; empty: none
        QString amountFooter; // the 操作金额 column's footer text; empty: none
    };
    explicit BalanceWindow(const Design& design);

    DBGridEh* DBGridEh1;        // the party's adjustment rows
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

    // Show and every activation: the caption, today's date, the rows, the 备注 list.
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
    // The party the caller set.
    virtual QString partyCode() const = 0;
    virtual QString partyName() const = 0;

private:
    void load();
    Design m_design;
};
