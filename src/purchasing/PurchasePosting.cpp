#include "purchasing/PurchasePosting.h"

#include "core/OperationLog.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/ProductCodes.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QStringList>
#include <QVariant>
#include <initializer_list>

namespace PurchasePosting {
namespace {

using db::money;

struct Product {
    QVariant warranty, origin, special, maxStock, minStock, member, discount, commission;
};

Product readProduct(db::Query& q, const QString& code) {
    q.Open(QStringLiteral("SELECT 质保期, 产地, 特价, 库存上限, 库存下限, 会员价, 默认折扣, 提成率 FROM 商品表 "
                          "WHERE 商品编号 = :code ORDER BY ID LIMIT 1"),
           {{"code", code}});
    Product p;
    if (!q.IsEmpty()) {
        p = {q.value(QStringLiteral("质保期")),   q.value(QStringLiteral("产地")),
             q.value(QStringLiteral("特价")),     q.value(QStringLiteral("库存上限")),
             q.value(QStringLiteral("库存下限")), q.value(QStringLiteral("会员价")),
             q.value(QStringLiteral("默认折扣")), q.value(QStringLiteral("提成率"))};
    }
    q.Close();
    if (p.special.isNull())
        p.special = false;
    return p;
}

// The IDs of the lots of :code that hold other values in columns (database names with the
// names of their bound values, in the order of the index on 商品编号, 单价, 批发价, 进价) than
// the bound ones: for each column, the lots holding the values in the columns before it and
// below, above or none in it (NULL sorts before numbers, texts after them). Each part is a
// range of that index, so that the lots already holding the values are never read.
QString lotsHoldingOthers(std::initializer_list<std::pair<const char*, const char*>> columns) {
    QStringList parts;
    QString same = QStringLiteral("商品编号 = :code");
    for (const auto& [column, value] : columns) {
        const QString c = QString::fromUtf8(column), v = QLatin1Char(':') + QLatin1String(value);
        for (const QString& other :
             {c + QStringLiteral(" < ") + v, c + QStringLiteral(" > ") + v, c + QStringLiteral(" IS NULL")})
            parts << QStringLiteral("SELECT ID FROM 库存表 WHERE %1 AND %2").arg(same, other);
        same += QStringLiteral(" AND ") + c + QStringLiteral(" = ") + v;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// The product's prices after a posted line: every lot (their 进价 too when lotCost) and the
// product row. Only the lots that hold other values are written: a purchase at the prices its
// product's lots hold writes none of them, and takes no longer however many they are.
void setPrices(db::Query& q, const QString& code, Currency price, Currency cost, Currency wholesale, bool lotCost) {
    static const QString withCost =
        QStringLiteral("UPDATE 库存表 SET 单价 = :price, 进价 = :cost, 批发价 = :wholesale WHERE ID IN (%1)")
            .arg(lotsHoldingOthers({{"单价", "price"}, {"批发价", "wholesale"}, {"进价", "cost"}}));
    static const QString withoutCost =
        QStringLiteral("UPDATE 库存表 SET 单价 = :price, 批发价 = :wholesale WHERE ID IN (%1)")
            .arg(lotsHoldingOthers({{"单价", "price"}, {"批发价", "wholesale"}}));
    q.ExecSQL(lotCost ? withCost : withoutCost,
              {{"price", money(price)}, {"cost", money(cost)}, {"wholesale", money(wholesale)}, {"code", code}});
    q.ExecSQL(
        QStringLiteral("UPDATE 商品表 SET 单价 = :price, 进价 = :cost, 批发价 = :wholesale WHERE 商品编号 = :code"),
        {{"price", money(price)}, {"cost", money(cost)}, {"wholesale", money(wholesale)}, {"code", code}});
}

// The 入库 row of a posted line.
Stock::Record received(const QString& warehouse, const QString& number, const QString& summary,
                       const QString& operatorName) {
    Stock::Record r;
    r.kind = QStringLiteral("入库");
    r.summary = summary;
    r.number = number;
    r.warehouse = warehouse;
    r.operatorName = operatorName;
    return r;
}

// Posts one line into stock; returns the lot it concerns. A negative quantity leaves lot;
// with merge (MergeStock and a lot to merge into) the quantity joins lot, which is then
// received again from this document; otherwise the line becomes the new lot v. Prices
// follow. One 入库 row with the line's signed quantity either way.
qint64 postLine(db::Query& q, const Stock::NewLot& v, qint64 lot, bool merge, Stock::Record r) {
    const Stock::Goods& g = v.goods;
    if (v.quantity < Currency()) {
        r.sign = -1;
        Stock::takeFromLot(q, lot, -v.quantity, g, r);
        return lot;
    }
    if (merge) {
        Stock::addToLot(q, lot, v.quantity, g, r, Stock::Receipt{v.number, v.supplier});
        setPrices(q, g.code, v.price, v.cost, v.wholesale, true);
        return lot;
    }
    lot = Stock::insertLot(q, v, r);
    setPrices(q, g.code, v.price, v.cost, v.wholesale, false);
    return lot;
}

// The put-back of a posted line when its document is deleted with restore: the quantity
// leaves the lot the line holds while that lot still holds the product, or, when the lot is
// gone, the product's largest lot of the warehouse. No ledger row: the document's 入库 rows
// are deleted with it.
void putBackLine(db::Query& q, qint64 lot, const QString& code, Currency quantity, const QString& warehouse) {
    Stock::Goods g;
    g.code = code;
    if (Stock::lotExists(q, lot))
        Stock::takeFromLot(q, lot, quantity, g, Stock::Record::none(), true);
    else if (const qint64 other = Stock::findLot(q, code, warehouse, Stock::Pick::Largest))
        Stock::takeFromLot(q, other, quantity, g, Stock::Record::none());
}

QVariant limitOr(const QVariant& v, double fallback) {
    return v.isNull() ? QVariant::fromValue(Currency::fromDouble(fallback)) : v;
}

// The new lot a line of a document being saved becomes: the line's prices, the product's
// other columns, the default limits where the product has none.
Stock::NewLot lotOf(const Document& doc, const Line& line, const Product& p, const Context& ctx) {
    Stock::NewLot v;
    v.goods = line;
    v.warehouse = doc.warehouse;
    v.number = doc.number;
    v.supplier = doc.supplier;
    v.quantity = line.quantity;
    v.cost = line.shijia;
    v.price = line.danjia;
    v.wholesale = line.pifajia;
    v.warranty = p.warranty;
    v.origin = p.origin;
    v.special = p.special;
    v.maxStock = limitOr(p.maxStock, ctx.kucunMax);
    v.minStock = limitOr(p.minStock, ctx.kucunMin);
    v.member = money(line.huiyuanjia);
    v.discount = money(line.zhekou);
    v.commission = money(line.ticheng);
    return v;
}

} // namespace

static void saveOnce(db::Query& q, const Document& doc, const Context& ctx) {
    db::Transaction t(q.connection());
    Currency pieces;
    for (const Line& l : doc.lines)
        pieces += l.quantity;
    const Currency owed = doc.total - doc.paid;

    DocumentNumbers::claim(
        q, {u"采购明细表", doc.number, ctx.operatorName},
        QStringLiteral(
            "商号 = :s, 商名 = :sn, 采购员 = :b, 仓库 = :w, 本次总额 = :t, 摘要 = :z, 附加说明 = :x, 有效 = :valid, "
            "付款账户 = :a, 已清款 = :paidoff, 欠款余额 = :owed, 件数 = :pieces, 运费 = :f, 日期 = :d"),
        {{"s", doc.supplier},
         {"sn", doc.supplierName},
         {"b", doc.buyer},
         {"w", doc.warehouse},
         {"t", money(doc.total)},
         {"z", doc.summary},
         {"x", doc.note},
         {"valid", doc.post},
         {"a", doc.account},
         {"paidoff", doc.paidOff},
         {"owed", money(owed)},
         {"pieces", money(pieces)},
         {"f", money(doc.freight)},
         {"d", doc.date}},
        placeholderMessage());

    if (doc.post)
        q.ExecSQL(QStringLiteral(
                      "INSERT INTO 采购挂账记录表 (进货单号, 支付金额, 欠款余额, 支付日期, 付款账户, 操作员, 商号, "
                      "商名) VALUES (:n, :paid, :owed, :day, :a, :op, :s, :sn)"),
                  {{"n", doc.number},
                   {"paid", money(doc.paid)},
                   {"owed", money(owed)},
                   {"day", Clock::today()},
                   {"a", doc.account},
                   {"op", ctx.operatorName},
                   {"s", doc.supplier},
                   {"sn", doc.supplierName}});

    for (const Line& picked : doc.lines) {
        if (picked.code.trimmed().isEmpty())
            continue;
        // The line names its product by its 商品表 ID: the code is the product's as it is now.
        Line line = picked;
        line.code = ProductCodes::current(q, ProductCodes::Source::Product, line.product, line.code).code;
        // The first lot of the product in the warehouse: a direct posting merges into it or
        // takes from it, a document saved unposted keeps it for its later posting.
        qint64 lot = Stock::findLot(q, line.code, doc.warehouse);
        // The product's 质保期 goes with the line: a later posting copies it into the lot.
        const Product p = readProduct(q, line.code);
        if (doc.post)
            lot = postLine(q, lotOf(doc, line, p, ctx), lot, ctx.mergeStock && lot != 0,
                           received(doc.warehouse, doc.number, QStringLiteral("新建进货单"), ctx.operatorName));
        q.setStatement(
            QStringLiteral(
                "INSERT INTO 采购明细记录表 (单号, 商品编号, 品名, 规格, 条码, 进价, 单位, 数量, 有效, 仓库, "
                "实价, 商品ID, 单价, 商品类别, 助记码, 商号, 品牌, 备注, 批发价, 短日期, 质保期) VALUES (:n, "
                ":code, :name, :guige, :barcode, :jinjia, :unit, :qty, :valid, :w, :shijia, :lot, :danjia, "
                ":leibie, :zjma, :s, :brand, :remark, :pifajia, :d, :warranty)"),
            {{"n", doc.number},
             {"jinjia", money(line.jinjia)},
             {"qty", money(line.quantity)},
             {"valid", doc.post},
             {"w", doc.warehouse},
             {"shijia", money(line.shijia)},
             {"lot", lot},
             {"danjia", money(line.danjia)},
             {"s", doc.supplier},
             {"pifajia", money(line.pifajia)},
             {"d", doc.date},
             {"warranty", p.warranty}});
        Stock::bindGoods(q, line);
        q.ExecSQL();
    }

    // The paid amount leaves the account at every save, posted or not, also when it is 0.
    MoneyMovement payment;
    payment.account = doc.account;
    payment.out = doc.paid;
    payment.kind = QStringLiteral("进货单");
    payment.number = doc.number;
    payment.summary = doc.summary;
    payment.date = doc.date;
    payment.operatorName = ctx.operatorName;
    Money::move(q, payment);
    t.commit();
}

void save(db::Query& q, const Document& doc, const Context& ctx) {
    return db::Transaction::run(q.connection(), [&] { return saveOnce(q, doc, ctx); });
}

Header header(db::Query& q, const QString& number) {
    q.Open(QStringLiteral("SELECT 编号, 单号, 仓库, 付款账户, 日期, 商号, 商名, 本次总额, 欠款余额, 有效, 已清款 "
                          "FROM 采购明细表 WHERE 单号 = :n AND 仓库 IS NOT NULL ORDER BY 编号 LIMIT 1"),
           {{"n", number}});
    Header h;
    if (!q.IsEmpty()) {
        h.found = true;
        h.id = q.asInteger(QStringLiteral("编号"));
        h.number = q.asString(QStringLiteral("单号"));
        h.warehouse = q.asString(QStringLiteral("仓库"));
        h.account = q.asString(QStringLiteral("付款账户"));
        h.date = q.asString(QStringLiteral("日期"));
        h.supplier = q.asString(QStringLiteral("商号"));
        h.supplierName = q.asString(QStringLiteral("商名"));
        h.total = q.asCurrency(QStringLiteral("本次总额"));
        h.owed = q.asCurrency(QStringLiteral("欠款余额"));
        h.owedEmpty = q.isNull(QStringLiteral("欠款余额"));
        h.effective = q.asFlag(QStringLiteral("有效"));
        h.paidOff = q.asFlag(QStringLiteral("已清款"));
    }
    q.Close();
    return h;
}

bool isPosted(db::Query& q, const QString& number) {
    const Header h = header(q, number);
    return h.found && h.effective;
}

static LaterResult postLaterOnce(db::Query& q, const QString& number, const Context& ctx) {
    // The state is read inside the transaction, so no other writer can post the document in between.
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found)
        return LaterResult::NotFound;
    if (h.effective)
        return LaterResult::AlreadyPosted;

    struct Row {
        qint64 id, lot;
        Stock::NewLot v;
    };
    std::vector<Row> rows;
    q.Open(QStringLiteral(
               "SELECT 编号, 商品ID, 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, 数量, 实价, "
               "单价, 批发价, 质保期 FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"),
           {{"n", number}});
    for (q.First(); !q.Eof(); q.Next()) {
        Row r{q.asInteger(QStringLiteral("编号")), q.asInteger(QStringLiteral("商品ID")), {}};
        Stock::NewLot& v = r.v;
        v.goods = Stock::goodsOf(q);
        v.quantity = q.asCurrency(QStringLiteral("数量"));
        v.cost = q.asCurrency(QStringLiteral("实价"));
        v.price = q.asCurrency(QStringLiteral("单价"));
        v.wholesale = q.asCurrency(QStringLiteral("批发价"));
        v.warranty = q.value(QStringLiteral("质保期"));
        v.warehouse = h.warehouse;
        v.number = number;
        v.supplier = h.supplier;
        rows.push_back(std::move(r));
    }
    q.Close();
    // Each line's code as its lot holds it now (the saved line's while the lot is gone).
    for (Row& r : rows)
        r.v.goods.code = ProductCodes::current(q, ProductCodes::Source::Lot, r.lot, r.v.goods.code).code;

    // A negative line needs its lot; refused before anything is written.
    for (const Row& r : rows)
        if (r.v.quantity < Currency() && !Stock::lotExists(q, r.lot))
            return LaterResult::MissingLot;

    q.ExecSQL(QStringLiteral(
                  "INSERT INTO 采购挂账记录表 (进货单号, 支付金额, 欠款余额, 支付日期, 付款账户, 操作员, 商号, 商名) "
                  "VALUES (:n, :paid, :owed, :day, :a, :op, :s, :sn)"),
              {{"n", number},
               {"paid", money(h.total - h.owed)},
               {"owed", money(h.owed)},
               {"day", h.date},
               {"a", h.account},
               {"op", ctx.operatorName},
               {"s", h.supplier},
               {"sn", h.supplierName}});
    for (Row& r : rows) {
        // A new lot takes the product's columns as they are now, its limits as the product has them.
        const Product p = readProduct(q, r.v.goods.code);
        Stock::NewLot& v = r.v;
        v.origin = p.origin;
        v.special = p.special;
        v.maxStock = p.maxStock;
        v.minStock = p.minStock;
        v.member = p.member;
        v.discount = p.discount;
        v.commission = p.commission;
        const bool merge = ctx.mergeStock && Stock::lotExists(q, r.lot);
        const qint64 lot = postLine(q, v, r.lot, merge,
                                    received(h.warehouse, number, QStringLiteral("进货单改为有效"), ctx.operatorName));
        if (lot != r.lot)
            q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 商品ID = :lot WHERE 编号 = :id"),
                      {{"lot", lot}, {"id", r.id}});
    }
    q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 有效 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 有效 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    if (!h.owedEmpty && h.owed == Currency())
        q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 已清款 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    OperationLog::write(q, ctx.operatorName, QStringLiteral("进货单确认为有效，单号：") + number);
    t.commit();
    return LaterResult::Posted;
}

LaterResult postLater(db::Query& q, const QString& number, const Context& ctx) {
    return db::Transaction::run(q.connection(), [&] { return postLaterOnce(q, number, ctx); });
}

Reversal reverse(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today) {
    Reversal r;
    const Currency paid = h.total - h.owed;
    if (restore) {
        for (const Postings::SavedLine& l :
             Postings::savedLines(q, QStringLiteral("采购明细记录表"), QStringLiteral("商品ID"), h.number))
            putBackLine(q, l.lot, l.code, l.quantity, h.warehouse);
    }
    // The 销毁单 row undoes the purchase's payment: what was paid goes back into the
    // account (nothing without restore).
    if (restore)
        r.restored = paid;
    r.balance = Money::undo(q,
                            {.account = h.account,
                             .number = h.number,
                             .summary = QStringLiteral("销毁进货单"),
                             .date = today,
                             .operatorName = operatorName},
                            r.restored, false, h.total < Currency());
    deleteRecords(q, h.number);
    return r;
}

void deleteRecords(db::Query& q, const QString& number) {
    Money::unrecord(q, QStringLiteral("进货单"), number);
    Stock::unrecord(q, QStringLiteral("入库"), number);
    q.ExecSQL(QStringLiteral("DELETE FROM 采购挂账记录表 WHERE 进货单号 = :n"), {{"n", number}});
}

} // namespace PurchasePosting
