/*
 * Keeps figures that would be slow to count (rows per document header table, product groups low on
 * stock, lots per 仓库 and 助记码) in small tables that SQL triggers update with every change. install
 * makes the tables, drops the triggers, counts afresh and only then creates the triggers, all in
 * one transaction. beforeEmptying and emptied enclose a mass deletion: the first drops the
 * triggers concerned, the second writes zeros and restores them. The reading functions trust a
 * figure only while its tables and triggers are all present by name, which schemaNames answers
 * from a cache.
 */
#include "core/database/KeptCounts.h"

#include "core/ledgers/DocumentNumbers.h"
#include "platform/Progress.h"
#include "platform/db/Transaction.h"

#include <QSet>
#include <QStringList>

namespace KeptCounts {

namespace {

// Quotes are doubled, so a'b becomes 'a''b'. Needed because a trigger's body cannot hold bound
// parameters.
QString literal(QStringView text) {
    QString s = text.toString();
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// Creating, dropping and checking all go by this name; with another pattern, triggers already in a
// file would no longer be found and would count on beside the new ones.
QString headerTrigger(QStringView table, QStringView event) {
    return QStringLiteral("计数_%1_%2").arg(table, event);
}

// The triggers that keep a document header's count.
QStringList headerStatements(QStringView table) {
    // The triggers only UPDATE, which does nothing when the count row is missing, so install and
    // emptied write that row before creating them.
    const QString count = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN UPDATE 统计数 SET 数值 = 数值 %4 "
                                         "WHERE 名称 = %5; END");
    return {count.arg(db::quoteName(headerTrigger(table, u"增")), QStringLiteral("INSERT"),
                      db::quoteName(table.toString()), QStringLiteral("+ 1"), literal(table)),
            count.arg(db::quoteName(headerTrigger(table, u"删")), QStringLiteral("DELETE"),
                      db::quoteName(table.toString()), QStringLiteral("- 1"), literal(table))};
}

// These names must match the ones in lowStockStatements and pinyinStatements: kept looks for them
// and dropTriggers removes them.
const QStringList lowStockTriggers = {QStringLiteral("库存提醒_增"),     QStringLiteral("库存提醒_删"),
                                      QStringLiteral("库存提醒_改量"),   QStringLiteral("库存提醒_改组"),
                                      QStringLiteral("库存提醒组_不足"), QStringLiteral("库存提醒组_删")};
const QStringList pinyinTriggers = {QStringLiteral("助记码_增"), QStringLiteral("助记码_删"),
                                    QStringLiteral("助记码_改旧"), QStringLiteral("助记码_改新")};

// The columns of 库存表 each figure reads.
const QStringList lowStockColumns = {QStringLiteral("商品编号"), QStringLiteral("品名"),     QStringLiteral("规格"),
                                     QStringLiteral("单价"),     QStringLiteral("库存下限"), QStringLiteral("数量")};
const QStringList pinyinColumns = {QStringLiteral("ID"), QStringLiteral("仓库"), QStringLiteral("助记码"),
                                   QStringLiteral("入库时间")};

// --- The low-stock sets ---

// A lot's set (r: new or old) as the WHERE of its 库存提醒组 row; IS, as GROUP BY, holds NULLs equal.
QString groupOf(const char* r) {
    // The bare names are the columns of the 库存提醒组 row, the prefixed ones those of the lot that
    // fired the trigger.
    return QStringLiteral("商品编号 IS %1.商品编号 AND 品名 IS %1.品名 AND 规格 IS %1.规格 AND 单价 IS %1.单价 AND "
                          "库存下限 IS %1.库存下限")
        .arg(QLatin1String(r));
}
// A lot's 数量 in ten-thousandths (NULL and a text that is no number: 0), and whether it counts.
QString ticks(const char* r) {
    // Whole numbers make adding and taking away exact: 0.1 and 0.2 are 1000 and 2000, and removing
    // both leaves 0, where sums of doubles could leave a remainder.
    return QStringLiteral("COALESCE(CAST(round(%1.数量 * 10000) AS INTEGER), 0)").arg(QLatin1String(r));
}
QString present(const char* r) {
    // SQLite yields 1 or 0 here, so the result can be added to 有数 or subtracted from it.
    return QStringLiteral("(%1.数量 IS NOT NULL)").arg(QLatin1String(r));
}
// 不足 for a set of `counted` non-NULL quantities summing to `sum`: money(SUM(数量)) < 库存下限
// (a sum of no quantities is NULL, never below).
QString below(const QString& counted, const QString& sum) {
    // With two quantities summing to 50000 and a 库存下限 of 6, 5.0 < 6 gives 1. A NULL limit makes
    // the comparison NULL and so gives 0. The sum needs its brackets because callers pass
    // expressions such as 合计 + x, which the division would otherwise split.
    return QStringLiteral("CASE WHEN %1 > 0 AND (%2) / 10000.0 < 库存下限 THEN 1 ELSE 0 END").arg(counted, sum);
}

// A missing group is first inserted empty, with 不足 0, and then takes the lot through the same
// UPDATE as an existing one. That UPDATE is what tells 库存提醒组_不足 about a group that is low from its
// first lot; no trigger watches the INSERT. The right-hand sides of SET see the row as it was, so
// 不足 is computed from the new expressions and not from the columns 有数 and 合计.
QString addToGroup(const char* r) {
    const QString n = QStringLiteral("有数 + ") + present(r), s = QStringLiteral("合计 + ") + ticks(r);
    return QStringLiteral("INSERT INTO 库存提醒组 (商品编号, 品名, 规格, 单价, 库存下限, 批次, 有数, 合计, 不足) "
                          "SELECT %1.商品编号, %1.品名, %1.规格, %1.单价, %1.库存下限, 0, 0, 0, 0 "
                          "WHERE NOT EXISTS (SELECT 1 FROM 库存提醒组 WHERE %2); "
                          "UPDATE 库存提醒组 SET 批次 = 批次 + 1, 有数 = %3, 合计 = %4, 不足 = %5 WHERE %2; ")
        .arg(QLatin1String(r), groupOf(r), n, s, below(n, s));
}

// The UPDATE comes before the DELETE. When the last lot of a low group goes, 有数 drops to 0 and 不足
// to 0, and 库存提醒组_不足 takes one off the count; the DELETE then finds 不足 = 0, so 库存提醒组_删 does not
// take it off twice.
QString takeFromGroup(const char* r) {
    const QString n = QStringLiteral("有数 - ") + present(r), s = QStringLiteral("合计 - ") + ticks(r);
    return QStringLiteral("UPDATE 库存提醒组 SET 批次 = 批次 - 1, 有数 = %2, 合计 = %3, 不足 = %4 WHERE %1; "
                          "DELETE FROM 库存提醒组 WHERE %1 AND 批次 <= 0; ")
        .arg(groupOf(r), n, s, below(n, s));
}

QStringList lowStockStatements() {
    // IS never yields NULL, so of the two UPDATE triggers, WHEN this and WHEN NOT this, exactly
    // one fires for a changed lot.
    const QString sameGroup = QStringLiteral("old.商品编号 IS new.商品编号 AND old.品名 IS new.品名 AND old.规格 IS "
                                             "new.规格 AND old.单价 IS new.单价 AND old.库存下限 IS new.库存下限");
    // Takes the old quantity out and puts the new one in: from 5 to 3, 合计 changes by 30000 -
    // 50000. From NULL to 3, 有数 also rises by one.
    const QString n = QStringLiteral("有数 + %1 - %2").arg(present("new"), present("old"));
    const QString s = QStringLiteral("合计 + %1 - %2").arg(ticks("new"), ticks("old"));
    // The %1 stays open here; each of the two triggers on 库存提醒组 fills in its own change.
    const QString count = QStringLiteral("UPDATE 统计数 SET 数值 = 数值 %1 WHERE 名称 = ") + literal(lowStockName);
    // The first four triggers watch the lots and change only 库存提醒组; the last two watch that table
    // and carry a change of 不足 on to 统计数. So the count moves only when a group crosses its limit,
    // by 1 - 0 or 0 - 1.
    return {
        QStringLiteral("CREATE TRIGGER 库存提醒_增 AFTER INSERT ON 库存表 BEGIN %1END").arg(addToGroup("new")),
        QStringLiteral("CREATE TRIGGER 库存提醒_删 AFTER DELETE ON 库存表 BEGIN %1END").arg(takeFromGroup("old")),
        QStringLiteral(
            "CREATE TRIGGER 库存提醒_改量 AFTER UPDATE OF 商品编号, 品名, 规格, 单价, 库存下限, 数量 ON 库存表 "
            "WHEN %1 BEGIN UPDATE 库存提醒组 SET 有数 = %2, 合计 = %3, 不足 = %4 WHERE %5; END")
            .arg(sameGroup, n, s, below(n, s), groupOf("old")),
        QStringLiteral(
            "CREATE TRIGGER 库存提醒_改组 AFTER UPDATE OF 商品编号, 品名, 规格, 单价, 库存下限, 数量 ON 库存表 "
            "WHEN NOT (%1) BEGIN %2%3END")
            .arg(sameGroup, takeFromGroup("old"), addToGroup("new")),
        QStringLiteral("CREATE TRIGGER 库存提醒组_不足 AFTER UPDATE OF 不足 ON 库存提醒组 WHEN new.不足 <> old.不足 "
                       "BEGIN %1; END")
            .arg(count.arg(QStringLiteral("+ new.不足 - old.不足"))),
        QStringLiteral("CREATE TRIGGER 库存提醒组_删 AFTER DELETE ON 库存提醒组 WHEN old.不足 <> 0 BEGIN %1; END")
            .arg(count.arg(QStringLiteral("- old.不足"))),
    };
}

// --- The pinyin codes ---

QString pairOf(const char* r) {
    // Plain = is enough, as the triggers' WHEN conditions keep out lots with a NULL 仓库 or 助记码.
    return QStringLiteral("仓库 = %1.仓库 AND 助记码 = %1.助记码").arg(QLatin1String(r));
}
// Every changed code row gets the highest 序号 of the table, so rows changed since a known 序号 are
// those above it. Code rows must therefore not be deleted: if the highest went, its number would
// be given out again.
const QString nextSerial = QStringLiteral("(SELECT MAX(序号) FROM 助记码批次) + 1");

QString addToCode(const char* r) {
    // Whether lot r comes before the code's oldest lot in the order 入库时间, ID (NULL first).
    const QString before =
        QStringLiteral("(最早ID IS NULL OR CASE WHEN %1.入库时间 IS NULL THEN 最早时间 IS NOT NULL OR %1.ID < 最早ID "
                       "WHEN 最早时间 IS NULL THEN 0 ELSE %1.入库时间 < 最早时间 OR (%1.入库时间 = 最早时间 AND "
                       "%1.ID < 最早ID) END)")
            .arg(QLatin1String(r));
    // Both CASE expressions test the oldest lot as it was before the UPDATE, so 最早ID and 最早时间
    // change together or not at all. With lot 7 of 2024-01-02 the oldest, lot 5 of the same time
    // replaces it, but lot 1 of 2024-01-03 does not.
    return QStringLiteral("INSERT INTO 助记码批次 (仓库, 助记码, 批次, 序号) SELECT %1.仓库, %1.助记码, 0, 0 "
                          "WHERE NOT EXISTS (SELECT 1 FROM 助记码批次 WHERE %2); "
                          "UPDATE 助记码批次 SET 批次 = 批次 + 1, 序号 = %3, 最早ID = CASE WHEN %4 THEN %1.ID ELSE "
                          "最早ID END, 最早时间 = CASE WHEN %4 THEN %1.入库时间 ELSE 最早时间 END WHERE %2; ")
        .arg(QLatin1String(r), pairOf(r), nextSerial, before);
}

QString takeFromCode(const char* r) {
    // When the oldest lot goes, the next one is read from the code's lots (the index on
    // 仓库 and 助记码).
    const QString oldest =
        QStringLiteral("(SELECT %2 FROM 库存表 WHERE %1 ORDER BY 入库时间, ID LIMIT 1)").arg(pairOf(r));
    // The triggers run AFTER the change, so the subquery no longer finds a deleted lot and sees a
    // changed one with its new values. With no lot left it gives NULL for both columns, which
    // addToCode takes to mean that the next lot is the oldest. The row itself stays, with 批次 0.
    return QStringLiteral(
               "UPDATE 助记码批次 SET 批次 = 批次 - 1, 序号 = %2, 最早ID = CASE WHEN 最早ID = %3.ID THEN "
               "%4 ELSE 最早ID END, 最早时间 = CASE WHEN 最早ID = %3.ID THEN %5 ELSE 最早时间 END WHERE %1; ")
        .arg(pairOf(r), nextSerial, QLatin1String(r), oldest.arg(QStringLiteral("ID")),
             oldest.arg(QStringLiteral("入库时间")));
}

// A lot without 仓库 or 助记码 belongs to no code. The two UPDATE triggers test the old and new values
// separately, so a lot that gains its code only joins and one that loses it only leaves. 入库时间 is
// watched too, because it decides the oldest lot.
QStringList pinyinStatements() {
    const QString old = QStringLiteral("old.仓库 IS NOT NULL AND old.助记码 IS NOT NULL");
    const QString fresh = QStringLiteral("new.仓库 IS NOT NULL AND new.助记码 IS NOT NULL");
    return {
        QStringLiteral("CREATE TRIGGER 助记码_增 AFTER INSERT ON 库存表 WHEN %1 BEGIN %2END")
            .arg(fresh, addToCode("new")),
        QStringLiteral("CREATE TRIGGER 助记码_删 AFTER DELETE ON 库存表 WHEN %1 BEGIN %2END")
            .arg(old, takeFromCode("old")),
        // A change is the lot leaving its old code and joining its new one (either order
        // gives the same row).
        QStringLiteral(
            "CREATE TRIGGER 助记码_改旧 AFTER UPDATE OF 仓库, 助记码, 入库时间 ON 库存表 WHEN %1 BEGIN %2END")
            .arg(old, takeFromCode("old")),
        QStringLiteral(
            "CREATE TRIGGER 助记码_改新 AFTER UPDATE OF 仓库, 助记码, 入库时间 ON 库存表 WHEN %1 BEGIN %2END")
            .arg(fresh, addToCode("new")),
    };
}

// install asks this before it counts or creates triggers on 库存表, since SQL naming an absent column
// would fail.
bool hasColumns(db::Connection& c, const QString& table, const QStringList& columns) {
    if (!c.hasTable(table))
        return false;
    for (const QString& col : columns)
        if (!c.hasColumn(table, col))
            return false;
    return true;
}

void run(db::Connection& c, const QString& sql, db::Query::Values values = {}) {
    db::Query q(&c);
    q.ExecSQL(sql, values);
}

// The tables and triggers in the file, read again when the schema changed.
struct SchemaNames {
    quint64 serial = 0;
    qint64 version = -1;
    QSet<QString> names;
};

// SQLite raises schema_version with every schema change, so the names are read again only then or
// for another connection; the serial is compared as well because two files can have the same
// version. The result refers to the shared cache, and a later call may refill it, so use it before
// calling again.
const QSet<QString>& schemaNames(db::Connection& c) {
    static SchemaNames known;
    db::Query q(&c);
    q.Open(QStringLiteral("PRAGMA schema_version"), {});
    const qint64 version = q.value(0, 0).toLongLong();
    q.Close();
    if (known.serial != c.serial() || known.version != version) {
        known.names.clear();
        q.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger')"), {});
        for (q.First(); !q.Eof(); q.Next())
            known.names.insert(q.value(q.RecNo(), 0).toString());
        q.Close();
        known.serial = c.serial();
        known.version = version;
    }
    return known.names;
}

bool allThere(db::Connection& c, const QStringList& names) {
    const QSet<QString>& there = schemaNames(c);
    for (const QString& n : names)
        if (!there.contains(n))
            return false;
    return true;
}

// Every code row set to no lots under one 序号 above all before; returns that 序号.
QString codesWithoutLots(db::Connection& c) {
    // An empty table gives 0 + 1 = 1; with 12 as the highest, every row gets 13.
    db::Query q(&c);
    q.Open(QStringLiteral("SELECT COALESCE(MAX(序号), 0) + 1 FROM 助记码批次"), {});
    const QString next = QString::number(q.value(0, 0).toLongLong());
    q.Close();
    c.exec(QStringLiteral("UPDATE 助记码批次 SET 批次 = 0, 最早ID = NULL, 最早时间 = NULL, 序号 = ") + next);
    return next;
}

} // namespace

// Can be run again on a file that has the figures: tables and indexes are made only if absent, and
// every figure is counted anew. The steps depend on their order: tables, dropping triggers,
// counting, creating triggers.
void install(db::Connection& c) {
    db::Transaction tx(&c);
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 统计数 (名称 TEXT PRIMARY KEY COLLATE NOCASE, "
                          "数值 INTEGER NOT NULL DEFAULT 0)"));
    c.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS 库存提醒组 (编号 INTEGER PRIMARY KEY, 商品编号 TEXT COLLATE NOCASE, "
                       "品名 TEXT COLLATE NOCASE, 规格 TEXT COLLATE NOCASE, 单价 REAL, 库存下限 REAL, "
                       "批次 INTEGER NOT NULL, 有数 INTEGER NOT NULL, 合计 INTEGER NOT NULL, 不足 INTEGER NOT NULL)"));
    // The index does not make a group unique, nor could a unique one, as SQLite holds NULLs
    // distinct there. One row per group rests on the GROUP BY below and the NOT EXISTS in
    // addToGroup.
    c.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS ix_库存提醒组_组 ON 库存提醒组 (商品编号, 品名, 规格, 单价, 库存下限)"));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 助记码批次 (仓库 TEXT NOT NULL COLLATE NOCASE, "
                          "助记码 TEXT NOT NULL COLLATE NOCASE, 批次 INTEGER NOT NULL, 最早ID INTEGER, 最早时间 TEXT, "
                          "序号 INTEGER NOT NULL, PRIMARY KEY (仓库, 助记码))"));
    // Lets MAX(序号), which every change of a code asks for, be read from the end of the index.
    c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_助记码批次_序号 ON 助记码批次 (序号)"));

    // The triggers go first, so that counting afresh changes no figure through them.
    dropTriggers(c);

    Progress::step(QStringLiteral("重新统计单据数"));
    for (const DocumentTable& t : DocumentTables) {
        const QString table = t.header.toString();
        if (!c.hasTable(table)) {
            // Without its row and triggers the count reads as unknown, not as a stale number.
            run(c, QStringLiteral("DELETE FROM 统计数 WHERE 名称 = :t"), {{"t", table}});
            continue;
        }
        run(c,
            QStringLiteral("INSERT OR REPLACE INTO 统计数 (名称, 数值) SELECT :t, COUNT(*) FROM %1")
                .arg(db::quoteName(table)),
            {{"t", table}});
        for (const QString& sql : headerStatements(t.header))
            c.exec(sql);
    }

    const QString lots = QStringLiteral("库存表");
    Progress::step(QStringLiteral("重新统计库存不足商品"));
    c.exec(QStringLiteral("DELETE FROM 库存提醒组"));
    if (hasColumns(c, lots, lowStockColumns)) {
        // Each quantity is rounded before the sum, as in ticks, so the triggers later take out
        // exactly what was counted in here. 不足 starts at 0 and is set by the next statement, where
        // below can use the finished columns.
        c.exec(QStringLiteral("INSERT INTO 库存提醒组 (商品编号, 品名, 规格, 单价, 库存下限, 批次, 有数, 合计, 不足) "
                              "SELECT 商品编号, 品名, 规格, 单价, 库存下限, COUNT(*), COUNT(数量), "
                              "COALESCE(SUM(CAST(round(数量 * 10000) AS INTEGER)), 0), 0 FROM 库存表 "
                              "GROUP BY 商品编号, 品名, 规格, 单价, 库存下限"));
        c.exec(QStringLiteral("UPDATE 库存提醒组 SET 不足 = ") + below(QStringLiteral("有数"), QStringLiteral("合计")));
        run(c,
            QStringLiteral(
                "INSERT OR REPLACE INTO 统计数 (名称, 数值) SELECT :n, COUNT(*) FROM 库存提醒组 WHERE 不足 <> 0"),
            {{"n", lowStockName.toString()}});
        for (const QString& sql : lowStockStatements())
            c.exec(sql);
    } else {
        // The triggers are already dropped and not created again here, so lowStockCount returns
        // nothing for such a file.
        run(c, QStringLiteral("DELETE FROM 统计数 WHERE 名称 = :n"), {{"n", lowStockName.toString()}});
    }

    // Every code row is written anew under one 序号 above all before, so that a reader
    // holding codes in memory reads them all again; a code without lots stays with 0. Each
    // pass is one statement over the table (a full shop's lots take seconds): the dialog
    // answers from within it (db::InsideSqlite).
    if (hasColumns(c, lots, pinyinColumns)) {
        Progress::step(QStringLiteral("重新统计助记码"));
        const QString next = codesWithoutLots(c);
        // Adds only codes that have no row yet, with 批次 0 and the same 序号 as the rows just reset;
        // the UPDATE below counts the lots of both.
        c.exec(
            QStringLiteral("INSERT INTO 助记码批次 (仓库, 助记码, 批次, 序号) SELECT 仓库, 助记码, 0, %1 FROM 库存表 "
                           "WHERE 仓库 IS NOT NULL AND 助记码 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM 助记码批次 "
                           "AS k WHERE k.仓库 = 库存表.仓库 AND k.助记码 = 库存表.助记码) GROUP BY 仓库, 助记码")
                .arg(next));
        const QString lotsOf =
            QStringLiteral("FROM 库存表 AS l WHERE l.仓库 = 助记码批次.仓库 AND l.助记码 = 助记码批次.助记码");
        // The order has to agree with the one in addToCode: SQLite sorts NULL times first, and
        // equal times go by ID.
        c.exec(QStringLiteral("UPDATE 助记码批次 SET 批次 = (SELECT COUNT(*) %1), 最早ID = (SELECT l.ID %1 ORDER BY "
                              "l.入库时间, l.ID LIMIT 1)")
                   .arg(lotsOf));
        // A statement of its own, because within the UPDATE above 最早ID would still read as NULL.
        // Codes without lots match no ID and keep a NULL time.
        c.exec(QStringLiteral("UPDATE 助记码批次 SET 最早时间 = (SELECT 入库时间 FROM 库存表 WHERE ID = 最早ID)"));
        for (const QString& sql : pinyinStatements())
            c.exec(sql);
    }
    tx.commit();
}

