#pragma once
// The conversion of a workbook cell into the value a table column takes, by the
// column's kind: numbers into text keep all their digits, flags and TRUE/FALSE
// become -1/0, a text that is no number is refused for a number column.
#include "core/ColumnTypes.h"

#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace ImportValues {

struct Column {
    QString name;
    ColumnTypes::Kind kind = ColumnTypes::Kind::None;
    int maxLength = 0; // VARCHAR(n); 0: no limit
};

Column describe(const db::Connection& conn, const QString& table, const QString& column);

// Null, or a text that is blank after trimming.
bool isEmpty(const QVariant& cell);

// The value for the column; false with a description when the column cannot take it.
bool convert(const QVariant& cell, const Column& column, QVariant& value, QString& error);

} // namespace ImportValues
