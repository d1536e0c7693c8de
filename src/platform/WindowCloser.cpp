#include "platform/WindowCloser.h"

#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kRequest[] = "close\n";
constexpr char kAnswer[] = "closed\n";

// True when the peer of a connected local socket runs as this user: at the server the
// program that asks, at the asking program the server.
bool sameUser(QLocalSocket* s) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

// True while the program that sent a request on s still waits for its answer. One that
// gave up (its wait ran out, or it ended) has closed its end: a request it left behind
// while this program was busy or stopped is not carried out when this program gets to it.
bool askerWaits(QLocalSocket* s) {
    if (s->state() != QLocalSocket::ConnectedState)
        return false;
    pollfd p{int(s->socketDescriptor()), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

// The process id at the end of a program's socket name; 0 for a name without one.
qint64 pidOf(const QString& channel, const QString& name) {
    if (!name.startsWith(channel + u'-'))
        return 0;
    const QStringView digits = QStringView(name).mid(channel.size() + 1);
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    return ok && pid > 0 && digits.front().isDigit() ? pid : 0;
}

// A program's socket of channel that nobody answers on, whose program has ended: it was
// killed before it could remove it.
void removeIfLeft(const QString& channel, const QString& path) {
    const qint64 pid = pidOf(channel, QFileInfo(path).fileName());
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        QLocalServer::removeServer(path);
}
} // namespace

WindowCloseServer::WindowCloseServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    // The socket file is readable and writable by its user only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &WindowCloseServer::accept);
}

WindowCloseServer::~WindowCloseServer() {
    stop();
}

bool WindowCloseServer::listen(const QString& title, std::function<void()> onClose) {
    stop();
    const QString path = WindowCloser::socketOf(WindowCloser::serverName(title), QCoreApplication::applicationPid());
    QLocalSocket s;
    s.connectToServer(path);
    const bool served = s.waitForConnected(200);
    s.abort();
    if (served)
        return false;
    // Nobody answers: a socket left by a killed program that had this process id.
    QLocalServer::removeServer(path);
    m_onClose = std::move(onClose);
    return m_server->listen(path);
}

void WindowCloseServer::stop() {
    if (m_server->isListening())
        m_server->close();
}

bool WindowCloseServer::isListening() const {
    return m_server->isListening();
}

void WindowCloseServer::accept() {
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!sameUser(s)) {
            s->abort();
            continue;
        }
        connect(s, &QLocalSocket::readyRead, this, [this, s] { serve(s); });
        if (s->bytesAvailable() > 0)
            serve(s);
    }
}

void WindowCloseServer::serve(QLocalSocket* s) {
    if (!s->canReadLine())
        return;
    const QByteArray line = s->readLine(64);
    if (line != QByteArrayView(kRequest)) {
        s->abort();
        return;
    }
    if (!askerWaits(s)) {
        s->abort();
        return;
    }
    if (m_onClose)
        m_onClose();
    s->write(kAnswer);
    s->flush();
    s->waitForBytesWritten(1000); // the owner may end right after this
    s->disconnectFromServer();
}

namespace WindowCloser {

QString desktop(const QString& platform, const QProcessEnvironment& env) {
    if (platform == QLatin1String("xcb")) {
        QString display = env.value(QStringLiteral("DISPLAY"));
        // "host:display.screen": the screens of one X display are one desktop.
        const qsizetype colon = display.lastIndexOf(u':');
        const qsizetype dot = display.indexOf(u'.', colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        return QStringLiteral("x11:") + display;
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland:") + env.value(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    return platform;
}

QString desktop() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return desktop(QGuiApplication::platformName(), QProcessEnvironment::systemEnvironment());
}

QString serverName(const QString& title, const QString& desktop, const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // The digest keeps the name short and free of characters a path refuses; no part
    // holds a NUL, so the parts cannot run into each other.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {desktop, canonical, title}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    const QByteArray digest = hash.result().toHex().left(24);
    return QStringLiteral("qimbarro-close-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

QString serverName(const QString& title) {
    return serverName(title, desktop(), ProgramFolder::path());
}

QString socketFolder() {
    return QDir::tempPath();
}

QString socketOf(const QString& channel, qint64 pid) {
    return socketFolder() + u'/' + channel + u'-' + QString::number(pid);
}

QStringList sockets(const QString& title) {
    const QString channel = serverName(title);
    const QDir folder(socketFolder());
    QStringList found;
    for (const QString& name : folder.entryList({channel + u'*'}, QDir::System | QDir::Files | QDir::Hidden)) {
        if (name != channel && pidOf(channel, name) == 0)
            continue;
        const QString path = folder.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid())
            found << path;
    }
    return found;
}

int requestClose(const QString& title, int timeoutMs) {
    WindowCloseRequests requests;
    requests.send(title);
    requests.wait(timeoutMs);
    return requests.handled();
}

} // namespace WindowCloser

WindowCloseRequests::WindowCloseRequests(QObject* parent) : QObject(parent) {}

WindowCloseRequests::~WindowCloseRequests() {
    for (QLocalSocket* s : std::as_const(m_asked)) {
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

void WindowCloseRequests::send(const QString& title) {
    const QString channel = WindowCloser::serverName(title);
    // This program's own socket is not asked: its answer would come from this very loop.
    const QString own = WindowCloser::socketOf(channel, QCoreApplication::applicationPid());
    for (const QString& path : WindowCloser::sockets(title)) {
        if (path == own || m_asked.contains(path))
            continue;
        auto* s = new QLocalSocket;
        m_asked.insert(path, s);
        connect(s, &QLocalSocket::connected, this, [this, s, path] {
            if (!sameUser(s)) {
                drop(path);
                return;
            }
            s->write(kRequest);
            s->flush();
        });
        // The answer is read whenever it comes, before the server hangs up included.
        auto answer = std::make_shared<QByteArray>();
        const auto read = [this, s, path, answer](bool ended) {
            *answer += s->readAll();
            if (!answer->contains('\n') && !ended)
                return;
            if (*answer == QByteArrayView(kAnswer))
                ++m_handled;
            drop(path);
        };
        connect(s, &QLocalSocket::readyRead, this, [read] { read(false); });
        connect(s, &QLocalSocket::disconnected, this, [read] { read(true); });
        connect(s, &QLocalSocket::errorOccurred, this, [this, s, channel, path](QLocalSocket::LocalSocketError e) {
            if (s->state() == QLocalSocket::ConnectedState)
                return; // the hang-up follows as disconnected()
            // Nobody listens there: a socket left by a program that was killed.
            if (e == QLocalSocket::ConnectionRefusedError || e == QLocalSocket::ServerNotFoundError)
                removeIfLeft(channel, path);
            drop(path);
        });
        s->connectToServer(path);
    }
}

void WindowCloseRequests::drop(const QString& path) {
    QLocalSocket* s = m_asked.take(path);
    if (!s)
        return;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
    if (m_asked.isEmpty())
        Q_EMIT settled();
}

bool WindowCloseRequests::wait(int ms) {
    if (m_asked.isEmpty())
        return true;
    QEventLoop loop;
    connect(this, &WindowCloseRequests::settled, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_asked.isEmpty();
}
