#include "purchasing/SupplierBalance.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace SupplierBalance {

Currency adjust(db::Query& q, const Adjustment& a) {
    db::Transaction t(q.connection());
    q.Close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT 余额 FROM 供应商表 WHERE 商号 = :str1"));
    q.setParam(QStringLiteral("str1"), a.supplier);
    q.Open();
    const Currency before = q.IsEmpty() ? Currency() : q.asCurrency(QStringLiteral("余额"));
    q.Close();
    const Currency after = before + a.amount;

    q.clearParams();
    q.setSql(QStringLiteral("INSERT INTO 供应商余额调整表 (日期, 操作金额, 余额, 备注, 商号, 操作员, 商名) "
                            "VALUES (:rq, :je, :ye, :bz, :sh, :czy, :sm)"));
    q.setParam(QStringLiteral("rq"), a.date);
    q.setParam(QStringLiteral("je"), QVariant::fromValue(a.amount));
    q.setParam(QStringLiteral("ye"), QVariant::fromValue(after));
    q.setParam(QStringLiteral("bz"), a.memo);
    q.setParam(QStringLiteral("sh"), a.supplier);
    q.setParam(QStringLiteral("czy"), a.operatorName);
    q.setParam(QStringLiteral("sm"), a.supplierName);
    q.ExecSQL();

    q.clearParams();
    q.setSql(QStringLiteral("UPDATE 供应商表 SET 余额 = money(IFNULL(余额, 0) + :je) WHERE 商号 = :sh"));
    q.setParam(QStringLiteral("je"), QVariant::fromValue(a.amount));
    q.setParam(QStringLiteral("sh"), a.supplier);
    q.ExecSQL();
    t.commit();
    return after;
}

} // namespace SupplierBalance
