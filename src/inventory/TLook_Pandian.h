#pragma once
// "查看盘点单": one saved stocktaking, filled by the stocktaking list from its current row
// and its 盘点明细记录表 lines, read-only. Each line's 数量差 is shown as the whole number
// the posting classified it by. The user steps through the list and prints the count.
#include "core/frames/ViewWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TLook_Pandian : public ViewWindow {
    Q_OBJECT
public:
    TLook_Pandian();

    QLabel* FlatPanel1;                       // 盘点日期
    QLabel* FlatPanel2;                       // 单号
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4; // 盘点人员, 盘点范围, 盘点仓库, 盘点方法
    QLineEdit *Edit5, *Edit6, *Edit7, *Edit8; // 损失总量, 损失总额, 盘盈总量, 盘盈总额
    QLineEdit* Edit9;                         // 盘点概况
    QLabel* Label13;                          // 操作员
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton3, *ToolButton5, *ToolButton9, *ToolButton6, *ToolButton7;
    QPushButton* FlatButton1; // 关  闭

    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出
    void FlatButton1Click() { close(); }                       // 关  闭

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

protected:
    void fillHeader(const db::Query& row) override;
    void linesLoaded() override;
};
