#pragma once
// "查看收支单": one saved voucher, filled by the voucher list's "查看收支单" from its current
// row (also through the money ledger). Read-only; steps through the list, prints the voucher.
#include "core/frames/ViewWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TLook_shouzhi : public ViewWindow {
    Q_OBJECT
public:
    TLook_shouzhi();

    QLineEdit* RzEdit1;       // 单    号
    QLineEdit* RzEdit2;       // 日    期
    QLineEdit* FlatComboBox1; // 收支类别
    QLineEdit* FlatComboBox2; // 收支单位
    QLineEdit* FlatComboBox3; // 使 用 人
    QLineEdit* FlatComboBox4; // 操作账户
    QLineEdit* edit1;         // 摘    要
    QLineEdit* FlatComboBox5; // 附加说明
    QLabel* Label9;           // 操作员
    QCheckBox* RzCheckBox1;   // 有效收支单
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton6, *ToolButton7, *ToolButton3, *ToolButton5, *ToolButton9;
    QPushButton* FlatButton1; // 确定
    QPushButton* FlatButton2; // 取  消

    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出
    void FlatButton1Click();                                   // 确定 (and 取  消): the lines emptied, closed

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

protected:
    void fillHeader(const db::Query& row) override;
};
