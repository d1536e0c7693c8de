#include "core/ledgers/ReturnPosting.h"

#include "core/OperationLog.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/Postings.h"
#include "core/ledgers/ProductCodes.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace ReturnPosting {
namespace {

using db::money;

// Runs sql with the values of columns bound as :c0, :c1, ... in order, and of named.
int execute(db::Query& q, const QString& sql, const Columns& columns, const Columns& named = {}) {
    q.Close();
    q.clearParams();
    q.setSql(sql);
    for (std::size_t i = 0; i < columns.size(); ++i)
        q.setParam(QStringLiteral("c%1").arg(i), columns[i].second);
    for (const auto& [name, value] : named)
        q.setParam(name, value);
    return q.ExecSQL();
}

// Fills the placeholder: the posting's own columns, then the side's.
void fillHeader(db::Query& q, const Design& d, const Return& r, Currency pieces, const QString& operatorName) {
    Columns columns = {{QStringLiteral("操作账户"), r.account},     {d.header.warehouseColumn, r.warehouse},
                       {d.header.documentColumn, r.documentNumber}, {QStringLiteral("摘要"), r.summary},
                       {QStringLiteral("件数"), money(pieces)},     {QStringLiteral("金额"), money(r.amount)},
                       {QStringLiteral("退款"), r.refund},          {QStringLiteral("日期"), r.date}};
    columns.insert(columns.end(), r.header.begin(), r.header.end());
    QStringList set;
    DocumentNumbers::Values values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        set << QStringLiteral("%1 = :c%2").arg(columns[i].first).arg(i);
        values.emplace_back(QStringLiteral("c%1").arg(i), columns[i].second);
    }
    DocumentNumbers::claim(q, {d.header.table, r.number, operatorName}, set.join(QStringLiteral(", ")), values,
                           d.placeholderMessage);
}

void insertLine(db::Query& q, const Design& d, const Return& r, const Line& l, qint64 recordedLot) {
    const Stock::Goods& g = l.goods;
    Columns columns = {{QStringLiteral("单号"), r.number},
                       {d.lines.lotColumn, recordedLot},
                       {d.lines.partyColumn, r.partyCode},
                       {QStringLiteral("商品编号"), g.code},
                       {QStringLiteral("品名"), g.name},
                       {QStringLiteral("规格"), g.guige},
                       {QStringLiteral("单位"), g.unit},
                       {QStringLiteral("条码"), g.barcode},
                       {QStringLiteral("商品类别"), g.category},
                       {QStringLiteral("助记码"), g.pinyin},
                       {QStringLiteral("品牌"), g.brand},
                       {QStringLiteral("备注"), g.remark},
                       {QStringLiteral("数量"), money(l.quantity)},
                       {QStringLiteral("短日期"), r.date}};
    columns.insert(columns.end(), l.columns.begin(), l.columns.end());
    QStringList names, values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names << columns[i].first;
        values << QStringLiteral(":c%1").arg(i);
    }
    execute(q,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(d.lines.table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            columns);
}

// Lowers the returned document's lines of code by quantity, walked as reductions() says.
void reduceDocumentLines(db::Query& q, const Design& d, const QString& number, const QString& code, Currency quantity) {
    std::vector<qint64> ids;
    std::vector<Currency> held;
    q.Open(QStringLiteral("SELECT 编号, 数量 FROM %1 WHERE 单号 = :n AND 商品编号 = :c ORDER BY 编号")
               .arg(d.document.linesTable),
           {{"n", number}, {"c", code}});
    for (q.First(); !q.Eof(); q.Next()) {
        ids.push_back(q.asInteger(QStringLiteral("编号")));
        held.push_back(q.asCurrency(QStringLiteral("数量")));
    }
    q.Close();
    const std::vector<Currency> cut = reductions(held, quantity);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (cut[i] != Currency())
            q.ExecSQL(
                QStringLiteral("UPDATE %1 SET 数量 = money(数量 - :q) WHERE 编号 = :id").arg(d.document.linesTable),
                {{"q", money(cut[i])}, {"id", ids[i]}});
}

// The whole quantity off the returned document's first line of code.
void reduceFirstDocumentLine(db::Query& q, const Design& d, const QString& number, const QString& code,
                             Currency quantity) {
    q.ExecSQL(QStringLiteral("UPDATE %1 SET 数量 = money(数量 - :q) WHERE 编号 = (SELECT MIN(编号) FROM %1 "
                             "WHERE 单号 = :n AND 商品编号 = :c)")
                  .arg(d.document.linesTable),
              {{"q", money(quantity)}, {"n", number}, {"c", code}});
}

