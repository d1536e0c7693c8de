#include "platform/db/Connection.h"

#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/NumberFormat.h"
#include "platform/Progress.h"
#include "platform/db/FailureText.h"
#include "platform/db/FileWrites.h"
#include "platform/db/InsideSqlite.h"
#include "platform/db/Query.h"
#include "platform/db/RowRanges.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <thread>

namespace db {

namespace {

Connection* s_shared = nullptr;
quint64 s_lastSerial = 0;
Connection::WriteOut s_writeOut;

static_assert(BusyCode == SQLITE_BUSY);

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// now(): the program clock's time in canonical text.
void nowFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, Clock::canonical(Clock::now()));
}

// Date() without arguments: today as "yyyy-MM-dd". SQLite's own date(x, ...) is
// registered for any number of arguments and still answers the calls with some.
void todayFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, Clock::canonical(Clock::today()));
}

// canonicalTime(x): a text holding a date or date-time in another form that reads
// unambiguously (Clock::canonicalText: "2024-05-01 00:00:00", "2024-05-01T08:00:00",
// "2024/5/1") in the canonical form; every other value as it is.
void canonicalTimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const QString canonical = Clock::canonicalText(QString::fromUtf8(p, sqlite3_value_bytes(v)));
        if (!canonical.isEmpty()) {
            resultText(ctx, canonical);
            return;
        }
    }
    sqlite3_result_value(ctx, v);
}

void resultError(sqlite3_context* ctx, const QString& text) {
    const QByteArray message = text.toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

// money(x): x rounded half to even to four decimals, as the binding layer rounds
// what it writes. NULL stays NULL; a text that is not a number is an error, and so
// is a value beyond Currency's range (the statement fails, nothing is written).
void moneyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (n > std::numeric_limits<int64_t>::max() / Currency::Scale ||
            n < std::numeric_limits<int64_t>::min() / Currency::Scale)
            resultError(ctx, CurrencyOverflow::message());
        else
            sqlite3_result_int64(ctx, n);
        return;
    }
    case SQLITE_FLOAT:
        try {
            sqlite3_result_double(ctx, Currency::fromDouble(sqlite3_value_double(v)).toDouble());
        } catch (const CurrencyOverflow&) {
            resultError(ctx, CurrencyOverflow::message());
        }
        return;
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const QString text = p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
        resultError(ctx, QStringLiteral("“%1”不是有效的数值。").arg(text));
    }
    }
}

// numberText(x): a number as the program writes it (formatNumber: 25, not 25.0), so a
// LIKE over an amount matches what the user reads; texts stay as they are, NULL stays NULL.
void numberTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        resultText(ctx, formatNumber(sqlite3_value_double(v)));
        return;
    default:
        sqlite3_result_value(ctx, v);
    }
}

void registerFunctions(sqlite3* db) {
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"now", 0, SQLITE_UTF8, nowFunction},
        {"date", 0, SQLITE_UTF8, todayFunction},
        {"money", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, moneyFunction},
        {"numberText", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, numberTextFunction},
        {"canonicalTime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, canonicalTimeFunction},
    };
    for (const Fn& f : fns) {
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(db, rc);
    }
}

