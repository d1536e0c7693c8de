// The update program fenlock in a temporary program folder: what its show step does
// with the files it finds, the swap that waits until no main program of the folder holds
// its lock (however many run, in a copy of the folder as in the original, after a kill and
// beside a lock file an older program left), the completion file written only after a
// swap, the close request to every running main program of this program folder and
// desktop (and to none elsewhere), "开始更新" against a server on 127.0.0.1, and the
// window centred on the desktop.
#include "core/LocalSettings.h"
#include "core/update/MainProgramPresence.h"
#include "core/update/UpdateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowCloser.h"
#include "support/LocalHttpServer.h"
#include "support/PromptFixture.h"
#include "support/SigningKey.h"
#include "updater/ExecutableSwap.h"
#include "updater/Tform1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
static void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}

namespace {

// The stand-in main program: this test program started again with QIMBARRO_FAKE_MAIN
// set to a program folder, on the platform of QT_QPA_PLATFORM. It shows itself to the
// update program as the main program does (MainProgramPresence: the lock held for the run
// and the close requests served) and then writes "listening" to its output; asked to
// close, it writes "closing" and ends QIMBARRO_FAKE_LINGER ms later (700 unless set; below
// 0: once a line comes on its input, so that a test sees it still running for as long as it
// checks, however slowly the machine runs).
// With QIMBARRO_FAKE_CHILD set it then starts a program that outlives it (as the main
// program starts the update program) and writes "child" and its process id.
int fakeMain() {
    int argc = 1;
    char name[] = "fake-main";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ProgramFolder::set(qEnvironmentVariable("QIMBARRO_FAKE_MAIN"));
    const int linger =
        qEnvironmentVariableIsSet("QIMBARRO_FAKE_LINGER") ? qEnvironmentVariableIntValue("QIMBARRO_FAKE_LINGER") : 700;
    QSocketNotifier toldToEnd(STDIN_FILENO, QSocketNotifier::Read);
    toldToEnd.setEnabled(false);
    QObject::connect(&toldToEnd, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    MainProgramPresence presence;
    if (!presence.start([&app, &toldToEnd, linger] {
            std::fputs("closing\n", stdout); // before the request is answered
            std::fflush(stdout);
            if (linger < 0)
                toldToEnd.setEnabled(true);
            else
                QTimer::singleShot(linger, &app, &QCoreApplication::quit);
        }))
        return 2;
    if (qEnvironmentVariableIsSet("QIMBARRO_FAKE_CHILD")) {
        qint64 child = 0;
        if (!QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("30")}, {}, &child))
            return 4;
        std::printf("child %lld\n", child);
    }
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(30000, &app, &QCoreApplication::quit); // never outlives the test
    return app.exec();
}
const bool g_isFakeMain = [] {
    if (qEnvironmentVariableIsSet("QIMBARRO_FAKE_MAIN"))
        _exit(fakeMain());
    return false;
}();

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class Fenlock : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(file(QStringLiteral("data")));
        ProgramFolder::set(dir.path());
        // The channel of the test's own folder: no real main program is asked to close.
        title = UpdateFiles::mainTitle();
        LocalSettings s;
        s.updateServer = server.base();
        s.updatePublicKey = key.publicKey();
        s.closeTitles = {title};
        ASSERT_TRUE(s.save());
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 5)));
    }
    void TearDown() override {
        window.reset();
        for (QProcess* p : {&fake, &others[0], &others[1], &others[2]})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        for (const QString& socket : sockets) // those of the programs killed
            QLocalServer::removeServer(socket);
        for (const qint64 pid : children)
            ::kill(pid_t(pid), SIGKILL);
        ProgramFolder::set({});
        PromptFixture::TearDown();
    }
    QString file(const QString& name) const { return dir.path() + u'/' + name; }
    // An executable that records its start in started.txt.
    QByteArray script(const QString& tag) const {
        return QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(tag, file(QStringLiteral("started.txt"))).toUtf8();
    }
    void write(const QString& name, const QByteArray& bytes, bool executable = false) {
        QDir().mkpath(QFileInfo(file(name)).path());
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    // The local package holding the new executable, with its signature (good or not).
    QByteArray localPackage(const QByteArray& exe, bool goodSignature) {
        const QByteArray bytes = TestArchive::package(file(QStringLiteral("最新小店进销存.rar")), exe);
        write(QStringLiteral("最新小店进销存.rar.sig"), key.sign(goodSignature ? bytes : bytes + "x"));
        return bytes;
    }
    // The package on the server, holding the executable exe, with its good signature.
    QByteArray servePackage(const QByteArray& exe) {
        const QByteArray bytes = TestArchive::package(file(QStringLiteral("served.zip")), exe);
        QFile::remove(file(QStringLiteral("served.zip")));
        server.set(kPackagePath, bytes);
        server.set(kPackagePath + QStringLiteral(".sig"), key.sign(bytes));
        return bytes;
    }
    Tform1& show() {
        window = std::make_unique<Tform1>();
        window->FormShow();
        return *window;
    }
    QString started() const { return QString::fromUtf8(readAll(file(QStringLiteral("started.txt")))).trimmed(); }
    bool hasStarted() const {
        return waitFor([this] { return readAll(file(QStringLiteral("started.txt"))).endsWith('\n'); });
    }
    // The staged executable is in place in folder, the completion file written there and
    // the new main program started.
    void expectUpdated(const QString& folder) {
        EXPECT_EQ(readAll(folder + QStringLiteral("/qimbarro")), script(QStringLiteral("new")));
        EXPECT_EQ(readAll(folder + QStringLiteral("/data/UpdateOK.ini")), kUpdateOk);
        ASSERT_TRUE(hasStarted());
        EXPECT_EQ(started(), QStringLiteral("new"));
    }
    // Starts a stand-in main program for folder on platform and waits until it serves
    // close requests. linger: how long it takes to end once asked to close; child: whether
    // it starts a program that outlives it (its process id lands in children).
    void startFakeMain(QProcess& p, const QString& folder, const QString& platform = QStringLiteral("offscreen"),
                       int linger = 700, bool child = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QIMBARRO_FAKE_MAIN"), folder);
        env.insert(QStringLiteral("QIMBARRO_FAKE_LINGER"), QString::number(linger));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (child)
            env.insert(QStringLiteral("QIMBARRO_FAKE_CHILD"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(p.waitForStarted());
        sockets << WindowCloser::socketOf(WindowCloser::serverName(title, WindowCloser::desktop(platform, env), folder),
                                          p.processId());
        if (child) {
            ASSERT_TRUE(waitFor([&p] { return p.canReadLine() || p.state() == QProcess::NotRunning; }));
            const QByteArray line = p.readLine();
            ASSERT_TRUE(line.startsWith("child ")) << line.toStdString() << " exit code " << p.exitCode();
            children << line.mid(6).trimmed().toLongLong();
        }
        ASSERT_TRUE(waitFor([&p] { return p.canReadLine() || p.state() == QProcess::NotRunning; }));
        ASSERT_EQ(p.readLine(), QByteArray("listening\n")) << "exit code " << p.exitCode();
    }
    void startFakeMain() { startFakeMain(fake, dir.path()); }
    // The linger of a stand-in that, asked to close, ends only once endNow() tells it to.
    static constexpr int kUntilTold = -1;
    static void endNow(QProcess& p) { p.write("end\n"); }
    // Whether a main program of folder runs, as its update program sees it.
    static bool runsIn(const QString& folder) {
        const QString before = ProgramFolder::path();
        ProgramFolder::set(folder);
        const bool running = ExecutableSwap::mainProgramRunning();
        ProgramFolder::set(before);
        return running;
    }

    QTemporaryDir dir;
    QString title;
    LocalHttpServer server;
    SigningKey key;
    QProcess fake;
    QProcess others[3];
    QStringList sockets;    // of the stand-in main programs
    QList<qint64> children; // programs they started
    std::unique_ptr<Tform1> window;
    const QByteArray kUpdateOk = QStringLiteral("更新时间：14:30:05\r\n").toUtf8();
    const QString kPackagePath = QStringLiteral("/soft/qimbarro/qimbarro_new.rar");
};

TEST_F(Fenlock, StartStates) {
    const struct {
        const char* what;
        bool updateOk, staged, main, package, goodSignature;
        QString message;
        bool ends;            // the window closed and the main program started
        QByteArray mainAfter; // "" when there is no main executable after
    } cases[] = {
        {"completion file left", true, false, true, false, false,
         QStringLiteral("上次的更新操作未完成，建议先启动软件，等候15秒钟才可以点击[开始更新]."), false, "old"},
        {"staged executable", false, true, true, false, false, {}, true, "new"},
        {"main executable only", false, false, true, false, false, {}, false, "old"},
        {"repair from the package", false, false, false, true, true,
         QStringLiteral("软件修复成功,点确定马上启动软件。"), true, "packaged"},
        {"repair without a package", false, false, false, false, false,
         QStringLiteral("软件修复失败，请手动解压缩[最新小店进销存.rar]文件"), false, ""},
        {"repair from a package of a bad signature", false, false, false, true, false,
         QStringLiteral("软件修复失败，请手动解压缩[最新小店进销存.rar]文件"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(file(name));
        QDir(file(QStringLiteral("update"))).removeRecursively();
        QFile::remove(file(QStringLiteral("data/UpdateOK.ini")));
        const QByteArray earlier = "更新时间：09:00:00\r\n";
        if (c.updateOk)
            write(QStringLiteral("data/UpdateOK.ini"), earlier);
        if (c.staged)
            write(QStringLiteral("update/qimbarro"), script(QStringLiteral("new")), true);
        if (c.main)
            write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
        if (c.package)
            localPackage(script(QStringLiteral("packaged")), c.goodSignature);
        if (!c.message.isEmpty())
            prompt.expectMessage(c.message);

        Tform1& w = show();
        EXPECT_EQ(w.finished(), c.ends);
        EXPECT_EQ(w.Button1->isEnabled(), !c.updateOk);
        EXPECT_EQ(w.Timer1->isActive(), c.updateOk);
        EXPECT_EQ(w.ComboBox1->currentText(), server.base() + QStringLiteral("/soft/qimbarro/qimbarro_new.rar"));
        if (c.mainAfter.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("qimbarro"))));
        else
            EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QString::fromLatin1(c.mainAfter)));
        // The completion file: kept as it was, new only after a swap.
        if (c.updateOk)
            EXPECT_EQ(readAll(file(QStringLiteral("data/UpdateOK.ini"))), earlier);
        else if (c.ends)
            EXPECT_EQ(readAll(file(QStringLiteral("data/UpdateOK.ini"))), kUpdateOk);
        else
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));
        if (c.ends) {
            ASSERT_TRUE(hasStarted());
            EXPECT_EQ(started(), QString::fromLatin1(c.mainAfter));
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("qimbarro.old"))));
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("update/qimbarro"))));
        } else {
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("started.txt"))));
        }
        if (c.updateOk) {
            w.Timer1Timer();
            EXPECT_TRUE(w.Button1->isEnabled());
            EXPECT_FALSE(w.Timer1->isActive());
        }
        window.reset();
    }
}

