/*
 * Looks up and posts the taking apart of one product into components and the building of one
 * product from components. The fill functions turn a product's bill of materials into lines,
 * linesFrom() reads such lines back, and post() writes header, detail rows and stock movements in
 * a single transaction. A line's ID means different things: the 商品表 row when disassembling, the
 * 库存表 lot when assembling, with 0 for none found. One query object is passed through the steps, so
 * a result must be copied out before the next statement runs on it.
 */
#include "inventory/AssemblyPosting.h"

#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/Postings.h"
#include "core/ledgers/ProductCodes.h"
#include "core/ledgers/StockMovement.h"
#include "inventory/LotCopy.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace AssemblyPosting {

QString disassemblyKind() {
    return QStringLiteral("拆开商品");
}

QString assemblyKind() {
    return QStringLiteral("组装商品");
}

QString noBillMessage() {
    return QStringLiteral("该商品来源材料为空，请进入[商品管理]->[修改商品资料]->[编辑来源商品]。");
}

std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> lines;
    lines.reserve(size_t(t.rowCount()));
    for (int row = 0; row < t.rowCount(); ++row) {
        auto n = [&](const char* field) { return t.number(row, QString::fromUtf8(field)).value_or(Currency()); };
        using namespace LineFields;
        lines.push_back({goodsAt(t, row), t.get(row, id).toLongLong(), n(shuliang), n(jinjia), n(danjia)});
    }
    return lines;
}

// Quantity times cost for each line, added up: 2 at 3.50 and 1 at 4.00 give 11.00; no lines give
// 0.
Currency costOf(const std::vector<Line>& lines) {
    Currency sum;
    for (const Line& l : lines)
        sum += l.cost * l.quantity;
    return sum;
}

