// The dialog of a long operation: modal, naming the operation, its part and its step with
// the count done; no button, Esc and close do nothing, but for a stoppable part's "停止"; a
// quick operation shows none; the windows' timers wait until the work ends while events are
// handled; one long statement keeps it painted; a write in ranges of rows paints every
// window between them.
#include "platform/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/RowRanges.h"
#include "support/PassWatcher.h"
#include "support/ProgressRecorder.h"
#include "support/SharedConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString labelOf(QProgressDialog* d) {
    const QLabel* l = d ? d->findChild<QLabel*>() : nullptr;
    return l ? l->text() : QString();
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(ProgressTest, ShowsTheOperationItsPartAndStepInAModalDialogThatCannotBeClosed) {
    QWidget window;
    window.show();
    ProgressRecorder recorder;
    {
        Progress p(QStringLiteral("全部重新编号"));
        QProgressDialog* d = Progress::dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(Progress::running());
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("全部重新编号"));
        EXPECT_TRUE(d->findChildren<QPushButton*>().isEmpty());

        Progress::step(QStringLiteral("改写 库存表"), 200);
        EXPECT_EQ(labelOf(d), QStringLiteral("全部重新编号\n改写 库存表（0 / 200）"));
        // The count is shown a few times a second: advance until it is.
        QElapsedTimer waited;
        waited.start();
        while (labelOf(d) != QStringLiteral("全部重新编号\n改写 库存表（50 / 200）") && waited.elapsed() < 10000)
            Progress::advance(50);
        EXPECT_EQ(labelOf(d), QStringLiteral("全部重新编号\n改写 库存表（50 / 200）"));

        {
            Progress part(QStringLiteral("备份数据库"));
            EXPECT_EQ(Progress::dialog(), d); // the same dialog
            Progress::step(QStringLiteral("复制数据库文件"));
            EXPECT_EQ(labelOf(d), QStringLiteral("全部重新编号 — 备份数据库\n复制数据库文件"));
        }
        // The operation goes on at its own step.
        EXPECT_EQ(labelOf(d), QStringLiteral("全部重新编号\n改写 库存表（50 / 200）"));
        Progress::step(QStringLiteral("改写 商品表"), 3, QStringLiteral("种商品"));
        EXPECT_EQ(labelOf(d), QStringLiteral("全部重新编号\n改写 商品表（0 / 3 种商品）"));

        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->close());
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Progress::dialog(), d);
    }
    EXPECT_FALSE(Progress::running());
    EXPECT_EQ(Progress::dialog(), nullptr);
    EXPECT_EQ(recorder.stepTexts(), (QStringList{QStringLiteral("改写 库存表"), QStringLiteral("复制数据库文件"),
                                                 QStringLiteral("改写 商品表")}));
    EXPECT_EQ(recorder.operations(),
              (QStringList{QStringLiteral("全部重新编号"), QStringLiteral("全部重新编号 — 备份数据库")}));
    EXPECT_TRUE(recorder.allShown());

    // With no operation running a step shows and records nothing.
    recorder.steps.clear();
    Progress::step(QStringLiteral("无"));
    Progress::advance(1);
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_EQ(Progress::dialog(), nullptr);
}

// Work that writes nothing starts as stoppable: its dialog has the button "停止" while it runs
// (a part of it that is not stoppable keeps it), and the click or Esc asks it to stop; the
// button goes with the stoppable part, and Esc does nothing again.
TEST(ProgressTest, AStoppablePartHasAStopButtonWhoseClickOrEscAsksTheWorkToStop) {
    auto stopButton = [] {
        QProgressDialog* d = Progress::dialog();
        return d ? d->findChild<QPushButton*>(QStringLiteral("ProgressStop")) : nullptr;
    };
    ProgressRecorder recorder; // the dialog shows at once
    {
        Progress p(QStringLiteral("准备报表"), Progress::Stop::Stoppable);
        QPushButton* stop = stopButton();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), QStringLiteral("停止"));
        EXPECT_TRUE(stop->isVisible());
        {
            Progress part(QStringLiteral("读取数据"));
            EXPECT_EQ(stopButton(), stop);
            EXPECT_FALSE(Progress::stopRequested());
        }
        QTest::mouseClick(stop, Qt::LeftButton);
        EXPECT_TRUE(Progress::stopRequested());
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_TRUE(Progress::dialog()->isVisible()); // it stays until the work ends
    }
    EXPECT_FALSE(Progress::stopRequested());
    {
        Progress p(QStringLiteral("全部重新编号"));
        QProgressDialog* d = Progress::dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(stopButton(), nullptr);
        {
            Progress part(QStringLiteral("显示预览"), Progress::Stop::Stoppable);
            ASSERT_NE(stopButton(), nullptr);
            QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_TRUE(Progress::stopRequested());
        }
        EXPECT_EQ(stopButton(), nullptr);
        EXPECT_FALSE(Progress::stopRequested());
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(Progress::stopRequested());
        EXPECT_TRUE(d->isVisible());
    }
}