// A new lot takes the product's own columns where 商品表 has them.
Stock::NewLot withProductColumns(db::Query& q, Stock::NewLot v) {
    q.Open(QStringLiteral("SELECT 质保期, 产地, 特价, 库存上限, 库存下限 FROM 商品表 WHERE 商品编号 = :c "
                          "ORDER BY ID LIMIT 1"),
           {{"c", v.goods.code}});
    if (!q.IsEmpty()) {
        v.warranty = q.value(QStringLiteral("质保期"));
        v.origin = q.value(QStringLiteral("产地"));
        if (!q.isNull(QStringLiteral("特价")))
            v.special = q.value(QStringLiteral("特价"));
        if (!q.isNull(QStringLiteral("库存上限")))
            v.maxStock = q.value(QStringLiteral("库存上限"));
        if (!q.isNull(QStringLiteral("库存下限")))
            v.minStock = q.value(QStringLiteral("库存下限"));
    }
    q.Close();
    return v;
}

// One line's goods: its row, the stock moved and its ledger row, the document's lines.
void postLine(db::Query& q, const Design& d, const Return& r, const Line& picked, const Stock::Record& record) {
    const bool out = d.direction == Direction::ToSupplier;
    // The line's product is its lot's: the code that lot holds now. A lot that is gone
    // leaves the line its own code.
    const ProductCodes::Current current =
        ProductCodes::current(q, ProductCodes::Source::Lot, picked.lot, picked.goods.code);
    Line l = picked;
    l.goods.code = l.newLot.goods.code = current.code;
    const bool ownLot = current.found;
    // The lot moved: the line's own, or on a purchase return the warehouse's first of the
    // product (0: none, the line is only recorded).
    qint64 moved = l.lot;
    if (!ownLot && d.missingLot == MissingLot::WarehouseLot)
        moved = Stock::findLot(q, l.goods.code, r.warehouse);
    const qint64 recorded = moved != 0 ? moved : l.lot;
    insertLine(q, d, r, l, recorded);
    Stock::Record rec = record;
    rec.lot = recorded;
    if (!ownLot && d.missingLot == MissingLot::NewLot) {
        Stock::insertLot(q, withProductColumns(q, l.newLot), rec);
        return;
    }
    if (moved == 0) {
        // No lot to lower: the ledger row is written without moving stock.
        Stock::takeFromLot(q, l.lot, l.quantity, l.goods, rec, true);
        return;
    }
    if (out)
        Stock::takeFromLot(q, moved, l.quantity, l.goods, rec);
    else
        Stock::addToLot(q, moved, l.quantity, l.goods, rec);
    if (ownLot)
        reduceDocumentLines(q, d, r.documentNumber, l.goods.code, l.quantity);
    else
        reduceFirstDocumentLine(q, d, r.documentNumber, l.goods.code, l.quantity);
}

// Lowers columns of the returned document's header by their amounts.
void lowerDocument(db::Query& q, const Design& d, const QString& number, const Columns& columns) {
    QStringList set;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString& c = columns[i].first;
        set << QStringLiteral("%1 = money(%2 - :c%3)")
                   .arg(c, d.document.nullIsZero ? QStringLiteral("COALESCE(%1, 0)").arg(c) : c)
                   .arg(i);
    }
    const QString filled = d.document.filledColumn.isEmpty()
                               ? QString()
                               : QStringLiteral(" AND %1 IS NOT NULL").arg(d.document.filledColumn);
    execute(q,
            QStringLiteral("UPDATE %1 SET %2 WHERE 单号 = :number%3")
                .arg(d.document.table, set.join(QStringLiteral(", ")), filled),
            columns, {{QStringLiteral("number"), number}});
}

void lowerPoints(db::Query& q, const Design& d, const QString& party, Currency amount) {
    const Points& p = d.points;
    // Points follow the whole part of the refund, toward zero.
    const Currency points = Currency::fromInt(amount.raw() / Currency::Scale);
    const QString held = d.document.nullIsZero ? QStringLiteral("COALESCE(%1, 0)").arg(p.column) : p.column;
    q.ExecSQL(
        QStringLiteral("UPDATE %1 SET %2 = money(%3 - :p) WHERE %4 = :c").arg(p.table, p.column, held, p.codeColumn),
        {{"p", money(points)}, {"c", party}});
}

} // namespace

std::vector<Currency> reductions(const std::vector<Currency>& lineQuantities, Currency q) {
    std::vector<Currency> out(lineQuantities.size());
    if (out.empty())
        return out;
    if (out.size() == 1) {
        out[0] = q;
        return out;
    }
    // A negative quantity (goods going out again) lands on the first line that holds at
    // least that much, as it would on a single line; failing that, on the last.
    Currency rest = q;
    for (std::size_t i = 0; i < out.size() && rest != Currency(); ++i) {
        const Currency n = lineQuantities[i];
        if (rest <= n) {
            out[i] = rest;
            rest = Currency();
        } else {
            // A line holding nothing (or less) gives nothing up.
            const Currency give = n > Currency() ? n : Currency();
            out[i] = give;
            rest -= give;
        }
    }
    if (rest != Currency())
        out.back() += rest;
    return out;
}

