#include "core/frames/PinyinCodes.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

PinyinCodes& PinyinCodes::instance() {
    static PinyinCodes codes;
    return codes;
}

// Each lot that comes, goes or changes its warehouse or code: -1 for what it was, +1 for
// what it is.
PinyinCodes::PinyinCodes()
    : m_notes(QStringLiteral("助记码变动 (仓库 TEXT, 助记码 TEXT, 增减 INTEGER)"),
              {QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS 助记码变动_新增 AFTER INSERT ON main.库存表 "
                              "BEGIN INSERT INTO 助记码变动 VALUES (new.仓库, new.助记码, 1); END"),
               QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS 助记码变动_删除 AFTER DELETE ON main.库存表 "
                              "BEGIN INSERT INTO 助记码变动 VALUES (old.仓库, old.助记码, -1); END"),
               QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS 助记码变动_修改 AFTER UPDATE OF 仓库, 助记码 ON "
                              "main.库存表 BEGIN INSERT INTO 助记码变动 VALUES (old.仓库, old.助记码, -1); "
                              "INSERT INTO 助记码变动 VALUES (new.仓库, new.助记码, 1); END")},
              QStringLiteral("助记码变动_")) {}

void PinyinCodes::add(const QVariant& warehouse, const QVariant& code, int lots) {
    // A lot without a warehouse or a code is never found by the lookup.
    if (warehouse.isNull() || code.isNull())
        return;
    std::unordered_map<QString, int>& codes = m_codes[ChangeNotes::folded(warehouse.toString())];
    const QString key = ChangeNotes::folded(code.toString());
    if ((codes[key] += lots) <= 0)
        codes.erase(key);
}

void PinyinCodes::countAll(db::Query& q) {
    m_codes.clear();
    q.Open(QStringLiteral("SELECT 仓库, 助记码, COUNT(*) AS 批次 FROM 库存表 WHERE 仓库 IS NOT NULL AND 助记码 IS NOT "
                          "NULL GROUP BY 仓库, 助记码"),
           {});
    for (q.First(); !q.Eof(); q.Next())
        add(q.value(QStringLiteral("仓库")), q.value(QStringLiteral("助记码")),
            int(q.asInteger(QStringLiteral("批次"))));
    q.Close();
}

std::optional<QStringList> PinyinCodes::containing(db::Query& q, const QString& warehouse, const QString& text,
                                                   int limit) {
    try {
        if (!m_notes.current(q)) {
            if (q.connection()->inTransaction())
                return std::nullopt;
            countAll(q);
            m_notes.counted(q);
        } else {
            for (const QVariantList& note : m_notes.take(q))
                add(note.value(0), note.value(1), int(note.value(2).toLongLong()));
        }
    } catch (...) {
        m_notes.invalidate();
        throw;
    }
    QStringList found;
    const auto it = m_codes.find(ChangeNotes::folded(warehouse));
    if (it == m_codes.end())
        return found;
    const QString wanted = ChangeNotes::folded(text);
    for (const auto& [code, lots] : it->second)
        if (code.contains(wanted)) {
            if (found.size() == limit)
                return std::nullopt;
            found << code;
        }
    return found;
}
