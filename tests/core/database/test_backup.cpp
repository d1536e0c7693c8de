// Database backups: copies with the same key and the source's write time, the
// automatic backups' ages, manual names, failures, the backup list, and copies ended
// midway by a kill (another program, the helper backupcopy, making one).
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/TSysSetForm.h"
#include "core/database/Backup.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

void setWriteTime(const QString& path, const QDateTime& t) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

QDateTime writeTime(const QString& path) {
    return QFileInfo(path).lastModified();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The size of the file at path, -1 when there is none (asked of the file system each time).
qint64 sizeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

} // namespace

TEST(BackupAge, WholeDaysAreFull24HourSpans) {
    const QDateTime yesterday2300(QDate(2009, 5, 1), QTime(23, 0));
    struct Case {
        QDateTime now;
        qint64 days;
    } cases[] = {
        {QDateTime(QDate(2009, 5, 2), QTime(0, 1)), 0},   {QDateTime(QDate(2009, 5, 2), QTime(22, 59, 59)), 0},
        {QDateTime(QDate(2009, 5, 2), QTime(23, 0)), 1},  {QDateTime(QDate(2009, 5, 4), QTime(22, 0)), 2},
        {QDateTime(QDate(2009, 5, 1), QTime(22, 0)), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Backup::wholeDaysBetween(yesterday2300, c.now), c.days) << c.now.toString().toStdString();
}

class Backups : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        f->DbFile = QStringLiteral("data\\data.mdb");
        s = Forms::get<TSysSetForm>();
    }
    // Opens a copy with the installation's key and reads one value of it.
    QString readCopy(const QString& path, const QString& sql) {
        db::Connection c;
        c.open(path, LocalSettings::load().databasePassword());
        db::Query q(&c);
        q.setSql(sql);
        q.Open();
        return q.IsEmpty() ? QString() : q.value(0, 0).toString();
    }
    QStringList listed(int column = 0) {
        QStringList out;
        for (int i = 0; i < s->ListView1->topLevelItemCount(); ++i)
            out << s->ListView1->topLevelItem(i)->text(column);
        return out;
    }
    // Selects name in the backup list and deletes it with "删除  所选", answering yes.
    void deleteListed(const QString& name) {
        s->ListView1->setCurrentItem(s->ListView1->findItems(name, Qt::MatchExactly).value(0));
        prompt.answerQuestion(true, QStringLiteral("确认要删除[") + name +
                                        QStringLiteral("]数据库吗？如该数据库在使用中则不能删除。"));
        s->FlatButton1Click();
    }
    // Makes the database some MB larger (rows of the log), so that a copy of it runs a while.
    void grow(int mb) {
        execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :p1) "
                               "INSERT INTO 日志表 (操作员, 操作) SELECT 'x', hex(randomblob(500)) FROM n"),
                {mb * 1024});
    }
    // Another program's backup of the database to target ("keep" or "replace"), started.
    void startCopy(QProcess& other, const QString& target, const char* mode) {
        other.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/backupcopy"));
        other.setArguments({dataFile(QStringLiteral("data.mdb")), target, QString::fromLatin1(mode)});
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start();
        ASSERT_TRUE(other.waitForStarted());
        other.write(LocalSettings::load().databasePassword().toUtf8() + '\n');
        other.closeWriteChannel();
    }
    // Waits until the copy has written more than bytes (into its partial file, or into target when
    // that is new); false when the copy ended first.
    static bool copyPasses(QProcess& other, const QString& target, qint64 bytes) {
        const bool newTarget = sizeOf(target) < 0;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            if (std::max(sizeOf(Backup::partialName(target)), newTarget ? sizeOf(target) : -1) > bytes)
                return true;
            if (other.waitForFinished(0) || other.state() == QProcess::NotRunning)
                return false;
            QThread::usleep(200);
        }
        return false;
    }
    // Sends the other program sig, while it runs.
    static void signal(QProcess& other, int sig) {
        const qint64 pid = other.processId();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid_t(pid), sig), 0);
    }
    // Whether the file at path is a whole copy of the database: it reads without a fault and holds
    // logRows rows of the log.
    static bool wholeCopy(const QString& path, const QString& logRows) {
        try {
            db::Connection c;
            c.open(path, LocalSettings::load().databasePassword());
            db::Query q(&c);
            q.setSql(QStringLiteral("PRAGMA quick_check"));
            q.Open();
            if (q.value(0, 0).toString() != QStringLiteral("ok"))
                return false;
            q.Close();
            q.setSql(QStringLiteral("SELECT count(*) FROM 日志表"));
            q.Open();
            return q.value(0, 0).toString() == logRows;
        } catch (const db::Error&) {
            return false;
        }
    }
    // The partial files and journals in the data folder.
    QStringList partials() const {
        return QDir(dataFile({})).entryList({QStringLiteral("*.part*"), QStringLiteral("*-journal")}, QDir::Files);
    }

    TForm1* f = nullptr;
    TSysSetForm* s = nullptr;
    const QString kManualFailed = QStringLiteral("备份数据库失败，没有生成备份文件。");
};

