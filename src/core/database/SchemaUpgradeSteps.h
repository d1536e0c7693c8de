#pragma once
// The steps of the in-place schema upgrade (menu "更新调整数据库") and the repair of
// databases of version 4.3 and older (menu "4.3以前版本更新调整").
//
// Whether a table or column exists is asked of the schema, never inferred from a failing
// statement. The upgrade's writes run in one transaction, as do the repair's. Each guarded step
// runs in a savepoint of its own: its own failure is ignored and leaves its table as it was; a
// failure of the file itself (full, read-only, unreadable, damaged: Connection::endsTransaction)
// ends the run with the file's message, everything rolled back. The steps' changes of columns
// (retyped, dropped, renamed, added to a table that is rebuilt), the tables made as copies of
// others and the values they fill are gathered and applied together before the indexes are made
// (UpgradePlan): each table is written once, and a change the database refuses leaves the others
// of its table made. Only the layout's own date and time columns (Schema::dateColumns) take the
// canonical text. The settings steps, the schema question at the start of a rename and the
// account lookup are not guarded: their error ends the upgrade, rolled back. The first step backs
// the database up (Backup::automatic, 自动备份.mdb) and ends the upgrade when that fails. The
// purchase-return template is fetched after the writes are committed.
// The progress dialog names what each step changes, only where it changes something: a column
// added, retyped, renamed or dropped, a table made, rebuilt or updated, a settings row, then the
// indexes, the kept figures and the templates.
#include <QString>
#include <QUrl>
#include <functional>

class LoginState;
namespace db {
class Connection;
}

namespace SchemaUpgradeSteps {

// What the upgrade asks of the program around it, handed in by the caller that installs
// it: the downloads of the update windows and the backup list of the settings window.
struct Services {
    // Downloads one file of the update server (a missing report template) to target.
    std::function<void(const QUrl& url, const QString& target)> downloadFile;
    // Fetches every report template and the update program again ("更新打印报表格式文件").
    std::function<void()> downloadReports;
    // The upgrade's backup was tried (made or not): the list of backups may have changed.
    std::function<void()> backupsChanged;
};

// Fills SchemaUpgrade::steps() (replacing what it held).
void install(const Services& services);

// The repair of databases of version 4.3 and older, after a question.
void N401Click(LoginState& f);

// Tests: runs before every schema question of the upgrade with the table asked
// about (a busy database is simulated by throwing); an empty function removes it.
void setSchemaProbe(std::function<void(const QString& table)> probe);

// Column types of the upgrade's data definitions, in the database's terms.
QString columnType(const QString& jetType);

// The page cache (KiB) the upgrade gives the connection while it copies and indexes the tables:
// the file's size and half again (a table and its copy), at least the connection's own, at most
// 1 GiB; the connection's own again after.
int bulkCacheKiB(const db::Connection& c);

// The connection's page cache at bulkCacheKiB while it lives (when on), its own again after, for a
// write over most of a file's rows. A cache size is only speed: one the connection refuses to take
// (a busy file as a long write ends) leaves the one it has.
class BulkCache {
public:
    explicit BulkCache(db::Connection& c, bool on = true);
    ~BulkCache();
    BulkCache(const BulkCache&) = delete;
    BulkCache& operator=(const BulkCache&) = delete;

private:
    db::Connection& m_c;
    const int m_own;
    bool m_on;
};
} // namespace SchemaUpgradeSteps
