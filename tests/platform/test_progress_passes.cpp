// What runs in a long operation's event passes: clicks, keys and shortcuts aimed at the windows
// behind its dialog, made during any kind of pass, never act (not then, not once the dialog has
// gone); posted work waits out a pass from inside SQLite (a statement, a rollback) for the next
// pass between statements or the operation's end, so it never joins a failing transaction, never
// starts a loop of its own inside a statement; a report's time bound leaves out the time the user
// answers a message; a step whose count stands still says how long it has run.
#include "platform/Progress.h"
#include "platform/QtPrompt.h"
#include "platform/db/Connection.h"
#include "platform/db/InsideSqlite.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportWatch.h"
#include "support/PassWatcher.h"
#include "support/ProgressRecorder.h"
#include "support/SharedConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <sqlite3.h>

namespace {

// One statement that runs for at least ms (longer each time until one has).
void longStatement(db::Connection& conn, qint64 ms) {
    qint64 took = 0;
    for (qint64 rows = 200000; took < ms && rows < 2000000000; rows *= 2) {
        QElapsedTimer t;
        t.start();
        db::Query q(&conn);
        q.Open(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                              "SELECT sum(x) AS s FROM c")
                   .arg(rows),
               {});
        q.Close();
        took = t.elapsed();
    }
}

// A window of the program behind the dialog: a button, a box to type in, a shortcut; each
// counts what reached it.
class Behind : public QWidget {
public:
    Behind() {
        auto* layout = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("系统设置"), this);
        edit = new QLineEdit(this);
        layout->addWidget(button);
        layout->addWidget(edit);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        resize(300, 120);
        show();
        activateWindow();
        edit->setFocus();
    }
    // Queued as the window system queues them, for the next event pass to deliver: a click on
    // the button, a letter, the shortcut and a close request.
    void queueInput() {
        QWindow* w = windowHandle();
        const QPointF at = button->mapTo(this, button->rect().center());
        const QPointF global = mapToGlobal(at);
        using Async = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleMouseEvent<Async>(w, at, global, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(w, at, global, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease);
        QWindowSystemInterface::handleKeyEvent<Async>(w, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                      QStringLiteral("a"));
        QWindowSystemInterface::handleKeyEvent<Async>(w, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                                                      QStringLiteral("a"));
        QWindowSystemInterface::handleKeyEvent<Async>(w, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QWindowSystemInterface::handleKeyEvent<Async>(w, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier);
        QWindowSystemInterface::handleCloseEvent<Async>(w);
    }
    int clicks = 0;
    int shortcuts = 0;
    QPushButton* button;
    QLineEdit* edit;
};

// Everything the window system queued is delivered, as the event loop after the operation
// would; true once nothing is left.
bool deliverAll() {
    for (int i = 0; i < 5; ++i) {
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    }
    return !QWindowSystemInterface::flushWindowSystemEvents();
}

} // namespace

// Each kind of pass a long operation makes, with input queued just before it: between two
// statements, a count's pass, one long statement, a rollback reading its journal back, a
// copy's steps through SQLite's backup (whose file reads answer far more often than the count).
TEST(ProgressPassTest, InputAimedAtTheWindowsBehindTheDialogIsDroppedInEveryKindOfPass) {
    struct Case {
        const char* name;
        std::function<void(db::Connection&, Behind&)> work;
    };
    const std::vector<Case> cases = {
        {"between statements",
         [](db::Connection&, Behind& b) {
             b.queueInput();
             Progress::pass();
         }},
        {"a count",
         [](db::Connection&, Behind& b) {
             b.queueInput();
             QElapsedTimer t;
             t.start();
             for (qint64 n = 0; t.elapsed() < 300; ++n)
                 Progress::advance(n);
         }},
        {"one long statement",
         [](db::Connection& c, Behind& b) {
             b.queueInput();
             longStatement(c, 400);
         }},
        {"a rollback",
         [](db::Connection& c, Behind& b) {
             c.setCacheSize(256);
             try {
                 db::Transaction::run(&c, [&] {
                     db::Query q(&c);
                     q.ExecSQL(QStringLiteral("UPDATE t SET v = randomblob(1000)"), {});
                     b.queueInput();
                     throw db::Error(QStringLiteral("写入失败"));
                 });
             } catch (const db::Error&) {
             }
         }},
        {"a copy's steps",
         [](db::Connection& c, Behind& b) {
             db::Connection out;
             QTemporaryDir dir;
             out.open(dir.filePath(QStringLiteral("copy.db")), QStringLiteral("k"), true);
             b.queueInput();
             sqlite3_backup* copy = sqlite3_backup_init(out.handle(), "main", c.handle(), "main");
             ASSERT_TRUE(copy);
             qint64 steps = 0;
             while (sqlite3_backup_step(copy, 8) == SQLITE_OK)
                 Progress::advance(++steps);
             sqlite3_backup_finish(copy);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedConnection shared;
        ASSERT_TRUE(shared.dir.isValid());
        shared.conn.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)"));
        shared.conn.exec(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 8000) "
                           "INSERT INTO t (id, v) SELECT x, zeroblob(1000) FROM c"));
        Behind behind;
        ASSERT_TRUE(deliverAll());
        {
            ProgressRecorder recorder;
            Progress p(QStringLiteral("备份数据库"));
            Progress::step(QStringLiteral("复制数据库"));
            ASSERT_TRUE(Progress::dialog());
            c.work(shared.conn, behind);
        }
        ASSERT_TRUE(deliverAll());
        EXPECT_EQ(behind.clicks, 0);
        EXPECT_EQ(behind.shortcuts, 0);
        EXPECT_EQ(behind.edit->text(), QString());
        EXPECT_TRUE(behind.isVisible()); // the close request was the dialog's to refuse
    }
}