TEST_F(Backups, CopyOpensWithTheSameKeyHoldsTheDataAndKeepsTheWriteTime) {
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '备份测试店' WHERE ID = 4"));
    const QString source = dataFile(QStringLiteral("data.mdb"));
    const QDateTime lastWrite(QDate(2009, 4, 20), QTime(8, 30, 15));
    setWriteTime(source, lastWrite);

    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    const QString copy = dataFile(QStringLiteral("自动备份.mdb"));
    EXPECT_EQ(readCopy(copy, QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 4")),
              QStringLiteral("备份测试店"));
    EXPECT_EQ(writeTime(copy), lastWrite);
    // Enciphered like the database: another key does not read it.
    db::Connection other;
    EXPECT_THROW(other.open(copy, QStringLiteral("another key")), db::Error);
    // The copy is listed with its size and the database's write time.
    EXPECT_TRUE(listed().contains(QStringLiteral("自动备份.mdb")));
    const int row = int(listed().indexOf(QStringLiteral("自动备份.mdb")));
    EXPECT_EQ(listed(1)[row], QString::number(QFileInfo(copy).size() / 1024) + QStringLiteral("K"));
    EXPECT_EQ(listed(2)[row], QStringLiteral("2009-04-20 08:30:15"));

    // A second automatic backup replaces the first.
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '新店名' WHERE ID = 4"));
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    EXPECT_EQ(readCopy(copy, QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 4")), QStringLiteral("新店名"));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));
}

TEST_F(Backups, StartupMakesBothFilesWhenMissingAndRenewsEachByItsAge) {
    s->RzSpinner1->setValue(1);
    Clock::set(QDateTime(QDate(2009, 5, 2), QTime(9, 0)));
    ASSERT_TRUE(s->startupBackups());
    const QString first = dataFile(QStringLiteral("自动备份.mdb"));
    const QString second = dataFile(QStringLiteral("自动备份2.mdb"));
    ASSERT_TRUE(QFileInfo::exists(first));
    ASSERT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(readCopy(second, QStringLiteral("SELECT count(*) FROM 员工资料表")), QStringLiteral("1"));

    // Written yesterday at 23:00: with N = 1 the first is due once 24 hours have passed,
    // the second (2 × N) not yet.
    const QDateTime written(QDate(2009, 5, 1), QTime(23, 0));
    const QDateTime marker(QDate(2001, 1, 1), QTime(12, 0)); // the database's own write time, kept by copies
    setWriteTime(dataFile(QStringLiteral("data.mdb")), marker);
    struct Case {
        QTime now;
        bool firstRenewed;
    } cases[] = {{QTime(22, 59), false}, {QTime(23, 0), true}};
    for (const Case& c : cases) {
        setWriteTime(first, written);
        setWriteTime(second, written);
        Clock::set(QDateTime(QDate(2009, 5, 2), c.now));
        EXPECT_TRUE(s->startupBackups());
        EXPECT_EQ(writeTime(first), c.firstRenewed ? marker : written) << c.now.toString().toStdString();
        EXPECT_EQ(writeTime(second), written);
    }
    Clock::set(QDateTime(QDate(2009, 5, 3), QTime(23, 0)));
    setWriteTime(first, written);
    EXPECT_TRUE(s->startupBackups());
    EXPECT_EQ(writeTime(first), marker);
    EXPECT_EQ(writeTime(second), marker);
}

TEST_F(Backups, AFailedCopyReportsFalseAndLeavesTheEarlierBackup) {
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    const QString copy = dataFile(QStringLiteral("自动备份.mdb"));
    const QDateTime before(QDate(2009, 1, 1), QTime(10, 0));
    setWriteTime(copy, before);

    {
        // Inside an open transaction the copy could hold half a change: refused, and
        // "手动 备份" says that no backup was made.
        db::Transaction t(&connection());
        EXPECT_FALSE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
        EXPECT_FALSE(s->Bakdata(false, QString()));
        prompt.expectMessage(kManualFailed);
        s->FlatButton4Click();
    }
    EXPECT_EQ(writeTime(copy), before); // the earlier backup is still there
    EXPECT_TRUE(QFileInfo::exists(copy));

    // Names that are not bare file names of the data folder, or the database itself.
    for (const char* name : {"", "../x.mdb", "sub/x.mdb", "data.mdb"})
        EXPECT_FALSE(s->Bakdata(true, QString::fromUtf8(name))) << name;
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/x.mdb")));
    EXPECT_EQ(readCopy(dataFile(QStringLiteral("data.mdb")), QStringLiteral("SELECT count(*) FROM 员工资料表")),
              QStringLiteral("1"));

    // A missing database file.
    f->DbFile = QStringLiteral("data\\missing.mdb");
    EXPECT_FALSE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    EXPECT_EQ(writeTime(copy), before);
    prompt.expectMessage(kManualFailed);
    s->FlatButton4Click();
    EXPECT_EQ(prompt.messages().count(kManualFailed), 2);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("data.mdb"), QStringLiteral("自动备份.mdb")}));
}

