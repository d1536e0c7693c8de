#include "platform/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::FileLock(QString path) : m_path(std::move(path)) {}

FileLock::~FileLock() {
    unlock();
}

bool FileLock::tryLock(Mode mode, int waitMs) {
    if (isLocked())
        return m_mode == mode;
    const QByteArray path = QFile::encodeName(m_path);
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const QDeadlineTimer deadline(qMax(waitMs, 0));
    for (;;) {
        // O_CLOEXEC: a program started from here must not hold the lock on after this one.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY); // a lock needs no write access
        if (fd < 0)
            return false;
        int rc;
        do
            rc = ::flock(fd, operation);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            // The path must still name the file locked: a holder that deleted it at its end
            // (an older program's lock file went with it) leaves a file nobody else will look at.
            struct stat locked {
            }, named{};
            if (::fstat(fd, &locked) == 0 && ::stat(path.constData(), &named) == 0 && locked.st_dev == named.st_dev &&
                locked.st_ino == named.st_ino) {
                m_fd = fd;
                m_mode = mode;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK || deadline.hasExpired())
            return false;
        QThread::msleep(qMin<qint64>(20, qMax<qint64>(deadline.remainingTime(), 1)));
    }
}

void FileLock::unlock() {
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the only descriptor of its open file drops the lock
    m_fd = -1;
}
