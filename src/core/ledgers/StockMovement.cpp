/*
 * Changes lot quantities in 库存表 and writes the matching rows of 库存明细账; the functions that write
 * refuse to start without an open transaction, so both tables change together or not at all. A
 * typical movement updates the lot, rounding with money(), then hands the quantity and goods to
 * record(), which writes a row unless the Record's kind is empty. Merging and purging change lots
 * without a row, and the unrecord functions delete rows without touching lots. Everything runs on
 * the caller's q, so each result is read and closed before the next statement.
 */
#include "core/ledgers/StockMovement.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"

namespace Stock {
namespace {

// Last step of the movements: quantity arrives as the movement was given it and r.sign sets its
// direction in the ledger, so 5 with sign -1 is written as -5. The warehouse comes from r, not
// from the lot, so the caller has to fill in the right one.
void record(db::Query& q, qint64 lot, Currency quantity, const Goods& g, const Record& r) {
    if (r.kind.isEmpty())
        return;
    q.setStatement(
        QStringLiteral("INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, "
                       "商品编号, 商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES (:kind, :unit, "
                       ":name, :guige, :qty, :warehouse, :op, :number, :code, :lot, :leibie, :zjma, :barcode, :brand, "
                       ":remark, :summary)"),
        {{"kind", r.kind},
         {"qty", db::money(r.sign < 0 ? -quantity : quantity)},
         {"warehouse", r.warehouse},
         {"op", r.operatorName},
         {"number", r.number},
         {"lot", r.lot.value_or(lot)},
         {"summary", r.summary}});
    // Fills the nine goods placeholders that the parameter list above leaves out.
    bindGoods(q, g);
    q.ExecSQL();
}

// One lot lowered by quantity; true when a row changed.
bool lower(db::Query& q, qint64 lot, Currency quantity) {
    // There is no floor: taking 5 from a lot holding 3 leaves -2, and a negative quantity raises
    // the lot. An ID without a lot matches no row and gives false.
    return q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 - :qty) WHERE ID = :id"),
                     {{"qty", db::money(quantity)}, {"id", lot}}) > 0;
}

} // namespace

Goods goodsOf(const db::Query& row) {
    auto s = [&row](const char* column) { return row.asString(QString::fromUtf8(column)); };
    // The order here must follow the field order of Goods. All nine are QString, so two swapped
    // entries would still compile and put values in the wrong columns.
    return {s("商品编号"), s("品名"),   s("规格"), s("单位"), s("条码"),
            s("商品类别"), s("助记码"), s("品牌"), s("备注")};
}

void bindGoods(db::Query& q, const Goods& g) {
    q.setParam(QStringLiteral("code"), g.code);
    q.setParam(QStringLiteral("name"), g.name);
    q.setParam(QStringLiteral("guige"), g.guige);
    q.setParam(QStringLiteral("unit"), g.unit);
    q.setParam(QStringLiteral("barcode"), g.barcode);
    q.setParam(QStringLiteral("leibie"), g.category);
    q.setParam(QStringLiteral("zjma"), g.pinyin);
    q.setParam(QStringLiteral("brand"), g.brand);
    q.setParam(QStringLiteral("remark"), g.remark);
}

void requireTransaction(db::Query& q) {
    // A query without a connection is refused just like one whose connection has no open
    // transaction.
    const db::Connection* c = q.connection();
    if (!c || c->transactionDepth() == 0)
        throw db::Error(QStringLiteral("库存变动只能在事务中进行。"));
}

