#include "core/frames/PinyinCodes.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <algorithm>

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

void PinyinCodes::Codes::setLots(const QString& code, int added) {
    const auto [it, fresh] = lots.try_emplace(code, 0);
    it->second += added;
    if (it->second <= 0) {
        lots.erase(it);
        textStale = textStale || !fresh;
    } else {
        textStale = textStale || fresh;
    }
}

void PinyinCodes::Codes::containing(const QString& wanted, int limit, QStringList& found, bool& tooMany) {
    const auto take = [&](const QString& code) {
        if (found.size() == limit)
            tooMany = true;
        else
            found << code;
    };
    // A text with the end mark in it, or none, is looked for code by code.
    if (wanted.isEmpty() || wanted.contains(QChar(u'\0'))) {
        for (const auto& [code, n] : lots)
            if (!tooMany && code.contains(wanted))
                take(code);
        return;
    }
    if (textStale) {
        text.clear();
        starts.clear();
        starts.reserve(lots.size());
        for (const auto& [code, n] : lots) {
            starts.push_back(text.size());
            text += code;
            text += QChar(u'\0');
        }
        textStale = false;
    }
    // A match never reaches over an end mark: each lies inside one code.
    for (qsizetype from = 0; !tooMany;) {
        const qsizetype at = QStringView(text).indexOf(wanted, from);
        if (at < 0)
            break;
        const auto next = std::upper_bound(starts.begin(), starts.end(), at);
        const qsizetype begin = *(next - 1);
        const qsizetype end = next == starts.end() ? text.size() : *next;
        take(text.mid(begin, end - begin - 1));
        from = end;
    }
}

void PinyinCodes::add(const QVariant& warehouse, const QVariant& code, int lots) {
    // A lot without a warehouse or a code is never found by the lookup; a warehouse not
    // counted yet is counted in full when it is first asked for.
    if (warehouse.isNull() || code.isNull())
        return;
    const auto it = m_codes.find(ChangeNotes::folded(warehouse.toString()));
    if (it != m_codes.end())
        it->second.setLots(ChangeNotes::folded(code.toString()), lots);
}

// The codes of one warehouse (as 仓库 = compares it: all spellings of its folded name),
// from the index on 仓库 and 助记码.
PinyinCodes::Codes& PinyinCodes::countWarehouse(db::Query& q, const QString& warehouse) {
    Codes codes;
    q.Open(QStringLiteral("SELECT 助记码, COUNT(*) AS 批次 FROM 库存表 WHERE 仓库 = :ck AND 助记码 IS NOT NULL "
                          "GROUP BY 助记码"),
           {{"ck", warehouse}});
    for (q.First(); !q.Eof(); q.Next()) {
        const QString key = ChangeNotes::folded(q.asString(QStringLiteral("助记码")));
        codes.lots[key] += int(q.asInteger(QStringLiteral("批次")));
    }
    q.Close();
    return m_codes[ChangeNotes::folded(warehouse)] = std::move(codes);
}

std::optional<QStringList> PinyinCodes::containing(db::Query& q, const QString& warehouse, const QString& text,
                                                   int limit) {
    Codes* codes = nullptr;
    try {
        if (!m_notes.current(q)) {
            if (q.connection()->inTransaction())
                return std::nullopt;
            m_codes.clear();
            codes = &countWarehouse(q, warehouse);
            m_notes.counted(q);
        } else {
            for (const QVariantList& note : m_notes.take(q))
                add(note.value(0), note.value(1), int(note.value(2).toLongLong()));
            const auto it = m_codes.find(ChangeNotes::folded(warehouse));
            codes = it != m_codes.end() ? &it->second : &countWarehouse(q, warehouse);
        }
    } catch (...) {
        m_codes.clear();
        m_notes.invalidate();
        throw;
    }
    QStringList found;
    bool tooMany = false;
    codes->containing(ChangeNotes::folded(text), limit, found, tooMany);
    if (tooMany)
        return std::nullopt;
    return found;
}
