/*
 * Moves the goods part of a line between a line table and other holders.
 */
#include "core/frames/LineFields.h"

#include "core/frames/LineTable.h"

namespace LineFields {

Stock::Goods goodsAt(const LineTable& t, int row) {
    auto s = [&](const char* field) { return t.text(row, QString::fromUtf8(field)); };
    // Filled by position: the order must match the members of Stock::Goods, and as every value is
    // a QString a swap would still compile.
    return {s(code), s(pinming), s(guige), s(danwei), s(tiaoma), s(leibie), s(zjma), s(pinpai), s(beizhu)};
}

void setGoods(LineTable& t, int row, const std::function<QVariant(const QString& column)>& source) {
    for (const Column& c : goodsColumns)
        t.set(row, QString::fromUtf8(c.field), source(QString::fromUtf8(c.column)));
}

} // namespace LineFields
