#pragma once
// Assembly and disassembly of goods, without a window. The lookups fill a line table from
// the bill of materials (商品来源表): for a disassembly each component as a product of
// 商品表, for an assembly each component with the lot of the storage warehouse it will be
// taken from. The postings fill the reserved 拆装记录表 header and keep each line as a
// 拆装记录明细表 row: a disassembly takes the count from the chosen lot and puts each
// component into a new lot of the storage warehouse; an assembly takes each component from
// its lot and puts the product into a new lot. Every movement writes a 拆装 row of the stock
// ledger, negative where stock leaves. Each posting runs in one transaction.
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class LineTable;
namespace db {
class Query;
}

namespace AssemblyPosting {

QString disassemblyKind(); // "拆开商品"
QString assemblyKind();    // "组装商品"

// The bill of materials of a product is empty.
QString noBillMessage();

// One line, with the line table's fields.
struct Line : Stock::Goods {
    qint64 id = 0;     // ID: the component's 商品表 ID (disassembly) or its lot (assembly; 0: none)
    Currency quantity; // shuliang
    Currency cost;     // jinjia
    Currency price;    // danjia
};
std::vector<Line> linesFrom(const LineTable& table);

// The sum of 进价 × 数量 over the lines (成品进价 proposed by the assembly lookup).
Currency costOf(const std::vector<Line>& lines);

// The product's data a lookup shows: the first lot of the code (disassembly) or the product
// (assembly); empty when there is none.
struct Shown : Stock::Goods {
    bool found = false;
    qint64 id = 0;               // the lot's or the product's ID
    QString quantity, warehouse; // the lot's 数量 and 仓库 (disassembly)
    QString batch, supplier;     // the lot's 进货单号 and 供应商编号 (disassembly)
    QString price;               // the product's 单价 (assembly)
};
Shown firstLotOf(db::Query& q, const QString& code);
Shown productOf(db::Query& q, const QString& code);

// Disassembly lookup: empties lines, then one line per bill row, from its component's
// 商品表 row. False when the bill is empty.
bool fillDisassembly(db::Query& q, const QString& code, LineTable& lines);
// Assembly lookup: empties lines, then one line per bill row with the component's lot in
// warehouse holding the least (ID 0 when it has none). The warnings for components without
// a lot there or short of one unit, in order; nullopt when the bill is empty.
std::optional<QStringList> fillAssembly(db::Query& q, const QString& code, const QString& warehouse, LineTable& lines);

struct Header {
    QString number;                                     // 单号: the reserved number
    QString date;                                       // the date box's text
    QString warehouse;                                  // 存放仓库
    QString note;                                       // 拆装说明
    Currency count;                                     // the units taken apart or assembled
    QString code, name, guige, unit, barcode, category; // the product
    std::vector<Line> lines;
};

struct Disassembly : Header {
    qint64 lot = 0; // the lot taken apart, as the picker chose it
    QString batch;  // its 进货单号 and 供应商编号, given to the new lots
    QString supplier;
};

struct Assembly : Header {
    Currency cost;      // 成品进价
    Currency price;     // 成品单价
    qint64 product = 0; // the product's 商品表 ID (0: none known; then its code)
};

// Post into this operator's placeholder. Every row names the code its product holds at the
// posting: the lot taken apart's, each component's by its 商品表 ID (disassembly) or its lot
// (assembly), the assembled product's by its ID (ProductCodes::current). Throw db::Error
// (the placeholder's message, a lot or product that is gone, a database error); nothing is
// then written.
void post(db::Query& q, const Disassembly& d, const QString& operatorName);
void post(db::Query& q, const Assembly& a, const QString& operatorName);

} // namespace AssemblyPosting
