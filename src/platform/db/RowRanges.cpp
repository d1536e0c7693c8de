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

// The rows of a range that make the next take about aimNs, from the last one's that took
// tookNs: growing or shrinking by at most four times at once (a range of cached pages is
// quicker than one read from disk), within least and most.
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
    QElapsedTimer took;
    for (qint64 lo = first;;) {
        const qint64 hi = last - lo < rows ? last : lo + rows - 1;
        q.setStatement(sql);
        q.setParam(QStringLiteral("lo"), lo);
        q.setParam(QStringLiteral("hi"), hi);
        took.start();
        changed += q.ExecSQL();
        const qint64 ns = took.nsecsElapsed();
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
