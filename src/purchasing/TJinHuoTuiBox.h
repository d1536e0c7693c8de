#pragma once
// "采购退货单": the purchase return entry window. The user picks the supplier, the return
// warehouse and the account, enters the returned lots by the stock-lot picker or the
// quick-entry box, names the purchase document they came with and posts at once
// ("确定添加": PurchaseReturnPosting::post). The purchase view's "退  货" fills the window
// from one purchase document (startFromPurchase). What it shares with the sales return
// stands in ReturnEntryWindow.
#include "core/frames/ReturnEntryWindow.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "purchasing/PurchaseReturnStart.h"
#include "purchasing/SupplierBox.h"

class TJinHuoTuiBox : public ReturnEntryWindow, public PurchaseReturnStart {
    Q_OBJECT
public:
    TJinHuoTuiBox();

    SupplierBox* DBLookupComboboxEh1; // 商    号: the suppliers under titles, in the table's order
    QLineEdit* FlatDBEdit1;           // 商    名 (read-only)
    QComboBox* FlatComboBox5;         // 退货仓库
    QComboBox* FlatComboBox1;         // 操作账户
    QComboBox* FlatComboBox3;         // 采 购 员
    QComboBox* FlatComboBox6;         // 进货单号
    QPushButton* SpeedButton2;        // opens the purchase document of 进货单号
    NumberBox* DBNumberEditEh1;       // 运输费用
    QLabel* Label2;                   // 操作员
    QComboBox* ComboBox1;             // 标准样式 (no effect)

    void RzDateTimeEdit1Exit() { dateBoxLeft(); }
    void SpeedButton2Click(); // the purchase document named in 进货单号
    void DBLookupComboboxEh1Change();
    // The amount: every line's 进价 × 数量, less the freight.
    void RecalculateAmount() { recalculateAmount(); }

    void startFromPurchase(const PurchaseReturnSource& source) override;
    std::optional<QString> reportVariable(const QString& name) const override;

    // The return as the window holds it, for the posting.
    PurchaseReturnPosting::Return document() const;

protected:
    void showReturn(db::Query& q) override;
    void setLookupMode(const QString& mode) override;
    void quickEntryLine(int row, const db::Query& q) override;
    Currency proposedAmount() override;
    QString returnedNumber() const override;
    QString partyCode() const override;
    bool checkDocument() override;
    void postReturn() override;
    void resetDocumentFields() override;
};
