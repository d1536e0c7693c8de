#include "inventory/StockOperations.h"

#include "core/ledgers/ProductCodes.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Progress.h"
#include "platform/db/Query.h"

#include <QSet>

#include <array>

namespace StockOperations {

namespace {

struct KindEntry {
    const char* kind;
    const char* window;
    const char* table;
};
// The kinds whose rows come from a document that a list window can show.
constexpr std::array<KindEntry, 4> sourceKinds = {{
    {"出库", "TDingdanManger", "销售记录表"},
    {"入库", "TJinHuoManger", "采购明细表"},
    {"退货", "TTuiHuoManger", "退货明细记录"},
    {"采购退货", "TJinHuoTuiManger", "采购退货表"},
}};

} // namespace

Shade shadeOf(const QVariant& quantity, Currency lowLimit) {
    Currency qty;
    if (quantity.isValid() && !quantity.isNull()) {
        if (quantity.userType() == qMetaTypeId<Currency>())
            qty = quantity.value<Currency>();
        else
            qty = Currency::fromDouble(quantity.toDouble());
    }
    if (qty <= Currency())
        return Shade::Empty;
    if (qty <= lowLimit)
        return Shade::Low;
    return Shade::None;
}

QColor shadeColour(Shade shade) {
    switch (shade) {
    case Shade::Low:
        return QColor(235, 242, 252);
    case Shade::Empty:
        return QColor(223, 223, 255);
    case Shade::None:
        break;
    }
    return {};
}

QString allProducts() {
    return QStringLiteral("查询所有");
}

void setTraceStatement(db::Query& q, const QString& code, const QDate& from, const QDate& to) {
    if (code == allProducts()) {
        q.setStatement(QStringLiteral("SELECT * FROM 库存明细账 WHERE 时间 >= :from AND 时间 <= :to"));
    } else {
        q.setStatement(
            QStringLiteral("SELECT * FROM 库存明细账 WHERE 商品编号 = :code AND 时间 >= :from AND 时间 <= :to"));
        q.setParam(QStringLiteral("code"), code);
    }
    q.setParam(QStringLiteral("from"), from);
    q.setParam(QStringLiteral("to"), to);
}

std::optional<SourceList> sourceListOf(const QString& kind) {
    for (const KindEntry& e : sourceKinds)
        if (kind == QString::fromUtf8(e.kind))
            return SourceList{QString::fromUtf8(e.window), QString::fromUtf8(e.table)};
    return std::nullopt;
}

void mergeListedLots(db::Query& q, const std::vector<QVariant>& codes, const std::function<void(qsizetype)>& atLot) {
    Progress::step(QStringLiteral("重叠 商品编号相同的库存"), qint64(codes.size()), QStringLiteral("批"));
    QSet<QString> merged; // folded
    for (std::size_t i = 0; i < codes.size(); ++i) {
        Progress::advance(qint64(i));
        if (atLot)
            atLot(qsizetype(i));
        const QVariant& code = codes[i];
        if (code.isNull())
            continue;
        const QString key = ProductCodes::folded(code.toString());
        if (merged.contains(key))
            continue;
        merged.insert(key);
        Stock::mergeLots(q, code);
    }
}

} // namespace StockOperations