TEST(ProgressTest, TheDialogShowsOnlyOnceTheOperationHasRunAWhile) {
    const int before = Progress::setShowAfter(200);
    QElapsedTimer ran;
    {
        Progress p(QStringLiteral("备份数据库"));
        ran.start();
        Progress::step(QStringLiteral("复制数据库"), 10);
        EXPECT_EQ(Progress::dialog(), nullptr);
        qint64 done = 0;
        while (!Progress::dialog() && ran.elapsed() < 10000)
            Progress::advance(++done % 10);
        ASSERT_NE(Progress::dialog(), nullptr);
        EXPECT_GE(ran.elapsed(), 200);
        EXPECT_TRUE(Progress::dialog()->isVisible());
        EXPECT_EQ(Progress::dialog()->windowTitle(), QStringLiteral("备份数据库"));
    }
    EXPECT_EQ(Progress::dialog(), nullptr);
    Progress::setShowAfter(before);
}

TEST(ProgressTest, TimersWaitUntilTheWorkEndsWhileEventsAreHandled) {
    int fired = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    {
        Progress p(QStringLiteral("导入数据"));
        timer.start(0);
        bool delivered = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
        QElapsedTimer waited;
        waited.start();
        qint64 row = 0;
        while (!delivered && waited.elapsed() < 10000)
            Progress::advance(++row);
        ASSERT_TRUE(delivered); // the work let events through
        EXPECT_EQ(fired, 0);    // but no timer
    }
    QTRY_COMPARE(fired, 1);
}

TEST(ProgressTest, OneLongStatementKeepsTheDialogPainted) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    db::Connection& conn = shared.conn;
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("清空部分数据"));
        Progress::step(QStringLiteral("清空 销售记录明细表"));
        PaintCounter counter;
        Progress::dialog()->installEventFilter(&counter);
        // A statement long enough for the dialog's few paints a second: longer each time
        // until one has taken half a second.
        qint64 took = 0;
        for (qint64 rows = 200000; took < 500 && rows < 2000000000; rows *= 2) {
            counter.paints = 0;
            QElapsedTimer t;
            t.start();
            db::Query q(&conn);
            q.Open(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                  "SELECT sum(x) AS s FROM c")
                       .arg(rows),
                   {});
            EXPECT_EQ(q.asInteger(QStringLiteral("s")), rows * (rows + 1) / 2);
            q.Close();
            took = t.elapsed();
        }
        EXPECT_GE(took, 500);
        EXPECT_GT(counter.paints, 0);
        Progress::dialog()->removeEventFilter(&counter);
    }
}

// What follows the dialog (a preview laying out its pages) may hold the event loop: the
// windows the dialog covered are drawn again as it ends, with the dialog gone.
// SQLite reads a long journal back in a rollback, one step of no statement: the dialog is
// painted from the file reads meanwhile.
TEST(ProgressTest, ARollbackThatReadsALongJournalBackKeepsTheDialogPainted) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    db::Connection& conn = shared.conn;
    conn.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)"));
    // A small cache: the changed pages go to the file as the change runs, and the rollback
    // writes each back from the journal.
    conn.setCacheSize(256);
    ProgressRecorder recorder;
    Progress p(QStringLiteral("全部重新编号"));
    Progress::step(QStringLiteral("改写 t"));
    PaintCounter counter;
    qint64 took = 0;
    // Larger until the rollback runs a while and its reads and writes met the dialog: on a
    // loaded machine the time may go to one sync instead, no file call coming after it.
    for (qint64 rows = 4000; (took < 300 || counter.paints == 0) && rows <= 256000; rows *= 2) {
        conn.exec(QStringLiteral("DELETE FROM t"));
        conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                 "INSERT INTO t (id, v) SELECT x, zeroblob(1000) FROM c")
                      .arg(rows));
        conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
        conn.exec(QStringLiteral("UPDATE t SET v = randomblob(1000)"));
        ASSERT_TRUE(Progress::dialog());
        Progress::dialog()->installEventFilter(&counter);
        counter.paints = 0;
        QElapsedTimer t;
        t.start();
        conn.exec(QStringLiteral("ROLLBACK"));
        took = t.elapsed();
        Progress::dialog()->removeEventFilter(&counter);
    }
    EXPECT_GE(took, 300);
    EXPECT_GT(counter.paints, 0);
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = zeroblob(1000)"), {});
    EXPECT_GT(q.value(0, 0).toLongLong(), 0);
}

