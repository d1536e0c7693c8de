#pragma once
// The select list of a join: every column of each table in turn, a column that more than
// one of the tables has named "表.列" (as report templates address it), the others under
// their own names.
#include <QString>
#include <QStringList>

namespace db {

class Connection;

// Throws Error for a table the database lacks.
QString joinedColumns(const Connection& c, const QStringList& tables);

} // namespace db
