#pragma once
// A prepared statement that is always finalized, for the db layer's own use.
#include "platform/db/Error.h"
#include "platform/db/FailureText.h"
#include "platform/db/InsideSqlite.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace db {

// The database file of a connection (empty when it has none).
inline QString fileOf(sqlite3* db) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return QString::fromUtf8(file ? file : "");
}

// The error of a failed call, in the program's words where the file itself failed (failureText).
inline Error sqliteError(sqlite3* db, int rc) {
    return Error(failureText(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), fileOf(db)), rc);
}

class Statement {
public:
    // Prepares the first statement of sql; the text after it is left in tail().
    // Throws Error when it does not compile, or while SQLite is inside the connection's work
    // (InsideSqlite). A blank text prepares nothing (isNull()).
    Statement(sqlite3* db, const QString& sql) : m_db(db) {
        InsideSqlite::refuseWithin(db);
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
        if (rc != SQLITE_OK)
            throw sqliteError(db, rc);
        if (tail)
            m_tail = QString::fromUtf8(tail, int(utf8.constData() + utf8.size() - tail));
    }
    // Takes over a statement prepared earlier.
    Statement(sqlite3* db, sqlite3_stmt* prepared) : m_db(db), m_stmt(prepared) {}
    ~Statement() { sqlite3_finalize(m_stmt); }
    // Gives the statement up without finalizing it.
    sqlite3_stmt* release() {
        sqlite3_stmt* s = m_stmt;
        m_stmt = nullptr;
        return s;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    bool isNull() const { return m_stmt == nullptr; }
    const QString& tail() const { return m_tail; }

    // One step: true when a row is ready, false when done. Throws Error.
    bool step() {
        InsideSqlite::refuseWithin(m_db);
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw sqliteError(m_db, rc);
    }
    void bindText(int i, const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData() ? utf8.constData() : "", int(utf8.size()), SQLITE_TRANSIENT);
    }
    QString text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_tail;
};

} // namespace db
