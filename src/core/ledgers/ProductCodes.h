#pragma once
// A product's code (商品编号) is copied into every row that names the product by it: its
// lots, the stock ledger, the lines of every kind of document, the month-end snapshot rows
// and the bill of materials, where the product is a component (商品编号) or the finished
// product (成品编号). A change of codes is carried into all of them at once, so each
// product keeps its own history whatever codes other products held before or take after.
// 商品表 itself is written by the caller (by ID or by the old code).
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
// database compares codes) take to. All changes land together, one statement per column,
// so codes that pass from one product to another (a swap, a chain) end as each change says.
// The from codes are distinct; a change to the same text is no change. Runs on q inside
// the caller's transaction and refuses to run outside one. Throws db::Error.
void carry(db::Query& q, const std::vector<Change>& changes);

// Every code a product of 商品表 or a row of a naming column holds, folded as the database
// compares codes; read in one pass over each table, so that a caller testing many
// codes (the renumbering) does not scan the long tables once per code.
QSet<QString> heldCodes(db::Query& q);

// Whether a product of 商品表 or a row of a naming column holds code.
bool held(db::Query& q, const QString& code);

// A code as heldCodes() holds it.
QString folded(const QString& code);

} // namespace ProductCodes
