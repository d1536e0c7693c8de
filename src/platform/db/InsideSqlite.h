#pragma once
// Calls made from inside SQLite while one of its calls works for long: a statement that frees
// a whole table's pages in one step, a rollback that reads a long journal back, a commit's
// syncs. While a Watch lives on the calling thread, its call is made from SQLite's progress
// handler (every few thousand virtual-machine instructions of a statement on the watched
// connection) and from the file layer (each read, write and sync of a database file or journal
// on the thread, FileWrites), never within itself. So a long operation brings its dialog up
// to date and answers the desktop where no statement ends for seconds.
//
// While the call runs nothing may use the watched connection, for SQLite is in the middle of
// its work: a statement on it is refused (refuseWithin throws a busy Error), so that a window
// painted in the call that reads a page of rows reads it again later.
#include "platform/db/Error.h"

struct sqlite3;

namespace db::InsideSqlite {

class Watch {
public:
    Watch(sqlite3* db, void (*call)());
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    // The watched connection was closed meanwhile: it is left alone.
    void closed();
};

// Makes the watch's call now (none: nothing), as from inside SQLite: from a busy handler's wait.
void callNow();

// Whether a watch's call runs now on the calling thread with SQLite inside db.
bool within(const sqlite3* db);

// Throws a busy Error (Busy::waitMessage()) when within(db).
inline void refuseWithin(const sqlite3* db) {
    if (within(db))
        throw Error(Busy::waitMessage(), BusyCode);
}

} // namespace db::InsideSqlite
