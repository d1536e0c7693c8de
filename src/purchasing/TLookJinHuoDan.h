#pragma once
// "查看进货单": one saved purchase document, filled by the purchase list's "查看此单" from
// its current row. From here the user steps through the list, prints the document, edits
// an effective one ("编  辑", then "保存修改": PurchaseEdit::save) and starts a purchase
// return from it.
#include "core/frames/ViewWindow.h"
#include "platform/Currency.h"
#include "purchasing/PurchaseEdit.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class NumberBox;
namespace db {
class Query;
}

class TLookJinHuoDan : public ViewWindow {
    Q_OBJECT
public:
    TLookJinHuoDan();

    QLabel* FlatPanel2;         // 单号
    QDateEdit* FlatPanel1;      // 下单日期, editable even while locked
    QComboBox* FlatComboBox1;   // 商号
    QComboBox* FlatComboBox3;   // 商名
    QComboBox* FlatComboBox5;   // 采购员
    QComboBox* FlatComboBox2;   // 收货仓库
    QComboBox* FlatComboBox4;   // 欠款余额; its hint the 付款账户 as loaded
    QLabel* Label7;             // "本次总额：", grey while locked
    NumberBox* DBNumberEditEh2; // 本次总额; its hint the total as loaded
    QLineEdit* Edit1;           // 摘要
    QLineEdit* Label8;          // 附加说明
    QLineEdit* FlatEdit1;       // 运输费用
    QComboBox* FlatEdit7;       // 收款账户
    QLabel* Label2;             // 操作员
    QCheckBox* RzCheckBox1;     // 有效进货单
    QCheckBox* RzCheckBox2;     // 已清款
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton6, *ToolButton8, *ToolButton10, *ToolButton3, *ToolButton5, *ToolButton9;
    QPushButton* FlatButton2; // 保存修改
    QPushButton* FlatButton1; // 关  闭
    QPushButton* Button1;     // 锁定 (invisible)
    db::Query* ADOQuery1;

    void ToolButton6Click();                                   // 退  货
    void ToolButton8Click();                                   // 编  辑
    void ToolButton10Click();                                  // 删除行
    void ToolButton3Click() { printView(PrintMode::Print); }   // 打  印
    void ToolButton5Click() { printView(PrintMode::Preview); } // 预  览
    void ToolButton9Click() { printView(PrintMode::Export); }  // 导  出
    void FlatButton2Click();                                   // 保存修改
    void FlatButton1Click() { close(); }                       // 关  闭
    void Button1Click() { setLocked(true); }                   // 锁定

    QString documentNumber() const override;
    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

    // The edit as the view holds it; nullopt (and the refusal said) when an amount box or a
    // line's quantity or price holds no number.
    std::optional<PurchaseEdit::Edit> edit() const;

protected:
    void showView() override;
    void fillHeader(const db::Query& row) override;
    void lockChanged(bool locked) override;

private:
    // The 退  货 button follows the return window's registration.
    void enableReturn();
};
