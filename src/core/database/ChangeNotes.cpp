/*
 * Decides whether a figure held in memory can be updated from rows that temporary triggers wrote,
 * or has to be counted afresh. A caller asks current() first: on false it counts in full and then
 * calls counted(), on true it applies the rows from take(). m_valid carries that state between
 * calls, while m_conn and m_version tie it to one connection and one state of the file.
 */
#include "core/database/ChangeNotes.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace {

qint64 scalarOf(db::Query& q, const QString& sql, db::Query::Values values = {}) {
    q.Open(sql, values);
    const qint64 v = q.IsEmpty() ? 0 : q.value(0, 0).toLongLong();
    q.Close();
    return v;
}

} // namespace

ChangeNotes::ChangeNotes(QString notesTable, QStringList triggers, QString prefix)
    : m_table(std::move(notesTable)), m_prefix(std::move(prefix)), m_triggers(std::move(triggers)) {}

QString ChangeNotes::folded(const QString& text) {
    QString key = text;
    for (QChar& c : key)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

bool ChangeNotes::current(db::Query& q) {
    db::Connection* c = q.connection();
    if (!c || !c->isOpen())
        throw db::Error(QStringLiteral("数据库未打开。"));
    if (c != m_conn) {
        m_conn = c;
        m_valid = false;
    }
    if (c->inTransaction()) {
        m_valid = false;
        return false;
    }
    // Another connection's commit changes data_version; this connection's own do not.
    const qint64 version = scalarOf(q, QStringLiteral("PRAGMA data_version"));
    // The prefix must match these triggers alone: one more temporary trigger under it keeps the
    // count unequal, and every call then returns false.
    const qint64 triggers = scalarOf(q,
                                     QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' "
                                                    "AND substr(name, 1, length(:prefix)) = :prefix"),
                                     {{"prefix", m_prefix}});
    if (triggers != m_triggers.size()) {
        c->exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + m_table);
        for (const QString& sql : m_triggers)
            c->exec(sql);
        m_valid = false;
    }
    const bool same = m_valid && version == m_version;
    // Stored before the caller counts, so another program's commit during that count shows as a
    // different version on the next call.
    m_version = version;
    // Until counted() the figure stands as not counted: a count that fails halfway leaves
    // it so.
    if (!same)
        m_valid = false;
    return same;
}

void ChangeNotes::counted(db::Query& q) {
    // The part before the first space is the bare table name: "notes (a, b)" gives "notes".
    const QString name = m_table.section(u' ', 0, 0);
    q.ExecSQL(QStringLiteral("DELETE FROM ") + name, {});
    m_valid = true;
}

std::vector<QVariantList> ChangeNotes::take(db::Query& q) {
    const QString name = m_table.section(u' ', 0, 0);
    std::vector<QVariantList> notes;
    q.Open(QStringLiteral("SELECT * FROM ") + name, {});
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int c = 0; c < q.fieldNames().size(); ++c)
            row << q.value(q.RecNo(), c);
        notes.push_back(row);
    }
    q.Close();
    if (!notes.empty())
        q.ExecSQL(QStringLiteral("DELETE FROM ") + name, {});
    return notes;
}