TEST_F(Fenlock, SwapWaitsForTheRunningMainProgram) {
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    write(QStringLiteral("update/qimbarro"), script(QStringLiteral("new")), true);
    startFakeMain(fake, dir.path(), QStringLiteral("offscreen"), kUntilTold);

    Tform1& w = show();
    // The close request was handled, but the main program still holds its lock.
    EXPECT_FALSE(w.finished());
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_FALSE(w.Panel1->isHidden());
    EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));

    // The main program ends; a retry then swaps and starts the new one.
    endNow(fake);
    ASSERT_TRUE(fake.waitForFinished(10000));
    EXPECT_EQ(fake.exitCode(), 0);
    ASSERT_TRUE(waitFor([&w] { return w.finished(); }));
    EXPECT_GE(w.tries(), 1);
    expectUpdated(dir.path());
}

TEST_F(Fenlock, CloseRequestsReachOnlyTheMainProgramOfTheirFolderAndDesktop) {
    // Folder A: another installation of the same user, beside this one (folder B).
    QTemporaryDir folderA;
    ASSERT_TRUE(folderA.isValid());
    QDir().mkpath(folderA.path() + QStringLiteral("/data"));
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    QProcess& mainA = others[0];
    QProcess& mainB = fake;
    QProcess& otherDesktop = others[1]; // folder B's program on another desktop

    // A main program of B killed outright leaves its socket file; the next one serves anyway.
    startFakeMain(others[2], dir.path());
    const QString killed = sockets.last();
    ::kill(pid_t(others[2].processId()), SIGKILL);
    ASSERT_TRUE(others[2].waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(killed));

    startFakeMain(mainA, folderA.path());
    startFakeMain(mainB, dir.path(), QStringLiteral("offscreen"), kUntilTold);
    startFakeMain(otherDesktop, dir.path(), QStringLiteral("minimal"));

    // fenlock of B closes B only.
    Tform1& w = show();
    EXPECT_FALSE(w.finished());
    endNow(mainB);
    ASSERT_TRUE(mainB.waitForFinished(10000));
    EXPECT_EQ(mainB.exitCode(), 0);
    EXPECT_EQ(mainB.readAllStandardOutput(), QByteArray("closing\n"));
    EXPECT_EQ(mainA.state(), QProcess::Running);

    // A request from A closes A; the program on the other desktop was never asked.
    ProgramFolder::set(folderA.path());
    EXPECT_EQ(WindowCloser::requestClose(title), 1);
    ASSERT_TRUE(mainA.waitForFinished(10000));
    EXPECT_EQ(mainA.readAllStandardOutput(), QByteArray("closing\n"));
    ASSERT_EQ(otherDesktop.state(), QProcess::Running);
    otherDesktop.kill();
    otherDesktop.waitForFinished();
    EXPECT_EQ(otherDesktop.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(WindowCloser::requestClose(title, 500), 0); // nobody left in A
}

TEST(WindowCloserNames, DesktopFolderAndTitleMakeTheName) {
    const struct {
        const char* platform;
        const char* variable;
        const char* value;
        QString desktop;
    } desktops[] = {
        {"xcb", "DISPLAY", ":0", QStringLiteral("x11::0")},
        {"xcb", "DISPLAY", ":0.1", QStringLiteral("x11::0")},
        {"xcb", "DISPLAY", ":1", QStringLiteral("x11::1")},
        {"xcb", "DISPLAY", "localhost:10.0", QStringLiteral("x11:localhost:10")},
        {"wayland", "WAYLAND_DISPLAY", "wayland-1", QStringLiteral("wayland:wayland-1")},
        {"wayland", "XDG_SESSION_TYPE", "wayland", QStringLiteral("wayland:wayland-0")},
        {"offscreen", "DISPLAY", ":0", QStringLiteral("offscreen")},
    };
    for (const auto& c : desktops) {
        SCOPED_TRACE(c.value);
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
        EXPECT_EQ(WindowCloser::desktop(QString::fromLatin1(c.platform), env), c.desktop);
    }
    EXPECT_EQ(WindowCloser::desktop(), QStringLiteral("offscreen"));

    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    QDir().mkpath(a.path() + QStringLiteral("/data"));
    const QString link = b.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(a.path(), link));
    const QString title = QStringLiteral("小店进销存系统");
    const QString name = WindowCloser::serverName(title, QStringLiteral("x11::0"), a.path());
    EXPECT_TRUE(name.startsWith(QStringLiteral("qimbarro-close-%1-").arg(getuid()))) << name.toStdString();
    EXPECT_LE(name.size(), 60);
    // One folder however it is written, on one desktop: one name.
    for (const QString& same : {a.path() + QStringLiteral("/"), a.path() + QStringLiteral("/data/.."), link})
        EXPECT_EQ(WindowCloser::serverName(title, QStringLiteral("x11::0"), same), name) << same.toStdString();
    // Another display, folder or title: another name.
    EXPECT_NE(WindowCloser::serverName(title, QStringLiteral("x11::1"), a.path()), name);
    EXPECT_NE(WindowCloser::serverName(title, QStringLiteral("x11::0"), b.path()), name);
    EXPECT_NE(WindowCloser::serverName(QStringLiteral("fenlock V3.0"), QStringLiteral("x11::0"), a.path()), name);
}

