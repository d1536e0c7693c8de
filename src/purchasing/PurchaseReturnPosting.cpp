#include "purchasing/PurchaseReturnPosting.h"

#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/ReturnRemoval.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/PurchasePosting.h"

namespace PurchaseReturnPosting {
namespace {

using db::money;

void log(db::Query& q, const QString& operatorName, const QString& text) {
    q.ExecSQL(QStringLiteral("INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:op, :text, :time)"),
              {{"op", operatorName}, {"text", text}, {"time", Clock::now()}});
}

// Lowers the purchase lines of code c on document number by q, walked as reductions() says.
void reducePurchaseLines(db::Query& q, const QString& number, const QString& code, Currency quantity) {
    std::vector<qint64> ids;
    std::vector<Currency> held;
    q.Open(QStringLiteral("SELECT 编号, 数量 FROM 采购明细记录表 WHERE 单号 = :n AND 商品编号 = :c ORDER BY 编号"),
           {{"n", number}, {"c", code}});
    for (q.First(); !q.Eof(); q.Next()) {
        ids.push_back(q.asInteger(QStringLiteral("编号")));
        held.push_back(q.asCurrency(QStringLiteral("数量")));
    }
    q.Close();
    const std::vector<Currency> cut = reductions(held, quantity);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (cut[i] != Currency())
            q.ExecSQL(QStringLiteral("UPDATE 采购明细记录表 SET 数量 = money(数量 - :q) WHERE 编号 = :id"),
                      {{"q", money(cut[i])}, {"id", ids[i]}});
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

Currency proposedAmount(const std::vector<Line>& lines, Currency freight) {
    Currency sum;
    for (const Line& l : lines)
        sum += l.jinjia * l.quantity;
    return sum - freight;
}

QString placeholderMessage() {
    return PurchasePosting::placeholderMessage();
}

QString notSupplierPurchaseMessage(const QString& number) {
    return QStringLiteral("进货单") + number + QStringLiteral("不存在或不是该供应商的进货单。");
}

static void postOnce(db::Query& q, const Return& r, const QString& operatorName) {
    db::Transaction t(q.connection());
    Currency pieces;
    for (const Line& l : r.lines)
        pieces += l.quantity;

    q.ExecSQL(
        QStringLiteral("UPDATE 采购退货表 SET 商号 = :s, 商名 = :sn, 操作账户 = :a, 退货仓库 = :w, 进货单号 = :pn, "
                       "附加说明 = :x, 摘要 = :z, 件数 = :pieces, 金额 = :amount, 退款 = :refund, 采购员 = :b, "
                       "运费 = :f, 日期 = :d WHERE 单号 = :n AND 操作员 = :op AND 退货仓库 IS NULL"),
        {{"s", r.supplier},
         {"sn", r.supplierName},
         {"a", r.account},
         {"w", r.warehouse},
         {"pn", r.purchaseNumber},
         {"x", r.note},
         {"z", r.summary},
         {"pieces", money(pieces)},
         {"amount", money(r.amount)},
         {"refund", r.refund},
         {"b", r.buyer},
         {"f", money(r.freight)},
         {"d", r.date},
         {"n", r.number},
         {"op", operatorName}});
    if (q.rowsChanged() != 1)
        throw db::Error(placeholderMessage());

    Stock::Record record;
    record.kind = QStringLiteral("采购退货");
    record.summary = QStringLiteral("采购退货单");
    record.number = r.number;
    record.warehouse = r.warehouse;
    record.operatorName = operatorName;
    record.sign = -1;
    for (const Line& l : r.lines) {
        const Stock::Goods g{l.code, l.name, l.guige, l.unit, l.barcode, l.category, l.pinyin, l.brand, l.remark};
        // The lot actually lowered: the line's own while it holds the product, else the
        // product's first lot of the return warehouse, else none (the line is recorded only).
        qint64 lot = 0;
        bool ownLot = false;
        q.Open(QStringLiteral("SELECT ID FROM 库存表 WHERE ID = :id AND 商品编号 = :c"),
               {{"id", l.lot}, {"c", l.code}});
        ownLot = !q.IsEmpty();
        q.Close();
        if (ownLot)
            lot = l.lot;
        else
            lot = Stock::findLot(q, l.code, r.warehouse);
        const qint64 recorded = lot != 0 ? lot : l.lot;
        q.ExecSQL(
            QStringLiteral(
                "INSERT INTO 采购退货明细表 (单号, 品牌, 供应商编号, 商品类别, 商品编号, 库存ID, 品名, 规格, 单位, "
                "条码, 单价, 进价, 数量, 助记码, 备注, 仓库, 短日期) VALUES (:n, :brand, :s, :leibie, :code, :lot, "
                ":name, :guige, :unit, :barcode, :danjia, :jinjia, :qty, :zjma, :remark, :w, :d)"),
            {{"n", r.number},
             {"brand", l.brand},
             {"s", r.supplier},
             {"leibie", l.category},
             {"code", l.code},
             {"lot", recorded},
             {"name", l.name},
             {"guige", l.guige},
             {"unit", l.unit},
             {"barcode", l.barcode},
             {"danjia", money(l.danjia)},
             {"jinjia", money(l.jinjia)},
             {"qty", money(l.quantity)},
             {"zjma", l.pinyin},
             {"remark", l.remark},
             {"w", l.warehouse},
             {"d", r.date}});
        Stock::Record rec = record;
        rec.lot = recorded;
        if (lot != 0) {
            Stock::takeFromLot(q, lot, l.quantity, g, rec);
            if (ownLot)
                reducePurchaseLines(q, r.purchaseNumber, l.code, l.quantity);
            else
                // A fallback lot takes the whole quantity off the first purchase line of the product.
                q.ExecSQL(
                    QStringLiteral("UPDATE 采购明细记录表 SET 数量 = money(数量 - :q) WHERE 编号 = (SELECT MIN(编号) "
                                   "FROM 采购明细记录表 WHERE 单号 = :n AND 商品编号 = :c)"),
                    {{"q", money(l.quantity)}, {"n", r.purchaseNumber}, {"c", l.code}});
        } else {
            // No lot to lower: the ledger row is written without moving stock.
            Stock::takeFromLot(q, l.lot, l.quantity, g, rec, true);
        }
    }

    if (!r.purchaseNumber.isEmpty())
        q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 件数 = money(件数 - :t) WHERE 单号 = :n"),
                  {{"t", money(pieces)}, {"n", r.purchaseNumber}});
    if (r.refund)
        q.ExecSQL(QStringLiteral("UPDATE 采购明细表 SET 本次总额 = money(本次总额 - :a) WHERE 单号 = :n"),
                  {{"a", money(r.amount)}, {"n", r.purchaseNumber}});
    // The money row is written with or without a refund (amounts 0 without).
    MoneyMovement m;
    m.account = r.account;
    if (r.refund)
        m.in = r.amount;
    m.kind = QStringLiteral("采购退货单");
    m.number = r.number;
    m.summary = r.summary;
    m.date = r.date;
    m.operatorName = operatorName;
    Money::move(q, m);

    const QString purchase = r.purchaseNumber.trimmed();
    if (r.deletePurchase && !purchase.isEmpty()) {
        const PurchaseDeletion::Header h = PurchaseDeletion::header(q, purchase);
        if (!h.found || !h.effective || h.supplier != r.supplier)
            throw db::Error(notSupplierPurchaseMessage(purchase));
        // The document's rows go; its stock and money stay as they are (no 销毁单 row).
        PurchasePosting::deleteRecords(q, purchase);
        PurchaseDeletion::deleteDocument(q, h);
    }
    log(q, operatorName, QStringLiteral("采购退货单，单号：") + r.number);
    t.commit();
}

void post(db::Query& q, const Return& r, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return postOnce(q, r, operatorName); });
}

bool remove(db::Query& q, const QString& number, const QString& operatorName, const QString& today) {
    ReturnRemoval::Design d;
    d.headerTable = QStringLiteral("采购退货表");
    d.completionColumn = QStringLiteral("退货仓库");
    d.linesTable = QStringLiteral("采购退货明细表");
    d.lotColumn = QStringLiteral("库存ID");
    d.moneyKind = QStringLiteral("采购退货单");
    d.stockKind = QStringLiteral("采购退货");
    d.reversalSummary = QStringLiteral("销毁采购退货单");
    d.logText = QStringLiteral("删除采购退货单记录,单号:");
    d.goodsLeftStock = true;
    return ReturnRemoval::remove(q, d, number, operatorName, today);
}

} // namespace PurchaseReturnPosting
