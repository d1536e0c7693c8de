/*
 * Answers HTTP requests from a table of paths, with one request per connection. Each new socket is
 * tied to serve, which collects bytes until the header is complete, records the request, runs the
 * hook and writes the answer set for the path. Everything runs on Qt signals, so an event loop
 * must be running for an answer to go out.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

LocalHttpServer::LocalHttpServer() : m_server(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, which base() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

QString LocalHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void LocalHttpServer::set(const QString& path, const Response& r) {
    m_routes.insert(path, r);
}

void LocalHttpServer::remove(const QString& path) {
    m_routes.remove(path);
}

QStringList LocalHttpServer::gets() const {
    QStringList out;
    for (const QString& r : m_requests)
        if (r.startsWith(QLatin1String("GET ")))
            out << r.mid(4);
    return out;
}

void LocalHttpServer::serve(QTcpSocket* s) {
    // A header may arrive in several pieces, so the unfinished part is kept as a property of its
    // own socket until the blank line is there.
    QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        s->setProperty("buffer", buffer);
        return;
    }
    s->setProperty("buffer", QByteArray());
    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(first.value(0));
    // Paths are recorded and looked up decoded: "/a%20b" matches a route set as "/a b".
    const QString path = QUrl::fromPercentEncoding(first.value(1));
    m_requests << method + u' ' + path;
    // The hook runs before the lookup, so a route it sets or removes already applies to this
    // request.
    if (m_hook)
        m_hook(method, path);

    const auto it = m_routes.constFind(path);
    const Response r = it != m_routes.cend() ? *it : Response{404, "not found"};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
    head += "Connection: close\r\nContent-Type: application/octet-stream\r\n";
    const bool isHead = method == QLatin1String("HEAD");
    // Without a headLength of its own a HEAD announces the body's size, and -1 leaves the line
    // out. A GET cut short still announces the full size: for 10 bytes it says 10 and sends 5.
    const qint64 length = isHead && r.headLength != -2 ? r.headLength : r.body.size();
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "\r\n";
    s->write(head);
    if (!isHead)
        s->write(r.cutShort ? r.body.left(r.body.size() / 2) : r.body);
    s->flush();
    // Qt closes the socket only after the bytes still waiting have been written.
    s->disconnectFromHost();
}
