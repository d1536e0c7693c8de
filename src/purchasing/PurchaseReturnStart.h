#pragma once
// What the purchase return window offers the purchase view's "退  货": a return started
// from one purchase document. The return window clears its lines, shows itself and takes
// the document's header texts and every line.
#include <QString>

class LineTable;

struct PurchaseReturnSource {
    QString supplier;                 // 商号
    QString warehouse;                // 收货仓库: the return's 退货仓库
    QString number;                   // 单号: the return's 进货单号
    QString buyer;                    // 采购员
    QString note;                     // 附加说明
    QString freight;                  // 运费, as shown
    QString summary;                  // "退货"
    QString total;                    // 本次总额, as shown: the return's 金额
    const LineTable* lines = nullptr; // copied as text, with 单号 as jinhuodanhao and 商号 as gybianhao
};

class PurchaseReturnStart {
public:
    virtual ~PurchaseReturnStart() = default;
    virtual void startFromPurchase(const PurchaseReturnSource& source) = 0;
};
