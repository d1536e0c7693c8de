#include "core/database/Backup.h"

#include "core/LocalSettings.h"
#include "core/LoginState.h"
#include "platform/Clock.h"
#include "platform/PartialFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Progress.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Backup {
namespace {

// Pages of a live database copied through the backup interface. Another program's
// write lock makes a step busy; it is retried for a few seconds.
bool backupPages(db::Connection& live, const QString& target, const QString& key) {
    db::Connection out;
    try {
        out.open(target, key, true);
        // The file is a partial copy until it is renamed: a journal beside it would only be
        // one more file for a killed copy to leave behind.
        out.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    } catch (const db::Error&) {
        return false;
    }
    sqlite3_backup* b = sqlite3_backup_init(out.handle(), "main", live.handle(), "main");
    if (!b)
        return false;
    // A few MB at a time, so the dialog shows how far the copy is. The live connection
    // keeps its read of the file between the steps, as one step of the whole would: no
    // other program's write gets in between (SQLite would start the copy over for it).
    constexpr int kPagesAStep = 1024;
    sqlite3* src = live.handle();
    bool held = sqlite3_get_autocommit(src) && sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (held && sqlite3_exec(src, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
        held = false;
    }
    // The dialog counts MB.
    qint64 pageBytes = 4096;
    if (sqlite3_stmt* st = nullptr; sqlite3_prepare_v2(src, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) > 0)
            pageBytes = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    const auto mb = [pageBytes](qint64 pages) { return (pages * pageBytes + (1 << 20) - 1) >> 20; };
    int rc = SQLITE_OK;
    int tries = 0;
    bool counted = false;
    while (tries < 100) {
        rc = sqlite3_backup_step(b, kPagesAStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            ++tries;
            QThread::msleep(50);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        const int total = sqlite3_backup_pagecount(b);
        if (!counted) {
            Progress::step(QStringLiteral("复制数据库"), mb(total), QStringLiteral("MB"));
            counted = true;
        }
        Progress::advance(mb(total - sqlite3_backup_remaining(b)));
        if (rc == SQLITE_DONE)
            break;
    }
    const int finished = sqlite3_backup_finish(b);
    if (held)
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr); // it read only
    out.close();
    return rc == SQLITE_DONE && finished == SQLITE_OK;
}

bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Removes a partial file that no running copy holds, with its journal.
void removeIfLeftover(const QString& partial) {
    if (PartialFile::removeIfLeftover(partial))
        ::unlink(encoded(partial + QStringLiteral("-journal")).constData());
}

// Copies the file source as it stands into fd, telling the dialog the MB copied.
bool copyBytes(const QString& source, int fd) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const auto mb = [](qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    Progress::step(QStringLiteral("复制数据库"), mb(in.size()), QStringLiteral("MB"));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (qint64 written = 0; written < n;) {
            const ssize_t w = ::write(fd, buffer.constData() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
        done += n;
        Progress::advance(mb(done));
    }
}

} // namespace

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString partialName(const QString& target) {
    return target + QStringLiteral(".part");
}

void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString& name : dir.entryList({QStringLiteral("*.mdb.part")}, files))
        removeIfLeftover(dir.filePath(name));
    // A journal whose partial file is gone (removed by an earlier version without it).
    for (const QString& name : dir.entryList({QStringLiteral("*.mdb.part-journal")}, files)) {
        const QString journal = dir.filePath(name);
        if (!exists(journal.chopped(int(qstrlen("-journal")))))
            QFile::remove(journal);
    }
}

bool copyDatabase(const QString& source, const QString& target, db::Connection* live, const QString& key,
                  Existing existing) {
    const bool replace = existing == Existing::Replace;
    if (!QFileInfo(source).isFile() || (!replace && exists(target)) || QFileInfo(target).isDir())
        return false;
    struct stat st {};
    if (::stat(encoded(source).constData(), &st) != 0)
        return false;
    const bool fromLive = live && live->isOpen() && sameFile(live->path(), source);
    // A copy taken inside an open transaction could hold half a posting.
    if (fromLive && live->transactionDepth() > 0)
        return false;

    const QString partial = partialName(target);
    removeLeftovers(QFileInfo(target).absolutePath());
    removeIfLeftover(partial); // one of another name than a backup's
    PartialFile file(partial);
    if (!file.held())
        return false;

    Progress shown(QStringLiteral("备份数据库"));
    if (!(fromLive ? backupPages(*live, partial, key) : copyBytes(source, file.fd())))
        return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::futimens(file.fd(), times) == 0 && ::fsync(file.fd()) == 0 && file.publish(target, replace);
}

qint64 wholeDaysBetween(const QDateTime& earlier, const QDateTime& later) {
    // Wall-clock difference, so a day with a daylight-saving change still counts as one.
    auto wall = [](const QDateTime& t) {
        const QDateTime local = t.toLocalTime();
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };
    const qint64 secs = wall(earlier).secsTo(wall(later));
    constexpr qint64 day = 24 * 60 * 60;
    return secs >= 0 ? secs / day : -((-secs + day - 1) / day);
}

bool isDue(const QString& path, int days, const QDateTime& now) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return wholeDaysBetween(info.lastModified(), now) >= days;
}

QString databaseFile(LoginState& f) {
    if (!f.DbFile.isEmpty())
        return ProgramFolder::file(f.DbFile);
    return f.connection().path();
}

QString dataFolder() {
    return ProgramFolder::file(QStringLiteral("data"));
}

QString manualTarget(const QString& folder, const QDate& day, int first) {
    const QString stem = folder + u'/' + day.toString(QStringLiteral("yyyy-MM-dd")) + u'-';
    for (int n = first;; ++n) {
        const QString target = stem + QString::number(n) + QStringLiteral(".mdb");
        if (!exists(target) && !exists(partialName(target)))
            return target;
    }
}

bool manual(LoginState& f, int listed) {
    const QString folder = dataFolder();
    removeLeftovers(folder);
    return copyDatabase(databaseFile(f), manualTarget(folder, Clock::today(), listed), &f.connection(),
                        LocalSettings::load().databasePassword(), Existing::Keep);
}

bool automatic(LoginState& f, const QString& name) {
    const QString source = databaseFile(f);
    const bool bare = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
                      name != QLatin1String("..");
    const QString target = dataFolder() + u'/' + name;
    if (!bare || sameFile(target, source))
        return false;
    return copyDatabase(source, target, &f.connection(), LocalSettings::load().databasePassword(), Existing::Replace);
}

namespace {
std::function<void()>& backupsChanged() {
    static std::function<void()> changed;
    return changed;
}
} // namespace

bool beforeChange() {
    const bool ok = automatic(*LoginState::current(), QStringLiteral("自动备份.mdb"));
    if (backupsChanged())
        backupsChanged()();
    return ok;
}

void setBackupsChanged(std::function<void()> changed) {
    backupsChanged() = std::move(changed);
}

} // namespace Backup
