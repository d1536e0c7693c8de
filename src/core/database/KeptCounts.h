#pragma once
// Figures kept in the database file by triggers, so that reading one costs a row instead of
// a count over a whole table, and stays right whichever program wrote:
//  - 统计数: the number of rows of each document header table (名称 = the table), and the
//    low-stock count (名称 = '库存不足商品');
//  - 库存提醒组: the sets of equal lots the low-stock count is made of (商品编号, 品名, 规格,
//    单价, 库存下限 as GROUP BY compares them), each with its lots, the lots whose 数量 is not
//    NULL, the sum of 数量 in ten-thousandths and whether that sum is below 库存下限;
//  - 助记码批次: per warehouse and pinyin code (NOCASE, both not NULL) its lots, its oldest lot
//    by 入库时间, ID (ID and 入库时间), and 序号, raised past every other row's at each change,
//    so that a reader that remembers the highest 序号 it has seen reads only what changed.
//
// The creation tool installs them; the schema upgrade installs them in an older database.
// Until then (or after a table was rebuilt without its triggers) a figure is not kept and
// its readers count from the rows as before.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace KeptCounts {

inline constexpr QStringView countsTable = u"统计数";
inline constexpr QStringView lowStockGroupsTable = u"库存提醒组";
inline constexpr QStringView pinyinCodesTable = u"助记码批次";
// The row of 统计数 with the low-stock count.
inline constexpr QStringView lowStockName = u"库存不足商品";

enum class Figure { LowStock, PinyinCodes };

// Creates the kept tables when missing, makes their triggers anew and counts every figure
// afresh from the rows, in one transaction (a savepoint inside one). Idempotent. A table
// missing from the database, or lacking a column a figure needs, leaves that figure
// without triggers: it is then not kept. Within a running Progress it names each figure as
// it is counted. Throws db::Error.
void install(db::Connection& c);

// Drops every trigger that keeps a figure (the kept tables stay as they are), so that a bulk
// write runs without a trigger per row; install() after it, in the same transaction, counts
// every figure afresh. True when the file had any of them. Throws db::Error.
bool dropTriggers(db::Connection& c);

// The kept figures that count the rows of tables about to be emptied: a document header's
// rows, and for 库存表 the low-stock sets and the pinyin codes; each only when the file keeps it.
struct Emptying {
    QStringList headers;
    bool lowStock = false;
    bool pinyinCodes = false;
};

// Drops the triggers of the figures that count rows of tables (those on the tables, and on
// 库存提醒组 for the low-stock sets), so that each table is emptied whole, without a trigger a
// row (db::Connection::emptyWhole). Once the tables are emptied, emptied() in the same
// transaction sets the figures and makes their triggers again. Throws db::Error.
Emptying beforeEmptying(db::Connection& c, const QStringList& tables);

// After the tables of beforeEmptying() were emptied: each figure set to what no rows give,
// without a count (a header's rows 0; no low-stock set, the low-stock count 0; every pinyin
// code without lots, its row written anew under one 序号 above all before, as install() does,
// so that a reader holding codes reads them again), and its triggers made again. Throws
// db::Error.
void emptied(db::Connection& c, const Emptying& e);

// Whether the figure's table and every trigger that keeps it are in the file (the schema
// is read again only after it changed). Throws db::Error.
bool kept(db::Connection& c, Figure f);

// The number of rows of a document header table, from its kept count; nullopt when that
// table's count is not kept. Throws db::Error.
std::optional<qint64> documentRows(db::Query& q, const QString& table);

// The low-stock count (the sets StockReminders::lowStockCount counts); nullopt when not
// kept. Throws db::Error.
std::optional<int> lowStockCount(db::Query& q);

} // namespace KeptCounts
