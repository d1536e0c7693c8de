#pragma once
// "进货单付款记录": the payment rows of one purchase document, and "添加支付记录" to pay an
// amount on it (a negative one books a reversal) through PurchasePayment::pay. The caller
// sets Danhao (and the purchase list Shanghao and Shangming) and enables or disables
// FlatButton3 before opening it; a caller that only shows the payments (the money ledger)
// disables it, and "刷新数据" enables it again, as for every caller.
#include "core/frames/PaymentRecordsWindow.h"

class TJinhuoPayMoney : public PaymentRecordsWindow {
    Q_OBJECT
    Q_PROPERTY(QString Shanghao MEMBER Shanghao)
    Q_PROPERTY(QString Shangming MEMBER Shangming)
public:
    TJinhuoPayMoney();

    QString Shanghao;  // its 商号 as the caller had it
    QString Shangming; // its 商名 as the caller had it

protected:
    // PurchasePayment::pay with its log row, the right PurchaseDetails tested first.
    std::optional<Currency> book(Currency amount, const QString& account, const QString& date) override;
    void markPaid() override;
};
