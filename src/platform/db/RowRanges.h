#pragma once
// A write over every row of a long table, run as one statement a range of rows by rowid
// inside the caller's transaction, so that no single statement holds the event loop for
// long: between two ranges the running Progress brings its dialog up to date and lets the
// windows paint and answer the desktop (Progress::advance). Each row is in one range and
// the statement's SET and WHERE are the same for every range, so the rows end as the
// one statement over the whole table would leave them.
//
// A range is sized from the time the last one took, so that each takes about a tenth of a
// second whatever the rows cost. The pages the ranges change stay in the page cache, so that
// another program reads the file as it was until the commit, which writes them out a part
// at a time first (Transaction::commit, Connection::writeOutPages); only those the cache
// cannot hold go to the file before, as SQLite makes room, a page at a time within the
// statements (the journal holds what they replaced).
#include "platform/db/Query.h"

#include <QString>

namespace db {

namespace RowRanges {

// Runs sql on q over every row of table as the running operation's step step (none: within
// the step shown, counting the rowids done); sql names the range as "rowid BETWEEN :lo AND
// :hi" in its WHERE (the table's rows from :lo to :hi). Returns the rows changed. Throws
// Error.
qint64 run(Query& q, const QString& table, const QString& sql, const QString& step);

// Rows a range spans from now on: n > 0 fixes it (tests), 0 sizes it by time. Returns the
// value it replaces.
int setRows(int n);

} // namespace RowRanges

} // namespace db
