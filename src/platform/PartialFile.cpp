#include "platform/PartialFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Whether fd is still the file at path (not one removed and made anew there).
bool isFileAt(int fd, const QString& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(encoded(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

PartialFile::PartialFile(const QString& path) : m_path(path) {
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // Another program's removeIfLeftover() may have taken it between the two calls.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isFileAt(fd, path))
        m_fd = fd;
    else
        ::close(fd);
}

PartialFile::~PartialFile() {
    if (m_fd < 0)
        return;
    if (!m_published)
        ::unlink(encoded(m_path).constData());
    ::close(m_fd);
}

bool PartialFile::publish(const QString& target, bool replace) {
    const QByteArray from = encoded(m_path), to = encoded(target);
    bool ok = false;
    if (replace) {
        ok = ::rename(from.constData(), to.constData()) == 0;
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        ok = true;
    } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        // A file system without that rename: a second link fails as well when target exists.
        ok = ::link(from.constData(), to.constData()) == 0;
        if (ok)
            ::unlink(from.constData());
    }
    if (!ok)
        return false;
    m_published = true;
    // The rename itself on disk, so that it survives a power cut too.
    const int dir = ::open(encoded(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool PartialFile::removeIfLeftover(const QString& path, const std::function<bool(int fd)>& isLeftover) {
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         isFileAt(fd, path) && (!isLeftover || isLeftover(fd)) &&
                         ::unlink(encoded(path).constData()) == 0;
    ::close(fd);
    return removed;
}
