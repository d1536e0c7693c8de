/*
 * Adapts purchase returns to the shared ReturnPosting engine. design() fixes the tables, columns,
 * texts and two callbacks; post() translates a purchase return into the engine's form, and
 * remove() hands over the same design, so a return is undone in the tables it was written to. The
 * callbacks decide whether the named purchase document may be deleted and then delete it.
 */
#include "purchasing/PurchaseReturnPosting.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/PurchasePosting.h"

namespace PurchaseReturnPosting {
namespace {

using db::money;

// The purchase document named in the return may go with it when it is a posted one of the
// return's supplier; its rows go, its stock and money stay as they are (no 销毁单 row).
QString purchaseRefusal(db::Query& q, const QString& number, const QString& supplier) {
    // An empty text means the deletion may go ahead; an absent, unposted or other supplier's
    // document all give the same message.
    const PurchaseDeletion::Header h = PurchaseDeletion::header(q, number);
    return !h.found || !h.effective || h.supplier != supplier ? notSupplierPurchaseMessage(number) : QString();
}

void deletePurchase(db::Query& q, const QString& number) {
    // The header is read first because deleteDocument needs it, while deleteRecords works from the
    // number alone.
    const PurchaseDeletion::Header h = PurchaseDeletion::header(q, number);
    PurchasePosting::deleteRecords(q, number);
    PurchaseDeletion::deleteDocument(q, h);
}

} // namespace

// Built once, on the first call, and shared by reference afterwards. The initializers are
// positional, so their order must follow the fields of Design.
const ReturnPosting::Design& design() {
    using namespace ReturnPosting;
    // A deleted return gives its goods back to a lot only while it still holds the product.
    static const Design d{Direction::ToSupplier,
                          MissingLot::WarehouseLot,
                          RemovalLot::OfTheProduct,
                          {QStringLiteral("采购退货表"), QStringLiteral("退货仓库"), QStringLiteral("进货单号")},
                          {QStringLiteral("采购退货明细表"), QStringLiteral("库存ID"), QStringLiteral("供应商编号")},
                          {QStringLiteral("采购明细表"), QStringLiteral("采购明细记录表"), {}, false},
                          {},
                          {QStringLiteral("采购退货单"), QStringLiteral("采购退货单"), QStringLiteral("采购退货"),
                           QStringLiteral("销毁采购退货单"), QStringLiteral("删除采购退货单记录,单号:")},
                          placeholderMessage(),
                          purchaseRefusal,
                          deletePurchase};
    return d;
}

// Uses jinjia, not danjia: 2 at 10 and 3 at 4 with freight 5 give 20 + 12 - 5 = 27. Nothing stops
// the result going below zero when the freight exceeds the goods.
Currency proposedAmount(const std::vector<Line>& lines, Currency freight) {
    Currency sum;
    for (const Line& l : lines)
        sum += l.jinjia * l.quantity;
    return sum - freight;
}

QString notSupplierPurchaseMessage(const QString& number) {
    return QStringLiteral("进货单") + number + QStringLiteral("不存在或不是该供应商的进货单。");
}

void post(db::Query& q, const Return& r, const QString& operatorName) {
    ReturnPosting::Return p;
    // Copies just the base part that both return types share; the fields special to purchases are
    // mapped one by one below.
    static_cast<ReturnPosting::Common&>(p) = r;
    p.warehouse = p.ledgerWarehouse = r.warehouse;
    p.documentNumber = r.purchaseNumber;
    p.partyCode = r.supplier;
    p.deleteDocument = r.deletePurchase;
    p.header = {{QStringLiteral("商号"), r.supplier},
                {QStringLiteral("商名"), r.supplierName},
                {QStringLiteral("附加说明"), r.note},
                {QStringLiteral("采购员"), r.buyer},
                {QStringLiteral("运费"), money(r.freight)}};
    p.refundLowers = {{QStringLiteral("本次总额"), money(r.amount)}};
    for (const Line& l : r.lines) {
        ReturnPosting::Line rl;
        rl.lot = l.lot;
        rl.goods = l;
        rl.quantity = l.quantity;
        // The line's own warehouse is only recorded in its 仓库 column here; the return as a whole
        // runs under r.warehouse, set above for both posting and ledger.
        rl.columns = {{QStringLiteral("单价"), money(l.danjia)},
                      {QStringLiteral("进价"), money(l.jinjia)},
                      {QStringLiteral("仓库"), l.warehouse}};
        p.lines.push_back(std::move(rl));
    }
    ReturnPosting::post(q, design(), p, operatorName);
}

bool remove(db::Query& q, const QString& number, const QString& operatorName, const QString& today) {
    return ReturnPosting::remove(q, design(), number, operatorName, today);
}

} // namespace PurchaseReturnPosting