// A copy through SQLite's backup interface reads and writes the file in each of its steps, the
// dialog painted from those reads and writes; between two steps the windows still paint and
// answer the desktop every tenth of a second.
TEST(ProgressTest, ACopysStepsStillLetTheWindowsPaintBetweenThem) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    db::Connection& conn = shared.conn;
    conn.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)"));
    conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000) "
                             "INSERT INTO t (id, v) SELECT x, randomblob(1000) FROM c"));
    PassWatcher behind(conn);
    behind.show();
    ProgressRecorder recorder;
    Progress p(QStringLiteral("备份数据库"));
    Progress::step(QStringLiteral("复制数据库"));
    db::Connection out;
    out.open(shared.dir.filePath(QStringLiteral("copy.db")), QStringLiteral("k"), true);
    QElapsedTimer t;
    t.start();
    const int paintsBefore = behind.paints;
    qint64 steps = 0;
    // At least 0.8 s of copying, and on a loaded machine (where a step's sync can take most of
    // that) on until the paints came.
    while (t.elapsed() < 800 || (behind.paints - paintsBefore < 4 && t.elapsed() < 30000)) {
        sqlite3_backup* b = sqlite3_backup_init(out.handle(), "main", conn.handle(), "main");
        ASSERT_TRUE(b);
        while (sqlite3_backup_step(b, 8) == SQLITE_OK)
            Progress::advance(++steps);
        ASSERT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
    }
    EXPECT_GE(behind.paints - paintsBefore, 4) << steps << " steps in " << t.elapsed() << " ms";
}

TEST(ProgressTest, TheWindowsUnderTheDialogAreDrawnAgainAsItEnds) {
    QWidget under, aside;
    under.setGeometry(100, 100, 600, 400);
    aside.setGeometry(900, 100, 200, 200);
    under.show();
    aside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&aside));
    // Paints of each window, and whether the dialog was still up at each.
    struct Paints : QObject {
        int count = 0;
        bool whileShown = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++count;
                whileShown = whileShown || (Progress::dialog() && Progress::dialog()->isVisible());
            }
            return false;
        }
    } underPaints, asidePaints;
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("准备报表"));
        QProgressDialog* d = Progress::dialog();
        ASSERT_NE(d, nullptr);
        d->move(under.geometry().center() - QPoint(d->width() / 2, d->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_TRUE(d->frameGeometry().intersects(under.geometry()));
        ASSERT_FALSE(d->frameGeometry().intersects(aside.geometry()));
        under.installEventFilter(&underPaints);
        aside.installEventFilter(&asidePaints);
    }
    // No event has been handled since: the paint came from the end itself.
    EXPECT_GT(underPaints.count, 0);
    EXPECT_FALSE(underPaints.whileShown);
    EXPECT_EQ(asidePaints.count, 0); // nothing of it was covered
    under.removeEventFilter(&underPaints);
    aside.removeEventFilter(&asidePaints);
}

