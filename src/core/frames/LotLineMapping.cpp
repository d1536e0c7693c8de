/*
 * Turns a stock or lookup row into a line of a sale, return or purchase table, with the source
 * columns chosen by the mode text. columnsFor() translates the mode and the user's price settings
 * into a ModeColumns, and fillNewLine() follows it to append and fill one line. addLine() first
 * looks for a line with the same ID and raises its quantity instead, while appendLine() skips that
 * search. An unknown mode ends both before the table is touched, with a default Result.
 */
#include "core/frames/LotLineMapping.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "platform/Currency.h"
#include "platform/db/Query.h"

namespace LotLineMapping {

QString cashSaleMode() {
    return QStringLiteral("全款销售");
}
QString creditSaleMode() {
    return QStringLiteral("欠款销售");
}
QString salesReturnMode() {
    return QStringLiteral("销售退货");
}
QString purchaseReturnMode() {
    return QStringLiteral("采购退货");
}
QString cashRegisterMode() {
    return QStringLiteral("收银台");
}
QString purchaseMode() {
    return QStringLiteral("新进货单");
}

Settings Settings::fromLoginState(const LoginState& f) {
    Settings s;
    s.dingdanPriceCol = f.DingdanPriceCol;
    s.qiankuanPriceCol = f.QiankuanPriceCol;
    s.posPriceCol = f.PosPriceCol;
    s.mergeStock = f.MergeStock;
    s.posCangku = f.PosCangku;
    return s;
}

// Only the two listed names pass through; an empty or unfamiliar setting falls back to 单价, so the
// result is always one of three column names.
QString priceColumn(const QString& setting) {
    if (setting == QStringLiteral("会员价") || setting == QStringLiteral("批发价"))
        return setting;
    return QStringLiteral("单价");
}

namespace {

// What a mode writes beyond the columns every mode copies.
struct ModeColumns {
    QString danjia, shijia; // source columns of the two prices
    bool lotColumns = true; // jinhuodanhao, cangku, tejia
    bool memberPrice = false;
    bool ownWarehouse = false; // cangku is the cash register's warehouse (stock merged)
};

// False means the mode is unknown and out keeps its defaults, so callers must stop there. For
// example, credit sale with qiankuanPriceCol 批发价 reads both danjia and shijia from 批发价, whereas
// the purchase modes ignore the settings and pair 单价 with 进价.
bool columnsFor(const QString& mode, const Settings& s, ModeColumns& out) {
    if (mode == cashSaleMode() || mode == salesReturnMode()) {
        out.danjia = out.shijia = priceColumn(s.dingdanPriceCol);
        out.memberPrice = mode == salesReturnMode();
    } else if (mode == creditSaleMode()) {
        out.danjia = out.shijia = priceColumn(s.qiankuanPriceCol);
    } else if (mode == cashRegisterMode()) {
        out.danjia = out.shijia = priceColumn(s.posPriceCol);
        // Takes effect only because lotColumns stays true in this mode: fillNewLine() reads
        // ownWarehouse inside that branch.
        out.ownWarehouse = s.mergeStock;
    } else if (mode == purchaseReturnMode()) {
        out.danjia = QStringLiteral("单价");
        out.shijia = QStringLiteral("进价");
    } else if (mode == purchaseMode()) {
        out.danjia = QStringLiteral("单价");
        out.shijia = QStringLiteral("进价");
        out.lotColumns = false;
        out.memberPrice = true;
    } else {
        return false;
    }
    return true;
}

Result fillNewLine(LineTable& lines, const SourceRow& source, const ModeColumns& m, const Settings& settings,
                   SpecialPrice special) {
    const int row = lines.append();
    auto copy = [&](const char* field, const QString& column) {
        lines.set(row, QString::fromUtf8(field), source(column));
    };
    LineFields::setGoods(lines, row, source);
    const std::pair<const char*, const char*> common[] = {
        {LineFields::id, "ID"},          {LineFields::jinjia, "进价"},     {LineFields::gybianhao, "供应商编号"},
        {LineFields::pifajia, "批发价"}, {LineFields::zhekou, "默认折扣"}, {LineFields::ticheng, "提成率"}};
    for (const auto& [field, column] : common)
        copy(field, QString::fromUtf8(column));
    lines.set(row, LineFields::shuliang, QVariant::fromValue(Currency::fromInt(1)));
    copy(LineFields::danjia, m.danjia);
    copy(LineFields::shijia, m.shijia);
    if (m.lotColumns) {
        copy(LineFields::jinhuodanhao, QStringLiteral("进货单号"));
        // When special is not Copied, tejia is left unset on the new line; the other lot columns
        // are still filled.
        if (special == SpecialPrice::Copied)
            copy(LineFields::tejia, QStringLiteral("特价"));
        if (m.ownWarehouse)
            lines.set(row, LineFields::cangku, settings.posCangku);
        else
            copy(LineFields::cangku, QStringLiteral("仓库"));
    }
    if (m.memberPrice)
        copy(LineFields::huiyuanjia, QStringLiteral("会员价"));
    lines.post(row);
    return {row, true};
}

// The returned function holds a reference, so it must not outlive the query. A column the query
// lacks reads as a null value, which lets sources with fewer columns share one mapping.
SourceRow rowOf(const db::Query& source) {
    return [&source](const QString& column) { return source.hasField(column) ? source.value(column) : QVariant(); };
}

} // namespace

Result addLine(LineTable& lines, const SourceRow& source, const QString& mode, const Settings& settings) {
    ModeColumns m;
    if (!columnsFor(mode, settings, m))
        return {};

    const QString id = source(QStringLiteral("ID")).toString();
    for (int row = 0; row < lines.rowCount(); ++row) {
        // IDs are compared as text and the first match wins. Only the quantity changes, so 2
        // becomes 3 while the line keeps its earlier prices, lot and warehouse even if the source
        // row differs. The false in the result tells the caller that no line was added.
        if (lines.text(row, LineFields::id) == id) {
            lines.addToQuantity(row, Currency::fromInt(1));
            return {row, false};
        }
    }
    return fillNewLine(lines, source, m, settings, SpecialPrice::Copied);
}

Result addLine(LineTable& lines, const db::Query& source, const QString& mode, const Settings& settings) {
    return addLine(lines, rowOf(source), mode, settings);
}

// Picking the same goods twice gives two lines of quantity 1 here, where addLine() would give one
// line of 2.
Result appendLine(LineTable& lines, const db::Query& source, const QString& mode, const Settings& settings,
                  SpecialPrice special) {
    ModeColumns m;
    if (!columnsFor(mode, settings, m))
        return {};
    return fillNewLine(lines, rowOf(source), m, settings, special);
}

} // namespace LotLineMapping
