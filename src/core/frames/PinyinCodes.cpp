#include "core/frames/PinyinCodes.h"

#include "core/database/KeptCounts.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <algorithm>

PinyinCodes& PinyinCodes::instance() {
    static PinyinCodes codes;
    return codes;
}

QString PinyinCodes::folded(const QString& text) {
    QString key = text;
    for (QChar& c : key)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

bool PinyinCodes::Code::before(const Code& o) const {
    if (timeNull != o.timeNull)
        return timeNull;
    if (!timeNull && time != o.time)
        return time < o.time; // bytewise, as BINARY compares UTF-8 texts
    return id < o.id;
}

void PinyinCodes::Codes::set(const QString& code, const Code& c) {
    if (c.lots <= 0) {
        textStale = codes.erase(code) > 0 || textStale;
        return;
    }
    const auto [it, fresh] = codes.insert_or_assign(code, c);
    textStale = textStale || fresh;
}

std::vector<const PinyinCodes::Codes::Entry*> PinyinCodes::Codes::matching(const QString& wanted) {
    std::vector<const Entry*> found;
    // A text with the end mark in it, or none, is looked for code by code.
    if (wanted.isEmpty() || wanted.contains(QChar(u'\0'))) {
        for (const Entry& e : codes)
            if (e.first.contains(wanted))
                found.push_back(&e);
        return found;
    }
    if (textStale) {
        text.clear();
        starts.clear();
        which.clear();
        starts.reserve(codes.size());
        which.reserve(codes.size());
        for (const Entry& e : codes) {
            starts.push_back(text.size());
            which.push_back(&e);
            text += e.first;
            text += QChar(u'\0');
        }
        textStale = false;
    }
    // A match never reaches over an end mark: each lies inside one code.
    for (qsizetype from = 0;;) {
        const qsizetype at = QStringView(text).indexOf(wanted, from);
        if (at < 0)
            break;
        const size_t k = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        found.push_back(which[k]);
        from = k + 1 < starts.size() ? starts[k + 1] : text.size();
    }
    return found;
}

namespace {
const QString codeColumns = QStringLiteral("助记码, 批次, 最早ID, 最早时间");
} // namespace

// The rows of 助记码批次 changed since the last read, into the warehouses held.
void PinyinCodes::catchUp(db::Query& q) {
    if (m_codes.empty()) {
        // Nothing held: what changes from now on is what counts.
        q.Open(QStringLiteral("SELECT COALESCE(MAX(序号), 0) FROM 助记码批次"), {});
        m_seen = q.value(0, 0).toLongLong();
        q.Close();
        return;
    }
    q.Open(QStringLiteral("SELECT 仓库, %1, 序号 FROM 助记码批次 WHERE 序号 > :seen").arg(codeColumns),
           {{"seen", m_seen}});
    for (q.First(); !q.Eof(); q.Next()) {
        m_seen = std::max(m_seen, q.asInteger(QStringLiteral("序号")));
        const auto it = m_codes.find(folded(q.asString(QStringLiteral("仓库"))));
        if (it == m_codes.end())
            continue;
        Code c;
        c.lots = int(q.asInteger(QStringLiteral("批次")));
        c.timeNull = q.isNull(QStringLiteral("最早时间"));
        c.time = q.asString(QStringLiteral("最早时间")).toUtf8();
        c.id = q.asInteger(QStringLiteral("最早ID"));
        it->second.set(folded(q.asString(QStringLiteral("助记码"))), c);
    }
    q.Close();
}

// A warehouse's codes (as 仓库 = compares it: all spellings of its folded name).
PinyinCodes::Codes& PinyinCodes::load(db::Query& q, const QString& warehouse) {
    Codes codes;
    q.Open(QStringLiteral("SELECT %1 FROM 助记码批次 WHERE 仓库 = :ck AND 批次 > 0").arg(codeColumns),
           {{"ck", warehouse}});
    for (q.First(); !q.Eof(); q.Next()) {
        Code c;
        c.lots = int(q.asInteger(QStringLiteral("批次")));
        c.timeNull = q.isNull(QStringLiteral("最早时间"));
        c.time = q.asString(QStringLiteral("最早时间")).toUtf8();
        c.id = q.asInteger(QStringLiteral("最早ID"));
        codes.set(folded(q.asString(QStringLiteral("助记码"))), c);
    }
    q.Close();
    return m_codes[folded(warehouse)] = std::move(codes);
}

std::optional<QStringList> PinyinCodes::containing(db::Query& q, const QString& warehouse, const QString& text,
                                                   int limit, int firstRows) {
    db::Connection* conn = q.connection();
    if (!conn || !conn->isOpen())
        throw db::Error(QStringLiteral("数据库未打开。"));
    // Inside a transaction the rows read could still be rolled back, and their 序号 given again.
    if (conn->inTransaction())
        return std::nullopt;
    if (!KeptCounts::kept(*conn, KeptCounts::Figure::PinyinCodes)) {
        m_codes.clear();
        m_serial = 0;
        return std::nullopt;
    }
    if (conn->serial() != m_serial) {
        m_codes.clear();
        m_serial = conn->serial();
    }
    Codes* codes = nullptr;
    try {
        catchUp(q);
        const auto it = m_codes.find(folded(warehouse));
        codes = it != m_codes.end() ? &it->second : &load(q, warehouse);
    } catch (...) {
        m_codes.clear();
        m_serial = 0;
        throw;
    }
    std::vector<const Codes::Entry*> found = codes->matching(folded(text));
    if (firstRows > 0) {
        // The codes of the first n lots: a code whose oldest lot comes after n other codes'
        // oldest lots has none of its lots among the first n.
        const size_t n = std::min(found.size(), size_t(std::min(firstRows, limit)));
        std::partial_sort(found.begin(), found.begin() + qsizetype(n), found.end(),
                          [](const Codes::Entry* a, const Codes::Entry* b) { return a->second.before(b->second); });
        found.resize(n);
    } else if (int(found.size()) > limit) {
        return std::nullopt;
    }
    QStringList out;
    out.reserve(qsizetype(found.size()));
    for (const Codes::Entry* e : found)
        out << e->first;
    return out;
}
