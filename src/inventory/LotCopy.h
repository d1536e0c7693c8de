#pragma once
// A new stock lot made as a copy of a row that carries the product columns: a lot of 库存表
// (a transfer's copy into the target warehouse) or a product of 商品表 (a disassembly's
// component, an assembled product). Both tables name the columns alike.
#include "core/ledgers/StockMovement.h"

namespace db {
class Query;
}

namespace LotCopy {

// The new lot's columns from the row's current record: goods, 供应商编号, 进价, 单价, 批发价,
// 质保期, 产地, 特价, 库存上限, 库存下限, 会员价, 默认折扣, 提成率, and 进货单号 where the row has
// one; quantity and warehouse are the caller's.
Stock::NewLot lotOf(const db::Query& row);

} // namespace LotCopy
