/*
 * Removes purchase documents and switches their paid flag. Each public operation except
 * deleteDocument wraps a static "Once" function that opens the transaction, does its writes and
 * commits last. deleteDocument opens none, so that remove can run it together with the reversal.
 */
#include "purchasing/PurchaseDeletion.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace PurchaseDeletion {

static Result removeOnce(db::Query& q, const Header& h, bool restore, const QString& operatorName,
                         const QString& today) {
    db::Transaction t(q.connection());
    Result r;
    // The reversal must come before deleteDocument: with restore it reads the document's saved
    // lines to put their stock back, and after the deletion it would find none.
    if (h.effective)
        r = PurchasePosting::reverse(q, h, restore, operatorName, today);
    // The lines go with every document: numbers are given again, and a later document
    // of the same number must not find (and post) the old lines.
    deleteDocument(q, h);
    t.commit();
    return r;
}

Result remove(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return removeOnce(q, h, restore, operatorName, today); });
}

// Lines are matched by document number, but the header by its own 编号, so another header row with
// the same number stays.
void deleteDocument(db::Query& q, const Header& h) {
    q.ExecSQL(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 单号 = :n"), {{"n", h.number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 采购明细表 WHERE 编号 = :id"), {{"id", h.id}});
}

static void setPaidOnce(db::Query& q, const QString& number, bool zeroOwed) {
    db::Transaction t(q.connection());
    if (zeroOwed) {
        // The test on 仓库 keeps placeholder rows, which have a number but no warehouse yet, out of
        // the update.
        q.ExecSQL(
            QStringLiteral("UPDATE 采购明细表 SET 已清款 = -1, 欠款余额 = 0 WHERE 单号 = :n AND 仓库 IS NOT NULL"),
            {{"n", number}});
        q.ExecSQL(QStringLiteral("UPDATE 采购挂账记录表 SET 欠款余额 = 0 WHERE 进货单号 = :n"), {{"n", number}});
    } else {
        q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 已清款 = -1 WHERE 单号 = :n AND 仓库 IS NOT NULL"),
                  {{"n", number}});
    }
    t.commit();
}

void setPaid(db::Query& q, const QString& number, bool zeroOwed) {
    return db::Transaction::run(q.connection(), [&] { return setPaidOnce(q, number, zeroOwed); });
}

// A balance that setPaid has zeroed is not brought back here; only the flag changes.
static void setUnpaidOnce(db::Query& q, const QString& number) {
    db::Transaction t(q.connection());
    q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 已清款 = 0 WHERE 单号 = :n AND 仓库 IS NOT NULL"), {{"n", number}});
    t.commit();
}

void setUnpaid(db::Query& q, const QString& number) {
    return db::Transaction::run(q.connection(), [&] { return setUnpaidOnce(q, number); });
}

} // namespace PurchaseDeletion
