#pragma once
// Saving the edit of an effective purchase document from its view: the header as
// edited, the difference of its total through the paying account, each kept line's
// quantity and price with the change of quantity through its stock lot, and the lines
// the user removed deleted. Runs in one transaction on the caller's query (a savepoint
// when the caller has one open): a failure or a refusal leaves the database as it was.
#include "core/ledgers/PostedEdit.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace PurchaseEdit {

// A line of the view: RealID, the goods the stock ledger names, its warehouse, and the
// edited 数量 and 实价.
struct Line {
    qint64 realId = 0; // 编号 of the 采购明细记录表 row
    Stock::Goods goods;
    QString warehouse; // cangku
    Currency quantity, price;
};

struct Edit {
    QString number, date; // 单号, the date box's text "yyyy-MM-dd"
    QString supplier, supplierName, buyer, warehouse, account, summary, note;
    Currency total, owed, freight; // 本次总额, 欠款余额, 运费
    bool paidOff = false;          // 已清款 as loaded
    std::vector<Line> lines;       // the lines still in the view
};

// Saved, NotFound, NotPosted (the document is not effective: it has no lots to change) or
// MissingLot; moved: the difference of the total taken from the account.
using Result = PostedEdit::Result;
using Outcome = PostedEdit::Outcome;

// Saves e. The stored total and each stored line's 数量 and lot are read inside the
// transaction: the account moves by the new total minus the stored one (one 进货单 row
// "修改", also for no difference), each kept line's lot by its new quantity minus the stored
// one (one 出库 row "修改进货单" carrying that change, also for none), and a stored line the
// view no longer holds is deleted with its lot and the money left as they are. Throws
// db::Error.
Outcome save(db::Query& q, const Edit& e, const QString& operatorName);

} // namespace PurchaseEdit
