#pragma once
// What the sales return window offers the sale view's "退  货": a return started from one
// sale. The return window runs its "清空列表", shows itself, takes the sale's header texts
// and every line (ID, 商品编号, pinming, guige, tiaoma, danwei, danjia, shijia, jinjia,
// jinhuodanhao, shuliang, gybianhao, leibie, zjma, pinpai, beizhu, pifajia, zhekou,
// ticheng, each line posted), and sets its amount to the sale's total again afterwards.
#include <QString>

class LineTable;

struct SaleReturnSource {
    QString customerName;             // the customer box's text
    QString customerCode;             // the customer box's hint
    QString warehouse;                // 发货仓库 and 收货仓库 of the return
    QString total;                    // 实收总额, as shown: the return's 金    额
    QString number;                   // 单号: the return's 销售单号
    QString summary;                  // "退货"
    const LineTable* lines = nullptr; // in the view's order
};

class SaleReturnStart {
public:
    virtual ~SaleReturnStart() = default;
    virtual void startFromSale(const SaleReturnSource& source) = 0;
};
