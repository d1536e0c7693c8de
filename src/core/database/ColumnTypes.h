#pragma once
// The kind of value a table column holds. A column of the current layout has the kind its
// table declares there (Schema::columnKind), whatever an older file's description of it
// says: an older version declared its texts without the collation and its flags without
// NOT NULL DEFAULT 0. A column the layout does not know is read from the database's own
// description: its declared type's affinity, NOT NULL DEFAULT 0 on an integer for a flag;
// a text is a text (only the layout names date columns).
#include "platform/grid/FieldKinds.h"

#include <QString>
#include <QStringList>
#include <vector>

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

// The kinds a grid that edits rows of table checks the values of these columns against: a
// number column declared as an integer takes whole numbers, a column of no kind any text.
std::vector<FieldKinds::Field> fieldKinds(const db::Connection& conn, const QString& table, const QStringList& columns);

} // namespace ColumnTypes
