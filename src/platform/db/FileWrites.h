#pragma once
// The file system layer (VFS) every connection opens its database through: the system's
// own, but for three things. While a Part lives on a thread, the writes of database pages
// (but the first page, which holds the file's header) are refused as though the file were
// busy, nothing written, once the part's time has passed since its first write.
// sqlite3_db_cacheflush then stops there: the pages written before are clean, the rest stay
// in the page cache for the next call. So a long write's changed pages go to the file a part
// at a time, with the windows painted between the parts, where one call would write them all.
// A database file or journal is synced every 32 MB written to it, so that no later sync of it
// is long. And a call set by setOnIo is made at each read, write and sync.
#include <chrono>

namespace db::FileWrites {

// Makes the layer the default one, over the one that was (once; a layer made the default
// later passes to this one in turn).
void install();

// A call made at each read, write and sync of a database or journal file on the calling
// thread (none: nothing is called), so that a long operation answers also while SQLite is in
// work that runs no statement (a rollback that reads a long journal back): InsideSqlite.
void setOnIo(void (*call)());

class Part {
public:
    explicit Part(std::chrono::steady_clock::duration length);
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    // Whether a write was refused.
    bool refused() const;
    // The time from the part's start to its first write (to now when it wrote nothing).
    std::chrono::steady_clock::duration beforeFirstWrite() const;
};

} // namespace db::FileWrites
