#pragma once
// "还款记录": the receipts of one sale, and "添加回款记录" to book a further amount on it (a
// negative one reverses an earlier receipt) through SaleReceipts::receive. The caller sets
// the sale and says whether adding is allowed (openFor); "刷新数据" never allows more than
// the caller did. The sales list opens it for a sale (adding unless the sale is paid), the
// money ledger view-only for a 回款单 row: openFor(number, name, code, false).
#include "core/frames/PaymentRecordsWindow.h"

class TBackMoney : public PaymentRecordsWindow {
    Q_OBJECT
    Q_PROPERTY(QString KehuMingcheng MEMBER KehuMingcheng)
    Q_PROPERTY(QString KehuBianhao MEMBER KehuBianhao)
    Q_PROPERTY(bool AddAllowed MEMBER AddAllowed)
public:
    TBackMoney();

    QString KehuMingcheng;   // 客户名称 written into new receipt rows
    QString KehuBianhao;     // 客户编号 written into new receipt rows
    bool AddAllowed = false; // the caller lets the window book receipts

    // Sets the sale and whether receipts may be added, then opens the window (a visible
    // one is brought forward and reloaded).
    void openFor(const QString& number, const QString& customerName, const QString& customerCode, bool adding);

protected:
    bool addingAllowed() const override { return AddAllowed; }
    // SaleReceipts::receive with its log row.
    std::optional<Currency> book(Currency amount, const QString& account, const QString& date) override;
    void markPaid() override;
};
