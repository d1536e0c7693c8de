/*
 * Applies an edited purchase document to the stored one as differences. saveOnce reads the stored
 * header and lines first, refuses before writing anything, then updates the header, moves the
 * difference of the total through the account and walks the stored lines, sending each change of
 * quantity to its lot. The old values must be read before the updates, because those overwrite
 * what the differences are taken from.
 */
#include "purchasing/PurchaseEdit.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "purchasing/PurchasePosting.h"

#include <algorithm>

namespace PurchaseEdit {

using db::money;

static Outcome saveOnce(db::Query& q, const Edit& e, const QString& operatorName) {
    db::Transaction t(q.connection());
    Outcome out;
    const PurchasePosting::Header h = PurchasePosting::header(q, e.number);
    if (!h.found)
        return out;
    // These early returns leave the transaction uncommitted, with nothing written so far.
    if (!h.effective) {
        out.result = Result::NotPosted;
        return out;
    }

    struct Stored {
        qint64 id, lot;
        Currency quantity;
    };
    // The rows are copied out and the query closed because the same q runs the lot checks and
    // updates that follow.
    std::vector<Stored> stored;
    q.Open(QStringLiteral("SELECT 编号, 商品ID, 数量 FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"),
           {{"n", e.number}});
    for (q.First(); !q.Eof(); q.Next())
        stored.push_back({q.asInteger(QStringLiteral("编号")), q.asInteger(QStringLiteral("商品ID")),
                          q.asCurrency(QStringLiteral("数量"))});
    q.Close();
    // Gives the edited line for a stored row, or null when the user removed it. The pointer refers
    // into e.lines, which stays unchanged throughout.
    const auto lineOf = [&](qint64 id) {
        const auto it = std::find_if(e.lines.begin(), e.lines.end(), [id](const Line& l) { return l.realId == id; });
        return it == e.lines.end() ? nullptr : &*it;
    };
    // A quantity cannot move into or out of a lot that is gone: refused before any write.
    for (const Stored& s : stored)
        if (const Line* l = lineOf(s.id); l && l->quantity != s.quantity && !Stock::lotExists(q, s.lot)) {
            // Only a changed quantity is refused: a line whose lot is gone can still have its
            // price edited or be removed.
            out.result = Result::MissingLot;
            out.missingCode = l->goods.code;
            return out;
        }

    // Quantities are signed, so lines of 5 and -2 make 3 pieces.
    Currency pieces;
    for (const Line& l : e.lines)
        pieces += l.quantity;
    q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 商号 = :s, 商名 = :sn, 采购员 = :b, 仓库 = :w, 本次总额 = :t, "
                             "摘要 = :z, 附加说明 = :x, 付款账户 = :a, 已清款 = :paidoff, 欠款余额 = :owed, "
                             "件数 = :pieces, 运费 = :f, 日期 = :d WHERE 编号 = :id"),
              {{"s", e.supplier},
               {"sn", e.supplierName},
               {"b", e.buyer},
               {"w", e.warehouse},
               {"t", money(e.total)},
               {"z", e.summary},
               {"x", e.note},
               {"a", e.account},
               {"paidoff", e.paidOff},
               {"owed", money(e.owed)},
               {"pieces", money(pieces)},
               {"f", money(e.freight)},
               {"d", e.date},
               {"id", h.id}});
    // Each line row has its own copy of 商号, so a changed supplier has to be written there as well
    // as in the header.
    q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 商号 = :s WHERE 单号 = :n"),
              {{"s", e.supplier}, {"n", e.number}});

    // The difference of the total leaves (or, when smaller, returns to) the chosen account.
    const Currency delta = e.total - h.total;
    // The amount is booked as a positive number on one side. A total going from 100 to 130 gives
    // out = 30; from 100 to 80 gives in = 20.
    MoneyMovement m;
    m.account = e.account;
    if (delta < Currency())
        m.in = -delta;
    else
        m.out = delta;
    m.kind = QStringLiteral("进货单");
    m.number = e.number;
    m.summary = QStringLiteral("修改");
    m.date = e.date;
    m.operatorName = operatorName;
    Money::move(q, m);
    // Unlike the money row, this keeps the sign: -20 when the total fell from 100 to 80.
    out.moved = delta;

    // The loop follows the stored rows, not e.lines, since only this way do the removed lines show
    // up.
    for (const Stored& s : stored) {
        const Line* l = lineOf(s.id);
        if (!l) {
            q.ExecSQL(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 编号 = :id"), {{"id", s.id}});
            continue;
        }
        q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 实价 = :price, 数量 = :qty, 短日期 = :d WHERE 编号 = :id"),
                  {{"price", money(l->price)}, {"qty", money(l->quantity)}, {"d", e.date}, {"id", s.id}});
        // The ledger row carries what the lot receives: 5 -> 8 is +3.
        const Currency change = l->quantity - s.quantity;
        Stock::Record r;
        r.kind = QStringLiteral("出库");
        r.summary = QStringLiteral("修改进货单");
        r.number = e.number;
        r.warehouse = l->warehouse;
        r.operatorName = operatorName;
        // The lot functions get the size of the change and the sign goes into the record: 8 -> 5
        // takes 3 with sign -1. No change goes to the other branch as an addition of 0.
        if (change < Currency()) {
            r.sign = -1;
            Stock::takeFromLot(q, s.lot, -change, l->goods, r);
        } else {
            Stock::addToLot(q, s.lot, change, l->goods, r);
        }
    }
    t.commit();
    out.result = Result::Saved;
    return out;
}

Outcome save(db::Query& q, const Edit& e, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return saveOnce(q, e, operatorName); });
}

} // namespace PurchaseEdit
