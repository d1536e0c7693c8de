#pragma once
// The operation log 日志表: one row per logged operation, the operator's name, a short
// Chinese text and the time. Every row is written here, on the caller's query, so a
// posting logs inside its own transaction and a failure takes its log row back with it.
#include <QString>

namespace db {
class Query;
}

namespace OperationLog {

// Writes the row (操作员, 操作, 时间 = the program clock's now); a blank text writes
// nothing. Throws db::Error.
void write(db::Query& q, const QString& operatorName, const QString& text);

} // namespace OperationLog
