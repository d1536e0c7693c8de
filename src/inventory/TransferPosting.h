#pragma once
// Posting a transfer between warehouses: the reserved 调拨表 header is filled with the
// target warehouse, the reason and the moved total (件数); per line a 调拨明细表 row is kept,
// the moved quantity is taken from the source lot (a 调出 row, negative) and put into the
// target warehouse (a 调入 row, positive): added to the product's first lot there when
// 商品叠加 is on and it has one, otherwise into a copy of the source lot; then the log row.
// All of it in one transaction, each line under the code its source lot holds then
// (ProductCodes::current).
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"

#include <QString>
#include <optional>
#include <vector>

class LineTable;
namespace db {
class Query;
}

namespace TransferPosting {

// One transfer line, with the line table's fields.
struct Line : Stock::Goods {
    qint64 lot = 0;                // ID: the source lot (库存表.ID)
    QString warehouse;             // cangku: the source lot's warehouse
    QString batch;                 // jinhuodanhao
    QString supplier;              // gybianhao
    Currency quantity;             // shuliang: what the lot held when it was picked
    Currency price;                // danjia
    std::optional<Currency> moved; // moveshuliang; nullopt when it is no number
};

// The line table's extra field: the quantity to move.
QString movedField(); // "moveshuliang"

// The lines of the transfer window's line table, in table order.
std::vector<Line> linesFrom(const LineTable& table);

// Adds the picked lot (the current row of a 库存表 query) as a line moving the whole lot;
// false, adding nothing, when a line already holds that lot.
bool addPickedLot(LineTable& table, const db::Query& lot);

// The sum of the moved quantities (件数).
Currency totalOf(const std::vector<Line>& lines);

// The posting question for the target and the total.
QString question(const QString& target, Currency total);

// Why the transfer cannot be posted, empty when it can: no target warehouse, a moved
// quantity that is no number or not above 0, a line whose lot lies in the target.
QString refusal(const QString& target, const std::vector<Line>& lines);

struct Transfer {
    QString number; // 单号: the reserved number
    QString date;   // the date box's text
    QString target; // 目标仓库
    QString reason; // 调拨原因
    std::vector<Line> lines;
};

struct Context {
    QString operatorName;    // LoginName
    bool mergeStock = false; // 商品叠加
};

// Posts the transfer into this operator's placeholder in one transaction. Throws db::Error
// (the refusal, the placeholder's message, a source lot that is gone, or a database
// error); nothing is then written.
void post(db::Query& q, const Transfer& transfer, const Context& ctx);

} // namespace TransferPosting
