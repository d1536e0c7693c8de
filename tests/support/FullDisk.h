#pragma once
// A disk that fills up or is mounted read-only, for the tests of a data folder that cannot
// be written. install() puts a file system of its own in front of SQLite's default one (it
// stays the default for the rest of the test program and passes everything through). While
// full, a write that would make a file longer fails the way SQLite reports a full disk
// (SQLITE_FULL, "database or disk is full"), and a write inside a file's length still goes
// through, as on a real full disk. While read-only, a database file is opened read-only, as
// SQLite opens one on a read-only mount (its writes then fail with SQLITE_READONLY), and no
// journal can be made beside it; files already open keep what they were opened for. Files opened before install() are
// not affected.
namespace FullDisk {

void install();
void setFull(bool full);
void setReadOnly(bool readOnly);

// Full for its lifetime.
struct Filled {
    Filled() { setFull(true); }
    ~Filled() { setFull(false); }
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;
};

} // namespace FullDisk
