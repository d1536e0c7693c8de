#pragma once
// Saving the edit of a posted sale from its view: the header as edited (cost, pieces and
// receivable from the lines still there), the customer code on every line, the received
// total through the account (its difference, or with another account the whole amount out
// of the old one and into the new), each kept line's price, cost and quantity with the
// change of quantity through its stock lot, and each removed line deleted with its
// quantity put back into its lot; every line movement writes an 出库 row "修改销售单". Runs
// in one transaction on the caller's query (a savepoint when the caller has one open): a
// refusal or a failure leaves the database as it was.
#include "core/ledgers/PostedEdit.h"
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace SaleEdit {

// A line still in the view: RealID and the edited 实价, 进价 and 数量.
struct Line {
    qint64 realId = 0; // 编号 of the 销售记录明细表 row
    Currency shijia, jinjia, quantity;
};

struct Edit {
    QString number, date; // 单号, 日期 "yyyy-MM-dd"
    QString customerCode, customerName, warehouse, salesperson, account, note, summary;
    Currency received, debt, freight; // 实收总额, 欠款余额, 运费
    std::vector<Line> lines;
};

// Saved, NotFound, NotPosted (the sale took nothing from stock) or MissingLot.
using Result = PostedEdit::Result;
using Outcome = PostedEdit::Outcome;

// Saves e. The stored total, account and lines are read inside the transaction. Throws
// db::Error.
Outcome save(db::Query& q, const Edit& e, const QString& operatorName);

} // namespace SaleEdit
