#include "purchasing/PurchaseDeletion.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace PurchaseDeletion {

Header header(db::Query& q, const QString& number) {
    q.setStatement(QStringLiteral("SELECT 编号, 单号, 仓库, 付款账户, 本次总额, 欠款余额, 有效, 已清款 FROM 采购明细表 "
                                  "WHERE 单号 = :n AND 仓库 IS NOT NULL ORDER BY 编号 LIMIT 1"),
                   {{"n", number}});
    q.Open();
    Header h;
    if (!q.IsEmpty()) {
        h.found = true;
        h.id = q.asInteger(QStringLiteral("编号"));
        h.number = q.asString(QStringLiteral("单号"));
        h.warehouse = q.asString(QStringLiteral("仓库"));
        h.account = q.asString(QStringLiteral("付款账户"));
        h.total = q.asCurrency(QStringLiteral("本次总额"));
        h.owed = q.asCurrency(QStringLiteral("欠款余额"));
        h.effective = q.asFlag(QStringLiteral("有效"));
        h.paidOff = q.asFlag(QStringLiteral("已清款"));
    }
    q.Close();
    return h;
}

Result remove(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today) {
    db::Transaction t(q.connection());
    Result r;
    if (h.effective) {
        const Currency paid = h.total - h.owed;
        if (restore) {
            struct Line {
                qint64 lot;
                QString code;
                Currency quantity;
            };
            std::vector<Line> lines;
            q.setStatement(
                QStringLiteral("SELECT 商品ID, 商品编号, 数量 FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"),
                {{"n", h.number}});
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                lines.push_back({q.asInteger(QStringLiteral("商品ID")), q.asString(QStringLiteral("商品编号")),
                                 q.asCurrency(QStringLiteral("数量"))});
            q.Close();
            for (const Line& l : lines) {
                q.setStatement(QStringLiteral("SELECT ID FROM 库存表 WHERE ID = :id"), {{"id", l.lot}});
                q.Open();
                const bool lotExists = !q.IsEmpty();
                q.Close();
                if (lotExists)
                    q.ExecSQL(
                        QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 - :q) WHERE ID = :id AND 商品编号 = :code"),
                        {{"q", db::money(l.quantity)}, {"id", l.lot}, {"code", l.code}});
                else
                    q.ExecSQL(
                        QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 - :q) WHERE ID = (SELECT ID FROM 库存表 "
                                       "WHERE 商品编号 = :code AND 仓库 = :w ORDER BY 数量 DESC, ID LIMIT 1)"),
                        {{"q", db::money(l.quantity)}, {"code", l.code}, {"w", h.warehouse}});
            }
        }
        // The 销毁单 row records the opposite of the purchase's payment; its in minus out
        // is what goes back into the account.
        MoneyMovement m;
        m.account = h.account;
        m.kind = QStringLiteral("销毁单");
        m.number = h.number;
        m.summary = QStringLiteral("销毁进货单");
        m.date = today;
        m.operatorName = operatorName;
        if (restore) {
            if (h.total < Currency())
                m.out = Currency() - paid;
            else
                m.in = paid;
            r.restored = paid;
        }
        r.balance = Money::move(q, m);
        q.ExecSQL(QStringLiteral("DELETE FROM 钱流明细账 WHERE 类别 = '进货单' AND 单号 = :n"), {{"n", h.number}});
        q.ExecSQL(QStringLiteral("DELETE FROM 库存明细账 WHERE 分类 = '入库' AND 单号 = :n"), {{"n", h.number}});
        q.ExecSQL(QStringLiteral("DELETE FROM 采购挂账记录表 WHERE 进货单号 = :n"), {{"n", h.number}});
    }
    // The lines go with every document: numbers are given again, and a later document
    // of the same number must not find (and post) the old lines.
    q.ExecSQL(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 单号 = :n"), {{"n", h.number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 采购明细表 WHERE 编号 = :id"), {{"id", h.id}});
    t.commit();
    return r;
}

void setPaid(db::Query& q, const QString& number, bool zeroOwed) {
    db::Transaction t(q.connection());
    if (zeroOwed) {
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

void setUnpaid(db::Query& q, const QString& number) {
    db::Transaction t(q.connection());
    q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 已清款 = 0 WHERE 单号 = :n AND 仓库 IS NOT NULL"), {{"n", number}});
    t.commit();
}

} // namespace PurchaseDeletion
