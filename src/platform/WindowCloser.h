#pragma once
// Closing another program's main window by its title. A program that can be asked
// to close serves a local socket named after the user, the desktop its windows are
// on, its program folder and its window title; another program of the same user,
// desktop and folder connects, sends a close request and waits until the owner has
// handled it. So a request reaches the program beside the sender only, never the
// one of another installation or another display. Sockets of other users are
// neither reachable (the socket file is the user's alone) nor answered (the peer's
// user id is checked).
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class WindowCloseServer : public QObject {
    Q_OBJECT
public:
    explicit WindowCloseServer(QObject* parent = nullptr);
    ~WindowCloseServer() override;

    // Serves close requests for title (on this program's desktop, in its program
    // folder as it is at this call); onClose runs on the event loop for each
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
// The desktop of a program running on the Qt platform named platform with the
// environment env: "x11:" and the X display name without its screen number (":0.0"
// and ":0" are one desktop), "wayland:" and the Wayland display name, or the name of
// a platform that shows no desktop ("offscreen", "minimal"). Empty without a platform.
QString desktop(const QString& platform, const QProcessEnvironment& env);
// The desktop of this program: empty when it runs no QGuiApplication.
QString desktop();
// The local socket name of a window title for the current user on desktop, in the
// program folder folder (symbolic links resolved): the user id and a digest of the
// rest, short enough for a socket path.
QString serverName(const QString& title, const QString& desktop, const QString& folder);
// The name for this program's desktop and program folder.
QString serverName(const QString& title);
// Whether a program of this user, desktop and program folder serves the title.
bool exists(const QString& title, int timeoutMs = 1000);
// Sends the close request and waits (up to timeoutMs) until the owner has handled it.
// False when no program serves the title or it did not answer in time.
bool requestClose(const QString& title, int timeoutMs = 5000);
} // namespace WindowCloser
