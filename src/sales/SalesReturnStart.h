#pragma once
// What the sales return window offers the sale view's "退  货": a return started from one
// sale. The return window clears itself, shows itself and takes the sale's customer,
// warehouse, number and every line; its 金额 becomes the sale's total.
#include <QString>

class LineTable;

struct SalesReturnSource {
    QString customerName, customerCode; // 客户名称, 客户编号
    QString warehouse;                  // the sale's 仓库: both the return's warehouses
    QString number;                     // the sale's 单号: the return's 销售单号
    QString total;                      // the sale's 实收总额, as shown: the return's 金额
    const LineTable* lines = nullptr;   // the sale's lines, copied field by field
};

class SalesReturnStart {
public:
    virtual ~SalesReturnStart() = default;
    virtual void startFromSale(const SalesReturnSource& source) = 0;
};