// Returns whether any of the triggers existed, which has to be found out before the loop that
// drops them.
bool dropTriggers(db::Connection& c) {
    QStringList triggers = lowStockTriggers + pinyinTriggers;
    for (const DocumentTable& t : DocumentTables)
        triggers << headerTrigger(t.header, u"增") << headerTrigger(t.header, u"删");
    const QSet<QString>& there = schemaNames(c);
    bool any = false;
    for (const QString& name : triggers)
        any = any || there.contains(name);
    for (const QString& name : triggers)
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + db::quoteName(name));
    return any;
}

// Drops the triggers of the figures these tables feed, so that deleting the rows does not run them
// once per row. Only figures completely kept at this point are noted; the result must go to
// emptied once the rows are gone, or the figures stay unkept.
Emptying beforeEmptying(db::Connection& c, const QStringList& tables) {
    Emptying e;
    QStringList triggers;
    for (const QString& table : tables) {
        const DocumentTable* t = findDocumentTable(table);
        // A header met twice is skipped: the drops wait until the end, so allThere would still say
        // yes, and the second DROP TRIGGER, having no IF EXISTS, would fail.
        if (!t || e.headers.contains(t->header.toString()))
            continue;
        const QStringList mine = {headerTrigger(t->header, u"增"), headerTrigger(t->header, u"删")};
        if (allThere(c, QStringList{countsTable.toString()} + mine)) {
            e.headers << t->header.toString();
            triggers += mine;
        }
    }
    if (tables.contains(QStringLiteral("库存表"))) {
        e.lowStock = kept(c, Figure::LowStock);
        e.pinyinCodes = kept(c, Figure::PinyinCodes);
    }
    if (e.lowStock)
        triggers += lowStockTriggers;
    if (e.pinyinCodes)
        triggers += pinyinTriggers;
    for (const QString& name : triggers)
        c.exec(QStringLiteral("DROP TRIGGER ") + db::quoteName(name));
    return e;
}

