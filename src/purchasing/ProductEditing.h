#pragma once
// Saving an edited product: its 商品表 row and every copy of it. Lots (库存表) take the
// product's attributes and sale prices, and its purchase price when asked; the document
// lines take its descriptive attributes (sale lines also the commission rate); a new code
// goes into every row naming the product by code (ProductCodes), the stock ledger, the
// transfer and assembly records, the snapshots and the bill of materials (as component
// and as finished product) too; their other columns keep what they were written with.
// Also the figures the editor shows and the average purchase price.
#include "platform/Currency.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace db {
class Query;
}

namespace ProductEditing {

// Whether the code, blanks trimmed, is held by a product or by the rows of a deleted one
// (ProductCodes::held) while the text differs from the code the product had (also the
// unchanged code typed with a blank).
bool codeTaken(db::Query& q, const QString& code, const QString& oldCode);

enum class SaveResult {
    Saved,
    CodeTaken,     // another product, or a deleted one's rows, hold the new code
    NoSuchProduct, // no 商品表 row has the old code: nothing is written
};
// Rewrites the product of oldCode and its copies with values (keyed by 商品表 column:
// 商品类别, 商品编号, 品名, 助记码, 规格, 单位, 质保期, 单价, 进价, 备注, 条码, 供应商编号,
// 批发价, 品牌, 产地, 特价, 库存上限, 库存下限, 会员价, 默认折扣, 提成率); the lots' 进价 only
// when syncCost. Runs inside the caller's transaction; anything but Saved leaves the
// writes for the caller to roll back.
SaveResult save(db::Query& q, const QString& oldCode, const QVariantMap& values, bool syncCost);

// The 商品表 columns a save writes, in the order of its statement.
const QStringList& productColumns();

// Writes the 特价 flag of the product rows of code at once (the lots follow at the next save).
void setSpecialPrice(db::Query& q, const QString& code, bool on);

// A sum of quantities and a plain average of prices over some lines of one product
// (nullopt: no line has a value).
struct SumAndAverage {
    std::optional<Currency> sum;
    std::optional<Currency> average;
};
struct Figures {
    std::optional<Currency> stock;    // 库存数: the lots' 数量
    SumAndAverage sold;               // 销量, 销售均价: posted sale lines
    SumAndAverage bought;             // 进货量, 进货均价: effective purchase lines
    std::optional<Currency> returned; // 销售退货: sale-return lines
};
Figures figures(db::Query& q, const QString& code);

// The plain average of 实价 over the effective purchase lines of code: each line counts
// once, whatever its quantity; rounded to four decimals. nullopt when never bought.
std::optional<Currency> averagePurchasePrice(db::Query& q, const QString& code);

} // namespace ProductEditing
