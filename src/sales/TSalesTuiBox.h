#pragma once
// "销售退货单": goods a customer brings back. The lines come from the stock-lot picker, the
// quick entry or the sale view's "退  货"; the amount follows the lines at the price the
// customer paid and may be typed over. "确定添加" posts the return (SalesReturnPosting::post):
// stock back into the lots, the sale's lines lowered, the refund out of the account, and on
// request the returned sale's rows deleted. What it shares with the purchase return stands
// in ReturnEntryWindow.
//
// The customer travels as the customer picker writes it: the name in the customer box, its
// code in the box's hint ("0": none chosen); address and contact in the hint and help
// keyword of the label Label5.
#include "core/frames/QuickEntryTarget.h"
#include "core/frames/ReturnEntryWindow.h"
#include "sales/SaleReturnStart.h"
#include "sales/SalesReturnPosting.h"

class DropDownBox;
class QTimer;

class TSalesTuiBox : public ReturnEntryWindow, public QuickEntryTarget, public SaleReturnStart {
    Q_OBJECT
public:
    TSalesTuiBox();

    DropDownBox* RzButtonEdit1; // 客户名称, its button opens the customer picker
    QLabel* Label5;             // the carrier of the customer's address and contact
    QLineEdit* RzButtonEdit3;   // 销售单号, its button opens that sale
    QComboBox* FlatComboBox1;   // 收货仓库
    QComboBox* FlatComboBox2;   // 发货仓库
    QComboBox* FlatComboBox6;   // 操作账户
    QComboBox* FlatComboBox5;   // 业 务 员
    QLabel* Label3;             // 操作员
    QTimer* Timer1;             // one shot, 1 s after a key in the 数量 or 实价 editor

    QString customerName() const;
    QString customerCode() const;
    void setCustomerCode(const QString& code);
    QString customerAddress() const;
    QString customerContact() const;

    void RzButtonEdit1ButtonClick(); // 选择客户
    void RzButtonEdit3ButtonClick(); // 销售单号: the sale through the sales list's view
    // The customer changed: every line's 上次单价 from this customer's newest sale of it.
    void RzButtonEdit1Change();
    // 金额 := the sum of 数量 × 实价.
    void RecalcAmount() { recalculateAmount(); }
    // A key was released in the editor of column c: the 数量 and 实价 columns (re)start
    // Timer1.
    void DBGridEh1KeyUp(int c);
    // While a line is still being edited: the edited line is posted, then 金额 worked out.
    void Timer1Timer();

    void quickEntry(const QString& column, const QString& code) override;
    void startFromSale(const SaleReturnSource& source) override;
    std::optional<QString> reportVariable(const QString& name) const override;

    // The return as the window holds it.
    SalesReturnPosting::Return document() const;

protected:
    void quickEntryLine(int row, const db::Query& q) override;
    Currency proposedAmount() override;
    QString returnedNumber() const override;
    QString partyCode() const override;
    bool checkDocument() override;
    void postReturn() override;
    void resetDocumentFields() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