TEST_F(Backups, ABackupBeforeAChangeRefreshesTheSettingsWindowsList) {
    s->FlatButton5Click();
    ASSERT_EQ(listed(), QStringList{QStringLiteral("data.mdb")});
    EXPECT_TRUE(Backup::beforeChange());
    EXPECT_EQ(readCopy(dataFile(QStringLiteral("自动备份.mdb")), QStringLiteral("SELECT count(*) FROM 员工资料表")),
              QStringLiteral("1"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("data.mdb"), QStringLiteral("自动备份.mdb")}));

    // A backup that fails refreshes the list too.
    ASSERT_TRUE(QFile::remove(dataFile(QStringLiteral("自动备份.mdb"))));
    {
        db::Transaction t(&connection());
        EXPECT_FALSE(Backup::beforeChange());
    }
    EXPECT_EQ(listed(), QStringList{QStringLiteral("data.mdb")});
}

TEST_F(Backups, ManualNamesCountTheListAndNeverOverwrite) {
    Clock::set(QDateTime(QDate(2009, 5, 1), QTime(10, 0)));
    s->FlatButton5Click();
    ASSERT_EQ(listed(), QStringList{QStringLiteral("data.mdb")});
    EXPECT_TRUE(s->Bakdata(false, QString()));
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("2009-05-01-1.mdb"))));
    s->FlatButton4Click();
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("2009-05-01-2.mdb"))));
    EXPECT_EQ(readCopy(dataFile(QStringLiteral("2009-05-01-2.mdb")), QStringLiteral("SELECT count(*) FROM 员工资料表")),
              QStringLiteral("1"));

    // After 2009-05-01-1.mdb is deleted the list counts two entries again: that name is
    // taken, so the copy takes the next number that names no file, and the existing file
    // stays as it was.
    ASSERT_TRUE(QFile::remove(dataFile(QStringLiteral("2009-05-01-1.mdb"))));
    const QDateTime kept(QDate(2008, 1, 1), QTime(0, 0));
    setWriteTime(dataFile(QStringLiteral("2009-05-01-2.mdb")), kept);
    write(dataFile(QStringLiteral("2009-05-01-3.mdb")), "not a backup");
    s->FlatButton5Click();
    EXPECT_TRUE(s->Bakdata(false, QString()));
    EXPECT_EQ(writeTime(dataFile(QStringLiteral("2009-05-01-2.mdb"))), kept);
    EXPECT_EQ(readAll(dataFile(QStringLiteral("2009-05-01-3.mdb"))), QByteArray("not a backup"));
    EXPECT_EQ(readCopy(dataFile(QStringLiteral("2009-05-01-4.mdb")), QStringLiteral("SELECT count(*) FROM 员工资料表")),
              QStringLiteral("1"));
    EXPECT_EQ(listed(), (QStringList{"2009-05-01-2.mdb", "2009-05-01-3.mdb", "2009-05-01-4.mdb", "data.mdb"}));
    // A write time at midnight shows as the date alone.
    const int row = int(listed().indexOf(QStringLiteral("2009-05-01-2.mdb")));
    EXPECT_EQ(listed(2)[row], QStringLiteral("2008-01-01"));
}