// The lot's warehouse and number come from v, those of the ledger row from r; nothing here
// compares them, so the caller keeps them in step.
qint64 insertLot(db::Query& q, const NewLot& v, const Record& r) {
    requireTransaction(q);
    const Goods& g = v.goods;
    q.setStatement(
        QStringLiteral(
            "INSERT INTO 库存表 (商品类别, 助记码, 商品编号, 供应商编号, 品名, 规格, 单位, 条码, 进价, 单价, "
            "数量, 仓库, 质保期, 备注, 进货单号, 批发价, 品牌, 产地, 特价, 库存上限, 库存下限, 会员价, "
            "默认折扣, 提成率, 入库时间) VALUES (:leibie, :zjma, :code, :supplier, :name, :guige, :unit, "
            ":barcode, :cost, :price, :qty, :warehouse, :warranty, :remark, :number, :wholesale, :brand, "
            ":origin, :special, :maxStock, :minStock, :member, :discount, :commission, now())"),
        {{"supplier", v.supplier},
         {"cost", db::money(v.cost)},
         {"price", db::money(v.price)},
         {"qty", db::money(v.quantity)},
         {"warehouse", v.warehouse},
         {"warranty", v.warranty},
         {"number", v.number},
         {"wholesale", db::money(v.wholesale)},
         {"origin", v.origin},
         {"special", v.special},
         {"maxStock", v.maxStock},
         {"minStock", v.minStock},
         {"member", v.member},
         {"discount", v.discount},
         {"commission", v.commission}});
    bindGoods(q, g);
    q.ExecSQL();
    // Read before record() runs, since its INSERT into the ledger would replace the last inserted
    // ID.
    const qint64 lot = q.lastInsertId();
    record(q, lot, v.quantity, g, r);
    return lot;
}

void addToLot(db::Query& q, qint64 lot, Currency quantity, const Goods& goods, const Record& r,
              const std::optional<Receipt>& receipt) {
    requireTransaction(q);
    // The receipt restamps only the lot; the ledger row takes its number from r in both branches.
    if (receipt)
        q.ExecSQL(
            QStringLiteral("UPDATE 库存表 SET 进货单号 = :number, 数量 = money(数量 + :qty), 入库时间 = now(), "
                           "供应商编号 = :supplier WHERE ID = :id"),
            {{"number", receipt->number}, {"qty", db::money(quantity)}, {"supplier", receipt->supplier}, {"id", lot}});
    else
        q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 + :qty) WHERE ID = :id"),
                  {{"qty", db::money(quantity)}, {"id", lot}});
    record(q, lot, quantity, goods, r);
}

bool takeFromLot(db::Query& q, qint64 lot, Currency quantity, const Goods& goods, const Record& r, bool onlyOfProduct) {
    requireTransaction(q);
    // The product test is part of the UPDATE itself, so no separate read is needed, and a lot now
    // holding another code simply matches no row.
    const bool lowered =
        onlyOfProduct
            ? q.ExecSQL(
                  QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 - :qty) WHERE ID = :id AND 商品编号 = :code"),
                  {{"qty", db::money(quantity)}, {"id", lot}, {"code", goods.code}}) > 0
            : lower(q, lot, quantity);
    record(q, lot, quantity, goods, r);
    return lowered;
}

// Example: the picked lot holds 3 at lotCost 2, others hold 4 at 5 and 1 at 6, and quantity is 10.
// The cost is 3*2 + 4*5 + 1*6 = 32, then the missing 2 go back to the picked lot at 2 each, giving
// 36 and leaving that lot at -2.
Currency consume(db::Query& q, qint64 lot, const QString& warehouse, Currency quantity, Currency lotCost,
                 const Goods& goods, const Record& r) {
    requireTransaction(q);
    // The lambda lets each case return its cost early while the single record() call after it
    // still runs for all of them.
    const Currency cost = [&] {
        // The common case in one statement: the picked lot holds enough.
        if (q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 - :qty) WHERE ID = :id AND 数量 >= :qty"),
                      {{"qty", db::money(quantity)}, {"id", lot}}) == 1)
            return lotCost * quantity;

        // Reached when the picked lot holds too little or does not exist; a missing one reads as
        // 0, so the whole quantity is looked for elsewhere.
        q.Open(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :id"), {{"id", lot}});
        const Currency held = q.IsEmpty() ? Currency() : q.asCurrency(QStringLiteral("数量"));
        q.Close();
        // The test is repeated on Currency values, so a holding that equals quantity as Currency
        // is served from this lot alone even if the SQL comparison found it short.
        if (!(quantity > held)) {
            lower(q, lot, quantity);
            return lotCost * quantity;
        }
        // Brings the picked lot to 0, which also keeps it out of the search below, since that asks
        // for 数量 > 0. A negative holding is settled the same way: -2 with quantity 5 raises the
        // lot to 0, counts -2 * lotCost and leaves a rest of 7.
        lower(q, lot, held);
        Currency total = lotCost * held;
        Currency rest = quantity - held;
        const Currency zero;
        while (rest > zero) {
            // The search is run afresh on each pass because lower() uses the same q. The loop ends
            // because a pass either covers the rest or empties the lot it found, which then no
            // longer matches.
            q.Open(QStringLiteral("SELECT ID, 数量, 进价 FROM 库存表 WHERE 商品编号 = :code AND 仓库 = :w AND 数量 > 0 "
                                  "ORDER BY ID LIMIT 1"),
                   {{"code", goods.code}, {"w", warehouse}});
            if (q.IsEmpty()) {
                q.Close();
                // No stock is left in this warehouse: the shortfall is booked on the picked lot,
                // at its cost.
                lower(q, lot, rest);
                total += lotCost * rest;
                break;
            }
            const qint64 other = q.asInteger(QStringLiteral("ID"));
            const Currency available = q.asCurrency(QStringLiteral("数量"));
            const Currency otherCost = q.asCurrency(QStringLiteral("进价"));
            q.Close();
            const Currency taken = std::min(available, rest);
            lower(q, other, taken);
            total += otherCost * taken;
            rest -= taken;
        }
        return total;
    }();
    record(q, lot, quantity, goods, r);
    return cost;
}

