#include "purchasing/PurchasePosting.h"

#include "core/ledgers/MoneyMovement.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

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

struct LotValues {
    QString code, name, guige, unit, barcode, category, pinyin, brand, remark, warehouse, number, supplier;
    Currency quantity, cost, price, wholesale;
    QVariant warranty, origin, special, maxStock, minStock, member, discount, commission;
};

qint64 insertLot(db::Query& q, const LotValues& v) {
    q.ExecSQL(QStringLiteral(
                  "INSERT INTO 库存表 (商品类别, 助记码, 商品编号, 供应商编号, 品名, 规格, 单位, 条码, 进价, 单价, "
                  "数量, 仓库, 质保期, 备注, 进货单号, 批发价, 品牌, 产地, 特价, 库存上限, 库存下限, 会员价, "
                  "默认折扣, 提成率, 入库时间) VALUES (:leibie, :zjma, :code, :supplier, :name, :guige, :unit, "
                  ":barcode, :cost, :price, :qty, :warehouse, :warranty, :remark, :number, :wholesale, :brand, "
                  ":origin, :special, :maxStock, :minStock, :member, :discount, :commission, now())"),
              {{"leibie", v.category},     {"zjma", v.pinyin},
               {"code", v.code},           {"supplier", v.supplier},
               {"name", v.name},           {"guige", v.guige},
               {"unit", v.unit},           {"barcode", v.barcode},
               {"cost", money(v.cost)},    {"price", money(v.price)},
               {"qty", money(v.quantity)}, {"warehouse", v.warehouse},
               {"warranty", v.warranty},   {"remark", v.remark},
               {"number", v.number},       {"wholesale", money(v.wholesale)},
               {"brand", v.brand},         {"origin", v.origin},
               {"special", v.special},     {"maxStock", v.maxStock},
               {"minStock", v.minStock},   {"member", v.member},
               {"discount", v.discount},   {"commission", v.commission}});
    return q.lastInsertId();
}

void takeFromLot(db::Query& q, qint64 lot, Currency quantity) {
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = money(数量 - :qty) WHERE ID = :id"),
              {{"qty", money(quantity)}, {"id", lot}});
}

void mergeIntoLot(db::Query& q, qint64 lot, Currency quantity, const QString& number, const QString& supplier) {
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 进货单号 = :number, 数量 = money(数量 + :qty), 入库时间 = now(), "
                             "供应商编号 = :supplier WHERE ID = :id"),
              {{"number", number}, {"qty", money(quantity)}, {"supplier", supplier}, {"id", lot}});
}

// The product's prices after a posted line: every lot (their 进价 too when withCost)
// and the product row.
void setPrices(db::Query& q, const QString& code, Currency price, Currency cost, Currency wholesale, bool lotCost) {
    if (lotCost)
        q.ExecSQL(
            QStringLiteral("UPDATE 库存表 SET 单价 = :price, 进价 = :cost, 批发价 = :wholesale WHERE 商品编号 = :code"),
            {{"price", money(price)}, {"cost", money(cost)}, {"wholesale", money(wholesale)}, {"code", code}});
    else
        q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 单价 = :price, 批发价 = :wholesale WHERE 商品编号 = :code"),
                  {{"price", money(price)}, {"wholesale", money(wholesale)}, {"code", code}});
    q.ExecSQL(
        QStringLiteral("UPDATE 商品表 SET 单价 = :price, 进价 = :cost, 批发价 = :wholesale WHERE 商品编号 = :code"),
        {{"price", money(price)}, {"cost", money(cost)}, {"wholesale", money(wholesale)}, {"code", code}});
}

struct LedgerValues {
    QString code, name, guige, unit, category, pinyin, barcode, brand, remark, warehouse, number, summary;
    Currency quantity;
    qint64 lot = 0;
};

