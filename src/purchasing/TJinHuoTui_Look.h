#pragma once
// "查看采购退货单": one posted purchase return, filled by the return list's "查看退货详细"
// from its current row. The user steps through the list, prints the return and opens the
// purchase document it names; nothing is changed here. What it shares with the sales
// return's view stands in ReturnViewWindow.
#include "core/frames/ReturnViewWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class NumberBox;

class TJinHuoTui_Look : public ReturnViewWindow {
    Q_OBJECT
public:
    TJinHuoTui_Look();

    QComboBox* FlatComboBox1;   // 商    号
    QComboBox* FlatComboBox3;   // 商    名
    QComboBox* FlatComboBox5;   // 退货仓库
    QComboBox* FlatComboBox2;   // 进货单号
    QPushButton* SpeedButton1;  // opens the purchase document of 进货单号
    QComboBox* FlatComboBox4;   // 操作账户
    NumberBox* DBNumberEditEh2; // 金    额
    QLineEdit* Label8;          // 附加说明
    QLineEdit* Edit1;           // 摘    要
    QLineEdit* FlatEdit7;       // 采 购 员
    QLineEdit* FlatEdit1;       // 运输费用
    QLabel* Label2;             // 操作员
    QCheckBox* RzCheckBox1;     // 退    款
    QToolButton* ToolButton8;   // 退  货 (disabled)
    QToolButton* ToolButton6;   // 编  辑 (disabled)
    QToolButton* ToolButton3;
    QToolButton* ToolButton5;
    QToolButton* ToolButton9;

    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出
    void SpeedButton1Click();                                  // the purchase document of 进货单号

    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    void fillHeader(const db::Query& row) override;
};
