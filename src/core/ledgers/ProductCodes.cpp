#include "core/ledgers/ProductCodes.h"

#include "core/database/SchemaUpgradeSteps.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Progress.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/RowRanges.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace ProductCodes {

namespace {
// Up to this many changes a column's rows are found by its index (a product's edit);
// beyond, the tables are read through in ranges of rows.
constexpr int kFewCodes = 50;
// Whether an index of table starts with column.
bool indexedFirst(db::Query& q, const QString& table, const QString& column) {
    q.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = :t"), {{"t", table}});
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names << q.asString(QStringLiteral("name"));
    q.Close();
    bool found = false;
    for (const QString& name : names) {
        q.Open(QStringLiteral("PRAGMA index_info(%1)").arg(db::quoteName(name)), {});
        for (q.First(); !q.Eof(); q.Next())
            if (q.asInteger(QStringLiteral("seqno")) == 0)
                found = found || q.asString(QStringLiteral("name")).compare(column, Qt::CaseInsensitive) == 0;
        q.Close();
    }
    return found;
}
} // namespace

const std::vector<Naming>& namings() {
    static const std::vector<Naming> n = [] {
        std::vector<Naming> out;
        for (const char* table :
             {"库存表", "库存明细账", "采购明细记录表", "采购退货明细表", "销售记录明细表", "退货明细记录表",
              "盘点明细记录表", "调拨明细表", "拆装记录表", "拆装记录明细表", "结存明细表", "商品来源表"})
            out.push_back({QString::fromUtf8(table), QStringLiteral("商品编号")});
        out.push_back({QStringLiteral("商品来源表"), QStringLiteral("成品编号")});
        return out;
    }();
    return n;
}

void carry(db::Query& q, const std::vector<Change>& changes) {
    Stock::requireTransaction(q);
    // The changes go into a table of the connection's temporary database, keyed by the old
    // code as the columns compare it; each column's rows then take them from it.
    q.ExecSQL(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS 商品编号变更 (旧 TEXT COLLATE NOCASE PRIMARY KEY, 新 TEXT)"),
        {});
    q.ExecSQL(QStringLiteral("DELETE FROM temp.商品编号变更"), {});
    // In the order of the old codes as the indexes hold them, so that a range of the changes
    // is a range of each code index; whether a new code is an old one (a code passing from one
    // product to another).
    std::vector<Change> ordered;
    QSet<QString> from;
    for (const Change& c : changes)
        if (c.from != c.to) {
            ordered.push_back(c);
            from.insert(folded(c.from));
        }
    std::sort(ordered.begin(), ordered.end(),
              [](const Change& a, const Change& b) { return folded(a.from) < folded(b.from); });
    bool passing = false;
    for (const Change& c : ordered)
        passing = passing || from.contains(folded(c.to));
    int carried = 0;
    if (changes.size() > 1)
        Progress::step(QStringLiteral("记下新旧商品编号"), qint64(changes.size()), QStringLiteral("种商品"));
    for (const Change& c : ordered)
        if (c.from != c.to) {
            Progress::advance(carried);
            q.ExecSQL(QStringLiteral("INSERT INTO temp.商品编号变更 (旧, 新) VALUES (:from, :to)"),
                      {{"from", c.from}, {"to", c.to}});
            ++carried;
        }
    // A rewrite of most rows keeps the tables' pages, and their indexes', in the page cache
    // as the upgrade's copies do: each range's changes to the code indexes fall all over them.
    const bool bulk = carried > kFewCodes;
    const SchemaUpgradeSteps::BulkCache cache(*q.connection(), bulk);
    if (carried > 0)
        for (const Naming& n : namings()) {
            const QString step =
                QStringLiteral("改写 ") + n.table +
                (n.column == QStringLiteral("商品编号") ? QString() : QStringLiteral("（%1）").arg(n.column));
            const QString table = db::quoteName(n.table);
            const QString column = db::quoteName(n.column);
            const QString set =
                QStringLiteral("UPDATE %1 SET %2 = (SELECT 新 FROM temp.商品编号变更 WHERE 旧 = %1.%2) ")
                    .arg(table, column);
            if (!bulk) {
                // A few products' rows, found by the column's index: one statement.
                Progress::step(step);
                q.ExecSQL(set + QStringLiteral("WHERE %1 IN (SELECT 旧 FROM temp.商品编号变更)").arg(column), {});
            } else if (!passing && indexedFirst(q, n.table, n.column)) {
                // Most of the table, no new code being an old one: a range of the changes at
                // a time, its rows found by the column's index in the index's order, so that
                // each row's entry moves within a few pages of it. (A row rewritten to a code
                // that a later range would take as old is what the other way avoids.)
                db::RowRanges::run(q, QStringLiteral("商品编号变更"),
                                   set + QStringLiteral("WHERE %1 IN (SELECT 旧 FROM temp.商品编号变更 WHERE rowid "
                                                        "BETWEEN :lo AND :hi)")
                                             .arg(column),
                                   step);
            } else {
                // A range of the table's rows at a time, in their order, each row once.
                db::RowRanges::run(q, n.table,
                                   set + QStringLiteral("WHERE rowid BETWEEN :lo AND :hi AND +%1 IN (SELECT 旧 FROM "
                                                        "temp.商品编号变更)")
                                             .arg(column),
                                   step);
            }
        }
    q.ExecSQL(QStringLiteral("DELETE FROM temp.商品编号变更"), {});
    q.Close();
}

