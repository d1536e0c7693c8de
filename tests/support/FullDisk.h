#pragma once
// A disk that fills up, for the tests of a full data folder. install() puts a file system
// of its own in front of SQLite's default one (it stays the default for the rest of the test
// program and passes everything through); while full, a write that would make a file longer
// fails the way SQLite reports a full disk (SQLITE_FULL, "database or disk is full"), and a
// write inside a file's length still goes through, as on a real full disk. Files opened
// before install() are not affected.
namespace FullDisk {

void install();
void setFull(bool full);

// Full for its lifetime.
struct Filled {
    Filled() { setFull(true); }
    ~Filled() { setFull(false); }
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;
};

} // namespace FullDisk
