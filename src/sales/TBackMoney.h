#pragma once
// "还款记录": the receipts of one sale, and "添加回款记录" to book a further amount on it (a
// negative one reverses an earlier receipt) through SaleReceipts::receive. The caller sets
// the sale and whether the add button starts enabled (openFor): the sales list opens it for
// a sale (disabled when the sale is paid), the money ledger with the button disabled for a
// 回款单 row. "刷新数据" enables it for every caller, so that a paid sale can take a
// reversing receipt.
#include "core/frames/PaymentRecordsWindow.h"

class TBackMoney : public PaymentRecordsWindow {
    Q_OBJECT
    Q_PROPERTY(QString KehuMingcheng MEMBER KehuMingcheng)
    Q_PROPERTY(QString KehuBianhao MEMBER KehuBianhao)
public:
    TBackMoney();

    QString KehuMingcheng; // 客户名称 written into new receipt rows
    QString KehuBianhao;   // 客户编号 written into new receipt rows

    // Sets the sale and the add button's state, then opens the window (a visible one is
    // brought forward and reloaded).
    void openFor(const QString& number, const QString& customerName, const QString& customerCode, bool adding);

protected:
    // SaleReceipts::receive with its log row.
    std::optional<Currency> book(Currency amount, const QString& account, const QString& date) override;
    void markPaid() override;
};
