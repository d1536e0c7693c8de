// A data file that cannot be written or read: what the user can meet with the file itself
// (read-only, a folder without a journal, a full disk, an I/O error, a file that is no
// database) says
// what happened and where, in Chinese, with SQLite's own text after it in brackets, whether a
// single statement or a transaction met it; the file keeps what it had. A fault of a
// statement keeps SQLite's text.
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using db::Connection;
using db::Query;

namespace {

const QString key = QStringLiteral("file-key");

class FileErrors : public ::testing::Test {
protected:
    void SetUp() override {
        FullDisk::install();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("data.mdb"));
        folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        conn.open(path, key, true);
        conn.exec(QStringLiteral("CREATE TABLE 记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 值 TEXT)"));
        conn.exec(QStringLiteral("INSERT INTO 记录 (值) VALUES ('原有')"));
    }
    void TearDown() override {
        FullDisk::setFull(false);
        FullDisk::setReadOnly(false);
        conn.close();
    }
    int rows() {
        Query q(&conn);
        q.Open(QStringLiteral("SELECT COUNT(*) FROM 记录"), {});
        return int(q.value(0, 0).toLongLong());
    }
    // The error write throws; a default one (code -1) when it throws none.
    static db::Error failureOf(const std::function<void()>& write) {
        try {
            write();
        } catch (const db::Error& e) {
            return e;
        }
        ADD_FAILURE() << "the write went through";
        return db::Error(QString(), -1);
    }

    QTemporaryDir dir;
    QString path, folder;
    Connection conn;
};

TEST_F(FileErrors, AWriteTheFileRefusesSaysWhatAndWhere) {
    const QString journal = QStringLiteral("data.mdb-journal");
    struct Case {
        const char* what;
        std::function<void(bool)> cause; // true: the file refuses writes from now on; false: it takes them again
        int code;
        QString message;
    };
    const QString readOnly = QStringLiteral("数据文件无法写入（只读）：") + folder +
                             QStringLiteral(" [attempt to write a readonly database]");
    const Case cases[] = {
        // A read-only mount: the file is opened read-only.
        {"read-only mount",
         [this](bool on) {
             FullDisk::setReadOnly(on);
             conn.open(path, key);
         },
         SQLITE_READONLY, readOnly},
        // The connection made read-only, as the windows' tests do.
        {"read-only connection",
         [this](bool on) { conn.exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0)); }, SQLITE_READONLY,
         readOnly},
        // A folder that cannot be written, with the file open for writing: no journal can be made.
        {"read-only folder", [](bool on) { FullDisk::setReadOnly(on); }, SQLITE_CANTOPEN,
         QStringLiteral("数据文件无法打开或写入：") + folder + QStringLiteral(" [unable to open database file]")},
        {"full", [](bool on) { FullDisk::setFull(on); }, SQLITE_FULL,
         QStringLiteral("数据文件无法写入（磁盘已满）：") + folder + QStringLiteral(" [database or disk is full]")},
        // The journal beside the file cannot be read (a folder stands where it would be).
        {"I/O error",
         [this, journal](bool on) {
             ASSERT_TRUE(on ? QDir(dir.path()).mkdir(journal) : QDir(dir.path()).rmdir(journal));
         },
         SQLITE_IOERR, QStringLiteral("数据文件读写出错：") + folder + QStringLiteral(" [disk I/O error]")},
    };
    const std::function<void()> writes[] = {
        // One statement on its own.
        [this] {
            Query q(&conn);
            q.ExecSQL(QStringLiteral("INSERT INTO 记录 (值) VALUES ('新')"), {});
        },
        // A transaction run as the program writes: the same words, nothing retried.
        [this] {
            db::Transaction::run(&conn, [this] {
                Query q(&conn);
                q.ExecSQL(QStringLiteral("UPDATE 记录 SET 值 = '改'"), {});
                q.ExecSQL(QStringLiteral("INSERT INTO 记录 (值) VALUES ('新')"), {});
            });
        },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& write : writes) {
            c.cause(true);
            const db::Error e = failureOf(write);
            EXPECT_EQ(e.code() & 0xff, c.code);
            EXPECT_EQ(e.message().toStdString(), c.message.toStdString());
            c.cause(false);
            EXPECT_EQ(rows(), 1);
            Query q(&conn);
            q.Open(QStringLiteral("SELECT group_concat(值) FROM 记录"), {});
            EXPECT_EQ(q.value(0, 0).toString(), QStringLiteral("原有"));
        }
    }
    // The cause gone, the same write goes through.
    writes[1]();
    EXPECT_EQ(rows(), 2);
}

TEST_F(FileErrors, AFileThatIsNoDatabaseSaysSoAtOpen) {
    conn.close();
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    const QString expected = QStringLiteral("数据文件无法读取（不是数据库文件或密码不符）：") + folder +
                             QStringLiteral(" [file is encrypted or is not a database]");
    for (const auto& [file, withKey] : {std::pair{other, key}, std::pair{path, QStringLiteral("wrong")}}) {
        const db::Error e = failureOf([&] { conn.open(file, withKey); });
        EXPECT_EQ(e.code(), SQLITE_NOTADB);
        EXPECT_EQ(e.message().toStdString(), expected.toStdString());
        EXPECT_FALSE(conn.isOpen());
    }
}

TEST_F(FileErrors, AFaultOfTheStatementKeepsTheDatabasesText) {
    const db::Error e = failureOf([this] { conn.exec(QStringLiteral("INSERT INTO 没有的表 (值) VALUES (1)")); });
    EXPECT_EQ(e.code(), SQLITE_ERROR);
    EXPECT_EQ(e.message(), QStringLiteral("no such table: 没有的表"));
}

} // namespace