// Rows of a select whose parameters are all texts, read as texts.
std::vector<QStringList> textRows(sqlite3* db, const QString& sql, const QStringList& params = {}) {
    Statement st(db, sql);
    for (int i = 0; i < params.size(); ++i)
        st.bindText(i + 1, params[i]);
    std::vector<QStringList> rows;
    const int n = sqlite3_column_count(st.get());
    while (st.step()) {
        QStringList row;
        for (int c = 0; c < n; ++c)
            row << st.text(c);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

Connection::~Connection() {
    close();
}

void Connection::open(const QString& path, const QString& key, bool create, FileLayer layer) {
    close();
    if (key.isEmpty())
        throw Error(QStringLiteral("数据库密钥为空。"));
    if (!create && !QFileInfo::exists(path))
        throw Error(QStringLiteral("数据库文件“%1”不存在。").arg(path), SQLITE_CANTOPEN);

    sqlite3* handle = nullptr;
    // One thread uses the connection: no per-call locking inside SQLite.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    FileWrites::install();
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags,
                             layer == FileLayer::System ? FileWrites::systemName() : nullptr);
    try {
        if (rc != SQLITE_OK)
            throw sqliteError(handle, rc);
        // The key goes in before anything is read from the file.
        const QByteArray k = key.toUtf8();
        rc = sqlite3_key(handle, k.constData(), int(k.size()));
        if (rc != SQLITE_OK)
            throw sqliteError(handle, rc);
        sqlite3_busy_handler(handle, &Connection::onBusy, this);
        // A wrong key or a damaged file shows on the first read (SQLITE_NOTADB).
        textRows(handle, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        rc = sqlite3_exec(handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(handle, rc);
        registerFunctions(handle);
    } catch (...) {
        sqlite3_close_v2(handle);
        throw;
    }
    m_db = handle;
    m_path = path;
    m_depth = 0;
    m_savepoints = 0;
    m_serial = ++s_lastSerial;
    if (!s_shared)
        s_shared = this;
}

int Connection::onBusy(void* self, int count) {
    auto* c = static_cast<Connection*>(self);
    const bool longWork = Connection::longWork();
    // Within a long operation's transaction the lock waited for is the file's exclusive one,
    // which a page cache spilling to the file wants (it then grows instead) or a commit or a
    // write of the pages, whose callers wait outside SQLite (untilFree).
    if (c->m_waitOutside || (longWork && c->m_depth > 0))
        return 0;
    const BusyClock::time_point now = BusyClock::now();
    if (count == 0) {
        c->m_waitStart = now;
        c->m_waitDeadline = now + std::chrono::milliseconds(c->m_busyLimitMs);
    }
    const BusyClock::time_point deadline = longWork ? c->m_waitDeadline : c->m_runDeadline.value_or(c->m_waitDeadline);
    if (now >= deadline)
        return 0;
    if (longWork)
        Progress::waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - c->m_waitStart).count(), true);
    // Short pauses, so that the file is taken soon after the other program lets go.
    const auto pause =
        std::min<BusyClock::duration>(std::chrono::milliseconds(std::min(count + 1, 20)), deadline - now);
    std::this_thread::sleep_for(pause);
    return 1;
}

Connection::WriteOut Connection::setWriteOut(WriteOut w) {
    return std::exchange(s_writeOut, w);
}

bool Connection::longWork() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && Progress::running();
}

int Connection::untilFree(const std::function<int()>& attempt) {
    requireOpen();
    if (!longWork())
        return attempt();
    std::optional<BusyClock::time_point> since;
    for (;;) {
        m_waitOutside = true;
        int rc;
        try {
            rc = attempt();
        } catch (...) {
            m_waitOutside = false;
            throw;
        }
        m_waitOutside = false;
        const BusyClock::time_point now = BusyClock::now();
        if ((rc & 0xff) != SQLITE_BUSY) {
            if (since)
                Progress::waitOver();
            return rc;
        }
        if (!since)
            since = now;
        const auto limit = std::chrono::milliseconds(m_busyLimitMs);
        if (now - *since >= limit) {
            Progress::waitOver();
            throw Busy(Busy::gaveUpMessage(Progress::operation()));
        }
        Progress::waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - *since).count(), false);
        std::this_thread::sleep_for(
            std::min<BusyClock::duration>(std::chrono::milliseconds(20), *since + limit - BusyClock::now()));
    }
}

void Connection::execUntilFree(const QString& sql) {
    execAttempts(sql, true);
}

qint64 Connection::journalBytes() const {
    return QFileInfo(m_path + QStringLiteral("-journal")).size();
}