TEST_F(Fenlock, NoCompletionFileWhenTheSwapNeverSucceeds) {
    // After the last try the message names the cause: a main program of the folder that
    // still runs (one that no close request reaches, on another desktop, say), or a rename
    // that failed.
    const struct {
        const char* what;
        bool running;
        QString message;
    } cases[] = {
        {"a main program runs on", true, QStringLiteral("主程序在使用中，请尝试重启电脑，再进行更新。")},
        {"the rename fails", false, QStringLiteral("更新文件改名失败，请在软件目录手动修改[update/qimbarro]的文件名")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(file(QStringLiteral("qimbarro"))).removeRecursively();
        QFile::remove(file(QStringLiteral("qimbarro")));
        if (c.running)
            write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
        else // a folder in the main executable's place takes no file
            write(QStringLiteral("qimbarro/keep"), "kept");
        write(QStringLiteral("update/qimbarro"), script(QStringLiteral("new")), true);
        std::optional<MainProgramPresence> running; // a main program that never ends
        if (c.running) {
            ASSERT_TRUE(running.emplace().start([] {}));
        }

        Tform1& w = show();
        ASSERT_TRUE(w.Timer2->isActive());
        w.Timer2->stop(); // the ticks are driven here
        for (int i = 0; i < Tform1::kMaxTries; ++i)
            w.Timer2Timer();
        EXPECT_FALSE(w.finished());
        prompt.expectMessage(c.message);
        w.Timer2Timer();
        EXPECT_TRUE(w.finished());
        if (c.running)
            EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
        else
            EXPECT_EQ(readAll(file(QStringLiteral("qimbarro/keep"))), QByteArray("kept"));
        EXPECT_EQ(readAll(file(QStringLiteral("update/qimbarro"))), script(QStringLiteral("new")));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("started.txt"))));
        window.reset();
    }
}

