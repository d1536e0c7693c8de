#pragma once
// The file system layer (VFS) every connection opens its database through: the system's
// own, but for one thing. While a Part lives on a thread, the writes of database pages (but
// the first page, which holds the file's header) are refused as though the file were busy,
// nothing written, once the part's time has passed since its first write.
// sqlite3_db_cacheflush then stops there: the pages written before are clean, the rest stay
// in the page cache for the next call. So a long write's changed pages go to the file a part
// at a time, with the windows painted between the parts, where one call would write them all.
#include <chrono>

namespace db::FileWrites {

// Makes the layer the default one, over the one that was (once; a layer made the default
// later passes to this one in turn).
void install();

class Part {
public:
    explicit Part(std::chrono::steady_clock::duration length);
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    // Whether a write was refused.
    bool refused() const;
};

} // namespace db::FileWrites