// Writes zeros without counting, so the tables given to beforeEmptying must really be empty by
// now. Each figure is set before its triggers return.
void emptied(db::Connection& c, const Emptying& e) {
    const QString zero = QStringLiteral("INSERT OR REPLACE INTO 统计数 (名称, 数值) VALUES (:n, 0)");
    for (const QString& header : e.headers) {
        run(c, zero, {{"n", header}});
        for (const QString& sql : headerStatements(header))
            c.exec(sql);
    }
    if (e.lowStock) {
        // The triggers on this table were dropped with the others, so emptying it does not touch
        // the count.
        c.emptyWhole(lowStockGroupsTable.toString());
        run(c, zero, {{"n", lowStockName.toString()}});
        for (const QString& sql : lowStockStatements())
            c.exec(sql);
    }
    if (e.pinyinCodes) {
        // The code rows stay, with 批次 0 and a new 序号, so that a reader going by 序号 notices that
        // their lots are gone.
        codesWithoutLots(c);
        for (const QString& sql : pinyinStatements())
            c.exec(sql);
    }
}

// Tests only that the names exist, not what the triggers do or whether the figures are right. The
// codes do not need 统计数.
bool kept(db::Connection& c, Figure f) {
    if (f == Figure::LowStock)
        return allThere(c, QStringList{countsTable.toString(), lowStockGroupsTable.toString()} + lowStockTriggers);
    return allThere(c, QStringList{pinyinCodesTable.toString()} + pinyinTriggers);
}

