#pragma once
// The database's tables in their current layout, and the rows a delivered database
// starts with. Used by the creation tool, the schema upgrade, the kinds of columns the
// program reads and writes (ColumnTypes), and the tests' fixtures.
#include "core/database/ColumnTypes.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace Schema {
// CREATE TABLE statements of every table, in a stable order.
QStringList tableStatements();
// The names of those tables, in the same order.
QStringList tables();
// The kind of value a column of the current layout holds, as its table declares it; None
// when the layout has no such table or column. An older file may declare the column
// otherwise (a text without its collation): the layout's kind holds for it too.
ColumnTypes::Kind columnKind(const QString& table, const QString& column);
// The date and time columns of a table of the current layout (Kind::Date), in its order.
QStringList dateColumns(const QString& table);
// The tables and columns of the current layout that the file open on c lacks ("表" or
// "表.字段"), in the layout's order: empty for a file of the current layout. A file of an
// older layout lacks some (the tables and columns the schema upgrade makes, the columns it
// renames or gets by rebuilding a table); the columns the upgrade drops or retypes are
// read by no statement and do not count.
QStringList lacking(const db::Connection& c);
// CREATE INDEX IF NOT EXISTS statements (the upgrade adds the ones an older database lacks).
QStringList indexStatements();
// Those of them the reports and summaries need, and the indexes of earlier versions they
// replace (table, index name).
QStringList reportIndexStatements();
std::vector<std::pair<QString, QString>> reportIndexReplaced();
// Creates every table and index on an empty database, and the figures kept by triggers
// (KeptCounts).
void create(db::Connection& c);
// Inserts the delivered rows: the settings rows, the option list 仓库 with one
// warehouse (named by the cash-register warehouse setting), one 现金银行表 account,
// and the first user (ID 1, may log in, rights of 100 "1") whose password digest is
// firstUserPasswordMd5.
void insertDeliveredRows(db::Connection& c, const QString& firstUserPasswordMd5);
} // namespace Schema
