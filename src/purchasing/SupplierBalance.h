#pragma once
// A supplier's running balance 供应商表.余额, changed only by adjustments: each adds a
// signed amount and records one row of 供应商余额调整表 with the balance after it. No
// posting reads this balance and no money moves in the accounts.
#include "core/ledgers/BalanceJournal.h"
#include "platform/Currency.h"

#include <QString>

namespace db {
class Query;
}

namespace SupplierBalance {

struct Adjustment {
    QString supplier;     // 商号
    QString supplierName; // 商名
    Currency amount;      // 操作金额, negative to reverse
    QString date;         // 日期, "yyyy-MM-dd"
    QString memo;         // 备注
    QString operatorName; // 操作员 (LoginName)
};

// The supplier tables of the balance journal.
const BalanceJournal::Ledger& ledger();

// Adds a.amount to the supplier's balance (an empty balance counts as 0) and writes the
// adjustment row with the balance after, in one transaction on q (a savepoint inside the
// caller's); returns that balance. Throws db::Error; nothing is then written.
Currency adjust(db::Query& q, const Adjustment& a);

} // namespace SupplierBalance
