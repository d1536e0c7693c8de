// A long write (a Progress, its rows rewritten by ranges in one transaction) beside another
// program on the same file: the other reads the rows as they were until the commit; a read it
// holds makes the commit wait, each wait counted from its own start, with the dialog painted
// and saying that it waits; past the busy limit the write gives up naming the operation, the
// rows all as they were. The commit writes the changed pages out a part at a time with the
// windows painted between the parts, and a file left in between reads as it was.
#include "platform/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/InsideSqlite.h"
#include "platform/db/Query.h"
#include "platform/db/RowRanges.h"
#include "platform/db/Transaction.h"
#include "support/PassWatcher.h"
#include "support/ProgressRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace {

const QString key = QStringLiteral("k");
const QString waitingText = QStringLiteral("正在等待另一个使用此数据文件的程序");

class LongWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("data.mdb"));
        conn.open(path, key, true);
        db::Connection::setShared(&conn);
        conn.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER)"));
        conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                 "INSERT INTO t (id, v) SELECT x, x FROM c"));
        // A range that takes a while, whatever the machine: nap(ms) sleeps.
        sqlite3_create_function(
            conn.handle(), "nap", 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(argv[0])));
                sqlite3_result_int(ctx, 0);
            },
            nullptr, nullptr);
        other.open(path, key);
        reader.open(path, key);
        reader.setBusyLimit(0);
        behind = std::make_unique<PassWatcher>(conn);
        behind->show();
        rowsBefore = db::RowRanges::setRows(50);
    }
    void TearDown() override {
        letGo = true;
        if (holder.joinable())
            holder.join();
        db::RowRanges::setRows(rowsBefore);
        db::Connection::setShared(before);
        behind.reset();
        reader.close();
        other.close();
        conn.close();
    }

    // The other program keeps a read open (a statement stepping) on a thread of its own
    // until letGo; returns once it holds the file.
    void otherHoldsARead() {
        std::atomic<bool> held{false};
        holder = std::thread([this, &held] {
            sqlite3_stmt* reading = nullptr;
            sqlite3_prepare_v2(other.handle(), "SELECT v FROM t", -1, &reading, nullptr);
            sqlite3_step(reading);
            held = true;
            while (!letGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sqlite3_finalize(reading);
        });
        while (!held)
            std::this_thread::yield();
    }
    // The sum another program reads now without waiting; -1 when the file is busy.
    qint64 readSum() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(reader.handle(), "SELECT sum(v) FROM t", -1, &st, nullptr);
        const int rc = sqlite3_step(st);
        const qint64 sum = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return sum;
    }
    // The long write: every row's v times ten, forty ranges of 50 rows of some 30 ms each.
    void renumber() {
        db::Transaction::run(&conn, [&] {
            ++attempts;
            db::Query q(&conn);
            db::RowRanges::run(q, QStringLiteral("t"),
                               QStringLiteral("UPDATE t SET v = v * 10 + nap(CASE WHEN id % 50 = 0 THEN 30 ELSE 0 END) "
                                              "WHERE rowid BETWEEN :lo AND :hi"),
                               QStringLiteral("改写 t"));
        });
    }
    // What the dialog says now.
    static QString label() {
        QProgressDialog* d = Progress::dialog();
        return d ? d->labelText() : QString();
    }

    static constexpr qint64 kOldSum = 2000 * 2001 / 2;
    QTemporaryDir dir;
    QString path;
    db::Connection conn, other, reader;
    db::Connection* before = db::Connection::shared();
    std::unique_ptr<PassWatcher> behind;
    std::thread holder;
    std::atomic<bool> letGo{false};
    int attempts = 0;
    int rowsBefore = 0;
};

} // namespace

// The read is let go after the commit has waited a while: the write goes through once, though
// the time since its transaction began is well past the busy limit.
TEST_F(LongWriteTest, ItsCommitWaitsForAReadTheDialogSayingSoFromTheWaitsOwnStart) {
    conn.setBusyLimit(800);
    otherHoldsARead();
    int readsDuringWrites = 0, readsOfOldRows = 0, waitingPaints = 0;
    behind->atPaint = [&] {
        if (label().contains(waitingText)) {
            // Let go once the dialog has said it waits a few times.
            if (++waitingPaints == 5)
                letGo = true;
            return;
        }
        ++readsDuringWrites;
        readsOfOldRows += readSum() == kOldSum;
    };
    std::chrono::steady_clock::time_point began;
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("全部重新编号"));
        began = std::chrono::steady_clock::now();
        ASSERT_NO_THROW(renumber());
    }
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GT(took, std::chrono::milliseconds(1000)) << "the write took longer than the busy limit";
    EXPECT_EQ(attempts, 1);
    EXPECT_GE(waitingPaints, 5) << "the windows were painted while it waited, the dialog saying so";
    EXPECT_GT(readsDuringWrites, 20);
    EXPECT_EQ(readsOfOldRows, readsDuringWrites) << "another program read the rows as they were until the commit";
    EXPECT_EQ(readSum(), kOldSum * 10);
}