void insertLedger(db::Query& q, const LedgerValues& v, const QString& operatorName) {
    q.ExecSQL(
        QStringLiteral("INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, "
                       "商品编号, 商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES ('入库', :unit, "
                       ":name, :guige, :qty, :warehouse, :op, :number, :code, :lot, :leibie, :zjma, :barcode, :brand, "
                       ":remark, :summary)"),
        {{"unit", v.unit},
         {"name", v.name},
         {"guige", v.guige},
         {"qty", money(v.quantity)},
         {"warehouse", v.warehouse},
         {"op", operatorName},
         {"number", v.number},
         {"code", v.code},
         {"lot", v.lot},
         {"leibie", v.category},
         {"zjma", v.pinyin},
         {"barcode", v.barcode},
         {"brand", v.brand},
         {"remark", v.remark},
         {"summary", v.summary}});
}

QVariant limitOr(const QVariant& v, double fallback) {
    return v.isNull() ? QVariant::fromValue(Currency::fromDouble(fallback)) : v;
}

// Posts one line of a document being saved; returns the lot it concerns.
qint64 postLine(db::Query& q, const Document& doc, const Line& line, qint64 lot, const Context& ctx) {
    const Currency zero;
    if (line.quantity < zero) {
        takeFromLot(q, lot, -line.quantity);
    } else if (ctx.mergeStock && lot != 0) {
        mergeIntoLot(q, lot, line.quantity, doc.number, doc.supplier);
        setPrices(q, line.code, line.danjia, line.shijia, line.pifajia, true);
    } else {
        const Product p = readProduct(q, line.code);
        LotValues v{line.code,
                    line.name,
                    line.guige,
                    line.unit,
                    line.barcode,
                    line.category,
                    line.pinyin,
                    line.brand,
                    line.remark,
                    doc.warehouse,
                    doc.number,
                    doc.supplier,
                    line.quantity,
                    line.shijia,
                    line.danjia,
                    line.pifajia,
                    p.warranty,
                    p.origin,
                    p.special,
                    limitOr(p.maxStock, ctx.kucunMax),
                    limitOr(p.minStock, ctx.kucunMin),
                    money(line.huiyuanjia),
                    money(line.zhekou),
                    money(line.ticheng)};
        lot = insertLot(q, v);
        setPrices(q, line.code, line.danjia, line.shijia, line.pifajia, false);
    }
    insertLedger(q,
                 {line.code, line.name, line.guige, line.unit, line.category, line.pinyin, line.barcode, line.brand,
                  line.remark, doc.warehouse, doc.number, QStringLiteral("新建进货单"), line.quantity, lot},
                 ctx.operatorName);
    return lot;
}

} // namespace

QString placeholderMessage() {
    return QStringLiteral("单号已失效（本单的预留记录不存在或已被保存），本单未保存，请关闭窗口后重新打开。");
}

qint64 findLot(db::Query& q, const QString& code, const QString& warehouse) {
    q.Open(QStringLiteral("SELECT ID FROM 库存表 WHERE 商品编号 = :code AND 仓库 = :warehouse ORDER BY ID LIMIT 1"),
           {{"code", code}, {"warehouse", warehouse}});
    const qint64 id = q.IsEmpty() ? 0 : q.asInteger(QStringLiteral("ID"));
    q.Close();
    return id;
}

