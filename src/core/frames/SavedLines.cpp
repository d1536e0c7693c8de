/*
 * Copies a saved document's lines from the database into a line table. The rows are gathered in a
 * list first, put into the wanted order, and then appended to the emptied table.
 */
#include "core/frames/SavedLines.h"

#include "core/frames/LineTable.h"
#include "platform/db/Query.h"

#include <QVariantList>
#include <algorithm>

namespace SavedLines {

std::vector<Column> columns(std::span<const std::pair<const char*, const char*>> pairs) {
    std::vector<Column> out;
    for (const auto& [field, column] : pairs)
        out.push_back({QString::fromUtf8(field), QString::fromUtf8(column)});
    return out;
}

int load(db::Query& q, const DocumentTable& table, const QString& number, LineTable& lines,
         const std::vector<Column>& columns, Order order) {
    // Only a lines table of DocumentTables reaches the statement text.
    q.Open(QStringLiteral("SELECT * FROM %1 WHERE 单号 = :n ORDER BY 编号 DESC")
               .arg(db::quoteName(table.lines.toString())),
           {{"n", number}});
    // Gathered before lines is touched, so an error while reading leaves the old lines in place.
    // Rows with 编号 1, 2, 3 arrive as 3, 2, 1; Written reverses them to 1, 2, 3, while NewestFirst
    // keeps 3, 2, 1.
    std::vector<QVariantList> newestFirst;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList values;
        for (const Column& c : columns)
            values << q.value(c.column);
        newestFirst.push_back(std::move(values));
    }
    q.Close();
    // Written: each line read goes before the ones before it, the oldest ends up first.
    if (order == Order::Written)
        std::reverse(newestFirst.begin(), newestFirst.end());
    lines.clear();
    for (const QVariantList& values : newestFirst) {
        const int row = lines.append();
        for (size_t i = 0; i < columns.size(); ++i)
            lines.set(row, columns[i].field, values[qsizetype(i)]);
    }
    // A document without lines leaves no row to make current, and 0 is returned.
    if (lines.rowCount() > 0)
        lines.setCurrentRow(0);
    return lines.rowCount();
}

} // namespace SavedLines