TEST_F(Fenlock, AMainProgramThatDoesNotAnswerNeverHoldsTheWindowUp) {
    // A main program of the folder that holds its lock and answers nothing (stopped, as one
    // hung in a long report): the window shows, the tries keep their rhythm and the window
    // serves its events between them. Once it answers it closes and the swap follows.
    for (const bool resumes : {true, false}) {
        SCOPED_TRACE(resumes ? "it resumes" : "it stays hung");
        write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
        write(QStringLiteral("update/qimbarro"), script(QStringLiteral("new")), true);
        QFile::remove(file(QStringLiteral("started.txt")));
        QFile::remove(file(QStringLiteral("data/UpdateOK.ini")));
        startFakeMain();
        ASSERT_EQ(::kill(pid_t(fake.processId()), SIGSTOP), 0);

        // An event of the window's own, due every 50 ms: the longest gap between two.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGap = qMax(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        probe.start(50);
        window = std::make_unique<Tform1>();
        ASSERT_TRUE(window->start());
        Tform1& w = *window;
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Timer2->isActive());
        EXPECT_FALSE(w.Panel1->isHidden());
        ASSERT_TRUE(waitFor([&w] { return w.tries() >= 8; }, 20000)) << w.tries() << " tries";
        EXPECT_LT(longestGap, 2000) << "the window waited on the hung program";
        EXPECT_FALSE(w.finished());
        EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));

        if (resumes) {
            ::kill(pid_t(fake.processId()), SIGCONT);
            ASSERT_TRUE(waitFor([this] { return fake.state() == QProcess::NotRunning; }));
            EXPECT_TRUE(fake.readAllStandardOutput().startsWith("closing\n"));
            ASSERT_TRUE(waitFor([&w] { return w.finished(); }));
            expectUpdated(dir.path());
        } else {
            w.Timer2->stop(); // the remaining tries are driven here
            while (w.tries() < Tform1::kMaxTries)
                w.Timer2Timer();
            prompt.expectMessage(QStringLiteral("主程序在使用中，请尝试重启电脑，再进行更新。"));
            w.Timer2Timer();
            EXPECT_TRUE(w.finished());
            EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("started.txt"))));
            // The update program has given up and ended: the requests it left behind do not
            // close the program when it resumes (what the user entered meanwhile stays);
            // a request from a program that waits for the answer still does.
            window.reset();
            ::kill(pid_t(fake.processId()), SIGCONT);
            EXPECT_EQ(WindowCloser::requestClose(title, 15000), 1);
            ASSERT_TRUE(waitFor([this] { return fake.state() == QProcess::NotRunning; }));
            EXPECT_EQ(fake.readAllStandardOutput(), QByteArray("closing\n"));
        }
        window.reset();
    }
}