// A write over a long table in ranges of rows: between two ranges the windows are painted
// with the dialog up and modal and no timer run, never within one, and the rows end as the
// one statement over the table leaves them.
TEST(ProgressTest, ALongWriteInRangesPaintsTheWindowsBetweenThemAndEndsAsOneStatement) {
    SharedConnection shared;
    ASSERT_TRUE(shared.dir.isValid());
    db::Connection& conn = shared.conn;
    // Two equal tables of 2,000 rows, a gap of deleted rows in each.
    for (const char* t : {"t", "whole"}) {
        conn.exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v INTEGER, pass INTEGER)").arg(QLatin1String(t)));
        conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2100) "
                                 "INSERT INTO %1 (id, v) SELECT x, x * 7 % 13 FROM c WHERE x NOT BETWEEN 700 AND 799")
                      .arg(QLatin1String(t)));
    }
    PassWatcher behind(conn);
    behind.show();
    const int rowsBefore = db::RowRanges::setRows(100);
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("全部重新编号"));
        behind.timer.start(0);
        db::Query q(&conn);
        conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const qint64 changed = db::RowRanges::run(
            q, QStringLiteral("t"),
            QStringLiteral("UPDATE t SET v = v * 3 + 1, pass = passes() WHERE rowid BETWEEN :lo AND :hi AND v % 2 = 0"),
            QStringLiteral("改写 t"));
        conn.exec(QStringLiteral("UPDATE whole SET v = v * 3 + 1 WHERE v % 2 = 0"));
        EXPECT_EQ(changed, conn.changes());
        conn.exec(QStringLiteral("COMMIT"));
        ASSERT_FALSE(recorder.steps.empty());
        EXPECT_EQ(recorder.steps.back().step, QStringLiteral("改写 t"));
        EXPECT_EQ(recorder.steps.back().total, 2100);
    }
    db::RowRanges::setRows(rowsBefore);
    const auto scalar = [&](const QString& sql) {
        db::Query q(&conn);
        q.Open(sql, {});
        return q.value(0, 0).toLongLong();
    };
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t JOIN whole USING (id) WHERE t.v IS NOT whole.v")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")), 2000);
    // The rows of each range of 100 ids came after one pass, the later ranges after later
    // passes (a pass paints the window when its paint asked for after the last one is due).
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT (id - 1) / 100 AS r FROM t WHERE pass IS NOT NULL "
                                    "GROUP BY r HAVING MIN(pass) <> MAX(pass))")),
              0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT (id - 1) / 100 AS r, MIN(pass) AS p FROM t WHERE pass "
                              "IS NOT NULL GROUP BY r) AS a JOIN (SELECT (id - 1) / 100 AS r, MIN(pass) AS p "
                              "FROM t WHERE pass IS NOT NULL GROUP BY r) AS b ON b.r > a.r AND b.p < a.p")),
        0);
    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(DISTINCT pass) FROM t")), 7);
    EXPECT_TRUE(behind.blockedAtEveryPaint);
    EXPECT_FALSE(behind.timerRanDuringWork);
    QTRY_COMPARE(behind.fired, 1);
}

// A write in ranges keeps its changed pages in the page cache while they fit, so that another
// program reads the file as it was until the commit; once they outgrow the cache they go to
// the file before the commit. Either way the journal holds what they replaced, and a rollback
// leaves the rows as they were.
TEST(ProgressTest, ALongWriteInRangesKeepsItsPagesFromTheFileWhileTheCacheHoldsThemAndStillRollsBack) {
    struct Case {
        int cacheKiB;
        bool fileWritten;
    };
    for (const Case& k : {Case{4000, false}, Case{40, true}}) {
        SCOPED_TRACE(k.cacheKiB);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("p.db"));
        db::Connection conn;
        conn.open(path, QStringLiteral("k"), true);
        conn.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
        conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                 "INSERT INTO t (id, v) SELECT x, printf('%0100d', x) FROM c"));
        conn.setCacheSize(k.cacheKiB);
        const auto fileBytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const auto pagesWritten = [&] {
            int now = 0, highest = 0;
            sqlite3_db_status(conn.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &now, &highest, 0);
            return now;
        };
        const QByteArray before = fileBytes();
        ASSERT_FALSE(before.isEmpty());
        const int rowsBefore = db::RowRanges::setRows(100);
        {
            ProgressRecorder recorder;
            Progress p(QStringLiteral("全部重新编号"));
            db::Query q(&conn);
            conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
            const int written = pagesWritten();
            EXPECT_EQ(db::RowRanges::run(q, QStringLiteral("t"),
                                         QStringLiteral("UPDATE t SET v = printf('%0100d', id * 3) WHERE rowid "
                                                        "BETWEEN :lo AND :hi"),
                                         QString()),
                      2000);
            EXPECT_EQ(pagesWritten() - written > 20, k.fileWritten);
            EXPECT_EQ(fileBytes() != before, k.fileWritten);
            conn.exec(QStringLiteral("ROLLBACK"));
        }
        db::RowRanges::setRows(rowsBefore);
        // The file read afresh (its pages encrypted anew, so its bytes differ) holds the rows
        // as they were.
        conn.close();
        db::Connection reopened;
        reopened.open(path, QStringLiteral("k"), false);
        db::Query q(&reopened);
        q.Open(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = printf('%0100d', id)"), {});
        EXPECT_EQ(q.value(0, 0).toLongLong(), 2000);
    }
}
