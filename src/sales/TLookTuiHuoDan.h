#pragma once
// "查看退货单": one saved sales return, filled by the returns list's "查看退货详细" from its
// current row, read-only. From here the user steps through the list and prints the return.
// What it shares with the purchase return's view stands in ReturnViewWindow.
#include "core/frames/ReturnViewWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TLookTuiHuoDan : public ReturnViewWindow {
    Q_OBJECT
public:
    TLookTuiHuoDan();

    QLineEdit* FlatEdit1;     // 客户名称; its hint the address, its help keyword the contact
    QLineEdit* FlatEdit2;     // 收货仓库
    QLineEdit* FlatEdit3;     // 业务员
    QLineEdit* FlatEdit4;     // 销售单号
    QLineEdit* FlatEdit5;     // 操作账户
    QLineEdit* FlatEdit6;     // 金额
    QCheckBox* RzCheckBox2;   // 金额退款处理
    QLabel* Label9;           // 发货仓库
    QLabel* Label8;           // 附加说明
    QLabel* Label10;          // 摘要
    QLabel* Label2;           // 操作员 (the return's own)
    QToolButton* ToolButton3; // 新增 (disabled)
    QToolButton* ToolButton4; // 删除 (disabled)
    QToolButton* ToolButton5;
    QToolButton* ToolButton6;
    QToolButton* ToolButton7;

    void ToolButton5Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton6Click() { printView(PrintMode::Preview); } // 预   览
    void ToolButton7Click() { printView(PrintMode::Export); }  // 导  出

    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    void fillHeader(const db::Query& row) override;
};
