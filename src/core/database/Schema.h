#pragma once
// The database's tables in their current layout, and the rows a delivered database
// starts with. Used by the creation tool and by the tests' fixtures.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace Schema {
// CREATE TABLE statements of every table, in a stable order.
QStringList tableStatements();
// CREATE INDEX IF NOT EXISTS statements (the upgrade adds the ones an older database lacks).
QStringList indexStatements();
// Those of them the reports and summaries need, and the indexes of earlier versions they
// replace (table, index name).
QStringList reportIndexStatements();
std::vector<std::pair<QString, QString>> reportIndexReplaced();
// Creates every table and index on an empty database.
void create(db::Connection& c);
// Inserts the delivered rows: the settings rows, the option list 仓库 with one
// warehouse (named by the cash-register warehouse setting), one 现金银行表 account,
// and the first user (ID 1, may log in, rights of 100 "1") whose password digest is
// firstUserPasswordMd5.
void insertDeliveredRows(db::Connection& c, const QString& firstUserPasswordMd5);
} // namespace Schema
