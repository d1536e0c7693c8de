#include "core/routines/CashDrawer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Routines {
namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString portPath(const QString& port, const PortMap& map) {
    const QString name = port.trimmed();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().trimmed();
    }
    if (QDir::isAbsolutePath(name))
        return name;
    return {};
}

void writePort(const QString& port, const PortMap& map, const QByteArray& bytes) {
    const QString path = portPath(port, map);
    if (path.isEmpty())
        throw PortError(QStringLiteral("端口 %1 没有设置设备路径。").arg(port), PortError::Stage::Name);

    // No O_CREAT and no O_TRUNC: a missing path is not made and a file is not
    // emptied. Non-blocking for the open only, so a FIFO without a reader or a
    // serial line without carrier does not hang the sale.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw PortError(QStringLiteral("无法打开端口 %1（%2）：%3").arg(port, path, systemError(errno)),
                        PortError::Stage::Open);

    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        ::close(fd);
        throw PortError(QStringLiteral("端口 %1 的路径 %2 不是设备，不能写入。").arg(port, path),
                        PortError::Stage::Open);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            throw PortError(QStringLiteral("写入端口 %1（%2）失败：%3").arg(port, path, systemError(error)),
                            PortError::Stage::Write, done);
        }
        done += n;
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw PortError(QStringLiteral("写入端口 %1（%2）失败：%3").arg(port, path, systemError(errno)),
                        PortError::Stage::Write, bytes.size());
}

void OpenQianxiang(const QString& port, const PortMap& map) {
    static const char pulses[] = {
        '\x1B', 'p', '\x00', '\x3C', '\xFF', '\r', '\n', // ESC p 0 60 255: pin 2, on 120 ms, off 510 ms
        '\x1B', 'p', '\x00', '\x11', '\x08', '\r', '\n', // ESC p 0 17 8: pin 2, on 34 ms, off 16 ms
    };
    writePort(port, map, QByteArray(pulses, sizeof pulses));
}

} // namespace Routines
