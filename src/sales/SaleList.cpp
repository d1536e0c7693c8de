/*
 * Deletes saved sales and switches their paid state. remove, setPaid and setUnpaid each hand a
 * "Once" body to db::Transaction::run; that body reads the header before it writes anything and
 * leaves without a commit when the sale is missing or already in the wanted state. The changes and
 * their log row share one commit. Undoing stock, points and money is left to SalePosting.
 */
#include "sales/SaleList.h"

#include "core/OperationLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace SaleList {

static Removal removeOnce(db::Query& q, const QString& number, bool restore, const QString& operatorName,
                          const QString& today) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    Removal r;
    if (!h.found)
        return r;
    r.found = true;
    if (h.posted) {
        // The reversal must precede the deletion: it reads the sale's lines to learn which lots
        // get their quantities back.
        const SalePosting::Reversal undone = SalePosting::reverse(q, h, restore, operatorName, today);
        r.restored = undone.restored;
        r.balance = undone.balance;
    }
    deleteDocument(q, number);
    OperationLog::write(q, operatorName, QStringLiteral("删除销售单,单号:") + number);
    t.commit();
    return r;
}

Removal remove(db::Query& q, const QString& number, bool restore, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return removeOnce(q, number, restore, operatorName, today); });
}

// Matches by number alone, so unlike header() it would also delete a placeholder without a
// warehouse; removeOnce has ruled that out before calling.
void deleteDocument(db::Query& q, const QString& number) {
    q.ExecSQL(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 = :n"), {{"n", number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 = :n"), {{"n", number}});
}

static bool setPaidOnce(db::Query& q, const QString& number, bool zeroOwed, const QString& operatorName) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found || h.paid)
        return false;
    // Without zeroOwed the sale counts as paid while its 欠款余额 stays as it was.
    if (zeroOwed) {
        q.ExecSQL(
            QStringLiteral("UPDATE 销售记录表 SET 已清款 = :on, 欠款余额 = 0 WHERE 单号 = :n AND 仓库 IS NOT NULL"),
            {{"on", true}, {"n", number}});
        q.ExecSQL(QStringLiteral("UPDATE 欠款明细记录表 SET 欠款余额 = 0 WHERE 销售单号 = :n"), {{"n", number}});
    } else {
        q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 已清款 = :on WHERE 单号 = :n AND 仓库 IS NOT NULL"),
                  {{"on", true}, {"n", number}});
    }
    OperationLog::write(q, operatorName, QStringLiteral("销售单改为已清款状态，单号：") + number);
    t.commit();
    return true;
}

bool setPaid(db::Query& q, const QString& number, bool zeroOwed, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return setPaidOnce(q, number, zeroOwed, operatorName); });
}

// Only the flag is cleared: a debt that setPaid set to 0 does not come back.
static bool setUnpaidOnce(db::Query& q, const QString& number, const QString& operatorName) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found || !h.paid)
        return false;
    q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 已清款 = :off WHERE 单号 = :n AND 仓库 IS NOT NULL"),
              {{"off", false}, {"n", number}});
    OperationLog::write(q, operatorName, QStringLiteral("销售单改为未清款状态，单号：") + number);
    t.commit();
    return true;
}

bool setUnpaid(db::Query& q, const QString& number, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return setUnpaidOnce(q, number, operatorName); });
}

} // namespace SaleList
