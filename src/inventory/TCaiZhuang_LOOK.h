#pragma once
// "查看拆装单" (库存商品拆装): one assembly or disassembly record, read-only, filled from
// the assembly list's current row: the tab of its kind, the product's present data and its
// lines, the last written first. Only the quantities can be changed, in the view's copy
// and its printout.
#include "core/frames/ViewWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TCaiZhuang_LOOK : public ViewWindow {
    Q_OBJECT
public:
    TCaiZhuang_LOOK();

    QLabel* FlatPanel2;         // 单    号
    QLineEdit* FlatEdit1;       // 拆装日期
    QLineEdit* FlatComboBox1;   // 存放仓库
    QLineEdit* FlatComboBox2;   // 拆装说明
    QLabel* Label2;             // the record's operator
    QTabWidget* RzPageControl1; // the record's kind; not switched by the user
    QLineEdit *C_Count, *C_Code, *C_Name, *C_Brand, *C_Guige, *C_Unit, *C_Quantity, *C_Warehouse;
    QLineEdit *Z_Code, *Z_Count, *Z_Price, *Z_Cost, *Z_Name, *Z_Brand, *Z_Guige, *Z_Unit;
    DBGridEh* Z_DBGridEh;
    QPushButton *FlatButton1, *FlatButton2; // 关  闭, 取  消
    QToolButton *ToolButton8, *ToolButton10, *ToolButton3, *ToolButton5, *ToolButton9;

    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    void fillHeader(const db::Query& row) override;
    void lockChanged(bool locked) override;

private:
    void showLot();     // the disassembled product's first lot
    void showProduct(); // the assembled product
};
