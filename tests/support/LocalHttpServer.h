#pragma once
// A small HTTP server on 127.0.0.1 for the download tests, served by the test's own
// event loop (the downloads wait in event loops of their own). Each path answers
// with a status and a body; a HEAD answer may announce another length or none; a
// GET may be cut short after half the body. Every request is recorded.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTcpServer;
class QTcpSocket;

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        qint64 headLength = -2; // HEAD's Content-Length: -2 the body's size, -1 none
        bool cutShort = false;  // GET sends half the body, then closes
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    // "http://127.0.0.1:port"
    QString base() const;
    // Sets the answer for a path ("/soft/qimbarro/update.free"). Unknown paths answer 404.
    void set(const QString& path, const Response& r);
    void set(const QString& path, const QByteArray& body) { set(path, Response{200, body}); }
    void remove(const QString& path);
    // Called with method and path when a request arrives, before the answer.
    void onRequest(std::function<void(const QString& method, const QString& path)> f) { m_hook = std::move(f); }

    // "GET /path", "HEAD /path" in arrival order.
    const QStringList& requests() const { return m_requests; }
    QStringList gets() const;
    void clearRequests() { m_requests.clear(); }

private:
    void serve(QTcpSocket* s);
    QTcpServer* m_server;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
    std::function<void(const QString&, const QString&)> m_hook;
};