void Connection::writeOutPages() {
    requireOpen();
    if (!longWork() || !inTransaction())
        return;
    // What the transaction changed, as its journal holds the pages it replaced: as much as the
    // commit writes in a few tenths of a second is left to it.
    const qint64 journal = journalBytes();
    if (journal < s_writeOut.fromBytes)
        return;
    // Each call sorts every changed page before it writes, a second for some 250,000 on a
    // busy machine: a part writes for what is left of four times partMs after that, and for
    // partMs at least, so that the parts do not multiply the sorting. Within a part the dialog
    // answers from the file's writes (InsideSqlite); between two it counts the MB written.
    const BusyClock::duration least = std::chrono::milliseconds(s_writeOut.partMs);
    BusyClock::duration part = least;
    constexpr qint64 kMB = 1024 * 1024;
    int pageSize = 0;
    {
        Statement st(m_db, QStringLiteral("PRAGMA page_size"));
        if (st.step())
            pageSize = int(sqlite3_column_int(st.get(), 0));
    }
    // The pages to write: those the journal holds but for those SQLite wrote already to make
    // room in the cache (each journal record is a page and its number and checksum).
    const qint64 before = pagesWritten();
    const qint64 pages = std::max<qint64>(journal / (pageSize + 8) - (before - m_pagesAtBegin), 0);
    Progress::step(QStringLiteral("写入数据文件"), std::max<qint64>(pages * pageSize / kMB, 1), QStringLiteral("MB"));
    // The first call also syncs the journal.
    for (bool more = true; more;) {
        const int rc = untilFree([&] {
            FileWrites::Part inPart(part);
            const int flushed = sqlite3_db_cacheflush(m_db);
            more = inPart.refused();
            part = std::max(least, 4 * least - inPart.beforeFirstWrite());
            return more ? SQLITE_OK : flushed;
        });
        if (rc != SQLITE_OK)
            throw sqliteError(m_db, rc);
        Progress::pass((pagesWritten() - before) * pageSize / kMB);
    }
}

qint64 Connection::pagesWritten() const {
    int now = 0, highest = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &now, &highest, 0);
    return now;
}

void Connection::setBusyLimit(int ms) {
    m_busyLimitMs = std::max(ms, 0);
}

void Connection::dropStatements() {
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
}

sqlite3_stmt* Connection::takeStatement(const QString& sql) {
    const auto it = m_statements.find(sql);
    if (it == m_statements.end())
        return nullptr;
    sqlite3_stmt* stmt = it->second;
    m_statements.erase(it);
    return stmt;
}

void Connection::giveBackStatement(const QString& sql, sqlite3_stmt* stmt) {
    if (!stmt)
        return;
    if (!m_db || m_statements.count(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Statement texts built with values in them would grow the cache without end.
    if (m_statements.size() >= 512)
        dropStatements();
    m_statements.emplace(sql, stmt);
}

void Connection::close() {
    if (s_shared == this)
        s_shared = nullptr;
    if (!m_db)
        return;
    // Each drop removes its read from the list.
    while (!m_pendingReads.empty())
        m_pendingReads.back()->dropRead();
    dropStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_serial = 0;
    m_path.clear();
    m_depth = 0;
    m_savepoints = 0;
}

void Connection::requireOpen() const {
    if (!m_db)
        throw Error(QStringLiteral("数据库未打开。"));
}

void Connection::setCacheSize(int kib) {
    requireOpen();
    // A negative cache_size counts KiB, not pages.
    exec(QStringLiteral("PRAGMA cache_size = -%1").arg(std::max(kib, 1)));
}

int Connection::cacheSize() const {
    requireOpen();
    Statement st(m_db, QStringLiteral("PRAGMA cache_size"));
    const qint64 n = st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
    if (n < 0)
        return int(-n);
    Statement size(m_db, QStringLiteral("PRAGMA page_size"));
    return int(n * (size.step() ? sqlite3_column_int64(size.get(), 0) : 1024) / 1024);
}

bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool Connection::endsTransaction(const Error& e) const {
    return isFileFailure(e.code()) || (e.code() & 0xff) == SQLITE_NOMEM || (m_depth > 0 && !inTransaction());
}

void Connection::addPendingRead(PendingRead* r) {
    if (std::find(m_pendingReads.begin(), m_pendingReads.end(), r) == m_pendingReads.end())
        m_pendingReads.push_back(r);
}

void Connection::removePendingRead(PendingRead* r) {
    std::erase(m_pendingReads, r);
}

void Connection::finishReads() {
    // A read that finishes takes itself off the list.
    while (!m_pendingReads.empty()) {
        PendingRead* r = m_pendingReads.back();
        r->finishRead();
        removePendingRead(r);
    }
}

void Connection::exec(const QString& sql) {
    execAttempts(sql, false);
}

void Connection::execAttempts(const QString& sql, bool untilFreeOfOthers) {
    requireOpen();
    InsideSqlite::refuseWithin(m_db);
    finishReads();
    const QByteArray utf8 = sql.toUtf8();
    char* err = nullptr;
    const auto attempt = [&] {
        sqlite3_free(err);
        err = nullptr;
        return sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &err);
    };
    const int rc = untilFreeOfOthers ? untilFree(attempt) : attempt();
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw Error(failureText(rc, message, fileOf(m_db)), rc);
    }
}

