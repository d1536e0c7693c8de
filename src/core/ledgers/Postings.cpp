/*
 * Supplies the shared refusal text and reads a document's saved lines into memory, closing the
 * query before returning so the caller can reuse it while working through them.
 */
#include "core/ledgers/Postings.h"

#include "platform/db/Query.h"

namespace Postings {

QString placeholderMessage() {
    return QStringLiteral("单号已失效（本单的预留记录不存在或已被保存），本单未保存，请关闭窗口后重新打开。");
}

std::vector<SavedLine> savedLines(db::Query& q, const QString& table, const QString& lotColumn, const QString& number) {
    std::vector<SavedLine> lines;
    // lotColumn also serves as the result's field name below, so it must be a plain column name,
    // not an expression or a quoted name.
    q.Open(QStringLiteral("SELECT %1, 商品编号, 数量 FROM %2 WHERE 单号 = :n ORDER BY 编号").arg(lotColumn, table),
           {{"n", number}});
    for (q.First(); !q.Eof(); q.Next())
        lines.push_back(
            {q.asInteger(lotColumn), q.asString(QStringLiteral("商品编号")), q.asCurrency(QStringLiteral("数量"))});
    q.Close();
    return lines;
}

} // namespace Postings