bool countLot(db::Query& q, qint64 lot, Currency counted, const Goods& goods, const Record& r) {
    requireTransaction(q);
    q.Open(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :id"), {{"id", lot}});
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    // Needed before the update overwrites it: the ledger gets the difference, so a lot holding 8
    // and counted as 5 is recorded as -3 when r.sign is 1.
    const Currency held = q.asCurrency(QStringLiteral("数量"));
    q.Close();
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = :qty WHERE ID = :id"),
              {{"qty", db::money(counted)}, {"id", lot}});
    record(q, lot, counted - held, goods, r);
    return true;
}

bool lotExists(db::Query& q, qint64 lot) {
    q.Open(QStringLiteral("SELECT ID FROM 库存表 WHERE ID = :id"), {{"id", lot}});
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}

// The quantity is not tested, so the lot returned may hold 0 or less. Callers must check for 0
// before using the result as an ID.
qint64 findLot(db::Query& q, const QString& code, const QString& warehouse, Pick pick) {
    q.Open(pick == Pick::First ? QStringLiteral("SELECT ID FROM 库存表 WHERE 商品编号 = :code AND 仓库 = :w "
                                                "ORDER BY ID LIMIT 1")
                               : QStringLiteral("SELECT ID FROM 库存表 WHERE 商品编号 = :code AND 仓库 = :w "
                                                "ORDER BY 数量 DESC, ID LIMIT 1"),
           {{"code", code}, {"w", warehouse}});
    const qint64 id = q.IsEmpty() ? 0 : q.asInteger(QStringLiteral("ID"));
    q.Close();
    return id;
}

void recordLots(db::Query& q, const Record& r) {
    requireTransaction(q);
    if (r.kind.isEmpty())
        return;
    // Warehouse, goods and 商品ID come from each lot, so r.warehouse and r.lot have no effect here.
    // Any negative sign counts as -1 and anything else as 1.
    q.ExecSQL(
        QStringLiteral("INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, "
                       "商品编号, 商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) "
                       "SELECT :kind, 单位, 品名, 规格, money(数量 * :sign), 仓库, :op, :number, 商品编号, ID, "
                       "商品类别, 助记码, 条码, 品牌, 备注, :summary FROM 库存表 ORDER BY ID"),
        {{"kind", r.kind},
         {"sign", r.sign < 0 ? -1 : 1},
         {"op", r.operatorName},
         {"number", r.number},
         {"summary", r.summary}});
}

Currency removedQuantity(Currency held) {
    return held < Currency() ? held : -held;
}