int Connection::changes() const {
    requireOpen();
    return sqlite3_changes(m_db);
}

qint64 Connection::lastInsertId() const {
    requireOpen();
    return sqlite3_last_insert_rowid(m_db);
}

QStringList Connection::tables() const {
    requireOpen();
    QStringList names;
    for (const QStringList& row : textRows(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                                "ORDER BY name")))
        names << row[0];
    return names;
}

bool Connection::hasTable(const QString& table) const {
    requireOpen();
    return !textRows(m_db,
                     QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                     {table})
                .empty();
}

std::vector<ColumnInfo> Connection::columns(const QString& table) const {
    requireOpen();
    // PRAGMA takes no parameters: the name goes in quoted.
    std::vector<ColumnInfo> cols;
    for (const QStringList& row : textRows(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)))) {
        // cid, name, type, notnull, dflt_value, pk
        ColumnInfo c;
        c.name = row[1];
        c.type = row[2];
        c.notNull = row[3].toInt() != 0;
        c.defaultValue = row[4];
        c.primaryKey = row[5].toInt() != 0;
        cols.push_back(c);
    }
    return cols;
}

bool Connection::hasColumn(const QString& table, const QString& column) const {
    for (const ColumnInfo& c : columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Connection::checkName(const QString& table, const QString& column) const {
    if (table.isEmpty() || !hasTable(table))
        throw Error(QStringLiteral("表“%1”不存在。").arg(table));
    if (!column.isEmpty() && !hasColumn(table, column))
        throw Error(QStringLiteral("表“%1”中没有字段“%2”。").arg(table, column));
}

void Connection::rebuildTable(const QString& table, const QStringList& columnDefs,
                              const std::vector<CopyColumn>& copy) {
    checkName(table);
    if (columnDefs.isEmpty())
        throw Error(QStringLiteral("表“%1”的新结构没有字段。").arg(table));

    // The old table's own indexes (automatic ones have no SQL) with their columns.
    struct Index {
        QString name, sql;
        QStringList columns;
        bool expression = false;
    };
    std::vector<Index> indexes;
    for (const QStringList& row : textRows(m_db,
                                           QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                                          "AND tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL"),
                                           {table})) {
        Index ix;
        ix.name = row[0];
        ix.sql = row[1];
        Statement info(m_db, QStringLiteral("PRAGMA index_info(%1)").arg(quoteName(row[0])));
        while (info.step()) {
            if (sqlite3_column_type(info.get(), 2) == SQLITE_NULL)
                ix.expression = true;
            else
                ix.columns << info.text(2);
        }
        indexes.push_back(ix);
    }
    // The AUTOINCREMENT counter, so that no ID is given twice after the rebuild.
    QString sequence;
    if (!textRows(m_db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"))
             .empty()) {
        const auto rows =
            textRows(m_db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {table});
        if (!rows.empty())
            sequence = rows.front()[0];
    }

    QString temp = table + QStringLiteral("_重建");
    while (hasTable(temp))
        temp += u'_';

    Transaction tx(this);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(temp), columnDefs.join(QStringLiteral(", "))));
    if (!copy.empty()) {
        QStringList targets, sources;
        for (const CopyColumn& c : copy) {
            targets << quoteName(c.target);
            sources << c.sourceExpr;
        }
        // A range of rows at a time, so that the windows are painted between ranges.
        Query q(this);
        RowRanges::run(q, table,
                       QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE rowid BETWEEN :lo AND :hi")
                           .arg(quoteName(temp), targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")),
                                quoteName(table)),
                       {});
    }
    {
        // The old table's rows live on in the copy: its pages and its indexes' are freed as
        // they are (emptyWhole), where the library would overwrite each (hundreds of MB for a
        // full shop's lots). Its triggers go first, as its DROP would drop them, so that none
        // runs on the rows. The DROPs then free a root page each and delete the schema's rows,
        // both overwritten.
        for (const QStringList& row :
             textRows(m_db,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 "
                                     "COLLATE NOCASE"),
                      {table}))
            exec(QStringLiteral("DROP TRIGGER %1").arg(quoteName(row[0])));
        emptyWhole(table);
        Progress::pass();
        for (const Index& ix : indexes)
            exec(QStringLiteral("DROP INDEX %1").arg(quoteName(ix.name)));
        exec(QStringLiteral("DROP TABLE %1").arg(quoteName(table)));
    }
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(temp), quoteName(table)));

    for (const Index& ix : indexes) {
        bool keep = !ix.expression;
        for (const QString& col : ix.columns)
            keep = keep && hasColumn(table, col);
        if (keep) {
            Progress::pass();
            exec(ix.sql);
        }
    }

    if (!sequence.isEmpty()) {
        const auto sql =
            textRows(m_db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"), {table});
        if (!sql.empty() && sql.front()[0].contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive)) {
            const bool present =
                !textRows(m_db, QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ?1"), {table}).empty();
            textRows(m_db,
                     present
                         ? QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, CAST(?2 AS INTEGER)) "
                                          "WHERE name = ?1")
                         : QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, CAST(?2 AS INTEGER))"),
                     {table, sequence});
        }
    }
    tx.commit();
}

