#pragma once
// Notes that a connection keeps of what writes to a table touched, for a figure kept in
// memory and brought up to date from them instead of being counted again from every row.
// Temporary triggers write the notes into a temporary table: nothing goes into the file,
// and only this connection's writes are noted. current() says whether the notes are all
// that changed since the figure was last counted in full.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

class ChangeNotes {
public:
    // notesTable: the temporary table ("名称 (列, 列)"); triggers: its CREATE TEMP TRIGGER
    // IF NOT EXISTS statements, whose names start with prefix.
    ChangeNotes(QString notesTable, QStringList triggers, QString prefix);

    // False when the figure has to be counted in full (afterwards call counted()): the
    // first time, on another connection, after another program wrote to the file, when
    // the triggers are gone (the table rebuilt, the connection opened again) and inside
    // a transaction (its notes could still be rolled back with it). Throws db::Error.
    bool current(db::Query& q);
    // The figure was counted in full just now: the notes so far are dropped. Not inside
    // a transaction.
    void counted(db::Query& q);
    // The notes since the last take (each row's values), and none left.
    std::vector<QVariantList> take(db::Query& q);
    // The figure is not what the notes say (a count or an update from the notes failed
    // halfway): current() is false until the next counted().
    void invalidate() { m_valid = false; }

    // A text as the NOCASE collation compares it: ASCII letters folded.
    static QString folded(const QString& text);

private:
    QString m_table, m_prefix;
    QStringList m_triggers;
    db::Connection* m_conn = nullptr;
    qint64 m_version = -1;
    bool m_valid = false;
};
