#include "core/frames/PinyinCodes.h"

#include "core/database/KeptCounts.h"
#include "core/frames/GridRoutines.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {
const QString codeColumns = QStringLiteral("助记码, 批次, 最早ID, 最早时间");
// Codes one statement of a slice reads; a slice reads on until kSliceMs have passed, so
// that a key press waits for little more than that.
constexpr int kSliceRows = 500;
constexpr qint64 kSliceMs = 8;
// A slice that finds a transaction open comes back after this.
constexpr int kRetryMs = 50;
} // namespace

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

bool PinyinCodes::Codes::holds(const QString& code) const {
    return complete || (anyRead && code.toUtf8() <= readTo);
}

void PinyinCodes::Codes::set(const QString& code, const Code& c) {
    if (c.lots <= 0) {
        textStale = codes.erase(code) > 0 || textStale;
        return;
    }
    const auto [it, fresh] = codes.insert_or_assign(code, c);
    if (fresh && !textStale) {
        starts.push_back(text.size());
        which.push_back(&*it);
        text += code;
        text += QChar(u'\0');
    }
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

PinyinCodes::Code PinyinCodes::codeOf(const db::Query& q) {
    Code c;
    c.lots = int(q.asInteger(QStringLiteral("批次")));
    c.timeNull = q.isNull(QStringLiteral("最早时间"));
    c.time = q.asString(QStringLiteral("最早时间")).toUtf8();
    c.id = q.asInteger(QStringLiteral("最早ID"));
    return c;
}

// The rows of 助记码批次 changed since the last read, into the warehouses held. A code of a
// warehouse being read that lies beyond what was read is left to the slice that reads it.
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
        const QString code = folded(q.asString(QStringLiteral("助记码")));
        if (it->second.holds(code))
            it->second.set(code, codeOf(q));
    }
    q.Close();
}

void PinyinCodes::dropAll() {
    m_codes.clear();
    m_serial = 0;
}

bool PinyinCodes::adopt(db::Query& q) {
    db::Connection* conn = q.connection();
    if (!KeptCounts::kept(*conn, KeptCounts::Figure::PinyinCodes)) {
        dropAll();
        return false;
    }
    if (conn->serial() != m_serial) {
        m_codes.clear();
        m_serial = conn->serial();
    }
    return true;
}

PinyinCodes::Codes& PinyinCodes::codesOf(db::Query& q, const QString& warehouse) {
    catchUp(q);
    const QString key = folded(warehouse);
    auto it = m_codes.find(key);
    if (it == m_codes.end()) {
        // Read from now on: every change after the catch-up above has a higher 序号. Room
        // for as many codes as the file keeps in all warehouses, so that no slice stops to
        // make the table larger.
        it = m_codes.emplace(key, Codes()).first;
        it->second.begun = ++m_begun;
        q.Open(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM 助记码批次"), {});
        it->second.codes.reserve(size_t(q.value(0, 0).toLongLong()));
        q.Close();
        scheduleSlice();
    }
    return it->second;
}

void PinyinCodes::readAhead(const QString& warehouse) {
    db::Connection* conn = db::Connection::shared();
    if (!conn || !conn->isOpen() || conn->inTransaction())
        return;
    db::Query q(conn);
    try {
        if (adopt(q))
            codesOf(q, warehouse);
    } catch (const db::Error&) {
        dropAll();
    }
}

bool PinyinCodes::readOn(int rows) {
    db::Connection* conn = db::Connection::shared();
    if (!conn || !conn->isOpen() || conn->serial() != m_serial || conn->inTransaction())
        return false;
    auto it = m_codes.end();
    for (auto w = m_codes.begin(); w != m_codes.end(); ++w)
        if (!w->second.complete && (it == m_codes.end() || w->second.begun < it->second.begun))
            it = w;
    if (it == m_codes.end())
        return false;
    Codes& codes = it->second;
    db::Query q(conn);
    // In the order of the key (仓库, 助记码): those after the last one read, taken in
    // together once all are read.
    q.Open(QStringLiteral("SELECT %1 FROM 助记码批次 WHERE 仓库 = :ck AND %2 批次 > 0 ORDER BY 助记码 LIMIT :n")
               .arg(codeColumns, codes.anyRead ? QStringLiteral("助记码 > :after AND") : QString()),
           {{"ck", it->first}, {"after", QString::fromUtf8(codes.readTo)}, {"n", rows}});
    std::vector<std::pair<QString, Code>> read;
    read.reserve(size_t(q.RecordCount()));
    for (q.First(); !q.Eof(); q.Next())
        read.emplace_back(folded(q.asString(QStringLiteral("助记码"))), codeOf(q));
    q.Close();
    for (const auto& [code, c] : read)
        codes.set(code, c);
    if (!read.empty()) {
        codes.anyRead = true;
        codes.readTo = read.back().first.toUtf8();
    }
    codes.complete = int(read.size()) < rows;
    return true;
}

bool PinyinCodes::held(const QString& warehouse) const {
    const db::Connection* conn = db::Connection::shared();
    const auto it = m_codes.find(folded(warehouse));
    return conn && conn->serial() == m_serial && it != m_codes.end() && it->second.complete;
}

void PinyinCodes::scheduleSlice(int delayMs) {
    if (m_scheduled || !QCoreApplication::instance())
        return;
    m_scheduled = true;
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [] { instance().slice(); });
}

