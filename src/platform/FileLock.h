#pragma once
// An advisory lock of the operating system on a file (flock). It lives on an open
// descriptor: the OS drops it when the holder ends by any path, a kill included, and it
// is neither written into the file nor carried by a copy of it, so what the file holds
// (nothing, or what an older program wrote there) never makes it look held. Shared locks
// coexist; an exclusive one excludes every other, in this process too. Programs started
// by the holder do not inherit it.
#include <QString>

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, creating the file (not its folder) when it is missing; while another
    // holder is in the way, tries again until waitMs have passed. False when it is still
    // held against mode or the file cannot be opened. A lock already held is kept as it is:
    // true when it is of mode.
    bool tryLock(Mode mode, int waitMs = 0);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    Mode m_mode = Mode::Shared;
};