// After every backup and every deletion the list shows the files on disk, and the next manual
// name counts them.
TEST_F(Backups, TheListShowsWhatIsOnDiskAfterEveryBackupAndDeletion) {
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    s->FlatButton5Click();
    for (int i = 0; i < 3; ++i)
        s->FlatButton4Click();
    EXPECT_EQ(listed(), (QStringList{"2026-12-16-1.mdb", "2026-12-16-2.mdb", "2026-12-16-3.mdb", "data.mdb"}));
    deleteListed(QStringLiteral("2026-12-16-3.mdb"));
    EXPECT_EQ(listed(), (QStringList{"2026-12-16-1.mdb", "2026-12-16-2.mdb", "data.mdb"}));
    s->FlatButton4Click();
    EXPECT_EQ(listed(), (QStringList{"2026-12-16-1.mdb", "2026-12-16-2.mdb", "2026-12-16-3.mdb", "data.mdb"}));
    EXPECT_EQ(QDir(dataFile({})).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name), listed());
}

// Two manual backups beside the automatic ones, the first of them deleted from the list,
// and "手动 备份" again: a new file is made under the next free number and listed, and the
// second backup is left as it was.
TEST_F(Backups, AManualBackupAfterADeletionIsMadeUnderTheNextFreeNumber) {
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份2.mdb")));
    s->FlatButton4Click();
    s->FlatButton4Click();
    ASSERT_EQ(listed(),
              (QStringList{"2026-12-16-3.mdb", "2026-12-16-4.mdb", "data.mdb", "自动备份.mdb", "自动备份2.mdb"}));
    const QDateTime kept(QDate(2026, 12, 15), QTime(9, 0));
    setWriteTime(dataFile(QStringLiteral("2026-12-16-4.mdb")), kept);
    deleteListed(QStringLiteral("2026-12-16-3.mdb"));

    // A change after the earlier backups, so the new copy is told from them by its rows.
    f->AddLog(QStringLiteral("第三次备份之前"));
    s->FlatButton4Click();
    EXPECT_EQ(listed(),
              (QStringList{"2026-12-16-4.mdb", "2026-12-16-5.mdb", "data.mdb", "自动备份.mdb", "自动备份2.mdb"}));
    EXPECT_EQ(readCopy(dataFile(QStringLiteral("2026-12-16-5.mdb")),
                       QStringLiteral("SELECT count(*) FROM 日志表 WHERE 操作 = '第三次备份之前'")),
              QStringLiteral("1"));
    EXPECT_EQ(writeTime(dataFile(QStringLiteral("2026-12-16-4.mdb"))), kept);
    EXPECT_EQ(readCopy(dataFile(QStringLiteral("2026-12-16-4.mdb")),
                       QStringLiteral("SELECT count(*) FROM 日志表 WHERE 操作 = '第三次备份之前'")),
              QStringLiteral("0"));
    EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().join(u'\n').toStdString();
}

// Every column of the backup list is as wide as its longest text, so that no name is cut.
TEST_F(Backups, TheListShowsEveryNameWhole) {
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s->Bakdata(false, QString()));
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份2.mdb")));
    s->open();
    s->PageControl1->setCurrentIndex(2); // 备份设置
    s->FlatButton5Click();
    QApplication::processEvents();
    ASSERT_TRUE(listed().contains(QStringLiteral("2026-12-16-3.mdb")));
    const QFontMetrics metrics(s->ListView1->font());
    for (int column = 0; column < 2; ++column)
        for (const QString& text : listed(column))
            EXPECT_GT(s->ListView1->header()->sectionSize(column), metrics.horizontalAdvance(text))
                << column << " " << text.toStdString();
    s->close();
}

