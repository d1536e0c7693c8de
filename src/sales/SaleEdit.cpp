/*
 * Rewrites a posted sale in place: its header row, its detail rows, the account money and the
 * stock lots change together in one transaction. save wraps saveOnce, which first reads the stored
 * header and lines, because the money and stock differences are measured against those old values.
 * The checks come next and return before the first write. After them the header is updated, the
 * money booked, and each stored line updated or deleted while its quantity difference goes to its
 * lot. The commit is the last step, and only after it is the result Saved.
 */
#include "sales/SaleEdit.h"

#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/StockMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sales/SaleList.h"

#include <algorithm>

namespace SaleEdit {

using db::money;

namespace {

// A detail row as it was before the edit. The goods and warehouse are kept so that a stock
// movement can still be recorded for a row that the edit deletes.
struct Stored {
    qint64 id = 0, lot = 0;
    Stock::Goods goods;
    QString warehouse;
    Currency quantity, danjia;
};

// Copies the rows into a vector and closes the query, so the caller can reuse the same q for its
// writes while it loops over the lines.
std::vector<Stored> storedLines(db::Query& q, const QString& number) {
    std::vector<Stored> stored;
    q.Open(
        QStringLiteral("SELECT 编号, 商品ID, 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, 发货仓库, "
                       "数量, 单价 FROM 销售记录明细表 WHERE 单号 = :n ORDER BY 编号"),
        {{"n", number}});
    for (q.First(); !q.Eof(); q.Next()) {
        auto s = [&q](const char* c) { return q.asString(QString::fromUtf8(c)); };
        Stored l;
        l.id = q.asInteger(QStringLiteral("编号"));
        l.lot = q.asInteger(QStringLiteral("商品ID"));
        // Filled by position, so this order must match the field order of Stock::Goods.
        l.goods = {s("商品编号"), s("品名"),   s("规格"), s("单位"), s("条码"),
                   s("商品类别"), s("助记码"), s("品牌"), s("备注")};
        l.warehouse = s("发货仓库");
        l.quantity = q.asCurrency(QStringLiteral("数量"));
        l.danjia = q.asCurrency(QStringLiteral("单价"));
        stored.push_back(std::move(l));
    }
    q.Close();
    return stored;
}

} // namespace

static Outcome saveOnce(db::Query& q, const Edit& e, const QString& operatorName) {
    db::Transaction t(q.connection());
    Outcome out;
    const SaleList::Header h = SaleList::header(q, e.number);
    if (!h.found)
        return out;
    if (!h.posted) {
        out.result = Result::NotPosted;
        return out;
    }
    const std::vector<Stored> stored = storedLines(q, e.number);
    // Matches by realId, the 编号 of the stored row; null means the edit dropped that row. The loops
    // run over the stored rows, so an edit line whose realId matches none of them has no effect.
    const auto lineOf = [&](qint64 id) {
        const auto it = std::find_if(e.lines.begin(), e.lines.end(), [id](const Line& l) { return l.realId == id; });
        return it == e.lines.end() ? nullptr : &*it;
    };
    // The quantity a stored line gives back to its lot: all of it when the line is gone.
    const auto change = [&](const Stored& s) {
        // A stored 5 with no line left gives back 5; 3 raised to 5 gives -2, taking two more from
        // the lot.
        const Line* l = lineOf(s.id);
        return l ? s.quantity - l->quantity : s.quantity;
    };
    // A quantity cannot move into or out of a lot that is gone: refused before any write.
    for (const Stored& s : stored)
        if (change(s) != Currency() && !Stock::lotExists(q, s.lot)) {
            out.result = Result::MissingLot;
            out.missingCode = s.goods.code;
            return out;
        }

    // Totals of the lines that remain. The cost uses the edited 进价, the receivable the stored 单价.
    // Two pieces at cost 30 and 单价 50 give cost 60 and receivable 100; with 90 received the profit
    // is 30.
    Currency cost, pieces, receivable;
    for (const Stored& s : stored)
        if (const Line* l = lineOf(s.id)) {
            cost += l->jinjia * l->quantity;
            pieces += l->quantity;
            receivable += s.danjia * l->quantity;
        }
    q.ExecSQL(
        QStringLiteral("UPDATE 销售记录表 SET 业务员 = :sp, 仓库 = :w, 收款账户 = :a, 实收总额 = :r, 附加说明 = :x, "
                       "摘要 = :z, 欠款余额 = :debt, 日期 = :d, 运费 = :f, 客户编号 = :code, 客户名称 = :name, "
                       "进价总额 = :cost, 件数 = :pieces, 应收总额 = :due, 利润 = :profit "
                       "WHERE 单号 = :n AND 仓库 IS NOT NULL AND 仓库 <> ''"),
        {{"sp", e.salesperson},
         {"w", e.warehouse},
         {"a", e.account},
         {"r", money(e.received)},
         {"x", e.note},
         {"z", e.summary},
         {"debt", money(e.debt)},
         {"d", e.date},
         {"f", money(e.freight)},
         {"code", e.customerCode},
         {"name", e.customerName},
         {"cost", money(cost)},
         {"pieces", money(pieces)},
         {"due", money(receivable)},
         {"profit", money(e.received - cost)},
         {"n", e.number}});
    q.ExecSQL(QStringLiteral("UPDATE 销售记录明细表 SET 客户编号 = :code WHERE 单号 = :n"),
              {{"code", e.customerCode}, {"n", e.number}});

    // The received total: its difference through the account, or, when the account
    // changed, the stored total out of the old account and the new one into the new.
    MoneyMovement m;
    m.kind = QStringLiteral("销售单");
    m.number = e.number;
    m.summary = QStringLiteral("修改");
    m.date = e.date;
    m.operatorName = operatorName;
    // The sign picks the side, and the amount itself is booked as positive or zero: 100 lowered to
    // 80 on the same account books 20 out. With a changed account, 100 leaves the old one and 80
    // enters the new.
    const auto book = [&](const QString& account, Currency amount) {
        MoneyMovement r = m;
        r.account = account;
        if (amount < Currency())
            r.out = -amount;
        else
            r.in = amount;
        Money::move(q, r);
    };
    if (e.account == h.account) {
        book(e.account, e.received - h.received);
    } else {
        book(h.account, Currency() - h.received);
        book(e.account, e.received);
    }

    // One record serves all lines; only its warehouse changes, and it is the stored line's own,
    // not the one chosen in the edited header.
    Stock::Record r;
    r.kind = QStringLiteral("出库");
    r.summary = QStringLiteral("修改销售单");
    r.number = e.number;
    r.operatorName = operatorName;
    for (const Stored& s : stored) {
        const Line* l = lineOf(s.id);
        if (l)
            q.ExecSQL(QStringLiteral("UPDATE 销售记录明细表 SET 实价 = :price, 数量 = :qty, 短日期 = :d, 进价 = :cost "
                                     "WHERE 编号 = :id"),
                      {{"price", money(l->shijia)},
                       {"qty", money(l->quantity)},
                       {"d", e.date},
                       {"cost", money(l->jinjia)},
                       {"id", s.id}});
        else
            q.ExecSQL(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 编号 = :id"), {{"id", s.id}});
        // The ledger row carries what the lot receives back: 5 -> 3 is +2.
        r.warehouse = s.warehouse;
        Stock::addToLot(q, s.lot, change(s), s.goods, r);
    }
    t.commit();
    out.result = Result::Saved;
    return out;
}

// saveOnce keeps its working state in locals and rereads the stored sale, so each call starts from
// the current rows.
Outcome save(db::Query& q, const Edit& e, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return saveOnce(q, e, operatorName); });
}

} // namespace SaleEdit
