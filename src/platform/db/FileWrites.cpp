#include "platform/db/FileWrites.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace db::FileWrites {

namespace {

using Clock = std::chrono::steady_clock;

// The bytes written to a database file or journal after which it is synced.
constexpr sqlite3_int64 kSyncBytes = 32 * 1024 * 1024;

// The length of this thread's part (none: every write goes through), when its first page was
// written, and whether a write was refused.
thread_local std::optional<Clock::duration> t_length;
thread_local Clock::time_point t_start;
thread_local std::optional<Clock::time_point> t_firstWrite;
thread_local bool t_refused = false;
thread_local void (*t_onIo)() = nullptr;

void onIo() {
    if (t_onIo)
        t_onIo();
}

sqlite3_vfs* g_system = nullptr; // the system's layer this one passes everything to
sqlite3_vfs g_vfs;

// A file of this layer: the system's file follows it in the same allocation.
struct File {
    sqlite3_file base;
    bool database;              // the main database file (its pages may be refused)
    bool journal;               // the main database's rollback journal
    sqlite3_int64 unsynced = 0; // bytes written to either since its last sync
    sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* fileOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}
const sqlite3_io_methods* systemMethods(sqlite3_file* f) {
    return fileOf(f)->system()->pMethods;
}

int xClose(sqlite3_file* f) {
    sqlite3_file* s = fileOf(f)->system();
    const int rc = s->pMethods ? s->pMethods->xClose(s) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    onIo();
    return systemMethods(f)->xRead(fileOf(f)->system(), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    onIo();
    if (fileOf(f)->database && t_length && at > 0) {
        const Clock::time_point now = Clock::now();
        if (!t_firstWrite)
            t_firstWrite = now;
        else if (now - *t_firstWrite >= *t_length) {
            t_refused = true;
            return SQLITE_BUSY;
        }
    }
    const int rc = systemMethods(f)->xWrite(fileOf(f)->system(), p, n, at);
    // A long transaction's journal and database file are synced as they are written, so that
    // the syncs SQLite makes (of the journal before it writes the first page to the database,
    // in a statement that needs room in the cache or as the commit begins, and of the file as
    // the commit ends) have little left to write: hundreds of MB took more than a second. An
    // extra sync only makes what was written safe sooner.
    File* file = fileOf(f);
    if (rc == SQLITE_OK && (file->journal || file->database) && (file->unsynced += n) >= kSyncBytes) {
        file->unsynced = 0;
        return systemMethods(f)->xSync(file->system(), SQLITE_SYNC_NORMAL);
    }
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return systemMethods(f)->xTruncate(fileOf(f)->system(), size);
}
int xSync(sqlite3_file* f, int flags) {
    onIo();
    fileOf(f)->unsynced = 0;
    return systemMethods(f)->xSync(fileOf(f)->system(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return systemMethods(f)->xFileSize(fileOf(f)->system(), size);
}
int xLock(sqlite3_file* f, int level) {
    return systemMethods(f)->xLock(fileOf(f)->system(), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return systemMethods(f)->xUnlock(fileOf(f)->system(), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return systemMethods(f)->xCheckReservedLock(fileOf(f)->system(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return systemMethods(f)->xFileControl(fileOf(f)->system(), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return systemMethods(f)->xSectorSize(fileOf(f)->system());
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return systemMethods(f)->xDeviceCharacteristics(fileOf(f)->system());
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    return systemMethods(f)->xShmMap(fileOf(f)->system(), page, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return systemMethods(f)->xShmLock(fileOf(f)->system(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    systemMethods(f)->xShmBarrier(fileOf(f)->system());
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return systemMethods(f)->xShmUnmap(fileOf(f)->system(), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
    return systemMethods(f)->xFetch(fileOf(f)->system(), at, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return systemMethods(f)->xUnfetch(fileOf(f)->system(), at, p);
}

// The methods of this layer's files, one set for each version the system's files have.
const sqlite3_io_methods* methodsFor(int version) {
    static sqlite3_io_methods methods[3];
    static std::once_flag made;
    std::call_once(made, [] {
        for (int v = 1; v <= 3; ++v) {
            sqlite3_io_methods& m = methods[v - 1];
            m = {};
            m.iVersion = v;
            m.xClose = xClose;
            m.xRead = xRead;
            m.xWrite = xWrite;
            m.xTruncate = xTruncate;
            m.xSync = xSync;
            m.xFileSize = xFileSize;
            m.xLock = xLock;
            m.xUnlock = xUnlock;
            m.xCheckReservedLock = xCheckReservedLock;
            m.xFileControl = xFileControl;
            m.xSectorSize = xSectorSize;
            m.xDeviceCharacteristics = xDeviceCharacteristics;
            if (v >= 2) {
                m.xShmMap = xShmMap;
                m.xShmLock = xShmLock;
                m.xShmBarrier = xShmBarrier;
                m.xShmUnmap = xShmUnmap;
            }
            if (v >= 3) {
                m.xFetch = xFetch;
                m.xUnfetch = xUnfetch;
            }
        }
    });
    return &methods[std::clamp(version, 1, 3) - 1];
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = fileOf(f);
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    file->unsynced = 0;
    sqlite3_file* s = file->system();
    s->pMethods = nullptr;
    const int rc = g_system->xOpen(g_system, name, s, flags, outFlags);
    // A file the system could not open has no methods, so that SQLite closes nothing.
    f->pMethods = s->pMethods ? methodsFor(s->pMethods->iVersion) : nullptr;
    return rc;
}

} // namespace

void install() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        g_system = sqlite3_vfs_find(nullptr);
        // Everything but the opening of files is the system's, whose functions read only their
        // own data (pAppData, kept) from the structure.
        g_vfs = *g_system;
        g_vfs.pNext = nullptr;
        g_vfs.szOsFile = int(sizeof(File)) + g_system->szOsFile;
        g_vfs.zName = "qimbarro";
        g_vfs.xOpen = xOpen;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

const char* systemName() {
    return g_system ? g_system->zName : nullptr;
}

void setOnIo(void (*call)()) {
    t_onIo = call;
}

Part::Part(std::chrono::steady_clock::duration length) {
    t_length = length;
    t_start = Clock::now();
    t_firstWrite.reset();
    t_refused = false;
}

Part::~Part() {
    t_length.reset();
}

bool Part::refused() const {
    return t_refused;
}

Clock::duration Part::beforeFirstWrite() const {
    return t_firstWrite.value_or(Clock::now()) - t_start;
}

} // namespace db::FileWrites