TEST_F(Backups, DeletingAskedFileButNeverTheLiveDatabase) {
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    auto select = [this](const QString& name) {
        const QList<QTreeWidgetItem*> items = s->ListView1->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(items.size(), 1);
        s->ListView1->setCurrentItem(items.first());
    };
    const QString question = QStringLiteral("确认要删除[自动备份.mdb]数据库吗？如该数据库在使用中则不能删除。");

    // Nothing selected: nothing asked.
    s->ListView1->clearSelection();
    s->ListView1->setCurrentItem(nullptr);
    s->FlatButton1Click();

    select(QStringLiteral("自动备份.mdb"));
    prompt.answerQuestion(false, question);
    s->FlatButton1Click();
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    prompt.answerQuestion(true, question);
    s->FlatButton1Click();
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("自动备份.mdb"))));
    EXPECT_EQ(prompt.shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("data.mdb")});

    // The live database: asked, then silently kept, and it goes on working.
    select(QStringLiteral("data.mdb"));
    prompt.answerQuestion(true, QStringLiteral("确认要删除[data.mdb]数据库吗？如该数据库在使用中则不能删除。"));
    s->FlatButton1Click();
    EXPECT_TRUE(QFileInfo::exists(dataFile(QStringLiteral("data.mdb"))));
    f->AddLog(QStringLiteral("删除后仍可写入"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 日志表 WHERE 操作 = '删除后仍可写入'")), QStringLiteral("1"));
}

// Another program's backup killed at a drawn moment of its copy: under the backup's name there
// is then the earlier file (none for a manual backup) or the whole copy, never a part; the
// next backup removes the partial file the kill left, which shifts no number and is never
// listed.
TEST_F(Backups, AKilledCopyLeavesUnderItsNameTheEarlierFileOrTheWholeCopy) {
    Clock::set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    const QString automatic = dataFile(QStringLiteral("自动备份.mdb"));
    const QString earlier = folder() + QStringLiteral("/earlier.mdb"); // kept outside the data folder
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份.mdb")));
    ASSERT_TRUE(QFile::copy(automatic, earlier));
    const QString earlierRows = scalar(QStringLiteral("SELECT count(*) FROM 日志表"));
    grow(6);
    const QString rows = scalar(QStringLiteral("SELECT count(*) FROM 日志表"));
    const qint64 size = QFileInfo(dataFile(QStringLiteral("data.mdb"))).size();
    ASSERT_GT(size, 6 << 20);

    const struct {
        bool manual;
        double at; // the part of the database the partial file holds when the copy is killed
    } cases[] = {{true, 0}, {true, 0.5}, {true, 0.97}, {false, 0}, {false, 0.5}, {false, 0.97}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.manual ? "manual" : "automatic") << " at " << c.at);
        if (!c.manual) {
            ASSERT_TRUE(QFile::remove(automatic));
            ASSERT_TRUE(QFile::copy(earlier, automatic));
        }
        s->FlatButton5Click();
        const int count = s->ListView1->topLevelItemCount();
        const QString target = c.manual ? Backup::manualTarget(dataFile({}), Clock::today(), count) : automatic;
        QProcess other;
        startCopy(other, target, c.manual ? "keep" : "replace");
        const bool midway = copyPasses(other, target, qint64(c.at * double(size)));
        if (midway)
            signal(other, SIGKILL);
        ASSERT_TRUE(other.waitForFinished(10000));
        if (c.at < 0.9) { // the end of the copy may come before the kill
            ASSERT_TRUE(midway) << "the copy ended before the kill: the database is too small";
        }
        const bool whole = other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
        if (c.manual) {
            EXPECT_TRUE(whole ? wholeCopy(target, rows) : !QFileInfo::exists(target));
        } else {
            EXPECT_TRUE(wholeCopy(target, whole ? rows : earlierRows));
        }
        if (!whole) {
            EXPECT_EQ(partials(), QStringList{QFileInfo(Backup::partialName(target)).fileName()});
        }

        // The list shows the whole files only; the next backup of the kind takes the killed copy's
        // name again (a manual one the next number after a whole copy) and removes what it left.
        s->FlatButton5Click();
        EXPECT_EQ(s->ListView1->topLevelItemCount(), count + (c.manual && whole ? 1 : 0));
        const QString next =
            c.manual ? (whole ? Backup::manualTarget(dataFile({}), Clock::today(), count + 1) : target) : automatic;
        ASSERT_TRUE(s->Bakdata(!c.manual, QStringLiteral("自动备份.mdb")));
        EXPECT_TRUE(wholeCopy(next, rows)) << next.toStdString();
        EXPECT_EQ(s->ListView1->topLevelItemCount(), count + (c.manual ? (whole ? 2 : 1) : 0));
        EXPECT_EQ(partials(), QStringList());
        EXPECT_EQ(QDir(dataFile({})).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase),
                  listed());
    }
    EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().join(u'\n').toStdString();
}

