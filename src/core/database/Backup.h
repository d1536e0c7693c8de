#pragma once
// Copies of the database file and the age test of the automatic backups.
#include <QDateTime>
#include <QString>
#include <functional>

class LoginState;
namespace db {
class Connection;
}

namespace Backup {

// What a copy does with a file already under its target's name.
enum class Existing {
    Keep,   // the copy is not made (a manual backup never overwrites)
    Replace // the whole copy takes its place (the automatic backups)
};

// Copies the database file source to target and gives the copy the source's
// last-write time. When live is open on source, the copy is taken through the
// SQLite backup interface into a new file opened with key (the same key as the
// source), so it is consistent even while other programs use the file; refused
// while live has a transaction open. Otherwise the file is copied as it stands.
// The copy is written beside target under partialName(target), which this process holds
// by an OS lock while it writes, and takes target's name only once whole and on disk: at
// any moment a kill leaves under target either what was there or the whole copy. Before
// it starts, the leftovers of copies that ended midway are removed from target's folder
// (removeLeftovers). False when no copy was made under target (source missing, the copy
// failed, or target exists and existing is Keep); a partial file is never left behind.
bool copyDatabase(const QString& source, const QString& target, db::Connection* live, const QString& key,
                  Existing existing = Existing::Keep);

// The name a copy to target is written under until it is whole: target + ".part".
QString partialName(const QString& target);
// Removes from folder the partial files of backups ("*.mdb.part") that no running copy
// holds, and their journals: what a copy killed midway left behind.
void removeLeftovers(const QString& folder);

// The running program's database file: the login state's DbFile under the program folder,
// or, without one, the file its connection has open.
QString databaseFile(LoginState& f);
// The folder the backups go to: data under the program folder.
QString dataFolder();

// The path of a manual backup in folder: the day as "yyyy-MM-dd", "-", a number and
// ".mdb", the number the first from first up that names no file there and no copy
// running now (a backup deleted from the list leaves a gap that the count of the list
// would fall into).
QString manualTarget(const QString& folder, const QDate& day, int first);

// The manual backup of the running database (copyDatabase with the installation's
// database key, never overwriting) into dataFolder(), under manualTarget() of today from
// listed, the number of entries the backup list shows. A partial file that a killed copy
// left is removed first, so it shifts no number. False when no copy was made.
bool manual(LoginState& f, int listed);

// The automatic backup of the running database (copyDatabase with the installation's
// database key) into dataFolder() under name, a bare file name that is never the database
// itself. The whole copy replaces the earlier backup (Existing::Replace), so a failed or
// killed copy leaves the earlier one in place. False when no copy was made: callers that
// back up before a destructive change then stop.
bool automatic(LoginState& f, const QString& name);

// The backup a window takes before a destructive change: automatic() of the running
// program's login state into 自动备份.mdb, after which the function set by
// setBackupsChanged is told (made or not). False when no copy was made.
bool beforeChange();
// What beforeChange() tells: the program's list of backups (the settings window's) may have
// changed. Set when the windows are registered; empty tells nothing.
void setBackupsChanged(std::function<void()> changed);

// Full 24-hour spans from earlier to later, both read as local wall-clock times
// (yesterday 23:00 to today 22:59 is 0); negative when later comes first.
qint64 wholeDaysBetween(const QDateTime& earlier, const QDateTime& later);

// True when the file at path is missing, or its last write lies at least days
// whole days before now.
bool isDue(const QString& path, int days, const QDateTime& now);

// True when a and b name the same existing file (canonical paths compared).
bool sameFile(const QString& a, const QString& b);

} // namespace Backup
