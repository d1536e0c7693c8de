#pragma once
// "客户余额调整": a customer's running balance 客户表.余额. Each adjustment adds a signed
// amount to it and records one row of 客户余额调整表 with the balance after it, in one
// transaction with its operation-log row. No cash or bank account is touched.
#include "core/frames/BalanceWindow.h"

class TKHMoney : public BalanceWindow {
    Q_OBJECT
public:
    TKHMoney();

    QString KehuBianhao;   // the customer's 客户编号, set by the caller
    QString KehuMingcheng; // the customer's 客户名称, set by the caller

protected:
    QString partyCode() const override { return KehuBianhao; }
    QString partyName() const override { return KehuMingcheng; }
};
