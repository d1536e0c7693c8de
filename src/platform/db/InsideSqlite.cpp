/*
 * Brings SQLite's progress handler and the file layer's I/O hook together in callWatch, through
 * thread-local state that holds one watch per thread; the destructor clears that state and
 * restores no earlier watch.
 */
#include "platform/db/InsideSqlite.h"

#include "platform/db/FileWrites.h"

#include <sqlite3.h>

namespace db::InsideSqlite {

namespace {

// SQLite instructions between two calls within one statement.
constexpr int kInstructions = 20000;

thread_local sqlite3* t_db = nullptr;
thread_local void (*t_call)() = nullptr;
thread_local bool t_calling = false;

void callWatch() {
    // The call may itself read or write a file through another connection, which leads back here
    // on the same thread.
    if (!t_call || t_calling)
        return;
    t_calling = true;
    try {
        t_call();
    } catch (...) {
        // Nothing may leave through SQLite; the next call tries again.
    }
    t_calling = false;
}

int fromStatement(void*) {
    callWatch();
    // Zero lets the statement go on; any other value would make SQLite interrupt it.
    return 0;
}

} // namespace

Watch::Watch(sqlite3* db, void (*c)()) {
    t_db = db;
    t_call = c;
    if (db)
        sqlite3_progress_handler(db, kInstructions, &fromStatement, nullptr);
    FileWrites::setOnIo(&callWatch);
}

Watch::~Watch() {
    FileWrites::setOnIo(nullptr);
    if (t_db)
        sqlite3_progress_handler(t_db, 0, nullptr, nullptr);
    t_db = nullptr;
    t_call = nullptr;
}

void Watch::closed() {
    t_db = nullptr;
}

void callNow() {
    callWatch();
}

bool within(const sqlite3* db) {
    return t_calling && db && db == t_db;
}

} // namespace db::InsideSqlite
