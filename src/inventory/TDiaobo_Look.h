#pragma once
// "查看调拨单": one posted transfer, read-only, filled from the transfer list's current row
// with its lines, the last written first; "上  页" / "下  页" step through the list.
#include "core/frames/ViewWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TDiaobo_Look : public ViewWindow {
    Q_OBJECT
public:
    TDiaobo_Look();

    QLabel* FlatPanel2;       // 单   号
    QLineEdit* FlatEdit2;     // 调拨日期
    QLineEdit* FlatEdit1;     // 操 作 员
    QLineEdit* FlatComboBox1; // 调拨原因
    QLineEdit* FlatComboBox2; // 目标仓库
    QCheckBox* RzCheckBox1;   // 直接过账 (ticked, fixed)
    DBGridEh* DBGridEh1;
    QPushButton* FlatButton1; // 关  闭
    QToolButton *ToolButton3, *ToolButton5, *ToolButton6, *ToolButton7;

    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void FlatButton1Click();                                   // 关  闭

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    void fillHeader(const db::Query& row) override;
};