static void postOnce(db::Query& q, const Design& d, const Return& r, const QString& operatorName) {
    db::Transaction t(q.connection());
    const bool out = d.direction == Direction::ToSupplier;
    Currency pieces;
    for (const Line& l : r.lines)
        pieces += l.quantity;
    fillHeader(q, d, r, pieces, operatorName);

    Stock::Record record;
    record.kind = d.texts.stockKind;
    record.summary = d.texts.word;
    record.number = r.number;
    record.warehouse = r.ledgerWarehouse;
    record.operatorName = operatorName;
    record.sign = out ? -1 : 1;
    for (const Line& l : r.lines)
        postLine(q, d, r, l, record);

    if (!r.documentNumber.isEmpty())
        lowerDocument(q, d, r.documentNumber, {{QStringLiteral("件数"), money(pieces)}});
    if (r.refund) {
        if (!d.points.table.isEmpty())
            lowerPoints(q, d, r.partyCode, r.amount);
        if (!r.refundLowers.empty())
            lowerDocument(q, d, r.documentNumber, r.refundLowers);
    }
    // The money row is written with or without a refund (amounts 0 without).
    MoneyMovement m;
    m.account = r.account;
    if (r.refund)
        (out ? m.in : m.out) = r.amount;
    m.kind = d.texts.moneyKind;
    m.number = r.number;
    m.summary = r.summary;
    m.date = r.date;
    m.operatorName = operatorName;
    Money::move(q, m);

    const QString document = r.documentNumber.trimmed();
    if (r.deleteDocument && !document.isEmpty()) {
        if (const QString refusal = d.deletionRefusal(q, document, r.partyCode); !refusal.isEmpty())
            throw db::Error(refusal);
        d.deleteDocument(q, document);
    }
    OperationLog::write(q, operatorName, d.texts.word + QStringLiteral("，单号：") + r.number);
    t.commit();
}

static bool removeOnce(db::Query& q, const Design& d, const QString& number, const QString& operatorName,
                       const QString& today) {
    db::Transaction t(q.connection());
    q.Open(QStringLiteral("SELECT 编号, 操作账户, 金额, 退款 FROM %1 WHERE 单号 = :n AND %2 IS NOT NULL "
                          "ORDER BY 编号 LIMIT 1")
               .arg(d.header.table, d.header.warehouseColumn),
           {{"n", number}});
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    const qint64 id = q.asInteger(QStringLiteral("编号"));
    const QString account = q.asString(QStringLiteral("操作账户"));
    const Currency amount = q.asCurrency(QStringLiteral("金额"));
    const bool refunded = q.asFlag(QStringLiteral("退款"));
    q.Close();

    const std::vector<Postings::SavedLine> lines = Postings::savedLines(q, d.lines.table, d.lines.lotColumn, number);
    const bool goodsLeft = d.direction == Direction::ToSupplier;
    // Each line back through the lot it records (while that lot holds the product, when the
    // design asks for it); no ledger row: the return's own stock-ledger rows go with it.
    const bool onlyOfProduct = d.removalLot == RemovalLot::OfTheProduct;
    for (const Postings::SavedLine& b : lines) {
        Stock::Goods g;
        g.code = b.code;
        Stock::takeFromLot(q, b.lot, goodsLeft ? -b.quantity : b.quantity, g, Stock::Record::none(), onlyOfProduct);
    }
    // The refund came in (purchase return) or went out (sales return).
    if (refunded)
        Money::undo(q,
                    {.account = account,
                     .number = number,
                     .summary = d.texts.reversalSummary,
                     .date = today,
                     .operatorName = operatorName},
                    amount, goodsLeft, amount < Currency());
    Money::unrecord(q, d.texts.moneyKind, number);
    q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE 单号 = :n").arg(d.lines.table), {{"n", number}});
    Stock::unrecord(q, d.texts.stockKind, number);
    OperationLog::write(q, operatorName, d.texts.removalLog + number);
    q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE 编号 = :id").arg(d.header.table), {{"id", id}});
    t.commit();
    return true;
}

// Each retried whole while another program holds the file.
void post(db::Query& q, const Design& d, const Return& r, const QString& operatorName) {
    db::Transaction::run(q.connection(), [&] { postOnce(q, d, r, operatorName); });
}

bool remove(db::Query& q, const Design& d, const QString& number, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return removeOnce(q, d, number, operatorName, today); });
}

} // namespace ReturnPosting
