#include "platform/WindowCloser.h"

#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr char kRequest[] = "close\n";
constexpr char kAnswer[] = "closed\n";

// Whether a program answers on the local socket name.
bool served(const QString& name, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(name);
    const bool up = s.waitForConnected(timeoutMs);
    s.abort();
    return up;
}

// True when the peer of a connected local socket runs as this user.
bool sameUser(QLocalSocket* s) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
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
    const QString name = WindowCloser::serverName(title);
    if (served(name, 200))
        return false;
    // Nobody answers: a socket file left by a program that ended without closing it.
    QLocalServer::removeServer(name);
    m_onClose = std::move(onClose);
    return m_server->listen(name);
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

bool exists(const QString& title, int timeoutMs) {
    return served(serverName(title), timeoutMs);
}

bool requestClose(const QString& title, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(serverName(title));
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kRequest);
    if (!s.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (!s.waitForReadyRead(timeoutMs))
            break;
        answer += s.readAll();
    }
    s.abort();
    return answer == QByteArrayView(kAnswer);
}

} // namespace WindowCloser