TEST_F(Fenlock, StartUpdateDownloadsChecksAndSwaps) {
    const QString path = QStringLiteral("/soft/qimbarro/qimbarro_new.rar");
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    const QByteArray oldPackage = "old package";
    write(QStringLiteral("最新小店进销存.rar"), oldPackage);
    Tform1& w = show();
    ASSERT_FALSE(w.finished());

    // A server file of 22 bytes is no package.
    server.set(path, QByteArray(22, 'x'));
    prompt.expectMessage(QStringLiteral("没有找到更新文件，请稍候再执行更新。"));
    w.Button1Click();
    EXPECT_EQ(w.serverSize(), 22);

    const QByteArray package = TestArchive::package(file(QStringLiteral("served.zip")), script(QStringLiteral("new")));
    QFile::remove(file(QStringLiteral("served.zip")));
    // Bad signature, then a transfer cut short: nothing changes.
    server.set(path, package);
    server.set(path + QStringLiteral(".sig"), key.sign(package + "x"));
    prompt.expectMessage(QStringLiteral("更新文件签名校验失败，已删除下载的文件。"));
    w.Button1Click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("服务器文件大小：") + QString::number(package.size()));
    server.set(path, LocalHttpServer::Response{200, package, -2, true});
    server.set(path + QStringLiteral(".sig"), key.sign(package));
    w.Button1Click();
    EXPECT_TRUE(w.ListBox1->findItems(QStringLiteral("下载出错:"), Qt::MatchStartsWith).size() == 1);
    EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), oldPackage);
    EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("最新小店进销存.rar.part"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));
    EXPECT_FALSE(w.finished());

    // A good package: downloaded, unpacked, swapped, marked, started.
    server.set(path, package);
    w.Button1Click();
    EXPECT_TRUE(w.finished());
    EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), package);
    EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("new")));
    EXPECT_EQ(readAll(file(QStringLiteral("data/UpdateOK.ini"))), kUpdateOk);
    QStringList lines;
    for (int i = 0; i < w.ListBox1->count(); ++i)
        lines << w.ListBox1->item(i)->text();
    for (const char* line : {"开始下载！", "下载完成！", "解压缩完毕！", "请点击启动软件！"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(w.ProgressBar1->value(), w.ProgressBar1->maximum());
    ASSERT_TRUE(hasStarted());
    EXPECT_EQ(started(), QStringLiteral("new"));
}

TEST_F(Fenlock, ACopiedFolderKeepsItsOwnMainProgram) {
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    startFakeMain(fake, dir.path()); // the first program
    // The whole folder copied while it runs, its lock file with it.
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    const QString copy = copies.path() + QStringLiteral("/copy");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), dir.path(), copy}), 0);
    ASSERT_TRUE(QFileInfo::exists(copy + QStringLiteral("/data/qimbarro.lock")));
    EXPECT_FALSE(runsIn(copy)) << "the first program is not seen in the copy";

    QProcess& second = others[0]; // the copy's program
    startFakeMain(second, copy, QStringLiteral("offscreen"), kUntilTold);
    EXPECT_TRUE(runsIn(copy));
    EXPECT_TRUE(runsIn(dir.path()));

    // The first program ends: the copy's program is still seen in the copy, and only there.
    EXPECT_EQ(WindowCloser::requestClose(title), 1);
    ASSERT_TRUE(fake.waitForFinished(10000));
    EXPECT_FALSE(runsIn(dir.path()));
    EXPECT_TRUE(runsIn(copy));
    EXPECT_EQ(second.state(), QProcess::Running);

    // A program of the first folder again; the copy's update program closes the copy's
    // program alone and swaps once that one has ended, while the other one runs on.
    QProcess& third = others[1];
    startFakeMain(third, dir.path());
    ProgramFolder::set(copy);
    QDir().mkpath(copy + QStringLiteral("/update"));
    QFile staged(copy + QStringLiteral("/update/qimbarro"));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.write(script(QStringLiteral("new")));
    staged.close();
    Tform1& w = show();
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(readAll(copy + QStringLiteral("/qimbarro")), script(QStringLiteral("old")));
    endNow(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_TRUE(second.readAllStandardOutput().startsWith("closing\n"));
    ASSERT_TRUE(waitFor([&w] { return w.finished(); }));
    expectUpdated(copy);
    EXPECT_EQ(third.state(), QProcess::Running);
    EXPECT_EQ(third.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
}

TEST_F(Fenlock, EveryMainProgramOfTheFolderIsClosedBeforeTheSwap) {
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    write(QStringLiteral("update/qimbarro"), script(QStringLiteral("new")), true);
    QProcess& second = others[0];
    startFakeMain(fake, dir.path());
    startFakeMain(second, dir.path(), QStringLiteral("offscreen"), kUntilTold); // slow to end: until told

    Tform1& w = show();
    EXPECT_TRUE(w.Timer2->isActive());
    // Both were asked at once; the first has ended, the second still runs: no swap yet.
    ASSERT_TRUE(waitFor([this] { return fake.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(fake.readAllStandardOutput().startsWith("closing\n"));
    ASSERT_EQ(second.state(), QProcess::Running);
    EXPECT_TRUE(second.readAllStandardOutput().startsWith("closing\n"));
    EXPECT_FALSE(w.finished());
    EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));

    endNow(second);
    ASSERT_TRUE(waitFor([&w] { return w.finished(); }));
    ASSERT_TRUE(waitFor([&second] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    expectUpdated(dir.path());
}

TEST_F(Fenlock, AKilledMainProgramStopsNeitherTheNextStartNorTheUpdate) {
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    // Killed outright, with a program it started still running.
    QProcess& killed = others[0];
    startFakeMain(killed, dir.path(), QStringLiteral("offscreen"), 700, true);
    const QString killedSocket = sockets.last();
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished());
    ASSERT_EQ(::kill(pid_t(children.last()), 0), 0) << "the program it started runs on";
    EXPECT_FALSE(runsIn(dir.path()));
    EXPECT_TRUE(WindowCloser::sockets(title).contains(killedSocket));

    // The next start holds the lock and hears the close request; the killed program's
    // socket is passed over and removed.
    startFakeMain(fake, dir.path(), QStringLiteral("offscreen"), kUntilTold);
    EXPECT_TRUE(runsIn(dir.path()));
    write(QStringLiteral("update/qimbarro"), script(QStringLiteral("new")), true);
    Tform1& w = show();
    EXPECT_EQ(WindowCloser::sockets(title), QStringList{sockets.last()});
    endNow(fake);
    ASSERT_TRUE(fake.waitForFinished(10000));
    EXPECT_TRUE(fake.readAllStandardOutput().startsWith("closing\n"));
    ASSERT_TRUE(waitFor([&w] { return w.finished(); }));
    expectUpdated(dir.path());
}

TEST_F(Fenlock, ALockFileLeftByAnOlderMainProgramStopsNothing) {
    // An older main program wrote its process id, name and host into the lock file; a
    // copy of its folder, taken while it ran, carries what names a live program.
    QLockFile held(file(QStringLiteral("held.lock")));
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray ofALiveProgram = readAll(file(QStringLiteral("held.lock")));
    ASSERT_FALSE(ofALiveProgram.isEmpty());
    for (const QByteArray& left : {ofALiveProgram, QByteArray()}) {
        SCOPED_TRACE(left.toStdString());
        write(QStringLiteral("data/qimbarro.lock"), left);
        EXPECT_FALSE(runsIn(dir.path()));
        {
            MainProgramPresence running;
            ASSERT_TRUE(running.start([] {}));
            EXPECT_TRUE(runsIn(dir.path()));
        }
        EXPECT_FALSE(runsIn(dir.path()));
        EXPECT_EQ(readAll(file(QStringLiteral("data/qimbarro.lock"))), left) << "nothing written into it";
    }
}

TEST_F(Fenlock, AnOlderMainProgramStillRunningIsWaitedFor) {
    // An older main program holds its lock file for its run, and removes it at its end.
    auto older = std::make_unique<QLockFile>(file(QStringLiteral("data/qimbarro.lock")));
    ASSERT_TRUE(older->tryLock(0));
    EXPECT_TRUE(runsIn(dir.path()));
    MainProgramPresence running;
    EXPECT_FALSE(running.start([] {})) << "started all the same";
    older.reset();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/qimbarro.lock"))));
    ASSERT_TRUE(waitFor([&running] { return running.holdsLock(); }));
    EXPECT_TRUE(runsIn(dir.path()));
}

TEST_F(Fenlock, TheWindowOpensCentredOnTheDesktop) {
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    window = std::make_unique<Tform1>();
    ASSERT_TRUE(window->start());
    const QRect available = window->screen()->availableGeometry();
    const QRect at = window->geometry();
    ASSERT_LT(at.width(), available.width());
    EXPECT_LE(qAbs(at.center().x() - available.center().x()), 1) << at.x();
    // Its title bar above it counts in: the window lies a little below the middle.
    EXPECT_GT(at.top(), available.top() + (available.height() - at.height()) / 2 - 2) << at.y();
    EXPECT_LT(at.bottom(), available.bottom()) << at.y();
}

// "开始更新" unpacks the downloaded package with an unpacker that fails on its first runs
// (a full disk, say); "启动软件" then unpacks it again: the new program when that works,
// the old one, still in place, when it fails too.
TEST_F(Fenlock, StartAfterAFailedUnpackUnpacksAgain) {
    const QByteArray package = servePackage(script(QStringLiteral("new")));
    // The unpacker: bsdtar, whose extraction fails as many times as the count file says.
    const QString failures = file(QStringLiteral("unpack-failures"));
    write(QStringLiteral("unpack.sh"),
          QStringLiteral("#!/bin/sh\n"
                         "case \" $* \" in *\" -x \"*)\n"
                         "  if [ -e '%1' ]; then\n"
                         "    n=$(( $(cat '%1') - 1 )); if [ $n -le 0 ]; then rm -f '%1'; else echo $n > '%1'; fi\n"
                         "    echo 'No space left on device' >&2; exit 1\n"
                         "  fi;;\n"
                         "esac\n"
                         "exec bsdtar \"$@\"\n")
              .arg(failures)
              .toUtf8(),
          true);
    LocalSettings s = LocalSettings::load();
    s.unpacker = file(QStringLiteral("unpack.sh"));
    ASSERT_TRUE(s.save());

    const struct {
        const char* what;
        int failures;
        QByteArray started;
    } cases[] = {{"the second unpack works", 1, "new"}, {"it fails again", 2, "old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"started.txt", "data/UpdateOK.ini", "最新小店进销存.rar", "最新小店进销存.rar.sig"})
            QFile::remove(file(QString::fromUtf8(name)));
        write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
        write(QStringLiteral("unpack-failures"), QByteArray::number(c.failures));

        Tform1& w = show();
        ASSERT_FALSE(w.finished());
        w.Button1Click();
        ASSERT_FALSE(w.finished());
        ASSERT_EQ(w.ListBox1->item(w.ListBox1->count() - 1)->text(),
                  QStringLiteral("解压缩失败，请点击启动软件，软件将尝试重新解压。"));
        EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), package);
        EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));

        w.Button2Click();
        EXPECT_TRUE(w.finished());
        EXPECT_FALSE(QFileInfo::exists(failures));
        ASSERT_TRUE(hasStarted());
        EXPECT_EQ(started(), QString::fromLatin1(c.started));
        EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QString::fromLatin1(c.started)));
        if (c.started == "new")
            EXPECT_EQ(readAll(file(QStringLiteral("data/UpdateOK.ini"))), kUpdateOk);
        else
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("update/qimbarro"))));
        window.reset();
    }
}