void Connection::rekey(const QString& newKey) {
    requireOpen();
    if (newKey.isEmpty())
        throw Error(QStringLiteral("数据库密钥为空。"));
    if (m_depth > 0)
        throw Error(QStringLiteral("事务进行中，不能更换数据库密钥。"));
    finishReads();
    // Through the C API: the key never stands in statement text.
    const QByteArray k = newKey.toUtf8();
    const int rc = sqlite3_rekey(m_db, k.constData(), int(k.size()));
    if (rc != SQLITE_OK)
        throw sqliteError(m_db, rc);
}

void Connection::emptyWhole(const QString& table) {
    requireOpen();
    const QString del = QStringLiteral("DELETE FROM ") + quoteName(table);
    // SQLite frees the table whole when no trigger runs on its delete and no foreign key is
    // checked; else it deletes row by row, and then secure deletion stays on throughout.
    const auto one = [this](const QString& sql) {
        const std::vector<QStringList> rows = textRows(m_db, sql);
        return !rows.empty() && rows.front().value(0) == u"1";
    };
    const bool whole =
        one(QStringLiteral("PRAGMA secure_delete")) && !one(QStringLiteral("PRAGMA foreign_keys")) &&
        textRows(m_db,
                 QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE "
                                "UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type = 'trigger' AND "
                                "tbl_name = ?1 COLLATE NOCASE"),
                 {table})
            .empty();
    if (whole) {
        exec(QStringLiteral("PRAGMA secure_delete = OFF"));
        try {
            exec(del);
        } catch (...) {
            sqlite3_exec(m_db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
            throw;
        }
        exec(QStringLiteral("PRAGMA secure_delete = ON"));
    }
    // With secure deletion on. After the whole free, this clears the empty roots again, which
    // overwrites each (a page a tree): freed without it, a root that stays in use keeps the
    // rows it held but for its header.
    exec(del);
}

Connection* Connection::shared() {
    return s_shared;
}

void Connection::setShared(Connection* c) {
    s_shared = c;
}

} // namespace db
