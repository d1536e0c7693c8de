#pragma once
// Closing another program's main window by its title. A program that can be asked
// to close serves a local socket named after its window title and the user; another
// program of the same user connects, sends a close request and waits until the
// owner has handled it. Sockets of other users are neither reachable (the socket
// file is the user's alone) nor answered (the peer's user id is checked).
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class WindowCloseServer : public QObject {
    Q_OBJECT
public:
    explicit WindowCloseServer(QObject* parent = nullptr);
    ~WindowCloseServer() override;

    // Serves close requests for title; onClose runs on the event loop for each
    // request of the same user, before the request is answered. False when the
    // name is served by a running program already or cannot be served.
    bool listen(const QString& title, std::function<void()> onClose);
    void stop();
    bool isListening() const;

private:
    void accept();
    void serve(QLocalSocket* s);
    QLocalServer* m_server;
    std::function<void()> m_onClose;
};

namespace WindowCloser {
// The local socket name of a window title for the current user.
QString serverName(const QString& title);
// Whether a program of this user serves the title.
bool exists(const QString& title, int timeoutMs = 1000);
// Sends the close request and waits (up to timeoutMs) until the owner has handled it.
// False when no program serves the title or it did not answer in time.
bool requestClose(const QString& title, int timeoutMs = 5000);
} // namespace WindowCloser
