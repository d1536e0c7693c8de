#pragma once
// "查看销售单": one saved sale, filled by the sales list's "查看此单" from its current row
// (also when a ledger or the sales return opens a sale by its number). From here the user
// steps through the list, prints the sale and its receipt, starts a sales return from it,
// and edits a posted one ("编  辑", then "保存修改": SaleEdit::save).
#include "core/frames/ViewWindow.h"
#include "sales/SaleEdit.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class NumberBox;

class TLookDingDan : public ViewWindow {
    Q_OBJECT
public:
    TLookDingDan();

    QLabel* FlatPanel2;         // 单    号
    QDateEdit* FlatPanel1;      // 下单日期
    QComboBox* FlatComboBox1;   // 客户编号 (free text)
    QComboBox* FlatComboBox3;   // 客户名称 (free text)
    QComboBox* FlatComboBox2;   // 发货仓库
    QComboBox* FlatComboBox5;   // 业 务 员
    QLabel* Label7;             // "实收总额：", grey while locked
    NumberBox* DBNumberEditEh2; // 实收总额; its hint the total as loaded, its HelpKeyword 应收总额
    QComboBox* FlatComboBox4;   // 欠款余额 (free text)
    QComboBox* FlatEdit7;       // 收款账户
    QLineEdit* FlatEdit1;       // 运    费
    QLineEdit* Label8;          // 附加说明
    QLineEdit* Edit1;           // 摘    要
    QLabel* Label2;             // 操作员
    QLabel* Label5;             // carries 客户地址 (hint) and 联系方式 (HelpKeyword)
    QCheckBox* RzCheckBox1;     // 有效订单
    QCheckBox* RzCheckBox2;     // 已清款
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton6, *ToolButton8, *ToolButton10, *ToolButton3, *ToolButton5, *ToolButton9, *ToolButton7;
    QPushButton* FlatButton2; // 保存修改
    QPushButton* FlatButton1; // 关  闭
    QPushButton* Button1;     // 锁定 (invisible)

    void ToolButton6Click();                                   // 退  货
    void ToolButton8Click();                                   // 编  辑
    void ToolButton10Click();                                  // 删除行
    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出
    void ToolButton7Click();                                   // 打印小票
    void FlatButton2Click();                                   // 保存修改
    void FlatButton1Click() { close(); }                       // 关  闭
    void Button1Click() { setLocked(true); }                   // 锁定

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

    // The edit as the view holds it; nullopt (and the refusal said) when an amount box or a
    // line's price, cost or quantity holds no number.
    std::optional<SaleEdit::Edit> edit() const;

protected:
    void showView() override;
    void fillHeader(const db::Query& row) override;
    void lockChanged(bool locked) override;

private:
    // The 退  货 button follows the return window's registration.
    void enableReturn();
    // The received total as a number (0 when the box holds none).
    Currency received() const;
};
