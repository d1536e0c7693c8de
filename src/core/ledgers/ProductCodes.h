#pragma once
// A product's code (商品编号) is copied into every row that names the product by it: its
// lots, the stock ledger, the lines of every kind of document, the month-end snapshot rows
// and the bill of materials, where the product is a component (商品编号) or the finished
// product (成品编号). A change of codes is carried into all of them at once, so each
// product keeps its own history whatever codes other products held before or take after.
// 商品表 itself is written by the caller (by ID or by the old code).
//
// A document line lives in its window from the pick to the save, and a code may change in
// between (here or in another program on the file) or pass to another product; so every
// posting takes each line's code from the row it posts against, inside its own transaction
// (current()), and never writes the code the line was picked with.
#include <QSet>
#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace ProductCodes {

// One column that names a product by its code.
struct Naming {
    QString table;
    QString column;
};
// Every such column outside 商品表.
const std::vector<Naming>& namings();

// A product's code before and after.
struct Change {
    QString from;
    QString to;
};

// Carries each change into every naming column: the rows holding from (compared as the
// database compares codes) take to. All changes land together, each row written once from
// the code it held, so codes that pass from one product to another (a swap, a chain) end
// as each change says. A few changes (a product's edit) are one statement a column, by the
// column's index; more (a renumbering) rewrite each table a range of rows at a time in the
// order of its rows (db::RowRanges), the windows painted between ranges.
// The from codes are distinct; a change to the same text is no change. Runs on q inside
// the caller's transaction and refuses to run outside one. Throws db::Error.
void carry(db::Query& q, const std::vector<Change>& changes);

// Every code a product of 商品表 or a row of a naming column holds, folded as the database
// compares codes; read in one pass over each table (a range of rows at a time, the windows
// painted between), so that a caller testing many codes (the renumbering) does not scan
// the long tables once per code.
QSet<QString> heldCodes(db::Query& q);

// Whether a product of 商品表 or a row of a naming column holds code.
bool held(db::Query& q, const QString& code);

// A code as heldCodes() holds it.
QString folded(const QString& code);

// The row a document line names its product by: a lot of 库存表 or a product of 商品表.
enum class Source { Lot, Product };

struct Current {
    QString code;       // the code the posting writes for the line
    bool found = false; // the row of that ID exists
};

// The code a posting writes for a line that names the row id of source: that row's
// 商品编号 as it stands. A lot that is gone (or ID 0) leaves the line its picked code while a
// product of 商品表 or another lot holds it, and the posting goes on as it does for a lot
// deleted meanwhile; a product ID 0 (a line that names none) leaves it the picked code
// while a product holds it. A product that is gone, or a picked code that nothing holds,
// refuses the posting: db::Error(goneMessage(picked)), so that no row is written naming
// what nothing holds. Runs on q inside the caller's transaction and refuses to run outside
// one. Throws db::Error.
Current current(db::Query& q, Source source, qint64 id, const QString& picked);

// "商品编号“code”的商品已不存在（已被删除或改了编号），本单没有写入。"
QString goneMessage(const QString& code);

} // namespace ProductCodes
