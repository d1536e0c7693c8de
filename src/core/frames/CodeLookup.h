#pragma once
// A quick-entry lookup: the rows a typed code matches, as the sale and purchase windows
// run it and hand it to the chooser when it matches several. The chooser gets the lookup
// itself (column, code, warehouse), never statement text, and runs the same statement.
#include <QString>
#include <QStringList>

namespace db {
class Query;
}

struct CodeLookup {
    QString column;        // 条码, 商品编号 or 助记码
    QString code;          // as typed (blanks trimmed by the caller)
    QString warehouse;     // lots of 库存表 in this warehouse; ignored when products
    bool products = false; // products of 商品表 (a new purchase document) instead of lots
    bool contains = false; // the column contains the code instead of equalling it
    int firstRows = 0;     // only the first rows of the order, at most this many; 0: every row

    // The lookup columns a window offers; no other name reaches statement text.
    static const QStringList& columns();
    bool valid() const { return columns().contains(column); }
    // Sets q's statement and bound values (lots oldest 入库时间 first, products by ID);
    // false and q untouched when the column is not one of columns(). A lot's 助记码 that
    // contains the code is looked up among the distinct codes first (PinyinCodes), which
    // reads the database; throws db::Error then. With firstRows the statement ends with
    // LIMIT firstRows.
    bool prepare(db::Query& q) const;
};
