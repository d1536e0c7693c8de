#pragma once
// A party's running balance (供应商表.余额, 客户表.余额), changed only by adjustments: each
// adds a signed amount to the balance of the party's rows and records one journal row with
// the amount and the balance after it. No posting reads this balance and no money moves in
// the accounts.
#include "platform/Currency.h"

#include <QString>

namespace db {
class Query;
}

namespace BalanceJournal {

// The tables of one kind of party (program-chosen names).
struct Ledger {
    QString partyTable;   // 供应商表, 客户表
    QString codeColumn;   // 商号, 客户编号: in the party table and the journal
    QString nameColumn;   // 商名, 客户名称: in the journal
    QString journalTable; // 供应商余额调整表, 客户余额调整表
};

struct Adjustment {
    QString code;         // the party's code
    QString name;         // the party's name
    Currency amount;      // 操作金额, negative to reverse
    QString date;         // 日期, "yyyy-MM-dd"
    QString memo;         // 备注
    QString operatorName; // 操作员 (LoginName)
};

// Adds a.amount to the balance of the party's first row (an empty balance, or no row,
// counts as 0), writes the journal row with the balance after, and raises every row of
// that code by the amount; in one transaction on q (a savepoint inside the caller's).
// Returns the balance after. Throws db::Error or CurrencyOverflow; nothing is then written.
Currency adjust(db::Query& q, const Ledger& ledger, const Adjustment& a);

} // namespace BalanceJournal