namespace {
// A missing row gives nothing, which differs from a stored 0. q is closed again before returning.
std::optional<qint64> countRow(db::Query& q, const QString& name) {
    q.Open(QStringLiteral("SELECT 数值 FROM 统计数 WHERE 名称 = :n"), {{"n", name}});
    std::optional<qint64> n;
    if (!q.IsEmpty())
        n = q.value(0, 0).toLongLong();
    q.Close();
    return n;
}
} // namespace

// Nothing means that the count is not known, never that the table is empty; the caller then has to
// find it another way.
std::optional<qint64> documentRows(db::Query& q, const QString& table) {
    db::Connection* c = q.connection();
    const DocumentTable* t = findDocumentTable(table);
    if (!c || !t ||
        !allThere(*c, {countsTable.toString(), headerTrigger(t->header, u"增"), headerTrigger(t->header, u"删")}))
        return std::nullopt;
    return countRow(q, table);
}

// As with documentRows, nothing stands for unknown: the triggers are incomplete or the row is
// missing.
std::optional<int> lowStockCount(db::Query& q) {
    db::Connection* c = q.connection();
    if (!c || !kept(*c, Figure::LowStock))
        return std::nullopt;
    const std::optional<qint64> n = countRow(q, lowStockName.toString());
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

} // namespace KeptCounts
