#include "platform/WindowCloser.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr char kRequest[] = "close\n";
constexpr char kAnswer[] = "closed\n";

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
    if (WindowCloser::exists(title, 200))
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

QString serverName(const QString& title) {
    // The title's digest keeps the name short and free of characters a path refuses.
    const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("qimbarro-close-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

bool exists(const QString& title, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(serverName(title));
    const bool up = s.waitForConnected(timeoutMs);
    s.abort();
    return up;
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