QSet<QString> heldCodes(db::Query& q) {
    // Each table a range of rows at a time, the windows painted between ranges: a shop's
    // ledgers hold millions of rows.
    constexpr qint64 rangeRows = 50000;
    QSet<QString> codes;
    const auto readColumn = [&](const QString& table, const QString& column) {
        for (qint64 after = std::numeric_limits<qint64>::min(), read = rangeRows; read == rangeRows;) {
            q.Open(QStringLiteral("SELECT rowid AS r, %2 AS code FROM %1 WHERE rowid > :after ORDER BY rowid LIMIT :n")
                       .arg(db::quoteName(table), db::quoteName(column)),
                   {{"after", after}, {"n", rangeRows}});
            read = 0;
            for (; !q.Eof(); q.Next(), ++read) {
                after = q.asInteger(QStringLiteral("r"));
                if (!q.isNull(QStringLiteral("code")))
                    codes.insert(folded(q.asString(QStringLiteral("code"))));
            }
            q.Close();
            Progress::pass(0);
        }
    };
    readColumn(QStringLiteral("商品表"), QStringLiteral("商品编号"));
    for (const Naming& n : namings())
        readColumn(n.table, n.column);
    return codes;
}

bool held(db::Query& q, const QString& code) {
    static const QString sql = [] {
        QStringList exists{QStringLiteral("EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :code)")};
        for (const Naming& n : namings())
            exists << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = :code)")
                          .arg(db::quoteName(n.table), db::quoteName(n.column));
        return QStringLiteral("SELECT ") + exists.join(QStringLiteral(" OR ")) + QStringLiteral(" AS held");
    }();
    q.Open(sql, {{"code", code}});
    const bool found = q.asInteger(QStringLiteral("held")) != 0;
    q.Close();
    return found;
}

QString folded(const QString& code) {
    // As the columns' NOCASE collation compares: ASCII letters only.
    QString out = code;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

Current current(db::Query& q, Source source, qint64 id, const QString& picked) {
    Stock::requireTransaction(q);
    Current c;
    if (id != 0) {
        q.Open(source == Source::Lot ? QStringLiteral("SELECT 商品编号 FROM 库存表 WHERE ID = :id")
                                     : QStringLiteral("SELECT 商品编号 FROM 商品表 WHERE ID = :id"),
               {{"id", id}});
        c.found = !q.IsEmpty();
        if (c.found)
            c.code = q.asString(QStringLiteral("商品编号"));
        q.Close();
        if (c.found)
            return c;
        // The product itself is gone: its code, whoever holds it now, is not the line's.
        if (source == Source::Product)
            throw db::Error(goneMessage(picked));
    }
    // A code a product holds still names the goods; so, for a lot's line, does one that
    // another lot holds (the opening stock's lots come before their products).
    q.Open(source == Source::Lot ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :c) OR "
                                                  "EXISTS (SELECT 1 FROM 库存表 WHERE 商品编号 = :c) AS held")
                                 : QStringLiteral("SELECT EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :c) AS held"),
           {{"c", picked}});
    const bool held = q.asInteger(QStringLiteral("held")) != 0;
    q.Close();
    if (!held)
        throw db::Error(goneMessage(picked));
    c.code = picked;
    return c;
}

QString goneMessage(const QString& code) {
    return QStringLiteral("商品编号“") + code + QStringLiteral("”的商品已不存在（已被删除或改了编号），本单没有写入。");
}

} // namespace ProductCodes
