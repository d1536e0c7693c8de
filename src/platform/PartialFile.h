#pragma once
// A file written beside its target under a name of its own, and given the target's name only
// once whole and on disk: at any moment a kill leaves under the target either what was there
// or the whole file. The partial file is made new and held by an OS lock (flock) while it is
// written, until it is renamed or removed, so that another program's removeIfLeftover() leaves
// it alone; the lock goes with the process, so the partial file of a writer killed midway is
// free to remove.
#include <QString>
#include <functional>

class PartialFile {
public:
    // Makes the file at path, which must name none; held() is false when it cannot (a running
    // writer's file is there, or the folder cannot be written).
    explicit PartialFile(const QString& path);
    // Removes the file unless it was published.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool held() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }

    // Gives the whole file target's name: over an existing file when replace (at once: no moment
    // without either), else only when target names no file. The rename is synced to disk with
    // the folder; the file's own bytes are the caller's to sync first.
    bool publish(const QString& target, bool replace);

    // Removes the file at path when no running writer holds it and, when given, isLeftover says
    // it is one (it is handed the file opened for reading, under the lock). True when removed.
    static bool removeIfLeftover(const QString& path, const std::function<bool(int fd)>& isLeftover = {});

private:
    QString m_path;
    int m_fd = -1;
    bool m_published = false;
};
