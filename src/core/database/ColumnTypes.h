#pragma once
// The kind of value a table column holds, read from the database's own description
// of the column: its declared type, collation, and NOT NULL DEFAULT 0 for flags.
// The schema declares text columns COLLATE NOCASE, dates as plain TEXT, amounts as
// REAL, flags as INTEGER NOT NULL DEFAULT 0.
#include <QString>

namespace db {
class Connection;
}

namespace ColumnTypes {

enum class Kind {
    None,   // no such column, or a kind that forms no condition (blobs)
    Number, // integers, amounts, keys
    Flag,   // a yes/no column (-1 / 0); compared as a number
    Text,
    Date,
};

Kind kindOf(const db::Connection& conn, const QString& table, const QString& column);

} // namespace ColumnTypes
