/*
 * Prepares and opens the statements behind list grids, after closing the query and dropping its
 * old text and parameters. The search joins one LIKE condition per named column and binds a single
 * escaped pattern to all of them. It shows database errors itself and answers false, while
 * OpenData lets them reach its caller.
 */
#include "core/frames/GridRoutines.h"

#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/GridExport.h"

namespace GridRoutines {

QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    // Stopping at begin makes a text of nothing but blanks come out empty.
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString containsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // For example 5%_a becomes %5\%\_a%, which finds only that literal text.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString likeEscape() {
    return QStringLiteral(" ESCAPE '\\'");
}

bool likesearch(db::Query* query, const QString& table, const QString& text, const QString& col1, const QString& col2,
                const QString& col3, const QString& col4, const QString& col5, const QString& col6) {
    query->Close();
    query->clearSql();
    query->clearParams();
    try {
        db::Connection* conn = query->connection();
        if (!conn || !conn->isOpen())
            throw db::Error(QStringLiteral("数据库未打开。"));
        // A double-quoted name that the table lacks would read as a text in SQLite,
        // so every name is checked before it goes into the statement.
        if (col1.trimmed().isEmpty())
            throw db::Error(QStringLiteral("没有要查询的字段。"));
        QStringList conditions;
        for (const QString& col : {col1, col2, col3, col4, col5, col6}) {
            const QString name = col.trimmed();
            if (name.isEmpty())
                continue;
            conn->checkName(table, name);
            // The conditions share the name :str1, so the one binding below serves however many
            // columns are given.
            conditions << db::quoteName(name) + QStringLiteral(" LIKE :str1") + likeEscape();
        }
        query->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2")
                          .arg(db::quoteName(table), conditions.join(QStringLiteral(" OR "))));
        // An empty text gives the pattern %%, which matches each row where at least one of the
        // columns is not null.
        query->setParam(QStringLiteral("str1"), containsPattern(trimBlanks(text)));
        query->Open();
        return true;
    } catch (const db::Error& e) {
        // Both a refused name and a failed open end here, so the query is closed before the
        // message shows.
        query->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
}

void OpenData(db::Query* query, const QString& sql, const Params& params) {
    query->Close();
    query->clearSql();
    query->clearParams();
    query->setSql(sql);
    for (const auto& [name, value] : params)
        query->setParam(name, value);
    query->Open();
}

bool ExportGrid(const DBGridEh& grid, const QString& proposedName) {
    return GridExport::exportGrid(grid, proposedName);
}

} // namespace GridRoutines
