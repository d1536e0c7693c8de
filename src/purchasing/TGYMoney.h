#pragma once
// "供应商余额调整": a supplier's running balance 供应商表.余额. Each adjustment adds a
// signed amount to it and records one row of 供应商余额调整表 with the balance after
// it, in one transaction with its operation-log row. No posting reads this balance and
// no money moves in the accounts.
#include "core/frames/BalanceWindow.h"

class TGYMoney : public BalanceWindow {
    Q_OBJECT
public:
    TGYMoney();

    QString Shanghao;  // the supplier's 商号, set by the caller
    QString Shangming; // the supplier's 商名, set by the caller

protected:
    QString partyCode() const override { return Shanghao; }
    QString partyName() const override { return Shangming; }
};
