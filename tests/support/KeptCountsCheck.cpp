/*
 * Holds the figures kept in the database against ones counted afresh from its rows. differences
 * asks KeptCounts for each figure in turn and passes over those it has no value for. Document rows
 * and the low-stock number are compared as numbers, the pinyin codes as two maps built from the
 * text rows that rowsOf returns. Each mismatch adds one text, so an empty list means that the
 * figures compared agree.
 */
#include "KeptCountsCheck.h"

#include "core/database/KeptCounts.h"
#include "core/frames/PinyinCodes.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/StockReminders.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <map>

namespace KeptCountsCheck {

QStringList rowsOf(db::Connection& c, const QString& sql) {
    db::Query q(&c);
    q.Open(sql, {});
    QStringList out;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < q.fieldNames().size(); ++col)
            cells << q.value(r, col).toString();
        out << cells.join(u'|');
    }
    return out;
}

QStringList everyRow(db::Connection& c) {
    QStringList all;
    for (const QString& table : c.tables())
        all << table + u':' + rowsOf(c, QStringLiteral("SELECT * FROM %1").arg(db::quoteName(table))).join(u'/');
    return all;
}

namespace {

// Pinyin codes as "warehouse|code|lots|oldest ID|oldest time", keyed by the folded pair.
std::map<QString, QString> byPair(const QStringList& rows) {
    // The first two cells become the key and the rest the value: "A|abc|2|7|t" gives the folded
    // "A|abc" with "2|7|t". Folding both sides alike keeps a difference in spelling that
    // PinyinCodes ignores from showing as a mismatch.
    std::map<QString, QString> out;
    for (const QString& r : rows)
        out[PinyinCodes::folded(r.section(u'|', 0, 1))] = r.section(u'|', 2);
    return out;
}

} // namespace

QStringList differences(db::Connection& c) {
    QStringList out;
    db::Query q(&c);
    for (const DocumentTable& t : DocumentTables) {
        const QString table = t.header.toString();
        if (const std::optional<qint64> kept = KeptCounts::documentRows(q, table)) {
            q.Open(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteName(table)), {});
            const qint64 counted = q.value(0, 0).toLongLong();
            q.Close();
            if (*kept != counted)
                out << QStringLiteral("%1: kept %2, counted %3").arg(table).arg(*kept).arg(counted);
        }
    }
    if (const std::optional<int> kept = KeptCounts::lowStockCount(q)) {
        const int counted = StockReminders::lowStockCount(q);
        if (*kept != counted)
            out << QStringLiteral("库存不足商品: kept %1, counted %2").arg(*kept).arg(counted);
    }
    // Kept rows whose 批次 is 0 are left out, because GROUP BY over the lots yields no row for a
    // pair without lots.
    if (KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes)) {
        const auto kept = byPair(rowsOf(c, QStringLiteral("SELECT 仓库, 助记码, 批次, 最早ID, 最早时间 FROM 助记码批次 "
                                                          "WHERE 批次 <> 0")));
        // The columns must stand in the same order as in the kept query, as the values are
        // compared as text. The oldest lot is the first by 入库时间, then by ID, so of two lots with
        // the same time the lower ID counts.
        const auto counted = byPair(rowsOf(
            c, QStringLiteral("SELECT 仓库, 助记码, COUNT(*), (SELECT l.ID FROM 库存表 AS l WHERE l.仓库 = 库存表.仓库 "
                              "AND l.助记码 = 库存表.助记码 ORDER BY l.入库时间, l.ID LIMIT 1) AS i, (SELECT 入库时间 "
                              "FROM 库存表 AS l WHERE l.仓库 = 库存表.仓库 AND l.助记码 = 库存表.助记码 ORDER BY "
                              "l.入库时间, l.ID LIMIT 1) FROM 库存表 WHERE 仓库 IS NOT NULL AND 助记码 IS NOT NULL "
                              "GROUP BY 仓库, 助记码")));
        if (kept != counted) {
            QStringList k, n;
            for (const auto& [pair, v] : kept)
                k << pair + u'|' + v;
            for (const auto& [pair, v] : counted)
                n << pair + u'|' + v;
            out << QStringLiteral("助记码批次: kept [%1], counted [%2]").arg(k.join(u' '), n.join(u' '));
        }
    }
    return out;
}

} // namespace KeptCountsCheck