// An unpacker that fails is named in the list by what it says, or by how it ended when it
// says nothing; the program stays as it was.
TEST_F(Fenlock, AFailingUnpackerSaysWhyOrHowItEnded) {
    servePackage(script(QStringLiteral("new")));
    LocalSettings s = LocalSettings::load();
    s.unpacker = file(QStringLiteral("unpack.sh"));
    ASSERT_TRUE(s.save());
    const struct {
        const char* what;
        const char* body;
        const char* line;
    } cases[] = {
        {"a silent failure status", "exit 3", "解压缩失败：解压缩程序退出状态 3"},
        {"killed", "kill -KILL $$", "解压缩失败：解压缩程序异常终止"},
        {"its own words", "echo 'No space left on device' >&2; exit 1", "解压缩失败：No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file(QStringLiteral("最新小店进销存.rar")));
        write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
        write(QStringLiteral("unpack.sh"), QByteArray("#!/bin/sh\n") + c.body + "\n", true);
        Tform1& w = show();
        w.Button1Click();
        const int n = w.ListBox1->count();
        ASSERT_GE(n, 2);
        EXPECT_EQ(w.ListBox1->item(n - 2)->text(), QString::fromUtf8(c.line));
        EXPECT_EQ(w.ListBox1->item(n - 1)->text(), QStringLiteral("解压缩失败，请点击启动软件，软件将尝试重新解压。"));
        EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
        window.reset();
    }
}

// A size the server cannot give, or one that names no package, stops the update with one
// message that says why; nothing is downloaded and no file changes.
TEST_F(Fenlock, AServerSizeThatIsNoPackageSizeStopsWithAMessage) {
    const QString path = kPackagePath;
    write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
    write(QStringLiteral("最新小店进销存.rar"), "old package");
    const QByteArray package = servePackage(script(QStringLiteral("new")));
    const struct {
        const char* what;
        LocalHttpServer::Response answer;
        QString message;
    } cases[] = {
        {"an empty file", {200, package, 0}, QStringLiteral("没有找到更新文件，请稍候再执行更新。")},
        {"no length", {200, package, -1}, QStringLiteral("服务器没有给出文件大小")},
    };
    Tform1& w = show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.set(path, c.answer);
        server.clearRequests();
        prompt.expectMessage(c.message);
        w.Button1Click();
        EXPECT_EQ(prompt.messages().back(), c.message);
        EXPECT_EQ(server.requests(), QStringList{QStringLiteral("HEAD ") + path});
        EXPECT_EQ(w.Label1->text(), QStringLiteral("文件大小："));
        EXPECT_FALSE(w.finished());
    }
    EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), QByteArray("old package"));
    EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("started.txt"))));
}

