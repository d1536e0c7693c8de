#pragma once
// What the benchmark programs share: a program folder with the delivered database and
// the program's windows logged in on it (as the login window leaves them, page cache
// from setup.ini), a prepared statement on the SQLite API for the floors, medians, and
// the peak resident memory of one step.
#include "app/AllForms.h"
#include "core/CoreForms.h"
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/database/DatabaseCreator.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedPrompt.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace bench {

// One prepared statement, reset after each use.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(m_s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& text(int i, const QByteArray& v) {
        sqlite3_bind_text(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& real(int i, double v) {
        sqlite3_bind_double(m_s, i, v);
        return *this;
    }
    Stmt& integer(int i, qint64 v) {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    // One step: true when a row came (its columns are read before reset()).
    bool step() {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return false;
    }
    void run() {
        while (step()) {
        }
        reset();
    }
    // Steps to the end and gives the first column of the first row.
    qint64 scalar() {
        const qint64 v = step() ? columnInt(0) : 0;
        while (step()) {
        }
        reset();
        return v;
    }
    void reset() {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    sqlite3_stmt* get() const { return m_s; }
    double columnReal(int c) const { return sqlite3_column_double(m_s, c); }
    qint64 columnInt(int c) const { return sqlite3_column_int64(m_s, c); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_s = nullptr;
};

// Steps st through at most rows rows (all when negative), reading every column of each as the
// program reads it (a text's bytes, a number's value): a floor's reading of a result.
inline void readRows(Stmt& st, int rows = -1) {
    const int columns = sqlite3_column_count(st.get());
    double sum = 0;
    for (int r = 0; (rows < 0 || r < rows) && st.step(); ++r)
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(st.get(), c) == SQLITE_TEXT)
                sum += sqlite3_column_bytes(st.get(), c);
            else
                sum += sqlite3_column_double(st.get(), c);
    benchmark::DoNotOptimize(sum);
}

inline QByteArray u8(const char* s) {
    return QByteArray(s);
}

// Four letters of product p's pinyin code in the benchmarks' shops; its 助记码 is "SP"
// followed by them.
inline QByteArray letters(int p) {
    QByteArray s(4, 'A');
    for (int i = 3; i >= 0; --i, p /= 26)
        s[i] = char('A' + p % 26);
    return s;
}

// Before the QApplication: offscreen unless a platform is asked for; true for --smoke
// (the build's short run of every benchmark).
inline bool smokeRun(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--smoke")
            return true;
    return false;
}

inline double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double percentile90(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() * 9 / 10];
}

// The process's resident memory in MB now (VmRSS) and at its peak since the last
// resetPeakMemory() (VmHWM).
inline double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}
inline double memoryMb() {
    return statusMb("VmRSS:");
}
inline double peakMemoryMb() {
    return statusMb("VmHWM:");
}
// What earlier steps freed goes back to the system; the peak starts again from now.
inline void resetPeakMemory() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The program on a fresh delivered database: every window registered, the main window's
// connection open with the page cache of setup.ini, logged in as the first user, and a
// scripted prompt that answers what a benchmark scripts. BENCH_CACHE_MB=n runs with
// another page cache in setup.ini than the delivered one.
class Program {
public:
    Program() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        DatabaseCreator::create(dir.path());
        ProgramFolder::set(dir.path());
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        m_previous = Prompt::install(&prompt);
        Forms::reset();
        registerAllForms();
        Forms::setCreationOrder(formCreationOrder());
        main = Forms::get<TForm1>();
        db::Connection& c = main->connection();
        if (const int mb = qEnvironmentVariableIntValue("BENCH_CACHE_MB"); mb > 0) {
            LocalSettings s = LocalSettings::load();
            s.pageCacheMB = mb;
            s.save();
        }
        const LocalSettings settings = LocalSettings::load();
        c.open(DatabaseCreator::databaseFile(dir.path()), settings.databasePassword());
        c.setCacheSize(settings.pageCacheMB * 1024);
        db::Connection::setShared(&c);
        main->TEMPADO->setConnection(&c);
        main->LoginName = QStringLiteral("管理员");
    }
    ~Program() {
        Forms::destroyAll();
        Forms::reset();
        Prompt::install(m_previous);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    db::Connection& connection() { return main->connection(); }
    // The main window's connection opened afresh: the page cache empty, as after a login
    // (whose key derivation this repeats).
    void reopen() {
        db::Connection& c = connection();
        const QString path = c.path().isEmpty() ? DatabaseCreator::databaseFile(dir.path()) : c.path();
        c.close();
        const LocalSettings settings = LocalSettings::load();
        c.open(path, settings.databasePassword());
        c.setCacheSize(settings.pageCacheMB * 1024);
        db::Connection::setShared(&c);
    }
    sqlite3* handle() { return connection().handle(); }

    QTemporaryDir dir;
    ScriptedPrompt prompt;
    TForm1* main = nullptr;

private:
    Prompt* m_previous = nullptr;
};

// A filled database kept between runs in the folder cache, as name.mdb with its setup.ini
// (which holds its key) as name.ini: a benchmark whose fill takes minutes fills once. The
// caller closes the connection before take() or keep() and opens it again after.
struct KeptFill {
    QString db, ini, keptDb, keptIni;
    bool enabled;
    KeptFill(const QString& cache, const QString& name, const QString& db, const QString& ini)
        : db(db), ini(ini), keptDb(cache + u'/' + name + QStringLiteral(".mdb")),
          keptIni(cache + u'/' + name + QStringLiteral(".ini")), enabled(!cache.isEmpty()) {}
    bool kept() const { return enabled && QFile::exists(keptDb) && QFile::exists(keptIni); }
    // The kept files in place of the program's.
    void take() const {
        QFile::remove(db);
        QFile::remove(ini);
        if (!QFile::copy(keptDb, db) || !QFile::copy(keptIni, ini))
            throw std::runtime_error("the cached database could not be copied");
    }
    // The program's files kept for the next run.
    void keep() const {
        QDir().mkpath(QFileInfo(keptDb).absolutePath());
        QFile::remove(keptDb);
        QFile::remove(keptIni);
        if (!QFile::copy(db, keptDb) || !QFile::copy(ini, keptIni))
            throw std::runtime_error("the filled database could not be kept");
    }
};

} // namespace bench
