/*
 * Binds the general balance journal to the supplier tables; the arithmetic, the transaction and
 * the adjustment row are left to BalanceJournal.
 */
#include "purchasing/SupplierBalance.h"

#include "core/ledgers/BalanceJournal.h"

namespace SupplierBalance {

const BalanceJournal::Ledger& ledger() {
    static const BalanceJournal::Ledger l{QStringLiteral("供应商表"), QStringLiteral("商号"), QStringLiteral("商名"),
                                          QStringLiteral("供应商余额调整表")};
    return l;
}

Currency adjust(db::Query& q, const Adjustment& a) {
    // The braces fill the journal's entry by position, so the order matters.
    return BalanceJournal::adjust(q, ledger(), {a.supplier, a.supplierName, a.amount, a.date, a.memo, a.operatorName});
}

} // namespace SupplierBalance