// "关    闭" while the size is asked, the package or its signature fetched: the window
// closes, the transfer ends as a failed one and nothing more is shown; no file changes.
TEST_F(Fenlock, ClosingDuringATransferEndsItAndSaysNothingMore) {
    const QString path = kPackagePath;
    servePackage(script(QStringLiteral("new")));
    const struct {
        const char* method;
        QString path;
    } cases[] = {{"HEAD", path}, {"GET", path}, {"GET", path + QStringLiteral(".sig")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path.toStdString());
        write(QStringLiteral("qimbarro"), script(QStringLiteral("old")), true);
        write(QStringLiteral("最新小店进销存.rar"), "old package");
        Tform1& w = show();
        ASSERT_FALSE(w.finished());
        bool closed = false;
        server.onRequest([&](const QString& method, const QString& requested) {
            if (method == QLatin1String(c.method) && requested == c.path && !closed) {
                closed = true;
                w.Button3Click();
            }
        });
        w.Button1Click();
        server.onRequest({});
        EXPECT_TRUE(closed);
        EXPECT_TRUE(w.finished());
        EXPECT_TRUE(prompt.shown().empty());
        EXPECT_EQ(readAll(file(QStringLiteral("最新小店进销存.rar"))), QByteArray("old package"));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("最新小店进销存.rar.part"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("最新小店进销存.rar.sig"))));
        EXPECT_EQ(readAll(file(QStringLiteral("qimbarro"))), script(QStringLiteral("old")));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data/UpdateOK.ini"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("started.txt"))));
        window.reset();
    }
}
