#pragma once
// The next three-digit code of a table.
#include "platform/db/Query.h"

#include <QString>

namespace Routines {

// The highest value of column in table plus one, as text of at least three digits
// ("008", "1501"); "000" for an empty table. Runs on query (the shared query
// TEMPADO), which it closes, clears and leaves closed. Table and column must exist
// in the schema (db::Error otherwise, before anything runs); a database error is
// thrown as db::Error.
QString getmaxbianhao(db::Query& query, const QString& column, const QString& table);

} // namespace Routines