std::optional<RemovedLot> removeLot(db::Query& q, qint64 lot, const QString& summary, const QString& operatorName) {
    requireTransaction(q);
    q.Open(QStringLiteral("SELECT 商品编号, 仓库, 数量 FROM 库存表 WHERE ID = :id"), {{"id", lot}});
    if (q.IsEmpty()) {
        q.Close();
        return std::nullopt;
    }
    const RemovedLot removed{q.asString(QStringLiteral("商品编号")), q.asString(QStringLiteral("仓库"))};
    const Currency held = q.asCurrency(QStringLiteral("数量"));
    q.Close();
    // The goods are copied by the database itself, so every value keeps its stored form.
    q.ExecSQL(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, "
                             "商品编号, 商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) "
                             "SELECT :kind, 单位, 品名, 规格, :qty, 仓库, :op, 商品编号, ID, 商品类别, 助记码, 条码, "
                             "品牌, 备注, :summary FROM 库存表 WHERE ID = :id"),
              {{"kind", QStringLiteral("删除")},
               {"qty", db::money(removedQuantity(held))},
               {"op", operatorName},
               {"summary", summary},
               {"id", lot}});
    // Must follow the ledger INSERT, which copies the goods out of this very row.
    q.ExecSQL(QStringLiteral("DELETE FROM 库存表 WHERE ID = :id"), {{"id", lot}});
    return removed;
}

// Example: lot 1 holds 3 at cost 2, lot 4 holds 5 without a cost, lot 7 holds 2 at cost 4. Lot 7
// stays with 10 at cost 3, since (2 + 4) / 2 leaves lot 4 out.
bool mergeLots(db::Query& q, const QVariant& code) {
    requireTransaction(q);
    if (code.isNull())
        return false;
    q.Open(QStringLiteral("SELECT ID, 数量, 进价 FROM 库存表 WHERE 商品编号 = :code ORDER BY ID"), {{"code", code}});
    if (q.RecordCount() < 2) {
        q.Close();
        return false;
    }
    Currency total, costSum;
    int costs = 0;
    qint64 survivor = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        total += q.asCurrency(QStringLiteral("数量"));
        if (!q.isNull(QStringLiteral("进价"))) {
            costSum += q.asCurrency(QStringLiteral("进价"));
            ++costs;
        }
        // Overwritten on each row; the query sorts by ID, so the last value is the highest one.
        survivor = q.asInteger(QStringLiteral("ID"));
    }
    q.Close();
    // The average over the lots that have a cost, as an average of the column does.
    const QVariant average = costs ? db::money(costSum / Currency::fromInt(costs)) : QVariant();
    // When no lot has a 进价, costs is 0: the division is skipped and NULL is stored instead of a
    // cost of 0.
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = :total, 进价 = :cost WHERE ID = :id"),
              {{"total", db::money(total)}, {"cost", average}, {"id", survivor}});
    // Uses the same code comparison as the SELECT, so the lots deleted are the ones already
    // summed.
    q.ExecSQL(QStringLiteral("DELETE FROM 库存表 WHERE 商品编号 = :code AND ID <> :id"),
              {{"code", code}, {"id", survivor}});
    return true;
}

int removeEmptyLots(db::Query& q) {
    requireTransaction(q);
    // Lots below 0 go as well, so a shortfall that consume() booked on a lot disappears with it.
    return q.ExecSQL(QStringLiteral("DELETE FROM 库存表 WHERE 数量 <= 0"), {});
}

void unrecord(db::Query& q, const QString& kind, const QString& number, const std::optional<QString>& keepSummary) {
    requireTransaction(q);
    // COALESCE matters for rows with a NULL 摘要: NULL <> :keep is not true in SQL, so without it
    // they would escape the deletion.
    if (keepSummary)
        q.ExecSQL(
            QStringLiteral("DELETE FROM 库存明细账 WHERE 分类 = :k AND 单号 = :n AND COALESCE(摘要, '') <> :keep"),
            {{"k", kind}, {"n", number}, {"keep", *keepSummary}});
    else
        q.ExecSQL(QStringLiteral("DELETE FROM 库存明细账 WHERE 分类 = :k AND 单号 = :n"), {{"k", kind}, {"n", number}});
}

void unrecordRow(db::Query& q, const QVariant& row) {
    requireTransaction(q);
    q.ExecSQL(QStringLiteral("DELETE FROM 库存明细账 WHERE 编号 = :id"), {{"id", row}});
}

} // namespace Stock
