#pragma once
// Posting a stocktaking: the reserved 盘点记录表 header is filled with the count's fields
// and totals, every counted lot whose difference rounds to a whole number other than 0 is
// set to the counted quantity with a 盘点 row in the stock ledger, and every line is kept
// as a 盘点明细记录表 row; then the log row. All of it in one transaction, each line under
// the code its lot holds then (ProductCodes::current).
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"

#include <QString>
#include <optional>
#include <vector>

class LineTable;
namespace db {
class Query;
}

namespace StocktakingPosting {

// One count line, with the line table's fields.
struct Line : Stock::Goods {
    qint64 lot = 0;                  // ID: the counted lot (库存表.ID)
    QString warehouse;               // cangku: the lot's own warehouse
    QString countNote;               // pdbeizhu (盘点备注)
    Currency book;                   // zhangmianshu (帐面数)
    std::optional<Currency> counted; // pandianshu (盘点数); nullopt when empty
    Currency cost;                   // jinjia (进价)

    // 数量差; an empty count, which the posting refuses, counts as 0 in the totals shown.
    Currency difference() const { return counted.value_or(Currency()) - book; }
    Currency value() const { return difference() * cost; }         // 进价差
    Currency rounded() const { return difference().roundedTo(0); } // R, half to even
};

// The lines of the stocktaking window's line table, in table order.
std::vector<Line> linesFrom(const LineTable& table);

// The four totals: R < 0 adds R to the lost quantity and the value to the lost value, R > 0
// adds the exact difference to the gained quantity and the value to the gained value.
struct Totals {
    Currency lostQuantity, lostValue, gainedQuantity, gainedValue; // 损失总量/总额, 盘盈总量/总额
};
Totals totalsOf(const std::vector<Line>& lines);

// Why the count cannot be posted: the first line (index into the lines) whose count is
// empty ("数量必须为数字。") or below 0 (belowZeroMessage()).
struct Refusal {
    size_t line = 0;
    QString message;
};
std::optional<Refusal> refusal(const std::vector<Line>& lines);
// "盘点数不能小于0。"
QString belowZeroMessage();

struct Count {
    QString number;    // 单号: the reserved number
    QString date;      // 盘点日期 as the date box shows it
    QString counter;   // 盘点人员
    QString warehouse; // 盘点仓库: the ledger rows' warehouse
    QString method;    // 盘点方法
    QString scope;     // 盘点范围
    QString outcome;   // 盘点概况
    std::vector<Line> lines;
};

// Posts the count in one transaction (nothing written on failure) by operatorName, into
// that operator's unfilled placeholder of the number; without one it throws db::Error
// (Postings::placeholderMessage()), as it does with the refusal's message before any write
// when a count cannot be posted.
void post(db::Query& q, const Count& count, const QString& operatorName);

} // namespace StocktakingPosting
