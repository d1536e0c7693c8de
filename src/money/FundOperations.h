#pragma once
// The two money operations of the account windows, each in one transaction on the
// caller's query: a fund adjustment sets an account to a new balance and books the
// difference; a fund transfer moves an amount from one account to another. Both write
// ledger rows of kind 调整单 with 单号 "0".
#include "platform/Currency.h"

#include <QString>

namespace db {
class Query;
}

namespace FundOperations {

// Whether some 现金银行表 row bears the name.
bool accountExists(db::Query& q, const QString& account);

// Sets the account's 金额 to newBalance and writes one ledger row, 摘要 "资金调整：" +
// summary, with the difference against the balance read inside the transaction (not one
// shown earlier): an increase as 收入总额, a decrease as 支出总额. Writes nothing and
// returns false when the balance already is newBalance. Throws db::Error; nothing is then
// written.
bool adjust(db::Query& q, const QString& account, Currency newBalance, const QString& summary,
            const QString& operatorName, const QString& date);

// Moves amount from source to target: both balances change, then the source's ledger row
// (支出总额) and the target's (收入总额), both with 摘要 = summary; a negative amount is
// booked as it is, as negative amounts in those columns. The caller has checked
// that the accounts differ and exist. Throws db::Error; nothing is then written.
void transfer(db::Query& q, const QString& source, const QString& target, Currency amount, const QString& summary,
              const QString& operatorName, const QString& date);

} // namespace FundOperations
