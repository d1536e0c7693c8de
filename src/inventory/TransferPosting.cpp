/*
 * Turns picked stock lots into transfer lines and posts them between warehouses. addPickedLot
 * writes the rows of the line table, linesFrom reads them back as Line values, and refusal judges
 * those values. post hands postOnce to db::Transaction::run; postOnce repeats the refusal check,
 * fills the document header, then books the lines one after another and ends with the log row. For
 * each line the target side is booked before the source side, and an exception on either side
 * leaves before the commit.
 */
#include "inventory/TransferPosting.h"

#include "core/OperationLog.h"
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

namespace TransferPosting {

QString movedField() {
    return QStringLiteral("moveshuliang");
}

std::vector<Line> linesFrom(const LineTable& t) {
    std::vector<Line> lines;
    lines.reserve(size_t(t.rowCount()));
    for (int row = 0; row < t.rowCount(); ++row) {
        using namespace LineFields;
        Line l;
        // Only the goods part of the line is assigned here; the transfer's own fields follow one
        // by one.
        static_cast<Stock::Goods&>(l) = goodsAt(t, row);
        l.lot = t.get(row, id).toLongLong();
        l.warehouse = t.text(row, cangku);
        l.batch = t.text(row, jinhuodanhao);
        l.supplier = t.text(row, gybianhao);
        l.quantity = t.number(row, shuliang).value_or(Currency());
        l.price = t.number(row, danjia).value_or(Currency());
        // Stays optional, unlike quantity and price, so that refusal can tell an unreadable entry
        // from a number.
        l.moved = t.number(row, movedField());
        lines.push_back(std::move(l));
    }
    return lines;
}

bool addPickedLot(LineTable& t, const db::Query& lot) {
    const qint64 id = lot.asInteger(QStringLiteral("ID"));
    // The search runs before the append, so a lot already listed leaves no blank row behind.
    for (int row = 0; row < t.rowCount(); ++row)
        if (t.get(row, LineFields::id).toLongLong() == id)
            return false;
    const int row = t.append();
    LineFields::setGoods(t, row, [&lot](const QString& column) { return lot.value(column); });
    // 数量 is copied twice: into shuliang as what the lot holds, and into moveshuliang as the
    // suggested quantity to move. A lot of 12 starts as 12 held and 12 to move.
    const std::pair<const char*, const char*> copy[] = {
        {LineFields::id, "ID"},       {LineFields::shuliang, "数量"}, {LineFields::jinhuodanhao, "进货单号"},
        {LineFields::jinjia, "进价"}, {LineFields::danjia, "单价"},   {LineFields::gybianhao, "供应商编号"},
        {LineFields::cangku, "仓库"}, {"moveshuliang", "数量"}};
    for (const auto& [field, column] : copy)
        t.set(row, QString::fromUtf8(field), lot.value(QString::fromUtf8(column)));
    t.post(row);
    return true;
}

// A line without a number adds 0: 3, no number and 2.5 give 5.5. In postOnce the refusal has
// already ruled such lines out.
Currency totalOf(const std::vector<Line>& lines) {
    Currency total;
    for (const Line& l : lines)
        total += l.moved.value_or(Currency());
    return total;
}

QString question(const QString& target, Currency total) {
    return QStringLiteral("向[%1]仓库共移动[%2]件商品，确认无误吗？").arg(target, total.toString());
}

// The target is checked first, then the lines in order, each for its quantity before its
// warehouse; the first failure decides the message.
QString refusal(const QString& target, const std::vector<Line>& lines) {
    if (target.trimmed().isEmpty())
        return QStringLiteral("目标仓库不能为空!");
    for (const Line& l : lines) {
        // The test for a missing number must come first, since the comparison dereferences the
        // optional. postOnce relies on this check when it reads l.moved.
        if (!l.moved || *l.moved <= Currency())
            return QStringLiteral("调拨数量必须大于0。");
        if (l.warehouse == target)
            return QStringLiteral("目标仓库不能与商品所在仓库相同。");
    }
    return {};
}

static void postOnce(db::Query& q, const Transfer& tr, const Context& ctx) {
    // Checked before the transaction is opened, so a refused transfer has not touched the
    // database.
    const QString refused = refusal(tr.target, tr.lines);
    if (!refused.isEmpty())
        throw db::Error(refused);
    db::Transaction t(q.connection());
    const Currency total = totalOf(tr.lines);
    // Claiming the header comes before any stock booking, so a failed claim stops the posting
    // while the lots are still unchanged.
    DocumentNumbers::claim(q, {u"调拨表", tr.number, ctx.operatorName},
                           QStringLiteral("日期 = :d, 目标仓库 = :t, 件数 = :n, 调拨原因 = :r"),
                           {{"d", tr.date}, {"t", tr.target}, {"n", db::money(total)}, {"r", tr.reason}},
                           Postings::placeholderMessage());

    for (const Line& picked : tr.lines) {
        // The code the source lot holds now.
        Line l = picked;
        // The refreshed code goes into a copy of the line and serves the detail row, the search
        // for a lot in the target and the error texts alike.
        l.code = ProductCodes::current(q, ProductCodes::Source::Lot, l.lot, l.code).code;
        const Currency moved = *l.moved;
        // The list binds only the transfer's own values; the goods placeholders such as :code and
        // :unit are left to bindGoods, which therefore has to run between setStatement and
        // ExecSQL. :d appears twice, for 时间 and 日期, and takes one value.
        q.setStatement(
            QStringLiteral("INSERT INTO 调拨明细表 (来源仓库, 目标仓库, 商品ID, 商品类别, 商品编号, 助记码, 品名, "
                           "规格, 单位, 条码, 数量, 单号, 单价, 调拨数, 进货单号, 供应商编号, 时间, 品牌, 备注, "
                           "日期) VALUES (:from, :to, :lot, :leibie, :code, :zjma, :name, :guige, :unit, "
                           ":barcode, :qty, :number, :price, :moved, :batch, :supplier, :d, :brand, :remark, "
                           ":d)"),
            {{"from", l.warehouse},
             {"to", tr.target},
             {"lot", l.lot},
             {"qty", db::money(l.quantity)},
             {"number", tr.number},
             {"price", db::money(l.price)},
             {"moved", db::money(moved)},
             {"batch", l.batch},
             {"supplier", l.supplier},
             {"d", tr.date}});
        Stock::bindGoods(q, l);
        q.ExecSQL();

        Stock::Record in;
        in.kind = QStringLiteral("调入");
        in.summary = QStringLiteral("调拨单-调入");
        in.number = tr.number;
        in.warehouse = tr.target;
        in.operatorName = ctx.operatorName;
        in.lot = l.lot; // both rows name the source lot
        // 0 stands for both cases that need a new lot: merging is switched off, or the target has
        // no lot of this product.
        const qint64 merged = ctx.mergeStock ? Stock::findLot(q, l.code, tr.target) : 0;
        if (merged != 0) {
            Stock::addToLot(q, merged, moved, l, in);
        } else {
            // The source lot is read again in full because a Line carries only some of the columns
            // a new lot needs.
            q.Open(QStringLiteral("SELECT * FROM 库存表 WHERE ID = :id"), {{"id", l.lot}});
            if (q.IsEmpty())
                throw db::Error(QStringLiteral("调拨的库存商品已不存在，商品编号：") + l.code);
            Stock::NewLot copy = LotCopy::lotOf(q);
            q.Close();
            // The copy differs from its source in quantity and warehouse. Moving 4 out of a lot of
            // 10 creates a lot of 4 in the target.
            copy.quantity = moved;
            copy.warehouse = tr.target;
            Stock::insertLot(q, copy, in);
        }
        // Starting from the incoming record keeps number, operator and lot the same in both rows;
        // only kind, summary, warehouse and sign change.
        Stock::Record out = in;
        out.kind = QStringLiteral("调出");
        out.summary = QStringLiteral("调拨单-调出");
        out.warehouse = l.warehouse;
        out.sign = -1; // the ledger adds up to the stock: what leaves a warehouse is negative
        // When the stock was merged, this is the first step that notices a missing source lot. The
        // throw then also abandons the quantity already added to the target.
        if (!Stock::takeFromLot(q, l.lot, moved, l, out))
            throw db::Error(QStringLiteral("调拨的库存商品已不存在，商品编号：") + l.code);
    }
    // Written inside the transaction, so the log names only transfers that were really committed.
    OperationLog::write(q, ctx.operatorName, QStringLiteral("调拨单，单号：") + tr.number);
    t.commit();
}

void post(db::Query& q, const Transfer& tr, const Context& ctx) {
    db::Transaction::run(q.connection(), [&] { postOnce(q, tr, ctx); });
}

} // namespace TransferPosting
