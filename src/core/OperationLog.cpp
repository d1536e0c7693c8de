#include "core/OperationLog.h"

#include "platform/Clock.h"
#include "platform/db/Query.h"

namespace OperationLog {

void write(db::Query& q, const QString& operatorName, const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    // The time as "yyyy-MM-dd HH:mm:ss" (a midnight stamp in the canonical date form).
    q.ExecSQL(QStringLiteral("INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:op, :text, :time)"),
              {{"op", operatorName}, {"text", text}, {"time", Clock::now()}});
}

} // namespace OperationLog