// A queued write posted while a long operation's transaction fails: the rollback's pass runs it
// neither inside the failing transaction (it would be rolled back with it, or find a transaction
// it cannot begin) nor in any way that leaves the connection inside one; it runs once the
// rollback is done, its row written.
TEST(ProgressPassTest, WorkPostedBeforeARollbackRunsAfterItAndKeepsItsWrite) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    db::Connection& conn = shared.conn;
    conn.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
    struct Seen {
        bool ran = false;
        bool within = false;
        bool inTransaction = false;
        QString error;
    } seen;
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("全部重新编号"));
        try {
            db::Transaction::run(&conn, [&] {
                db::Query q(&conn);
                q.ExecSQL(QStringLiteral("INSERT INTO t (v) VALUES ('操作')"), {});
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&] {
                        seen.ran = true;
                        seen.within = db::InsideSqlite::within(conn.handle());
                        seen.inTransaction = conn.inTransaction();
                        try {
                            db::Transaction::run(&conn, [&] {
                                db::Query w(&conn);
                                w.ExecSQL(QStringLiteral("INSERT INTO t (v) VALUES ('排队')"), {});
                            });
                        } catch (const db::Error& e) {
                            seen.error = e.message();
                        }
                    },
                    Qt::QueuedConnection);
                throw db::Error(QStringLiteral("写入失败"));
            });
            FAIL() << "the write's failure was not rethrown";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("写入失败"));
        }
        EXPECT_FALSE(seen.ran);
    }
    QTRY_VERIFY(seen.ran);
    EXPECT_FALSE(seen.within);
    EXPECT_FALSE(seen.inTransaction);
    EXPECT_EQ(seen.error, QString());
    EXPECT_FALSE(conn.inTransaction());
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT group_concat(v) AS vs FROM t"), {});
    EXPECT_EQ(q.asString(QStringLiteral("vs")), QStringLiteral("排队"));
    q.Close();
    // And the next save goes through.
    db::Transaction::run(&conn, [&] {
        db::Query w(&conn);
        w.ExecSQL(QStringLiteral("INSERT INTO t (v) VALUES ('下一次')"), {});
    });
    q.Open(QStringLiteral("SELECT COUNT(*) AS n FROM t"), {});
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 2);
}

// A queued call that starts a loop of its own (a message box waits for the user so) does not
// run from inside a statement: no timer then runs while SQLite is inside it. It runs at the
// operation's next pass between statements.
TEST(ProgressPassTest, WorkPostedDuringAStatementWaitsForThePassBetweenStatements) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    db::Connection& conn = shared.conn;
    int firedWithin = 0;
    int fired = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++fired;
        if (db::InsideSqlite::within(conn.handle()))
            ++firedWithin;
    });
    timer.start();
    bool ran = false;
    bool ranWithin = false;
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("清空部分数据"));
        Progress::step(QStringLiteral("清空 销售记录明细表"));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                ranWithin = db::InsideSqlite::within(conn.handle());
                QEventLoop box;
                QTimer::singleShot(100, &box, &QEventLoop::quit);
                box.exec();
                ran = true;
            },
            Qt::QueuedConnection);
        longStatement(conn, 400);
        EXPECT_FALSE(ran);
        Progress::pass();
        EXPECT_TRUE(ran);
    }
    EXPECT_FALSE(ranWithin);
    EXPECT_EQ(firedWithin, 0);
    QTRY_VERIFY(fired > 0); // the timer is alive: it waited for the work
}

// The time bound of a report counts its work: the user answering a message in between is not.
TEST(ProgressPassTest, AReportsTimeBoundLeavesOutTheTimeTheUserAnswersAMessage) {
    const qint64 before = report::ReportWatch::setMaxMs(1000);
    const auto work = [](report::ReportWatch& w, qint64 ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && w.step()) {
        }
    };
    {
        report::ReportWatch w;
        work(w, 200);
        QTimer::singleShot(1500, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        QtPrompt().message(QStringLiteral("模板中的图片无法读取"), {}, Prompt::Icon::None);
        work(w, 200);
        EXPECT_FALSE(w.timedOut()) << w.elapsedMs();
        EXPECT_LT(w.elapsedMs(), 1000);
    }
    {
        report::ReportWatch w;
        work(w, 1200);
        EXPECT_TRUE(w.timedOut());
    }
    report::ReportWatch::setMaxMs(before);
}

// A step whose count stands still for seconds (one long statement) says how long it has run, and
// its bar moves from pass to pass though no timer drives Qt's busy bar.
TEST(ProgressPassTest, AStepWhoseCountStandsStillSaysHowLongItHasRunAndItsBarMoves) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    PassWatcher behind(shared.conn);
    behind.show();
    QStringList labels;
    std::vector<int> bars;
    behind.atPaint = [&] {
        if (QProgressDialog* d = Progress::dialog()) {
            labels << d->labelText();
            if (const QProgressBar* bar = d->findChild<QProgressBar*>())
                bars.push_back(bar->value());
        }
    };
    ProgressRecorder recorder;
    Progress p(QStringLiteral("更新调整数据库"));
    Progress::step(QStringLiteral("重建 库存表"));
    Progress::pass(700000);
    longStatement(shared.conn, 2600);
    ASSERT_FALSE(labels.isEmpty());
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("重建 库存表（700000，已用 (\\d+) 秒）")).match(labels.last());
    ASSERT_TRUE(shown.hasMatch()) << labels.last().toStdString();
    EXPECT_GE(shown.captured(1).toInt(), 2);
    EXPECT_FALSE(labels.first().contains(QStringLiteral("已用"))) << labels.first().toStdString();
    std::sort(bars.begin(), bars.end());
    EXPECT_GT(std::unique(bars.begin(), bars.end()) - bars.begin(), 3);
}
