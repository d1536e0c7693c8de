#include "platform/db/RowRanges.h"

#include "platform/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <QElapsedTimer>
#include <algorithm>

namespace db::RowRanges {

namespace {

// The time one range aims at, the rows of the first, and the bounds a range keeps to.
constexpr qint64 kRangeNs = 100'000'000;
constexpr qint64 kFirstRows = 64;
constexpr qint64 kFewestRows = 64;
constexpr qint64 kMostRows = qint64(1) << 22;

int g_fixedRows = 0;

// Once the pages changed outgrow the page cache: the time a write of them to the file aims
// at, and the bounds of the ranges' time between two such writes.
constexpr qint64 kFlushNs = 250'000'000;
constexpr qint64 kFewestFlushAfterNs = 100'000'000;
constexpr qint64 kMostFlushAfterNs = 8'000'000'000;

// The amount (rows of a range, the ranges' time between two writes of the pages) that
// makes the next take about aimNs, from the last one's that took tookNs: growing or
// shrinking by at most four times at once (a range of cached pages is quicker than one read
// from disk), within least and most.
qint64 rescaled(qint64 amount, qint64 tookNs, qint64 aimNs, qint64 least, qint64 most) {
    const double wanted = double(amount) * double(aimNs) / double(std::max<qint64>(tookNs, 1));
    const double bounded = std::clamp(wanted, double(amount) / 4, double(amount) * 4);
    return std::clamp(qint64(bounded), least, most);
}

} // namespace

qint64 run(Query& q, const QString& table, const QString& sql, const QString& step) {
    // Each end from the table's key alone: MIN and MAX in one SELECT read every row.
    q.Open(QStringLiteral("SELECT (SELECT MIN(rowid) FROM %1) AS lo, (SELECT MAX(rowid) FROM %1) AS hi")
               .arg(quoteName(table)),
           {});
    const bool empty = q.isNull(QStringLiteral("lo"));
    const qint64 first = q.asInteger(QStringLiteral("lo")), last = q.asInteger(QStringLiteral("hi"));
    q.Close();
    // The count shown is of rowids, which the rows fill but for the gaps deletions left.
    if (!step.isEmpty())
        Progress::step(step, empty ? 0 : last - first + 1);
    if (empty)
        return 0;
    qint64 rows = g_fixedRows > 0 ? g_fixedRows : kFirstRows;
    qint64 changed = 0;
    Connection* c = q.connection();
    qint64 flushAfterNs = 4 * kFlushNs, sinceFlushNs = 0;
    QElapsedTimer took;
    for (qint64 lo = first;;) {
        const qint64 hi = last - lo < rows ? last : lo + rows - 1;
        q.setStatement(sql);
        q.setParam(QStringLiteral("lo"), lo);
        q.setParam(QStringLiteral("hi"), hi);
        took.start();
        changed += q.ExecSQL();
        const qint64 ns = took.nsecsElapsed();
        sinceFlushNs += ns;
        // Changes the cache cannot hold go to the file every so often (SQLite would write them
        // a page at a time as it needs room, within the statements); the others stay, so that
        // another program reads the file as it was until the commit.
        if (sinceFlushNs >= flushAfterNs && c->changesOutgrowCache()) {
            took.start();
            // A file that other programs read keeps the pages in the cache (busy): the
            // commit writes them, waiting for those readers.
            const int rc = sqlite3_db_cacheflush(c->handle());
            if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
                throw sqliteError(c->handle(), rc);
            flushAfterNs =
                rescaled(flushAfterNs, took.nsecsElapsed(), kFlushNs, kFewestFlushAfterNs, kMostFlushAfterNs);
            sinceFlushNs = 0;
        }
        Progress::pass(hi - first + 1);
        if (hi >= last)
            break;
        lo = hi + 1;
        if (g_fixedRows <= 0)
            rows = rescaled(rows, ns, kRangeNs, kFewestRows, kMostRows);
    }
    q.Close();
    return changed;
}

int setRows(int n) {
    return std::exchange(g_fixedRows, n);
}

} // namespace db::RowRanges
