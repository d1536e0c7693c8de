#pragma once
// The process's connection to the SQLCipher database file.
#include "platform/db/Error.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A read that keeps a statement open between calls (a cursor reading on demand). The
// connection asks it to finish before anything is written, so a write never changes a
// table under a statement that is still stepping, and to let go when it closes.
class PendingRead {
public:
    virtual ~PendingRead() = default;
    virtual void finishRead() = 0; // step to the end now
    virtual void dropRead() = 0;   // the connection closes: finalize, keep nothing
};

struct ColumnInfo {
    QString name;
    QString type; // declared type, as written in CREATE TABLE (without constraints)
    bool notNull = false;
    QString defaultValue;
    bool primaryKey = false;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens path with key as the SQLCipher key (given before anything else is read),
    // rollback journal, the busy wait (busyLimit()), and the program's SQL functions registered.
    // create: make the file when missing (the creation tool only; the program never
    // creates its database). Throws Error when the key is empty, the file is missing
    // (and !create), cannot be opened, or cannot be read with that key.
    // SQL functions on the connection: now() (the program clock, canonical text),
    // Date() (today, "yyyy-MM-dd"; date(x, ...) stays SQLite's), money(x) (x
    // rounded half to even to four decimals; NULL stays NULL; a non-number text is
    // an error), numberText(x) (a number in the program's shortest text, "25" for
    // 25.0; texts and NULL as they are) and canonicalTime(x) (a date or date-time text of
    // another form, Clock::canonicalText, in the canonical form; other values as they
    // are). A DEFAULT (now()) needs them, so every writing connection opens here.
    // layer: the file layer the file is read and written through, the program's (FileWrites)
    // or the system's beneath it (the benchmarks' floors, raw SQLite).
    enum class FileLayer { Program, System };
    void open(const QString& path, const QString& key, bool create = false, FileLayer layer = FileLayer::Program);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    // The number of this open: no other open in this process had it (0 while closed). A
    // figure kept in memory for a database knows by it that the connection is still the one
    // it was read from.
    quint64 serial() const { return m_serial; }

    // How long the connection waits for another program that holds the file (its
    // transaction, or its readers a commit must wait for), in ms: each wait of a read or
    // a single statement, and the whole of a write run by Transaction::run, its retries
    // included. Then the call fails with a busy error (isBusy()).
    // Within a long operation (a Progress on the program's thread) each wait counts from its
    // own start, and no statement of its transaction waits inside SQLite: the waits it has
    // (BEGIN, writing the page cache to the file, COMMIT) are made outside by untilFree.
    static constexpr int DefaultBusyLimitMs = 10000;
    void setBusyLimit(int ms);
    int busyLimit() const { return m_busyLimitMs; }

    // Runs attempt, a call that a busy file leaves without effect (BEGIN, COMMIT, a write of
    // the page cache to the file; it returns SQLite's result), until it does not find the file
    // busy, and returns its result. Within a long operation the waiting is done here, outside
    // SQLite: from the first busy attempt on, the dialog says that the operation waits for
    // another program and the windows paint and answer the desktop between attempts, and past
    // the busy limit Busy is thrown with the operation's give-up message. Else SQLite waits
    // inside, as for any statement.
    int untilFree(const std::function<int()>& attempt);
    // sql run through untilFree; throws Error as exec() does.
    void execUntilFree(const QString& sql);
    // Within a long operation: the changed pages of the page cache go to the file a part of
    // about a second at a time, the windows painted between the parts, so that the
    // commit after it has little to write while it holds the event loop. Nothing when the pages
    // are few (the commit writes them at once) or no long operation runs. Until then another
    // program reads the file as it was; from then on until the commit it cannot.
    void writeOutPages();
    // The journal size (what the transaction changed) from which writeOutPages writes, and
    // the least time each part writes for (a part with SQLite's work before it takes four
    // times that); tests set others. Returns the values it replaces.
    struct WriteOut {
        qint64 fromBytes = 32 * 1024 * 1024;
        int partMs = 750;
    };
    static WriteOut setWriteOut(WriteOut w);
    // Whether a long operation (a Progress) runs on the calling thread.
    static bool longWork();

    // The page cache in KiB (PRAGMA cache_size); SQLite's default is 2,000 KiB.
    void setCacheSize(int kib);
    int cacheSize() const; // KiB

