#pragma once
// The deletion of a posted return (采购退货单, 退货单): each line's quantity goes back the way
// it came, through the lot the line records while that lot still holds the product; a
// refund is reversed with a 销毁单 row whose in − out equals the account's change (also for
// a negative total); then the return's money rows, lines, stock-ledger rows and header go,
// with a log row. One transaction on q (a savepoint inside the caller's).
#include <QString>

namespace db {
class Query;
}

namespace ReturnRemoval {

// The tables and texts of one kind of return (program-chosen names).
struct Design {
    QString headerTable;      // 采购退货表, 退货明细记录
    QString completionColumn; // 退货仓库, 收货仓库: NULL on an unfilled number
    QString linesTable;       // 采购退货明细表, 退货明细记录表
    QString lotColumn;        // the line's lot: 库存ID, 商品ID
    QString moneyKind;        // 类别 of its money rows: 采购退货单, 退货单
    QString stockKind;        // 分类 of its stock-ledger rows: 采购退货, 退货
    QString reversalSummary;  // 摘要 of the 销毁单 row
    QString logText;          // followed by the number
    // A purchase return took goods out and brought a refund in: deleting it puts the goods
    // back and pays the refund out. A sales return is the other way round.
    bool goodsLeftStock = true;
};

// Deletes the filled return of that number; false when there is none (nothing written).
// Throws db::Error; nothing is then written.
bool remove(db::Query& q, const Design& d, const QString& number, const QString& operatorName, const QString& today);

} // namespace ReturnRemoval