// The read is never let go: past the busy limit, counted from the start of the wait, the write
// gives up with a message naming the operation, once, every row as it was.
TEST_F(LongWriteTest, PastTheLimitItGivesUpNamingTheOperationWithEveryRowAsItWas) {
    conn.setBusyLimit(300);
    otherHoldsARead();
    std::optional<std::chrono::steady_clock::time_point> waitBegan;
    behind->atPaint = [&] {
        if (!waitBegan && label().contains(waitingText))
            waitBegan = std::chrono::steady_clock::now();
    };
    QString message;
    std::chrono::steady_clock::time_point gaveUp;
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("全部重新编号"));
        try {
            renumber();
            ADD_FAILURE() << "it went through while the other program held the file";
        } catch (const db::Busy& e) {
            message = e.message();
            EXPECT_TRUE(db::isBusy(e));
        }
        gaveUp = std::chrono::steady_clock::now();
        EXPECT_FALSE(label().contains(waitingText));
    }
    EXPECT_EQ(message,
              QStringLiteral("数据库正忙：另一个程序一直在使用数据文件，“全部重新编号”没有完成，数据没有任何改变。"
                             "请稍后重试。"));
    EXPECT_EQ(attempts, 1) << "a long operation is not run again whole";
    ASSERT_TRUE(waitBegan.has_value());
    EXPECT_GE(gaveUp - *waitBegan, std::chrono::milliseconds(250)) << "the limit counts from the wait";
    EXPECT_FALSE(conn.inTransaction());
    letGo = true;
    holder.join();
    EXPECT_EQ(readSum(), kOldSum);
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT sum(v) FROM t"), {});
    EXPECT_EQ(q.value(0, 0).toLongLong(), kOldSum);
}

// Pages written out before the commit: a part at a time, the windows painted between the
// parts; a file left between two parts (the program ended there) reads as it was, one left
// after the commit as it became.
TEST_F(LongWriteTest, ItsCommitWritesThePagesOutAPartAtATimeAndAFileLeftBetweenReadsAsItWas) {
    conn.exec(QStringLiteral("CREATE TABLE w (id INTEGER PRIMARY KEY, s TEXT)"));
    conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                             "INSERT INTO w (id, s) SELECT x, printf('%0200d', x) FROM c"));
    // Every commit's pages in parts of a page or so.
    const db::Connection::WriteOut writeOutBefore = db::Connection::setWriteOut({0, 0});
    const QString left = dir.filePath(QStringLiteral("left"));
    ASSERT_TRUE(QDir().mkpath(left));
    int parts = 0;
    bool copied = false;
    behind->atPaint = [&] {
        if (!label().contains(QStringLiteral("写入数据文件")))
            return;
        // What a program ended here leaves: the file with some new pages and the journal.
        if (++parts == 3) {
            copied = QFile::copy(path, left + QStringLiteral("/data.mdb")) &&
                     QFile::copy(path + QStringLiteral("-journal"), left + QStringLiteral("/data.mdb-journal"));
        }
    };
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("全部重新编号"));
        db::Transaction::run(&conn, [&] {
            db::Query q(&conn);
            db::RowRanges::run(
                q, QStringLiteral("w"),
                QStringLiteral("UPDATE w SET s = printf('%0200d', id * 7) WHERE rowid BETWEEN :lo AND :hi"),
                QStringLiteral("改写 w"));
        });
        EXPECT_TRUE(recorder.stepTexts().contains(QStringLiteral("写入数据文件")));
    }
    db::Connection::setWriteOut(writeOutBefore);
    EXPECT_GT(parts, 20) << "the pages went out a part at a time, the windows painted between";
    ASSERT_TRUE(copied);
    const auto rowsOf = [](const QString& file, const QString& sql) {
        db::Connection c;
        c.open(file, key);
        db::Query q(&c);
        q.Open(sql, {});
        return q.value(0, 0).toLongLong();
    };
    EXPECT_EQ(rowsOf(left + QStringLiteral("/data.mdb"),
                     QStringLiteral("SELECT COUNT(*) FROM w WHERE s = printf('%0200d', id)")),
              3000);
    EXPECT_EQ(rowsOf(path, QStringLiteral("SELECT COUNT(*) FROM w WHERE s = printf('%0200d', id * 7)")), 3000);
}

