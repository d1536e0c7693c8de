#pragma once
// "欠款销售": the credit sale. A sale to a customer of the customer table who pays part of
// it now, or nothing, and owes the rest: the confirmation always posts it, books the part
// paid on the receiving account, and keeps the open amount on the sale and in a receipt
// row of 欠款明细记录表 for the later receipts.
#include "sales/SaleDocumentWindow.h"

class TSalesTemp : public SaleDocumentWindow {
    Q_OBJECT
public:
    TSalesTemp();

    NumberBox* DBNumberEditEh1; // 已付金额
    QDateEdit* RzDateTimeEdit2; // 付款日期
    QCheckBox* RzCheckBox3;     // 零利润
    QLabel* Label16;            // "客户欠款总额：" and the customer's open debt

    // The customer lookup (the customer box is left, or its list opened): the first
    // non-member customer of that name gives code, points, address and contact (an empty
    // code when none has the name); the open debt of the name's posted, unpaid sales.
    void findCustomer();
    void RzButtonEdit1DropDown() override { findCustomer(); }
    void RzButtonEdit1Exit() override { findCustomer(); }
    // 摘要 becomes "欠款：" and what stays owed (本次总额 − 已付金额).
    void DBNumberEditEh1Change();

    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

protected:
    bool showDocument() override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void resetDocumentFields() override;
    void totalsShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What stays owed, when both boxes hold numbers.
    std::optional<Currency> debt() const;
    void setDebtShown(qint64 debt);
};