void PinyinCodes::slice() {
    m_scheduled = false;
    db::Connection* conn = db::Connection::shared();
    if (!conn || !conn->isOpen() || conn->serial() != m_serial)
        return;
    if (conn->inTransaction()) {
        scheduleSlice(kRetryMs);
        return;
    }
    // A slice does not wait for another program that holds the file: it comes back later.
    const int busyLimit = conn->busyLimit();
    conn->setBusyLimit(0);
    QElapsedTimer t;
    t.start();
    try {
        while (readOn(kSliceRows))
            if (t.elapsed() >= kSliceMs) {
                scheduleSlice();
                break;
            }
    } catch (const db::Error& e) {
        // Another error leaves the rest to the lookups, which show it.
        if (db::isBusy(e))
            scheduleSlice(kRetryMs);
    }
    conn->setBusyLimit(busyLimit);
}

// The codes not read yet that contain text: from the file, with their oldest lots.
std::vector<PinyinCodes::Codes::Entry> PinyinCodes::unread(db::Query& q, const Codes& codes, const QString& warehouse,
                                                           const QString& text, int rows, bool oldestFirst) {
    // The code is tested in the key's index before the row is read for 批次.
    q.Open(
        QStringLiteral("SELECT %1 FROM 助记码批次 WHERE 仓库 = :ck AND %2 助记码 LIKE :code%3 AND 批次 > 0%4 LIMIT :n")
            .arg(codeColumns, codes.anyRead ? QStringLiteral("助记码 > :after AND") : QString(),
                 GridRoutines::likeEscape(), oldestFirst ? QStringLiteral(" ORDER BY 最早时间, 最早ID") : QString()),
        {{"ck", warehouse},
         {"after", QString::fromUtf8(codes.readTo)},
         {"code", GridRoutines::containsPattern(text)},
         {"n", rows}});
    std::vector<Codes::Entry> found;
    found.reserve(size_t(q.RecordCount()));
    for (q.First(); !q.Eof(); q.Next())
        found.emplace_back(folded(q.asString(QStringLiteral("助记码"))), codeOf(q));
    q.Close();
    return found;
}

std::optional<QStringList> PinyinCodes::containing(db::Query& q, const QString& warehouse, const QString& text,
                                                   int limit, int firstRows) {
    db::Connection* conn = q.connection();
    if (!conn || !conn->isOpen())
        throw db::Error(QStringLiteral("数据库未打开。"));
    // Inside a transaction the rows read could still be rolled back, and their 序号 given again.
    if (conn->inTransaction())
        return std::nullopt;
    if (!adopt(q))
        return std::nullopt;
    const int n = firstRows > 0 ? std::min(firstRows, limit) : 0;
    std::vector<const Codes::Entry*> found;
    std::vector<Codes::Entry> rest;
    try {
        Codes& codes = codesOf(q, warehouse);
        found = codes.matching(folded(text));
        if (!codes.complete) {
            // The first n of the rest, or enough of them to tell whether more than limit match.
            const int more = n > 0 ? n : limit + 1 - int(found.size());
            if (more > 0)
                rest = unread(q, codes, warehouse, text, more, n > 0);
        }
    } catch (...) {
        dropAll();
        throw;
    }
    for (const Codes::Entry& e : rest)
        found.push_back(&e);
    if (n > 0) {
        // The codes of the first n lots: a code whose oldest lot comes after n other codes'
        // oldest lots has none of its lots among the first n.
        const size_t first = std::min(found.size(), size_t(n));
        std::partial_sort(found.begin(), found.begin() + qsizetype(first), found.end(),
                          [](const Codes::Entry* a, const Codes::Entry* b) { return a->second.before(b->second); });
        found.resize(first);
    } else if (int(found.size()) > limit) {
        return std::nullopt;
    }
    QStringList out;
    out.reserve(qsizetype(found.size()));
    for (const Codes::Entry* e : found)
        out << e->first;
    return out;
}
