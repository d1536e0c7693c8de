#pragma once
// "销售退货单": goods a customer brings back. The lines come from the stock-lot picker, the
// quick entry or the sale view's "退  货"; the amount follows the lines at the price the
// customer paid and may be typed over. "确定添加" posts the return (SalesReturnPosting::post):
// stock back into the lots, the sale's lines lowered, the refund out of the account, and on
// request the returned sale's rows deleted.
//
// The customer travels as the customer picker writes it: the name in the customer box, its
// code in the box's hint ("0": none chosen); address and contact in the hint and help
// keyword of the label Label5.
#include "core/frames/DocumentWindow.h"
#include "core/frames/QuickEntryTarget.h"
#include "sales/SaleReturnStart.h"
#include "sales/SalesReturnPosting.h"

class DropDownBox;
class NumberBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class TSalesTuiBox : public DocumentWindow, public QuickEntryTarget, public SaleReturnStart {
    Q_OBJECT
public:
    TSalesTuiBox();

    QLineEdit* RzEdit1;         // 单    号
    QDateEdit* RzDateTimeEdit1; // 退货日期
    DropDownBox* RzButtonEdit1; // 客户名称, its button opens the customer picker
    QLabel* Label5;             // the carrier of the customer's address and contact
    QLineEdit* RzButtonEdit3;   // 销售单号, its button opens that sale
    QComboBox* FlatComboBox1;   // 收货仓库
    QComboBox* FlatComboBox2;   // 发货仓库
    QComboBox* FlatComboBox6;   // 操作账户
    QComboBox* FlatComboBox5;   // 业 务 员
    NumberBox* RzNumericEdit1;  // 金    额
    QComboBox* RzComboBox1;     // the quick-entry lookup column
    QLineEdit* RzButtonEdit2;   // 快速录入
    QComboBox* FlatComboBox4;   // 附加说明
    QComboBox* edit1;           // 摘要
    QLabel* Label3;             // 操作员
    QCheckBox* RzCheckBox1;     // 删除整个销售单
    QCheckBox* RzCheckBox2;     // 金额退款处理
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5, *ToolButton1;
    QPushButton* SpeedButton1; // 确定添加
    QPushButton* FlatButton1;  // 废弃退出
    db::Query* ADOQuery1;

    QString customerName() const;
    QString customerCode() const;
    void setCustomerCode(const QString& code);
    QString customerAddress() const;
    QString customerContact() const;

    void ToolButton2Click();         // 清空列表
    void FlatButton1Click();         // 废弃退出
    void ToolButton6Click();         // 选择商品 (also a double click and the first two columns' buttons)
    void ToolButton8Click();         // 删除商品
    void ToolButton3Click();         // 打  印
    void ToolButton5Click();         // 预  览
    void ToolButton1Click();         // 导  出
    void SpeedButton1Click();        // 确定添加
    void RzButtonEdit1ButtonClick(); // 选择客户
    void RzButtonEdit3ButtonClick(); // 销售单号: the sale through the sales list's view
    void RzButtonEdit2ButtonClick(); // quick entry (Enter or its button)
    void RzComboBox1Exit();          // the lookup column back to the settings row
    // The customer changed: every line's 上次单价 from this customer's newest sale of it.
    void RzButtonEdit1Change();
    // 金额 := the sum of 数量 × 实价.
    void RecalcAmount();

    void quickEntry(const QString& column, const QString& code) override;
    void startFromSale(const SaleReturnSource& source) override;
    std::optional<QString> reportVariable(const QString& name) const override;

    // The return as the window holds it.
    SalesReturnPosting::Return document() const;

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void resetDocumentFields() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The customer box holds a name without a code ("0"): the 客户表 row of that name, when
    // there is one, gives the code, address and contact; otherwise the code stays "0". False
    // (and said) only on a database error.
    bool resolveTypedCustomer();
};