namespace {

// Serves rows of both 库存表 and 商品表; a column that the result lacks is left as empty text instead of
// being asked for.
Shown shownOf(db::Query& q) {
    Shown s;
    if (q.IsEmpty())
        return s;
    auto text = [&q](const char* column) {
        const QString name = QString::fromUtf8(column);
        return q.hasField(name) ? q.asString(name) : QString();
    };
    s.found = true;
    s.id = q.asInteger(QStringLiteral("ID"));
    static_cast<Stock::Goods&>(s) = Stock::goodsOf(q);
    s.quantity = text("数量");
    s.warehouse = text("仓库");
    s.batch = text("进货单号");
    s.supplier = text("供应商编号");
    s.price = text("单价");
    return s;
}

// The bill of materials of code: each component's code and quantity, in table order.
std::vector<std::pair<QString, Currency>> billOf(db::Query& q, const QString& code) {
    // Copied out whole, because the callers reuse q for each component while they walk the bill.
    std::vector<std::pair<QString, Currency>> bill;
    q.Open(QStringLiteral("SELECT 商品编号, 数量 FROM 商品来源表 WHERE 成品编号 = :c ORDER BY 编号"), {{"c", code}});
    for (q.First(); !q.Eof(); q.Next())
        bill.emplace_back(q.asString(QStringLiteral("商品编号")),
                          q.isNull(QStringLiteral("数量")) ? Currency() : q.asCurrency(QStringLiteral("数量")));
    q.Close();
    return bill;
}

// A line for a component: its 商品表 row's fields, the bill's quantity, the given ID.
void addComponent(db::Query& q, LineTable& lines, const QString& code, Currency quantity, std::optional<qint64> id) {
    q.Open(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :c ORDER BY ID LIMIT 1"), {{"c", code}});
    const int row = lines.append();
    if (!q.IsEmpty()) {
        LineFields::setGoods(lines, row, [&q](const QString& column) { return q.value(column); });
        lines.set(row, LineFields::danjia, q.value(QStringLiteral("单价")));
        lines.set(row, LineFields::jinjia, q.value(QStringLiteral("进价")));
    }
    // Read before q is closed. Assembly passes a lot ID, even 0; disassembly passes nothing and
    // gets the product's own ID, or 0 when 商品表 lacks the component.
    lines.set(row, LineFields::id, id ? *id : (q.IsEmpty() ? 0 : q.asInteger(QStringLiteral("ID"))));
    q.Close();
    // Set after the goods fields, so a component without a product row still carries the bill's
    // code.
    lines.set(row, LineFields::code, code);
    lines.set(row, LineFields::shuliang, QVariant::fromValue(quantity));
    lines.post(row);
}

// Stores the header under its document number through DocumentNumbers::claim(). Disassembly passes
// zero cost and price, assembly those of the document.
void fillHeader(db::Query& q, const Header& h, const QString& kind, Currency cost, Currency price,
                const QString& operatorName) {
    DocumentNumbers::claim(
        q, {u"拆装记录表", h.number, operatorName},
        QStringLiteral(
            "拆装类别 = :kind, 日期 = :d, 存放仓库 = :w, 商品编号 = :code, 品名 = :name, 规格 = :guige, 单位 = :unit, "
            "条码 = :barcode, 数量 = :count, 拆装说明 = :note, 商品类别 = :leibie, 进价 = :cost, 单价 = :price"),
        {{"kind", kind},
         {"d", h.date},
         {"w", h.warehouse},
         {"code", h.code},
         {"name", h.name},
         {"guige", h.guige},
         {"unit", h.unit},
         {"barcode", h.barcode},
         {"count", db::money(h.count)},
         {"note", h.note},
         {"leibie", h.category},
         {"cost", db::money(cost)},
         {"price", db::money(price)}},
        Postings::placeholderMessage());
}

// Keeps one component in the detail table. 库存ID takes l.id as it is, so it holds a product ID for
// a disassembly and a lot ID for an assembly.
void keepLine(db::Query& q, const Header& h, const QString& kind, const Line& l) {
    q.setStatement(
        QStringLiteral("INSERT INTO 拆装记录明细表 (拆装类别, 单号, 商品类别, 商品编号, 品名, 规格, 条码, 单位, "
                       "数量, 进价, 仓库, 品牌, 备注, 库存ID) VALUES (:kind, :n, :leibie, :code, :name, :guige, "
                       ":barcode, :unit, :qty, :cost, :w, :brand, :remark, :id)"),
        {{"kind", kind},
         {"n", h.number},
         {"qty", db::money(l.quantity)},
         {"cost", db::money(l.cost)},
         {"w", h.warehouse},
         {"id", l.id}});
    // Supplies the goods placeholders that the list above leaves open, such as :code and :brand,
    // so it must come before ExecSQL().
    Stock::bindGoods(q, l);
    q.ExecSQL();
}

// Fills what the records of one document share; the caller adds the sign -1 for goods going out
// and, where needed, the lot.
Stock::Record recordOf(const Header& h, const char* summary, const QString& operatorName) {
    Stock::Record r;
    r.kind = QStringLiteral("拆装");
    r.summary = QString::fromUtf8(summary);
    r.number = h.number;
    r.warehouse = h.warehouse;
    r.operatorName = operatorName;
    return r;
}

// The product row of code as a new lot; the line's goods when 商品表 has no such product.
Stock::NewLot productLot(db::Query& q, const QString& code, const Stock::Goods& fallback) {
    q.Open(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :c ORDER BY ID LIMIT 1"), {{"c", code}});
    Stock::NewLot lot;
    if (q.IsEmpty())
        lot.goods = fallback;
    else
        lot = LotCopy::lotOf(q);
    q.Close();
    return lot;
}

} // namespace

// The lot with the lowest ID stands for the product; found tells whether there was one.
Shown firstLotOf(db::Query& q, const QString& code) {
    q.Open(QStringLiteral("SELECT * FROM 库存表 WHERE 商品编号 = :c ORDER BY ID LIMIT 1"), {{"c", code}});
    Shown s = shownOf(q);
    q.Close();
    return s;
}

Shown productOf(db::Query& q, const QString& code) {
    q.Open(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :c ORDER BY ID LIMIT 1"), {{"c", code}});
    Shown s = shownOf(q);
    q.Close();
    return s;
}

bool fillDisassembly(db::Query& q, const QString& code, LineTable& lines) {
    lines.clear();
    const auto bill = billOf(q, code);
    // With no ID given, each line gets its 商品表 ID, which postOnce() later uses to find the current
    // code.
    for (const auto& [component, quantity] : bill)
        addComponent(q, lines, component, quantity, std::nullopt);
    return !bill.empty();
}

std::optional<QStringList> fillAssembly(db::Query& q, const QString& code, const QString& warehouse, LineTable& lines) {
    lines.clear();
    const auto bill = billOf(q, code);
    // No bill gives nullopt; an empty list means the bill was found and nothing needs a warning.
    if (bill.empty())
        return std::nullopt;
    QStringList warnings;
    for (const auto& [component, quantity] : bill) {
        // The component's lot of the storage warehouse holding the least.
        q.Open(
            QStringLiteral("SELECT ID, 数量 FROM 库存表 WHERE 商品编号 = :c AND 仓库 = :w ORDER BY 数量, ID LIMIT 1"),
            {{"c", component}, {"w", warehouse}});
        // A component without a lot gets ID 0 and holding 0, so it collects both warnings below
        // and still becomes a line.
        const qint64 lot = q.IsEmpty() ? 0 : q.asInteger(QStringLiteral("ID"));
        const Currency held =
            q.IsEmpty() || q.isNull(QStringLiteral("数量")) ? Currency() : q.asCurrency(QStringLiteral("数量"));
        q.Close();
        if (lot == 0)
            warnings << QStringLiteral("没有从存放仓库找到来源材料，商品编号：") + component;
        if (held < Currency::fromInt(1))
            warnings << QStringLiteral("来源材料库存数量不足，商品编号：") + component;
        addComponent(q, lines, component, quantity, lot);
    }
    return warnings;
}

// Takes the count from one lot and adds a new lot for each component. A throw at any step leaves
// before commit(), so header, details and stock stand or fall together.
static void postOnce(db::Query& q, const Disassembly& d, const QString& operatorName) {
    db::Transaction t(q.connection());
    // The lot taken apart loses the count; its row records that in the lot's own warehouse.
    // The header names the product by the code that lot holds now.
    q.Open(QStringLiteral("SELECT * FROM 库存表 WHERE ID = :id"), {{"id", d.lot}});
    if (q.IsEmpty())
        throw db::Error(QStringLiteral("拆开的库存商品已不存在，商品编号：") + d.code);
    // Goods and warehouse are read from the lot row while q still holds it; the Close() below ends
    // that.
    const Stock::Goods taken = Stock::goodsOf(q);
    Stock::Record out = recordOf(d, "拆开库存商品", operatorName);
    out.warehouse = q.asString(QStringLiteral("仓库"));
    out.sign = -1;
    q.Close();
    Disassembly header = d;
    header.code = taken.code;
    fillHeader(q, header, disassemblyKind(), Currency(), Currency(), operatorName);
    Stock::takeFromLot(q, d.lot, d.count, taken, out);

    Stock::Record in = recordOf(d, "拆开库存商品", operatorName);
    in.lot = 0; // the new lots are recorded without an ID
    for (const Line& component : d.lines) {
        // A component names its product by its 商品表 ID: the code is the product's now.
        Line l = component;
        l.code = ProductCodes::current(q, ProductCodes::Source::Product, l.id, l.code).code;
        keepLine(q, d, disassemblyKind(), l);
        // Looked up with the renewed code. The row gives the goods details; number, supplier,
        // cost, price, quantity and warehouse then come from the document.
        Stock::NewLot lot = productLot(q, l.code, l);
        lot.number = d.batch;
        lot.supplier = d.supplier;
        lot.cost = l.cost;
        lot.price = l.price;
        lot.quantity = l.quantity;
        lot.warehouse = d.warehouse;
        Stock::insertLot(q, lot, in);
    }
    t.commit();
}

void post(db::Query& q, const Disassembly& d, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return postOnce(q, d, operatorName); });
}

// Adds the finished product first, then takes each component out of its lot. Both happen in one
// transaction, so a component lot that has vanished also undoes the new product.
static void postOnce(db::Query& q, const Assembly& a, const QString& operatorName) {
    db::Transaction t(q.connection());
    // The assembled product by its 商品表 ID, with its code as it is now.
    Assembly header = a;
    header.code = ProductCodes::current(q, ProductCodes::Source::Product, a.product, a.code).code;
    fillHeader(q, header, assemblyKind(), a.cost, a.price, operatorName);

    q.Open(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :c ORDER BY ID LIMIT 1"), {{"c", header.code}});
    if (q.IsEmpty())
        throw db::Error(QStringLiteral("请选择组装商品。"));
    Stock::NewLot product = LotCopy::lotOf(q);
    Stock::Record in = recordOf(a, "组装多个商品", operatorName);
    in.lot = q.asInteger(QStringLiteral("ID")); // the product's ID, not its new lot's
    q.Close();
    // These replace what the product row gave: the new lot is valued by this document.
    product.cost = a.cost;
    product.price = a.price;
    product.quantity = a.count;
    product.warehouse = a.warehouse;
    product.number = QString(); // an assembled lot comes from no purchase
    Stock::insertLot(q, product, in);

    Stock::Record out = recordOf(a, "组装成商品", operatorName);
    out.sign = -1;
    for (const Line& component : a.lines) {
        // A component names its product by its lot (ID 0: none found; its own code then).
        Line l = component;
        l.code = ProductCodes::current(q, ProductCodes::Source::Lot, l.id, l.code).code;
        // Kept before the ID test, so the document lists a component even when no stock moves for
        // it.
        keepLine(q, a, assemblyKind(), l);
        // A component found in no lot was warned of at the lookup: nothing moves for it.
        if (l.id == 0)
            continue;
        out.lot = l.id;
        // The line's quantity is the total to take: 6 on the line takes 6, whatever a.count is.
        if (!Stock::takeFromLot(q, l.id, l.quantity, l, out, true))
            throw db::Error(QStringLiteral("来源材料的库存已不存在，商品编号：") + l.code);
    }
    t.commit();
}

void post(db::Query& q, const Assembly& a, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return postOnce(q, a, operatorName); });
}

} // namespace AssemblyPosting