    // Runs statements without parameters (DDL, pragmas). Throws on failure.
    void exec(const QString& sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    qint64 lastInsertId() const;

    // Introspection.
    QStringList tables() const;
    bool hasTable(const QString& table) const;
    std::vector<ColumnInfo> columns(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // Checks that table (and column, when given) exist; throws Error otherwise.
    // Use before a name from a list or a file goes into statement text.
    void checkName(const QString& table, const QString& column = {}) const;

    // Rebuilds a table to a new column list inside a savepoint: creates the new
    // table from columnDefs ("名称 TEXT COLLATE NOCASE", ...), copies the columns
    // named in copy (target column = source expression), drops the old table,
    // renames the new one, and recreates the old table's indexes whose columns
    // still exist; the AUTOINCREMENT counter is kept, so no ID is given twice. Used to
    // change a column's type or drop a column. Inside a transaction it is a savepoint;
    // on failure the table is left as it was.
    struct CopyColumn {
        QString target, sourceExpr;
    };
    void rebuildTable(const QString& table, const QStringList& columnDefs, const std::vector<CopyColumn>& copy);

    // Deletes every row of table in one statement, for rows that live on elsewhere (a rebuilt
    // table's old copy, the tables a clearing empties after its backup). SQLite frees the
    // pages of a table without triggers and of its indexes whole, without visiting the rows;
    // they are left in the file as they are, where the library (built with
    // SQLITE_SECURE_DELETE) overwrites each page freed with zeros, which journals and writes
    // every one. The roots of the table and of its indexes stay in use and are overwritten,
    // as is whatever else the transaction deletes. A table with a trigger is deleted row by
    // row, each row overwritten. Throws Error.
    void emptyWhole(const QString& table);

    // Sets a new key on the open file (SQLCipher rekey through the C API, so the key
    // never stands in statement text). Refused when empty or inside a transaction.
    void rekey(const QString& newKey);

    // Prepared statements kept by their text for Query, so a statement run again is not
    // compiled again. take() hands out the kept statement (nullptr when none; a nested
    // run of the same text then prepares its own); giveBack() resets it and keeps it.
    sqlite3_stmt* takeStatement(const QString& sql);
    void giveBackStatement(const QString& sql, sqlite3_stmt* stmt);

    // Transaction depth (0: none open); used by Transaction.
    int transactionDepth() const { return m_depth; }
    // Inside a transaction (BEGIN without COMMIT or ROLLBACK yet).
    bool inTransaction() const;
    // Whether e, met by a statement of a transaction on this connection, must end the
    // transaction's work rather than be passed over as that statement's own refusal: the file
    // itself failed (isFileFailure: full, read-only, an I/O error, damaged), memory ran out, or
    // SQLite is no longer inside the transaction a Transaction holds open (it rolled the whole
    // back by itself, and each later statement would begin and commit on its own).
    bool endsTransaction(const Error& e) const;

    // Reads with a statement left open; finishReads() steps each to its end (every write
    // calls it first).
    void addPendingRead(PendingRead* r);
    void removePendingRead(PendingRead* r);
    void finishReads();

    // The process's connection, set by the first open(); queries made without a
    // connection use it.
    static Connection* shared();
    static void setShared(Connection* c);

private:
    friend class Transaction;
    using BusyClock = std::chrono::steady_clock;
    // SQLite's busy handler: waits on while the wait's (or the running write's) deadline
    // has not passed.
    static int onBusy(void* self, int count);
    void requireOpen() const;
    qint64 journalBytes() const;
    // exec(), through untilFree when untilFreeOfOthers.
    void execAttempts(const QString& sql, bool untilFreeOfOthers);
    // The pages written to the file since the connection opened.
    qint64 pagesWritten() const;
    void dropStatements();
    sqlite3* m_db = nullptr;
    QString m_path;
    std::unordered_map<QString, sqlite3_stmt*> m_statements;
    std::vector<PendingRead*> m_pendingReads;
    int m_depth = 0;
    int m_savepoints = 0;
    quint64 m_serial = 0;
    int m_busyLimitMs = DefaultBusyLimitMs;
    bool m_waitOutside = false; // untilFree's attempt: SQLite does not wait
    BusyClock::time_point m_waitStart;
    qint64 m_pagesAtBegin = 0; // pagesWritten() as the outermost transaction began
    BusyClock::time_point m_waitDeadline;
    std::optional<BusyClock::time_point> m_runDeadline; // set by Transaction::run
};

// Quotes a program-chosen name for statement text: "名称" with inner quotes doubled.
QString quoteName(const QString& name);

} // namespace db
