#pragma once
// "查看采购退货单": one posted purchase return, filled by the return list's "查看退货详细"
// from its current row. The user steps through the list, prints the return and opens the
// purchase document it names; nothing is changed here.
#include "core/frames/ViewWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class NumberBox;

class TJinHuoTui_Look : public ViewWindow {
    Q_OBJECT
public:
    TJinHuoTui_Look();

    QLabel* FlatPanel1;         // 退货日期
    QLabel* FlatPanel2;         // 单    号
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
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton8, *ToolButton6, *ToolButton3, *ToolButton5, *ToolButton9;
    QPushButton* FlatButton1; // 取  消
    QPushButton* FlatButton2; // 关  闭

    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出
    void SpeedButton1Click();                                  // the purchase document of 进货单号
    void FlatButton1Click() { close(); }
    void FlatButton2Click() { close(); }

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    void fillHeader(const db::Query& row) override;
};