void save(db::Query& q, const Document& doc, const Context& ctx) {
    db::Transaction t(q.connection());
    Currency pieces;
    for (const Line& l : doc.lines)
        pieces += l.quantity;
    const Currency owed = doc.total - doc.paid;

    q.ExecSQL(QStringLiteral(
                  "UPDATE 采购明细表 SET 商号 = :s, 商名 = :sn, 采购员 = :b, 仓库 = :w, 本次总额 = :t, 摘要 = :z, "
                  "附加说明 = :x, 有效 = :valid, 付款账户 = :a, 已清款 = :paidoff, 欠款余额 = :owed, 件数 = :pieces, "
                  "运费 = :f, 日期 = :d WHERE 单号 = :n AND 操作员 = :op AND 仓库 IS NULL"),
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
               {"d", doc.date},
               {"n", doc.number},
               {"op", ctx.operatorName}});
    if (q.rowsChanged() != 1)
        throw db::Error(placeholderMessage());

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

    for (const Line& line : doc.lines) {
        if (line.code.trimmed().isEmpty())
            continue;
        qint64 lot = findLot(q, line.code, doc.warehouse);
        if (doc.post)
            lot = postLine(q, doc, line, lot, ctx);
        // The product's 质保期 goes with the line: a later posting copies it into the lot.
        const Product p = readProduct(q, line.code);
        q.ExecSQL(QStringLiteral(
                      "INSERT INTO 采购明细记录表 (单号, 商品编号, 品名, 规格, 条码, 进价, 单位, 数量, 有效, 仓库, "
                      "实价, 商品ID, 单价, 商品类别, 助记码, 商号, 品牌, 备注, 批发价, 短日期, 质保期) VALUES (:n, "
                      ":code, :name, :guige, :barcode, :jinjia, :unit, :qty, :valid, :w, :shijia, :lot, :danjia, "
                      ":leibie, :zjma, :s, :brand, :remark, :pifajia, :d, :warranty)"),
                  {{"n", doc.number},
                   {"code", line.code},
                   {"name", line.name},
                   {"guige", line.guige},
                   {"barcode", line.barcode},
                   {"jinjia", money(line.jinjia)},
                   {"unit", line.unit},
                   {"qty", money(line.quantity)},
                   {"valid", doc.post},
                   {"w", doc.warehouse},
                   {"shijia", money(line.shijia)},
                   {"lot", lot},
                   {"danjia", money(line.danjia)},
                   {"leibie", line.category},
                   {"zjma", line.pinyin},
                   {"s", doc.supplier},
                   {"brand", line.brand},
                   {"remark", line.remark},
                   {"pifajia", money(line.pifajia)},
                   {"d", doc.date},
                   {"warranty", p.warranty}});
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

bool isPosted(db::Query& q, const QString& number) {
    q.Open(QStringLiteral("SELECT 有效 FROM 采购明细表 WHERE 单号 = :n AND 仓库 IS NOT NULL ORDER BY 编号 LIMIT 1"),
           {{"n", number}});
    const bool posted = !q.IsEmpty() && q.asFlag(QStringLiteral("有效"));
    q.Close();
    return posted;
}

LaterResult postLater(db::Query& q, const QString& number, const Context& ctx) {
    // The state is read inside the transaction, so no other writer can post the document in between.
    db::Transaction t(q.connection());
    q.Open(QStringLiteral("SELECT 单号, 有效, 本次总额, 欠款余额, 日期, 付款账户, 商号, 商名, 仓库 FROM 采购明细表 "
                          "WHERE 单号 = :n AND 仓库 IS NOT NULL ORDER BY 编号 LIMIT 1"),
           {{"n", number}});
    if (q.IsEmpty())
        return LaterResult::NotFound;
    if (q.asFlag(QStringLiteral("有效")))
        return LaterResult::AlreadyPosted;
    const Currency total = q.asCurrency(QStringLiteral("本次总额"));
    const Currency owed = q.asCurrency(QStringLiteral("欠款余额"));
    const bool owedNull = q.isNull(QStringLiteral("欠款余额"));
    const QString date = q.asString(QStringLiteral("日期"));
    const QString account = q.asString(QStringLiteral("付款账户"));
    const QString supplier = q.asString(QStringLiteral("商号"));
    const QString supplierName = q.asString(QStringLiteral("商名"));
    const QString warehouse = q.asString(QStringLiteral("仓库"));

    struct Row {
        qint64 id, lot;
        LotValues v;
    };
    std::vector<Row> rows;
    q.Open(QStringLiteral(
               "SELECT 编号, 商品ID, 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, 数量, 实价, "
               "单价, 批发价, 质保期 FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"),
           {{"n", number}});
    for (q.First(); !q.Eof(); q.Next()) {
        Row r{q.asInteger(QStringLiteral("编号")), q.asInteger(QStringLiteral("商品ID")), {}};
        LotValues& v = r.v;
        v.code = q.asString(QStringLiteral("商品编号"));
        v.name = q.asString(QStringLiteral("品名"));
        v.guige = q.asString(QStringLiteral("规格"));
        v.unit = q.asString(QStringLiteral("单位"));
        v.barcode = q.asString(QStringLiteral("条码"));
        v.category = q.asString(QStringLiteral("商品类别"));
        v.pinyin = q.asString(QStringLiteral("助记码"));
        v.brand = q.asString(QStringLiteral("品牌"));
        v.remark = q.asString(QStringLiteral("备注"));
        v.quantity = q.asCurrency(QStringLiteral("数量"));
        v.cost = q.asCurrency(QStringLiteral("实价"));
        v.price = q.asCurrency(QStringLiteral("单价"));
        v.wholesale = q.asCurrency(QStringLiteral("批发价"));
        v.warranty = q.value(QStringLiteral("质保期"));
        v.warehouse = warehouse;
        v.number = number;
        v.supplier = supplier;
        rows.push_back(std::move(r));
    }
    q.Close();

    auto lotExists = [&q](qint64 id) {
        q.Open(QStringLiteral("SELECT ID FROM 库存表 WHERE ID = :id"), {{"id", id}});
        const bool found = !q.IsEmpty();
        q.Close();
        return found;
    };
    // A negative line needs its lot; refused before anything is written.
    for (const Row& r : rows)
        if (r.v.quantity < Currency() && !lotExists(r.lot))
            return LaterResult::MissingLot;

    q.ExecSQL(QStringLiteral(
                  "INSERT INTO 采购挂账记录表 (进货单号, 支付金额, 欠款余额, 支付日期, 付款账户, 操作员, 商号, 商名) "
                  "VALUES (:n, :paid, :owed, :day, :a, :op, :s, :sn)"),
              {{"n", number},
               {"paid", money(total - owed)},
               {"owed", money(owed)},
               {"day", date},
               {"a", account},
               {"op", ctx.operatorName},
               {"s", supplier},
               {"sn", supplierName}});
    for (Row& r : rows) {
        LotValues& v = r.v;
        qint64 lot = r.lot;
        if (v.quantity < Currency()) {
            takeFromLot(q, lot, -v.quantity);
        } else if (ctx.mergeStock && lotExists(lot)) {
            mergeIntoLot(q, lot, v.quantity, number, supplier);
            setPrices(q, v.code, v.price, v.cost, v.wholesale, true);
        } else {
            const Product p = readProduct(q, v.code);
            v.origin = p.origin;
            v.special = p.special;
            v.maxStock = p.maxStock;
            v.minStock = p.minStock;
            v.member = p.member;
            v.discount = p.discount;
            v.commission = p.commission;
            lot = insertLot(q, v);
            setPrices(q, v.code, v.price, v.cost, v.wholesale, false);
            q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 商品ID = :lot WHERE 编号 = :id"),
                      {{"lot", lot}, {"id", r.id}});
        }
        insertLedger(q,
                     {v.code, v.name, v.guige, v.unit, v.category, v.pinyin, v.barcode, v.brand, v.remark, warehouse,
                      number, QStringLiteral("进货单改为有效"), v.quantity, lot},
                     ctx.operatorName);
    }
    q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 有效 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 有效 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    if (!owedNull && owed == Currency())
        q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 已清款 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    q.ExecSQL(QStringLiteral("INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:op, :text, :time)"),
              {{"op", ctx.operatorName},
               {"text", QStringLiteral("进货单确认为有效，单号：") + number},
               {"time", Clock::now()}});
    t.commit();
    return LaterResult::Posted;
}

} // namespace PurchasePosting