// A backup that another program is making now (stopped midway) keeps its partial file and its
// name: "手动 备份" here takes the next number, and the other one ends whole under its own.
TEST_F(Backups, AManualBackupLeavesTheCopyAnotherProgramMakesNowAndTakesTheNextName) {
    Clock::set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    grow(6);
    const QString rows = scalar(QStringLiteral("SELECT count(*) FROM 日志表"));
    const QString theirs = dataFile(QStringLiteral("2026-12-17-1.mdb"));
    QProcess other;
    startCopy(other, theirs, "keep");
    ASSERT_TRUE(copyPasses(other, theirs, 0));
    signal(other, SIGSTOP);

    s->FlatButton5Click();
    ASSERT_EQ(listed(), QStringList{QStringLiteral("data.mdb")});
    s->FlatButton4Click();
    EXPECT_TRUE(QFileInfo::exists(Backup::partialName(theirs)));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2026-12-17-2.mdb"), QStringLiteral("data.mdb")}));
    EXPECT_TRUE(wholeCopy(dataFile(QStringLiteral("2026-12-17-2.mdb")), rows));

    signal(other, SIGCONT);
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_TRUE(wholeCopy(theirs, rows));
    EXPECT_EQ(partials(), QStringList());
    EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().join(u'\n').toStdString();
}

// What copies ended midway left, also by an earlier version (a partial file with its journal, a
// journal alone), is removed by the next backup of any kind and neither listed nor counted; a
// partial file of another kind (a template being downloaded) stays.
TEST_F(Backups, TheNextBackupRemovesWhatKilledCopiesLeftAndNothingElse) {
    Clock::set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    s->FlatButton5Click();
    s->FlatButton4Click();
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("2026-12-17-1.mdb"), QStringLiteral("data.mdb")}));
    const QByteArray part(64 * 1024, 'x');
    write(dataFile(QStringLiteral("2026-12-17-2.mdb.part")), part);
    write(dataFile(QStringLiteral("2026-12-17-2.mdb.part-journal")), part);
    write(dataFile(QStringLiteral("2026-12-16-5.mdb.part")), part);
    write(dataFile(QStringLiteral("自动备份.mdb.part-journal")), part);
    write(dataFile(QStringLiteral("调拨单.part")), "a template being downloaded");
    s->FlatButton5Click();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2026-12-17-1.mdb"), QStringLiteral("data.mdb")}));

    s->FlatButton4Click();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2026-12-17-1.mdb"), QStringLiteral("2026-12-17-2.mdb"),
                                     QStringLiteral("data.mdb")}));
    EXPECT_TRUE(
        wholeCopy(dataFile(QStringLiteral("2026-12-17-2.mdb")), scalar(QStringLiteral("SELECT count(*) FROM 日志表"))));
    EXPECT_EQ(partials(), QStringList{QStringLiteral("调拨单.part")});

    // The automatic backup likewise.
    write(dataFile(QStringLiteral("自动备份2.mdb.part")), part);
    write(dataFile(QStringLiteral("自动备份2.mdb.part-journal")), part);
    ASSERT_TRUE(s->Bakdata(true, QStringLiteral("自动备份2.mdb")));
    EXPECT_EQ(partials(), QStringList{QStringLiteral("调拨单.part")});
    EXPECT_EQ(readAll(dataFile(QStringLiteral("调拨单.part"))), QByteArray("a template being downloaded"));
    EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().join(u'\n').toStdString();
}
