/*
 * Gathers the column names of all the tables before writing the list, because a column of the
 * first table needs an alias when a later table has it too.
 */
#include "platform/db/JoinedColumns.h"

#include "platform/db/Connection.h"

#include <vector>

namespace db {

QString joinedColumns(const Connection& c, const QStringList& tables) {
    std::vector<QStringList> names;
    for (const QString& table : tables) {
        c.checkName(table);
        QStringList columns;
        for (const ColumnInfo& info : c.columns(table))
            columns << info.name;
        names.push_back(columns);
    }
    // Case is ignored, as SQLite does for column names: tables A (ID, Name) and B (id) give
    // "A"."ID" AS "A.ID", "A"."Name", "B"."id" AS "B.id".
    const auto shared = [&](size_t owner, const QString& column) {
        for (size_t i = 0; i < names.size(); ++i)
            if (i != owner && names[i].contains(column, Qt::CaseInsensitive))
                return true;
        return false;
    };
    QStringList list;
    for (size_t i = 0; i < names.size(); ++i) {
        const QString table = tables[qsizetype(i)];
        for (const QString& column : names[i]) {
            const QString qualified = quoteName(table) + u'.' + quoteName(column);
            list << (shared(i, column) ? qualified + QStringLiteral(" AS ") + quoteName(table + u'.' + column)
                                       : qualified);
        }
    }
    return list.join(QStringLiteral(", "));
}

} // namespace db
