// A file that another connection holds: a write run by Transaction::run waits for the
// other's transaction and for the readers its commit needs gone, runs again whole after
// a busy failure, and past the busy limit gives up with the program's message and nothing
// written; a read that waits in vain says the same in its own words.
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using db::Connection;
using db::Query;
using db::Transaction;

namespace {

const QString key = QStringLiteral("busy-key");

class BusyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("data.mdb"));
        conn.open(path, key, true);
        conn.exec(QStringLiteral("CREATE TABLE 记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 值 TEXT)"));
        conn.exec(QStringLiteral("INSERT INTO 记录 (值) VALUES ('原有'), ('原有')"));
        other.open(path, key);
    }
    void TearDown() override {
        letGo = true;
        if (holder.joinable())
            holder.join();
        other.close();
        conn.close();
    }

    enum class Hold {
        Write,     // a write transaction (BEGIN IMMEDIATE): other writers wait for it
        Read,      // a read statement stepping: a commit waits for it to end
        Exclusive, // BEGIN EXCLUSIVE: readers wait too
    };
    // The other connection takes the file on a thread of its own and keeps it for ms, or
    // until letGo is set; returns once it holds it.
    void holdFile(Hold kind, int ms) {
        held = false;
        released = false;
        letGo = false;
        holder = std::thread([this, kind, ms] {
            sqlite3_stmt* reading = nullptr;
            if (kind == Hold::Read) {
                sqlite3_prepare_v2(other.handle(), "SELECT 值 FROM 记录", -1, &reading, nullptr);
                sqlite3_step(reading);
            } else {
                other.exec(kind == Hold::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN EXCLUSIVE"));
            }
            held = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!letGo && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            released = true; // from here on the file is given back
            if (reading)
                sqlite3_finalize(reading);
            else
                other.exec(QStringLiteral("COMMIT"));
        });
        while (!held)
            std::this_thread::yield();
    }
    int rows(const QString& value) {
        Query q(&conn);
        q.Open(QStringLiteral("SELECT COUNT(*) FROM 记录 WHERE 值 = :v"), {{"v", value}});
        return int(q.value(0, 0).toLongLong());
    }
    void insert(const QString& value) {
        Query q(&conn);
        q.ExecSQL(QStringLiteral("INSERT INTO 记录 (值) VALUES (:v)"), {{"v", value}});
    }

    QTemporaryDir dir;
    QString path;
    Connection conn, other;
    std::thread holder;
    std::atomic<bool> held{false}, released{false}, letGo{false};
    // How long a file is held for a write or read that is to give up first: far beyond its
    // busy limit however slowly the machine runs; the test lets go once it has given up.
    static constexpr int kHeldUntilLetGo = 60000;
};

TEST_F(BusyFileTest, AWriteWaitsForTheOtherWriterAndForTheReadersItsCommitNeedsGone) {
    conn.setBusyLimit(5000);
    for (const Hold kind : {Hold::Write, Hold::Read}) {
        holdFile(kind, 150);
        int attempts = 0;
        const int n = Transaction::run(&conn, [&] {
            ++attempts;
            insert(QStringLiteral("新"));
            return 7;
        });
        EXPECT_EQ(n, 7);
        EXPECT_TRUE(released) << "it went through only once the other had let go";
        EXPECT_EQ(attempts, 1) << "the wait is SQLite's busy wait, not a second run";
        holder.join();
    }
    EXPECT_EQ(rows(QStringLiteral("新")), 2);
}

TEST_F(BusyFileTest, PastTheLimitTheWriteGivesUpWithNothingWritten) {
    conn.setBusyLimit(150);
    // Another writer: the transaction never begins. Readers: the commit never happens.
    for (const Hold kind : {Hold::Write, Hold::Read}) {
        holdFile(kind, kHeldUntilLetGo);
        int attempts = 0;
        try {
            Transaction::run(&conn, [&] {
                ++attempts;
                insert(QStringLiteral("新"));
            });
            ADD_FAILURE() << "no Busy";
        } catch (const db::Busy& e) {
            EXPECT_EQ(e.message(), QStringLiteral("数据库正忙，本单未保存，请稍后重试。"));
            EXPECT_TRUE(db::isBusy(e));
            EXPECT_FALSE(released) << "it gave up at its limit, while the other still held the file";
        }
        EXPECT_EQ(attempts, kind == Hold::Write ? 0 : 1);
        EXPECT_FALSE(conn.inTransaction());
        letGo = true;
        holder.join();
        EXPECT_EQ(rows(QStringLiteral("新")), 0);
    }
    // The file free again: the same write goes through.
    Transaction::run(&conn, [&] { insert(QStringLiteral("新")); });
    EXPECT_EQ(rows(QStringLiteral("新")), 1);
}

