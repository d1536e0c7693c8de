/*
 * Puts a layer between SQLite and its default file system that can act as a full disk or a
 * read-only mount. install() registers it as the default, and files opened through it carry our
 * method table, which hands each call on to the wrapped file. Two switches change the answers: the
 * full one is looked at on each write, the read-only one only when a file is opened.
 */
#include "FullDisk.h"

#include <atomic>
#include <sqlite3.h>

namespace FullDisk {
namespace {

// Atomic, so a test may turn a switch while another thread is using a database.
std::atomic<bool> g_full{false};
std::atomic<bool> g_readOnly{false};
sqlite3_vfs* g_real = nullptr; // the file system wrapped
// Static because SQLite keeps the pointer it is given at registration.
sqlite3_vfs g_vfs;

// A file of ours: the methods below, then the wrapped file system's own file.
struct File {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file, and the casts
    // between the two rely on both starting at the same address.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}
const sqlite3_io_methods& methods(sqlite3_file* f) {
    return *real(f)->pMethods;
}

int fileClose(sqlite3_file* f) {
    return methods(f).xClose(real(f));
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return methods(f).xRead(real(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (g_full) {
        sqlite3_int64 size = 0;
        const int rc = methods(f).xFileSize(real(f), &size);
        if (rc != SQLITE_OK)
            return rc;
        // Only growth is refused. In a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192
        // and are written; at offset 8192 they would end at 12288 and get SQLITE_FULL. Space
        // already taken can be overwritten, as on a real full disk.
        if (offset + amount > size)
            return SQLITE_FULL; // what SQLite's own file system answers to ENOSPC
    }
    return methods(f).xWrite(real(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return methods(f).xTruncate(real(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    return methods(f).xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return methods(f).xFileSize(real(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return methods(f).xLock(real(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return methods(f).xUnlock(real(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return methods(f).xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return methods(f).xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return methods(f).xSectorSize(real(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return methods(f).xDeviceCharacteristics(real(f));
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // The shared memory methods exist only from version 2 of the wrapped table, and fetch and
    // unfetch from version 3, so the version is checked before the pointer is used.
    return methods(f).iVersion >= 2 ? methods(f).xShmMap(real(f), region, size, extend, out) : SQLITE_IOERR;
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return methods(f).iVersion >= 2 ? methods(f).xShmLock(real(f), offset, n, flags) : SQLITE_IOERR;
}
void fileShmBarrier(sqlite3_file* f) {
    if (methods(f).iVersion >= 2)
        methods(f).xShmBarrier(real(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return methods(f).iVersion >= 2 ? methods(f).xShmUnmap(real(f), deleteFlag) : SQLITE_OK;
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    // A null page with SQLITE_OK means that no mapping is to be had, and SQLite then reads through
    // xRead.
    if (methods(f).iVersion >= 3)
        return methods(f).xFetch(real(f), offset, amount, out);
    *out = nullptr;
    return SQLITE_OK;
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return methods(f).iVersion >= 3 ? methods(f).xUnfetch(real(f), offset, p) : SQLITE_OK;
}

const sqlite3_io_methods g_methods = {3,
                                      fileClose,
                                      fileRead,
                                      fileWrite,
                                      fileTruncate,
                                      fileSync,
                                      fileSize,
                                      fileLock,
                                      fileUnlock,
                                      fileCheckReservedLock,
                                      fileControl,
                                      fileSectorSize,
                                      fileDeviceCharacteristics,
                                      fileShmMap,
                                      fileShmLock,
                                      fileShmBarrier,
                                      fileShmUnmap,
                                      fileFetch,
                                      fileUnfetch};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // The wrapped file lies right behind ours in the one block SQLite allocates, for which
    // install() enlarges szOsFile.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the
    // wrapped file is open.
    file->base.pMethods = nullptr;
    if (g_readOnly && (flags & SQLITE_OPEN_READWRITE)) {
        // SQLite's own file system, refused a writable open by a read-only mount, opens a
        // database file read-only; a journal beside it it cannot make at all (temporary
        // files live elsewhere).
        if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_MASTER_JOURNAL | SQLITE_OPEN_WAL))
            return SQLITE_CANTOPEN;
        if (flags & SQLITE_OPEN_MAIN_DB)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    // The wrapped system is passed its own structure, not ours, and reports the flags it really
    // used through outFlags, so SQLite learns of a read-only open.
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &g_methods : nullptr;
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_real->xDelete(g_real, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}

} // namespace

void install() {
    // A second call must do nothing: the default would by then be g_vfs itself, and wrapping it
    // would make each open call itself without end.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    // Everything else (randomness, sleep, time, libraries) is the wrapped one's, which reads
    // only its own data (pAppData, kept) from the structure.
    g_vfs = *g_real;
    g_vfs.zName = "fulldisk";
    g_vfs.pNext = nullptr;
    // Room for our File and the wrapped one behind it; with less, the wrapped system would write
    // past the block.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    // The 1 makes it the default, so databases opened from now on without naming a file system go
    // through it; connections already open keep theirs.
    sqlite3_vfs_register(&g_vfs, 1);
}

void setFull(bool full) {
    g_full = full;
}

// Files already open stay writable; a test must open the database after this call to meet the
// read-only mount.
void setReadOnly(bool readOnly) {
    g_readOnly = readOnly;
}

} // namespace FullDisk