// One statement that runs long (a table freed whole is one step of SQLite's): the windows paint
// and answer the desktop from within it, a tenth of a second apart, but no timer runs and
// nothing else may use the connection meanwhile: a read asked for in a paint is refused, and
// reads again once the statement is done.
TEST_F(LongWriteTest, OneLongStatementAnswersFromWithinItAndLetsNothingElseUseTheConnection) {
    conn.exec(QStringLiteral("CREATE TABLE log (x INTEGER, pass INTEGER)"));
    int paintsWithin = 0, refused = 0, readWithin = 0;
    behind->atPaint = [&] {
        if (!db::InsideSqlite::within(conn.handle()))
            return;
        ++paintsWithin;
        try {
            db::Query q(&conn);
            q.Open(QStringLiteral("SELECT COUNT(*) FROM t"), {});
            ++readWithin;
        } catch (const db::Error& e) {
            refused += db::isBusy(e);
        }
    };
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("清空部分数据"));
        behind->timer.start(0);
        db::Transaction::run(&conn, [&] {
            // 300,000 rows, each 20,000th after a nap of 40 ms: 0.6 s in one statement.
            conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
                                     "INSERT INTO log SELECT x, passes() + nap(CASE WHEN x % 20000 = 0 THEN 40 ELSE 0 "
                                     "END) FROM c"));
        });
        EXPECT_EQ(behind->fired, 0) << "no timer ran while the operation did";
    }
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT COUNT(DISTINCT pass) AS passes, COUNT(*) AS n FROM log"), {});
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 300000);
    EXPECT_GE(q.asInteger(QStringLiteral("passes")), 3) << "the windows painted between the rows of one statement";
    q.Close();
    EXPECT_GE(paintsWithin, 2);
    EXPECT_EQ(refused, paintsWithin);
    EXPECT_EQ(readWithin, 0);
    EXPECT_FALSE(behind->timerRanDuringWork);
    EXPECT_TRUE(behind->blockedAtEveryPaint);
}

// Giving up, the write rolls back, which reads its journal back within one call of SQLite's:
// the dialog says that the file is put back as it was, its waiting line gone, and is painted
// (the desktop answered) from the journal's reads; right after, the program and the other
// program read every row as it was and the next write goes through.
TEST_F(LongWriteTest, GivingUpItSaysItPutsTheFileBackAndAnswersWhileItRollsBack) {
    conn.setBusyLimit(300);
    otherHoldsARead();
    struct DialogPaints : QObject {
        std::function<void()> atPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                atPaint();
            return false;
        }
    } paints;
    int undoingPaints = 0, undoingWithin = 0, waitingWhileUndoing = 0;
    bool stillInTransaction = false;
    paints.atPaint = [&] {
        if (!label().contains(Progress::undoingStep()))
            return;
        waitingWhileUndoing += label().contains(waitingText);
        if (undoingPaints++ == 0) {
            // Shown before the rollback starts; a rollback that then takes more than a tenth of
            // a second answers from within.
            stillInTransaction = conn.inTransaction();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        undoingWithin += db::InsideSqlite::within(conn.handle());
    };
    {
        ProgressRecorder recorder;
        Progress p(QStringLiteral("全部重新编号"));
        ASSERT_TRUE(Progress::dialog());
        Progress::dialog()->installEventFilter(&paints);
        EXPECT_THROW(renumber(), db::Busy);
        EXPECT_EQ(recorder.stepTexts().last(), Progress::undoingStep());
        Progress::dialog()->removeEventFilter(&paints);
    }
    EXPECT_TRUE(stillInTransaction) << "the dialog said so before the rollback";
    EXPECT_GE(undoingWithin, 1) << "the dialog was painted from within the rollback";
    EXPECT_EQ(waitingWhileUndoing, 0);
    EXPECT_FALSE(conn.inTransaction());
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT sum(v) FROM t"), {});
    EXPECT_EQ(q.value(0, 0).toLongLong(), kOldSum);
    q.Close();
    letGo = true;
    holder.join();
    EXPECT_EQ(readSum(), kOldSum);
    renumber();
    EXPECT_EQ(readSum(), kOldSum * 10);
}
