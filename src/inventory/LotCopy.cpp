#include "inventory/LotCopy.h"

#include "platform/db/Query.h"

namespace LotCopy {

namespace {
Currency amount(const db::Query& row, const char* column) {
    const QString name = QString::fromUtf8(column);
    return row.isNull(name) ? Currency() : row.asCurrency(name);
}
} // namespace

Stock::NewLot lotOf(const db::Query& row) {
    auto v = [&row](const char* column) { return row.value(QString::fromUtf8(column)); };
    Stock::NewLot lot;
    lot.goods = Stock::goodsOf(row);
    if (row.hasField(QStringLiteral("进货单号")))
        lot.number = row.asString(QStringLiteral("进货单号"));
    lot.supplier = row.asString(QStringLiteral("供应商编号"));
    lot.cost = amount(row, "进价");
    lot.price = amount(row, "单价");
    lot.wholesale = amount(row, "批发价");
    lot.warranty = v("质保期");
    lot.origin = v("产地");
    lot.special = v("特价");
    lot.maxStock = v("库存上限");
    lot.minStock = v("库存下限");
    lot.member = v("会员价");
    lot.discount = v("默认折扣");
    lot.commission = v("提成率");
    return lot;
}

} // namespace LotCopy