TEST_F(BusyFileTest, ABusyFailureRunsTheWholeWriteAgainAndOthersEndIt) {
    conn.setBusyLimit(2000);
    // The first attempt's row goes with its transaction: the second run writes it once.
    int attempts = 0;
    const QString result = Transaction::run(&conn, [&] {
        insert(QStringLiteral("新"));
        if (++attempts == 1)
            throw db::Error(QStringLiteral("database is locked"), SQLITE_BUSY);
        return QStringLiteral("第%1次").arg(attempts);
    });
    EXPECT_EQ(result, QStringLiteral("第2次"));
    EXPECT_EQ(rows(QStringLiteral("新")), 1);

    // Any other failure is the write's own: rolled back and passed on at once.
    attempts = 0;
    EXPECT_THROW(Transaction::run(&conn,
                                  [&] {
                                      ++attempts;
                                      insert(QStringLiteral("错"));
                                      throw db::Error(QStringLiteral("约束失败"), SQLITE_CONSTRAINT);
                                  }),
                 db::Error);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(rows(QStringLiteral("错")), 0);

    // Nested in another run: the inner write is a savepoint and its busy failure makes the
    // outermost run everything again.
    int outer = 0, inner = 0;
    Transaction::run(&conn, [&] {
        ++outer;
        insert(QStringLiteral("外"));
        Transaction::run(&conn, [&] {
            insert(QStringLiteral("内"));
            if (++inner == 1)
                throw db::Error(QStringLiteral("database is locked"), SQLITE_BUSY);
        });
    });
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(rows(QStringLiteral("外")), 1);
    EXPECT_EQ(rows(QStringLiteral("内")), 1);
}

TEST_F(BusyFileTest, AReadWaitsAndPastTheLimitSaysSoInTheProgramsWords) {
    conn.setBusyLimit(3000);
    holdFile(Hold::Exclusive, 150);
    EXPECT_EQ(rows(QStringLiteral("原有")), 2);
    EXPECT_TRUE(released);
    holder.join();

    conn.setBusyLimit(100);
    holdFile(Hold::Exclusive, kHeldUntilLetGo);
    try {
        rows(QStringLiteral("原有"));
        ADD_FAILURE() << "the read did not fail";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库正忙，请稍后重试。"));
        EXPECT_TRUE(db::isBusy(e));
        EXPECT_FALSE(released);
    }
}

TEST_F(BusyFileTest, AListReadOnDemandHoldsNothingOnceCounted) {
    for (int i = 0; i < 40; ++i)
        insert(QStringLiteral("行%1").arg(i));
    Query list(&conn);
    list.setOnDemand(QStringLiteral("ID"), 4);
    list.setSql(QStringLiteral("SELECT * FROM 记录 ORDER BY ID DESC"));
    list.Open();
    ASSERT_FALSE(list.isCounted());
    QSignalSpy counted(&list, &Query::counted);
    QElapsedTimer t;
    t.start();
    while (counted.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(list.isCounted());
    // A page read later reads and lets go.
    EXPECT_EQ(list.value(37, list.fieldIndex(QStringLiteral("值"))).toString(), QStringLiteral("行2"));

    // The other program writes without waiting at all.
    other.setBusyLimit(0);
    Transaction::run(&other, [&] {
        Query q(&other);
        q.ExecSQL(QStringLiteral("INSERT INTO 记录 (值) VALUES ('另一程序')"), {});
    });
    EXPECT_EQ(rows(QStringLiteral("另一程序")), 1);
}

} // namespace
