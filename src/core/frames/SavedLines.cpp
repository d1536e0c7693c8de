#include "core/frames/SavedLines.h"

#include "core/frames/LineTable.h"
#include "platform/db/Query.h"

#include <QVariantList>

namespace SavedLines {

int load(db::Query& q, const DocumentTable& table, const QString& number, LineTable& lines,
         const std::vector<Column>& columns) {
    // Only a lines table of DocumentTables reaches the statement text.
    q.Open(QStringLiteral("SELECT * FROM %1 WHERE 单号 = :n ORDER BY 编号 DESC")
               .arg(db::quoteName(table.lines.toString())),
           {{"n", number}});
    std::vector<QVariantList> newestFirst;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList values;
        for (const Column& c : columns)
            values << q.value(c.column);
        newestFirst.push_back(std::move(values));
    }
    q.Close();
    // Each line read goes before the ones before it: the oldest ends up first.
    lines.clear();
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        const int row = lines.append();
        for (size_t i = 0; i < columns.size(); ++i)
            lines.set(row, columns[i].field, (*it)[qsizetype(i)]);
    }
    if (lines.rowCount() > 0)
        lines.setCurrentRow(0);
    return lines.rowCount();
}

} // namespace SavedLines
