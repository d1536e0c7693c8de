#pragma once
// Closing other programs' main windows by their title. A program that can be asked to
// close serves a local socket of its own in the channel of its user, the desktop its
// windows are on, its program folder and its window title: the channel's name followed
// by its process id. Another program of the same user, desktop and folder finds every
// socket of the channel in the socket folder, sends each a close request and waits until
// all of them have handled it. So a request reaches every program beside the sender,
// however many run there, and never one of another installation or another display.
// Sockets of other users are neither reachable (the socket file is the user's alone) nor
// answered nor asked (the peer's user id is checked at both ends); a socket left by a
// program that was killed is passed over and removed.
#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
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
    // request of the same user, before the request is answered, unless its sender has
    // stopped waiting for the answer by then. False when this program serves the title
    // already or it cannot be served.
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
// The name of the channel of a window title for the current user on desktop, in the
// program folder folder (symbolic links resolved): the user id and a digest of the
// rest, short enough for a socket path.
QString serverName(const QString& title, const QString& desktop, const QString& folder);
// The channel for this program's desktop and program folder.
QString serverName(const QString& title);
// The folder that holds the sockets (the temporary folder).
QString socketFolder();
// The socket that the program of process id pid serves in the channel named channel.
QString socketOf(const QString& channel, qint64 pid);
// The sockets of the channel of title found now, as paths: one per program serving it
// (or killed while it did), and the channel's own name where an older program serves it.
QStringList sockets(const QString& title);
// Sends the close request to every program that serves the title and waits (up to
// timeoutMs in all, serving this program's events but the user's input meanwhile) until
// each has handled it; the number of programs that did.
int requestClose(const QString& title, int timeoutMs = 5000);
} // namespace WindowCloser

// Close requests that never block their sender: send() asks and returns at once, the
// answers arrive on the event loop. A program that has not answered yet (it is busy, or
// stopped) is not asked again while its request stands, so asking on every tick of a
// timer opens one connection per program, not one per tick.
class WindowCloseRequests : public QObject {
    Q_OBJECT
public:
    explicit WindowCloseRequests(QObject* parent = nullptr);
    ~WindowCloseRequests() override;

    // Asks every program serving title (beside this one) that has no request outstanding.
    void send(const QString& title);
    // Serves the event loop (without the user's input) until every request sent is
    // answered or dropped, at most ms; true when none is left outstanding.
    bool wait(int ms);
    // Programs that answered that they handled the request, since this object was made.
    int handled() const { return m_handled; }

Q_SIGNALS:
    void settled(); // the last outstanding request was answered or dropped

private:
    void drop(const QString& path);
    QHash<QString, QLocalSocket*> m_asked; // socket path -> its connection
    int m_handled = 0;
};
