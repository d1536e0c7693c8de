#include "platform/db/Query.h"

#include "platform/Clock.h"
#include "platform/NumberFormat.h"
#include "platform/db/Statement.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <utility>

namespace db {

namespace {

QString bareName(const QString& name) {
    return name.startsWith(u':') ? name.mid(1) : name;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void bindValue(Statement& st, int i, const QVariant& v) {
    sqlite3_stmt* s = st.get();
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(s, i);
        return;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        sqlite3_bind_double(s, i, v.value<Currency>().toDouble());
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        sqlite3_bind_int(s, i, v.toBool() ? -1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Every real column of the program is a Currency column; a value beyond its
        // range is refused before the statement runs.
        try {
            sqlite3_bind_double(s, i, Currency::fromDouble(v.toDouble()).toDouble());
        } catch (const CurrencyOverflow&) {
            throw Error(CurrencyOverflow::message());
        }
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(s, i, v.toLongLong());
        return;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (d.isValid())
            st.bindText(i, Clock::canonical(d));
        else
            sqlite3_bind_null(s, i);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        if (t.isValid())
            st.bindText(i, Clock::canonical(t));
        else
            sqlite3_bind_null(s, i);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        st.bindText(i, v.toString());
    }
}

QVariant columnValue(const Statement& st, int c) {
    sqlite3_stmt* s = st.get();
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, c));
    case SQLITE_TEXT:
        return QVariant(st.text(c));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)));
    default:
        return QVariant();
    }
}

Error notA(const QString& text, const QString& kind) {
    return Error(QStringLiteral("“%1”不是有效的%2。").arg(text, kind));
}

bool isText(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString;
}

// A statement of the connection's cache: taken (or prepared) for a run, given back after.
class CachedStatement {
public:
    CachedStatement(Connection* c, const QString& sql) : m_conn(c), m_sql(sql) {
        sqlite3* db = c->handle();
        if (sqlite3_stmt* kept = c->takeStatement(sql)) {
            m_st.emplace(db, kept);
        } else {
            m_st.emplace(db, sql);
            m_fresh = true;
        }
    }
    ~CachedStatement() {
        if (m_st)
            m_conn->giveBackStatement(m_sql, m_st->release());
    }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    Statement& operator*() { return *m_st; }
    Statement* operator->() { return &*m_st; }
    bool fresh() const { return m_fresh; } // prepared now, not kept from an earlier run

private:
    Connection* m_conn;
    QString m_sql;
    std::optional<Statement> m_st;
    bool m_fresh = false;
};

// Whether a statement can stand inside SELECT * FROM (...): a read that starts with
// SELECT or WITH (after blanks and comments).
bool isPlainSelect(const Statement& st) {
    if (!sqlite3_stmt_readonly(st.get()) || sqlite3_column_count(st.get()) == 0)
        return false;
    const QString text = QString::fromUtf8(sqlite3_sql(st.get()));
    int i = 0;
    const int n = int(text.size());
    for (;;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            while (i < n && text.at(i) != u'\n')
                ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    const QString word = text.mid(i, 6).toUpper();
    return word == QLatin1String("SELECT") || word.startsWith(QLatin1String("WITH"));
}

// The statement's own text without the semicolons at its end, for a wrapping select.
QString innerText(const Statement& st) {
    QString text = QString::fromUtf8(sqlite3_sql(st.get())).trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    return text;
}

// Whether result column col comes straight from an INTEGER PRIMARY KEY (the table's rowid).
bool isRowKey(sqlite3* db, const Statement& st, int col) {
    const char* table = sqlite3_column_table_name(st.get(), col);
    const char* origin = sqlite3_column_origin_name(st.get(), col);
    const char* schema = sqlite3_column_database_name(st.get(), col);
    if (!table || !origin)
        return false;
    const char* type = nullptr;
    int primaryKey = 0;
    if (sqlite3_table_column_metadata(db, schema, table, origin, &type, nullptr, nullptr, &primaryKey, nullptr) !=
        SQLITE_OK)
        return false;
    return primaryKey && type && QByteArray(type).compare("INTEGER", Qt::CaseInsensitive) == 0;
}

} // namespace

// The sums a cursor reading on demand keeps over every row of its result (a grid's footers).
struct Query::Sums {
    // The fields of q's result whose sums are kept, quoted for a select list; the sums
    // start at 0.
    QStringList chooseSums(const Query& q) {
        sumFields.clear();
        QStringList columns;
        for (const QString& name : q.m_sumFields) {
            const int f = q.fieldIndex(name);
            if (f >= 0 && std::find(sumFields.begin(), sumFields.end(), f) == sumFields.end()) {
                sumFields.push_back(f);
                columns << quoteName(q.m_fields[f]);
            }
        }
        sums.assign(sumFields.size(), Currency());
        overflow.assign(sumFields.size(), false);
        return columns;
    }
    // Sum i counts plus and no longer minus; a sum beyond the range stays overflowed.
    void addTo(size_t i, const QVariant& plus, const QVariant& minus = {}) {
        if (overflow[i])
            return;
        try {
            sums[i] += Currency::fromValue(plus).value_or(Currency());
            sums[i] -= Currency::fromValue(minus).value_or(Currency());
        } catch (const CurrencyOverflow&) {
            overflow[i] = true;
        }
    }
    // Sum i counts column c of a pass's row; a number is read as it is (the pass reads
    // every row, so no value is made of it), anything else as its value.
    void addColumn(size_t i, const Statement& st, int c) {
        const int type = sqlite3_column_type(st.get(), c);
        if (type == SQLITE_NULL || overflow[i])
            return;
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
            addTo(i, columnValue(st, c));
            return;
        }
        // As addTo: a value beyond the range counts 0, a sum beyond it stays overflowed.
        Currency v;
        try {
            v = type == SQLITE_FLOAT ? Currency::fromDouble(sqlite3_column_double(st.get(), c))
                                     : Currency::fromInt(sqlite3_column_int64(st.get(), c));
        } catch (const CurrencyOverflow&) {
            return;
        }
        try {
            sums[i] += v;
        } catch (const CurrencyOverflow&) {
            overflow[i] = true;
        }
    }
    // The background's first slice is short (kFirstSliceMs).
    bool firstSlice = true;
    // The sum of result field col: nullopt when it is not kept; a kept sum beyond the range
    // is an empty one.
    std::optional<std::optional<Currency>> sumOf(int col) const {
        for (size_t i = 0; i < sumFields.size(); ++i)
            if (sumFields[i] == col)
                return overflow[i] ? std::optional<Currency>() : std::optional<Currency>(sums[i]);
        return std::nullopt;
    }
    std::vector<int> sumFields; // fields of the result whose sums are read
    std::vector<Currency> sums;
    std::vector<bool> overflow;
    bool sumsKnown = false;
    // The cells changed in memory (row, field), which the sums follow.
    std::map<std::pair<int, int>, QVariant> changes;
};

// The part of a result that is read on demand: the row keys in the result's order, the
// rows of the pages asked for, the sums, and the pass over the statement that is still
// reading keys.
struct Query::Pager final : PendingRead, Sums {
    Pager(Query& query, Connection* c) : q(query), conn(c) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &q, [this] { q.readInBackground(); });
    }
    ~Pager() override {
        timer.stop();
        stopScan();
    }
    void finishRead() override { q.readKeysTo(-1); } // may end this pager (a fall-back)
    void dropRead() override { q.Close(); }          // ends this pager

    // The pass over the statement is kept open (and the connection told) until it ends.
    void startScan() {
        scan.emplace(conn->handle(), conn->takeStatement(scanSql));
        if (!scan->get()) {
            scan.reset();
            scan.emplace(conn->handle(), scanSql);
        }
        conn->addPendingRead(this);
    }
    void stopScan() {
        if (!scan)
            return;
        conn->removePendingRead(this);
        conn->giveBackStatement(scanSql, scan->release());
        scan.reset();
    }
    Query& q;
    Connection* conn;
    QString inner; // the statement as set, which the pages filter by key
    int keyField = -1;
    int pageRows = 200;
    std::vector<qint64> keys;
    bool countedTold = false;
    int announced = 0; // keys the rows of the result are counted by so far (rowsAdded)
    QElapsedTimer sinceAnnounced;
    bool complete = false;
    // The pass: SELECT key, sum fields... FROM (statement) [ORDER BY ...].
    QString scanSql;
    std::optional<Statement> scan;
    // Pages of converted rows (pageRows rows of every field; fetched: rows read), most
    // recently used last, and the cells changed in memory (row, field), which outlive them.
    QString pageSql;
    struct Page {
        std::vector<QVariant> cells;
        int fetched = 0;
    };
    std::unordered_map<int, Page> pages;
    std::vector<int> recent;
    QTimer timer;
};

// The part of a result read on demand in order: one pass over the statement (kept open
// between calls, positioned after pos rows), the pages of rows it kept (as SQLite gave
// them), the rows known, and the sums of the rows it passed from the first on.
struct Query::Reader final : PendingRead, Sums {
    struct Page {
        std::vector<RawCell> cells;
        QByteArray bytes;
        int rows = 0;
    };
    Reader(Query& query, Connection* c) : q(query), conn(c) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &q, [this] { q.readInOrderInBackground(); });
        idle.setSingleShot(true);
        QObject::connect(&idle, &QTimer::timeout, &q, [this] {
            if (complete)
                stopPass();
        });
    }
    ~Reader() override {
        timer.stop();
        idle.stop();
        stopPass();
    }
    void finishRead() override {
        q.readInOrderTo(-1);
        stopPass();
    }
    void dropRead() override { q.Close(); } // ends this reader

    // A pass from the first row; the sums start again with it while they are not known.
    void startPass() {
        stopPass();
        pass.emplace(conn->handle(), sql);
        conn->addPendingRead(this);
        pos = 0;
        building = Page();
        if (!sumsKnown) {
            sums.assign(sums.size(), Currency());
            overflow.assign(overflow.size(), false);
            summed = 0;
        }
    }
    void stopPass() {
        if (!pass)
            return;
        conn->removePendingRead(this);
        pass.reset();
    }
    // Page n kept: one asked for (or the last) displaces the least recently used; one only
    // passed is kept where there is room, and goes first.
    void keep(int n, Page&& page, bool asked) {
        if (pages.count(n)) {
            if (asked)
                touch(n);
            return;
        }
        if (!asked && int(pages.size()) >= kept)
            return;
        while (int(pages.size()) >= kept) {
            pages.erase(recent.front());
            recent.erase(recent.begin());
        }
        pages.emplace(n, std::move(page));
        if (asked)
            recent.push_back(n);
        else
            recent.insert(recent.begin(), n);
    }
    void touch(int n) {
        std::erase(recent, n);
        recent.push_back(n);
    }

    Query& q;
    Connection* conn;
    QString sql; // the statement as run (with the order put over it)
    int pageRows = 200;
    int width = 0;
    int kept = 24;
    std::optional<Statement> pass;
    int pos = 0;     // rows the pass has stepped over
    Page building;   // the rows of page pos / pageRows read so far
    int asking = -1; // the page a step is reading for
    int known = 0;   // rows known to be there
    bool complete = false;
    int announced = 0;
    bool countedTold = false;
    QElapsedTimer sinceAnnounced;
    int summed = 0; // the leading rows the sums hold; -1: none, they are read by a pass of their own
    std::unordered_map<int, Page> pages;
    std::vector<int> recent; // kept pages, the first let go first
    QTimer timer;
    QTimer idle; // a pass left open after the end was known is let go when nothing reads on
};

namespace {
constexpr int kKeptPages = 24;
// A pass opened again for a page the reader let go stays open this long for the pages after it.
constexpr int kIdlePassMs = 1000;
// The background reads keys for this long at a time, and tells of them at most this often
// (each time the grid takes in the rows and may paint). It starts at once with a short
// slice, so that the first page is painted right after it.
constexpr int kBackgroundSliceMs = 16;
constexpr int kAnnounceEveryMs = 250;
constexpr int kFirstSliceMs = 2;
} // namespace

Query::Query(Connection* c, QObject* parent) : QObject(parent), m_conn(c) {}

Query::~Query() = default;

Connection* Query::connection() const {
    return m_conn ? m_conn : Connection::shared();
}

void Query::addSql(const QString& line) {
    if (!m_sql.isEmpty())
        m_sql += u'\n';
    m_sql += line;
}

void Query::clearParams() {
    m_params.clear();
    m_refused.clear();
}

void Query::setParam(const QString& name, const QVariant& value) {
    const QString bare = bareName(name);
    std::erase_if(m_refused, [&](const auto& r) { return sameName(r.first, bare); });
    for (auto& p : m_params)
        if (sameName(p.first, bare)) {
            p.second = value;
            return;
        }
    m_params.emplace_back(bare, value);
}

void Query::setMoney(const QString& name, const QString& text) {
    const std::optional<Currency> c = Currency::parse(text);
    if (c) {
        setParam(name, QVariant::fromValue(*c));
        return;
    }
    setParam(name, QVariant());
    m_refused.emplace_back(bareName(name), Currency::isOutOfRange(text)
                                               ? CurrencyOverflow::message()
                                               : QStringLiteral("“%1”不是有效的数值。").arg(text));
}

QVariant Query::param(const QString& name) const {
    const QString bare = bareName(name);
    for (const auto& p : m_params)
        if (sameName(p.first, bare))
            return p.second;
    return {};
}

void Query::assignStatement(const Query& other) {
    m_sql = other.m_sql;
    m_params = other.m_params;
    m_refused = other.m_refused;
}

void Query::setOnDemand(const QString& keyColumn, int pageRows) {
    m_keyColumn = keyColumn;
    m_inOrder = false;
    m_pageRows = std::max(1, pageRows);
}

void Query::setOnDemandInOrder(int pageRows) {
    m_keyColumn.clear();
    m_inOrder = true;
    m_pageRows = std::max(1, pageRows);
}

void Query::setSumFields(const QStringList& fields) {
    if (fields == m_sumFields)
        return;
    m_sumFields = fields;
    if (m_reader) {
        // The sums start again from the rows kept, when they run from the first row to
        // where the pass stands (as right after Open); otherwise a pass of their own reads
        // them when asked.
        Reader& r = *m_reader;
        r.chooseSums(*this);
        r.sumsKnown = false;
        r.summed = 0;
        if (!r.sumFields.empty()) {
            for (int row = 0; row < r.pos && r.summed >= 0; ++row) {
                const int n = row / r.pageRows;
                const auto it = r.pages.find(n);
                const Reader::Page* p = it != r.pages.end()       ? &it->second
                                        : n == r.pos / r.pageRows ? &r.building
                                                                  : nullptr;
                if (!p) {
                    r.summed = -1;
                    break;
                }
                for (size_t i = 0; i < r.sumFields.size(); ++i)
                    r.addTo(i, rawValue(p->cells[size_t(row % r.pageRows) * size_t(r.width) + size_t(r.sumFields[i])],
                                        p->bytes));
                ++r.summed;
            }
        }
        if (r.summed == r.pos && r.complete)
            r.sumsKnown = true;
    }
    if (m_pager) {
        // Other fields than the pass reads: their sums are read by a pass of their own.
        m_pager->sumsKnown = false;
        if (m_pager->complete)
            readSumsAgain();
    }
}

void Query::setOrder(const QString& field, bool descending) {
    m_nextOrderField = field;
    m_nextOrderDescending = descending;
}

void Query::bind(Statement& st) const {
    const int count = sqlite3_bind_parameter_count(st.get());
    std::vector<QString> names(count + 1);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.get(), i);
        if (raw)
            names[i] = QString::fromUtf8(raw).mid(1); // without the ':' (or '@', '$')
    }
    // A refused value stops the statement before anything is bound or run.
    for (int i = 1; i <= count; ++i)
        for (const auto& r : m_refused)
            if (!names[i].isEmpty() && sameName(r.first, names[i]))
                throw Error(r.second);
    for (int i = 1; i <= count; ++i)
        bindValue(st, i, names[i].isEmpty() ? QVariant() : param(names[i]));
}

void Query::appendRow(sqlite3_stmt* s, int columns, std::vector<RawCell>& cells, QByteArray& bytes) {
    for (int col = 0; col < columns; ++col) {
        RawCell c;
        c.type = sqlite3_column_type(s, col);
        switch (c.type) {
        case SQLITE_INTEGER:
            c.integer = sqlite3_column_int64(s, col);
            break;
        case SQLITE_FLOAT:
            c.real = sqlite3_column_double(s, col);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(s, col))
                                                  : static_cast<const char*>(sqlite3_column_blob(s, col));
            c.length = quint32(sqlite3_column_bytes(s, col));
            c.offset = bytes.size();
            bytes.append(p, qsizetype(c.length));
            break;
        }
        default:
            break;
        }
        cells.push_back(c);
    }
}

void Query::readAll(Statement& st) {
    sqlite3_stmt* s = st.get();
    const int columns = sqlite3_column_count(s);
    std::vector<RawCell> cells;
    QByteArray bytes;
    int rowCount = 0;
    while (st.step()) {
        appendRow(s, columns, cells, bytes);
        ++rowCount;
    }
    m_cells = std::move(cells);
    m_bytes = std::move(bytes);
    m_rowCount = rowCount;
}

QVariant Query::cellValue(size_t i) const {
    if (!m_edited.empty())
        if (const auto it = m_edited.find(i); it != m_edited.end())
            return it->second;
    return rawValue(m_cells[i], m_bytes);
}

QVariant Query::rawValue(const RawCell& c, const QByteArray& bytes) {
    switch (c.type) {
    case SQLITE_INTEGER:
        return QVariant(qint64(c.integer));
    case SQLITE_FLOAT:
        return QVariant(c.real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(bytes.constData() + c.offset, qsizetype(c.length)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(bytes.constData() + c.offset, qsizetype(c.length)));
    default:
        return QVariant();
    }
}

void Query::run(bool select) {
    Close();
    m_changed = 0;
    if (select) {
        // A title order is the next result's only.
        m_orderField = std::exchange(m_nextOrderField, QString());
        m_orderDescending = std::exchange(m_nextOrderDescending, false);
    }
    Connection* c = connection();
    if (!c || !c->isOpen())
        throw Error(QStringLiteral("数据库未打开。"));
    sqlite3* db = c->handle();
    if (!select)
        c->finishReads(); // no write under a statement that is still reading

    // A statement run before comes back compiled from the connection; a new one is
    // checked once. Either way it goes back to the connection, reset, after the run.
    CachedStatement st(c, m_sql);
    if (st.fresh()) {
        if (st->isNull())
            throw Error(QStringLiteral("没有要执行的SQL语句。"));
        // Only one statement per run: what follows must be blanks, semicolons or comments.
        for (QString tail = st->tail(); !tail.trimmed().isEmpty();) {
            Statement rest(db, tail);
            if (!rest.isNull())
                throw Error(QStringLiteral("一次只能执行一条SQL语句。"));
            tail = rest.tail();
        }
    }
    bind(*st);

    if (!select) {
        // sqlite3_changes() keeps the count of the last data change, so a statement
        // that changed nothing (DDL, a select) counts 0.
        const int before = sqlite3_total_changes(db);
        while (st->step()) {
        }
        m_changed = sqlite3_total_changes(db) != before ? sqlite3_changes(db) : 0;
        return;
    }

    const int columns = sqlite3_column_count(st->get());
    QStringList fields;
    for (int col = 0; col < columns; ++col)
        fields << QString::fromUtf8(sqlite3_column_name(st->get(), col));
    m_fields = fields;
    try {
        // Only a cursor reading on demand or with an order stands inside another select.
        const bool wrappable = (isOnDemand() || !m_orderField.isEmpty()) && isPlainSelect(*st);
        const int key = isOnDemand() ? fieldIndex(m_keyColumn) : -1;
        if (wrappable && m_inOrder && !c->inTransaction()) {
            const QString order = orderClause();
            openInOrder(order.isEmpty()
                            ? innerText(*st)
                            : QStringLiteral("SELECT * FROM (\n") + innerText(*st) + QStringLiteral("\n) ") + order);
        } else if (wrappable && key >= 0 && !c->inTransaction() && isRowKey(db, *st, key)) {
            openOnDemand(*st);
        } else if (const QString order = orderClause(); wrappable && !order.isEmpty()) {
            CachedStatement ordered(c, QStringLiteral("SELECT * FROM (\n") + innerText(*st) + QStringLiteral("\n) ") +
                                           order);
            bind(*ordered);
            readAll(*ordered);
        } else {
            readAll(*st);
        }
    } catch (...) {
        m_fields.clear();
        m_pager.reset();
        m_reader.reset();
        throw;
    }
    m_pos = 0;
    m_active = true;
    Q_EMIT changed();
}

// "ORDER BY field, key" for the order set (the statement stands in a select around it);
// empty when no order is set or the result has no such field. Only a field of the result
// goes into the text.
QString Query::orderClause() const {
    const int field = m_orderField.isEmpty() ? -1 : fieldIndex(m_orderField);
    if (field < 0)
        return {};
    QString order = quoteName(m_fields[field]) + (m_orderDescending ? QStringLiteral(" DESC") : QString());
    const int key = isOnDemand() ? fieldIndex(m_keyColumn) : -1;
    if (key >= 0 && key != field)
        order += QStringLiteral(", ") + quoteName(m_fields[key]);
    return QStringLiteral("ORDER BY ") + order;
}

void Query::openOnDemand(Statement& preflight) {
    Connection* c = connection();
    auto pager = std::make_unique<Pager>(*this, c);
    Pager& p = *pager;
    p.inner = innerText(preflight);
    p.keyField = fieldIndex(m_keyColumn);
    p.pageRows = m_pageRows;
    const QString key = quoteName(m_fields[p.keyField]);
    const QStringList columns = QStringList{key} + p.chooseSums(*this);
    p.scanSql =
        QStringLiteral("SELECT %1 FROM (\n%2\n) ").arg(columns.join(QStringLiteral(", ")), p.inner) + orderClause();
    QStringList in;
    for (int i = 0; i < p.pageRows; ++i)
        in << QStringLiteral(":qk_%1").arg(i);
    p.pageSql = QStringLiteral("SELECT * FROM (\n%1\n) WHERE %2 IN (%3)").arg(p.inner, key, in.join(u','));
    m_pager = std::move(pager);
    p.startScan();
    bind(*p.scan);
    // The first page: its keys (and one more, so that a result of one page is counted at
    // once), then its rows.
    if (!stepScan(p.pageRows + 1, -1)) {
        // A key that is no row key after all: the result is read whole.
        readWholeInstead(false);
        return;
    }
    p.announced = int(p.keys.size());
    p.countedTold = p.complete; // Open says so itself
    p.sinceAnnounced.start();
    if (!p.keys.empty())
        page(0);
    if (!p.complete)
        p.timer.start(0);
}

// Steps the pass over at most rows rows (-1: to its end), or until msBudget ms have passed
// (-1: no limit). False when a key was not a whole number (the result cannot be paged).
bool Query::stepScan(int rows, int msBudget) {
    Pager& p = *m_pager;
    if (!p.scan && !p.complete) {
        // The pass failed before: it starts again and reads the keys it had once more.
        p.startScan();
        bind(*p.scan);
        p.keys.clear();
        p.sums.assign(p.sums.size(), Currency());
        p.overflow.assign(p.overflow.size(), false);
    }
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* s = p.scan->get();
    InsideSqlite::refuseWithin(sqlite3_db_handle(s));
    for (int n = 0; !p.complete && (rows < 0 || n < rows); ++n) {
        if (msBudget >= 0 && (n & 255) == 255 && clock.elapsed() >= msBudget)
            break;
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) {
            p.complete = true;
            p.sumsKnown = true;
            p.stopScan();
            break;
        }
        if (rc != SQLITE_ROW) {
            const Error e = sqliteError(p.conn->handle(), rc);
            p.stopScan();
            throw e;
        }
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER)
            return false;
        p.keys.push_back(sqlite3_column_int64(s, 0));
        for (size_t i = 0; i < p.sumFields.size(); ++i)
            p.addColumn(i, *p.scan, int(i) + 1);
    }
    return true;
}

void Query::readKeysTo(int row) {
    if (!m_pager)
        return;
    bool pageable = true;
    if (!m_pager->complete) {
        // A little beyond the row asked for, so that stepping on does not read one row at a time.
        const int known = int(m_pager->keys.size());
        pageable = stepScan(row < 0 ? -1 : std::max(0, row + 1 - known) + m_pager->pageRows, -1);
    }
    announce(pageable);
}

void Query::readInBackground() {
    Pager* p = m_pager.get();
    if (!p || p->complete)
        return;
    bool pageable = true;
    try {
        pageable = stepScan(-1, std::exchange(p->firstSlice, false) ? kFirstSliceMs : kBackgroundSliceMs);
    } catch (const Error&) {
        // Tried again shortly; a step that needs the rows reports the error.
        p->timer.start(100);
        return;
    }
    if (!pageable || p->complete || p->sinceAnnounced.elapsed() >= kAnnounceEveryMs)
        announce(pageable);
    if (m_pager.get() == p && !p->complete)
        p->timer.start(0);
}

// Tells of the keys read and not yet told of; a result that turned out not to be
// pageable is read whole instead.
void Query::announce(bool pageable) {
    if (!pageable) {
        readWholeInstead(true);
        return;
    }
    Pager* p = m_pager.get();
    const int before = p->announced, now = int(p->keys.size());
    p->announced = now;
    p->sinceAnnounced.restart();
    if (now > before) {
        Q_EMIT rowsAdded(before, now - 1);
        if (m_pager.get() != p) // a receiver opened or closed the query
            return;
    }
    if (p->complete && !p->countedTold) {
        p->countedTold = true;
        if (!p->sumsKnown)
            readSumsAgain();
        Q_EMIT counted();
    }
}

void Query::readWholeInstead(bool tell) {
    Connection* c = connection();
    const QString inner = m_pager->inner;
    const int pos = m_pos;
    m_pager.reset();
    const QString order = orderClause();
    CachedStatement whole(
        c, order.isEmpty() ? inner : QStringLiteral("SELECT * FROM (\n") + inner + QStringLiteral("\n) ") + order);
    bind(*whole);
    readAll(*whole);
    m_pos = std::min(pos, std::max(0, m_rowCount - 1));
    if (tell)
        Q_EMIT changed();
}

// The sums of fields the pass did not read, by a pass of their own.
void Query::readSumsAgain() {
    sumByOwnPass(*m_pager, m_pager->inner, [this](int row, int col) { return storedValue(row, col); });
}

// The sums of s's fields over every row of inner; cells changed in memory count as they are
// now (stored: a cell as the database gave it).
void Query::sumByOwnPass(Sums& s, const QString& inner, const std::function<QVariant(int, int)>& stored) {
    const QStringList columns = s.chooseSums(*this);
    if (!columns.isEmpty()) {
        CachedStatement st(connection(), QStringLiteral("SELECT %1 FROM (\n%2\n)").arg(columns.join(u','), inner));
        bind(*st);
        while (st->step())
            for (size_t i = 0; i < s.sumFields.size(); ++i)
                s.addTo(i, columnValue(*st, int(i)));
        for (const auto& [cell, v] : s.changes)
            for (size_t i = 0; i < s.sumFields.size(); ++i)
                if (cell.second == s.sumFields[i])
                    s.addTo(i, v, stored(cell.first, cell.second));
    }
    s.sumsKnown = true;
}

// The rows of page n, read by their keys when not kept (or kept with fewer rows than are
// known now).
const std::vector<QVariant>& Query::page(int n) const {
    Pager& p = *m_pager;
    const int first = n * p.pageRows;
    const int rows = std::min(p.pageRows, int(p.keys.size()) - first);
    auto it = p.pages.find(n);
    if (it != p.pages.end() && it->second.fetched >= rows) {
        std::erase(p.recent, n);
        p.recent.push_back(n);
        return it->second.cells;
    }
    const int width = int(m_fields.size());
    Pager::Page fresh;
    fresh.cells.assign(size_t(p.pageRows) * size_t(width), QVariant());
    fresh.fetched = rows;
    // Where each key stands in the page (a key twice in the result stands twice).
    std::unordered_map<qint64, std::vector<int>> at;
    for (int i = 0; i < rows; ++i)
        at[p.keys[size_t(first + i)]].push_back(i);
    try {
        CachedStatement st(p.conn, p.pageSql);
        bind(*st);
        for (int i = 0; i < p.pageRows; ++i)
            sqlite3_bind_int64(st->get(),
                               sqlite3_bind_parameter_index(st->get(), qPrintable(QStringLiteral(":qk_%1").arg(i))),
                               p.keys[size_t(first + std::min(i, rows - 1))]);
        while (st->step()) {
            const auto found = at.find(sqlite3_column_int64(st->get(), p.keyField));
            if (found == at.end())
                continue;
            for (int row : found->second)
                for (int col = 0; col < width; ++col)
                    fresh.cells[size_t(row) * size_t(width) + size_t(col)] = columnValue(*st, col);
        }
    } catch (const Error&) {
        // Not kept: the page is read again when it is next asked for; until then its
        // cells read as null.
        static const std::vector<QVariant> none;
        return none;
    }
    while (int(p.recent.size()) >= kKeptPages) {
        p.pages.erase(p.recent.front());
        p.recent.erase(p.recent.begin());
    }
    std::erase(p.recent, n);
    p.recent.push_back(n);
    return p.pages[n] = std::move(fresh), p.pages[n].cells;
}

void Query::openInOrder(const QString& sql) {
    auto reader = std::make_unique<Reader>(*this, connection());
    Reader& r = *reader;
    r.sql = sql;
    r.pageRows = m_pageRows;
    r.width = int(m_fields.size());
    r.kept = kKeptPages;
    r.chooseSums(*this);
    m_reader = std::move(reader);
    // The first page and one row more, so that a result of one page is counted at once.
    r.asking = 0;
    stepInOrder(r.pageRows, -1);
    r.asking = -1;
    r.announced = r.known;
    r.countedTold = r.complete; // Open says so itself
    r.sinceAnnounced.start();
    if (!r.complete)
        r.timer.start(0);
}

// Steps the pass until row `until` has been read (-1: to the end), or for msBudget ms (-1:
// no limit). A page is finished when the first row after it comes, or the end.
void Query::stepInOrder(int until, int msBudget) {
    Reader& r = *m_reader;
    if (!r.pass) {
        if (r.complete)
            return;
        // The pass failed or was let go before the end: it starts again.
        r.startPass();
        bind(*r.pass);
    }
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* s = r.pass->get();
    InsideSqlite::refuseWithin(sqlite3_db_handle(s));
    for (int n = 0; until < 0 || r.pos <= until; ++n) {
        if (msBudget >= 0 && (n & 255) == 255 && clock.elapsed() >= msBudget)
            break;
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) {
            if (r.building.rows > 0)
                r.keep((r.pos - 1) / r.pageRows, std::move(r.building), true);
            r.building = Reader::Page();
            if (!r.complete)
                r.known = r.pos;
            r.complete = true;
            if (r.summed == r.pos)
                r.sumsKnown = true;
            r.stopPass();
            break;
        }
        if (rc != SQLITE_ROW) {
            const Error e = sqliteError(r.conn->handle(), rc);
            r.stopPass();
            throw e;
        }
        if (r.pos % r.pageRows == 0 && r.building.rows > 0) {
            const int finished = r.pos / r.pageRows - 1;
            r.keep(finished, std::move(r.building), finished == r.asking);
            r.building = Reader::Page();
        }
        appendRow(s, r.width, r.building.cells, r.building.bytes);
        ++r.building.rows;
        if (r.summed == r.pos) {
            for (size_t i = 0; i < r.sumFields.size(); ++i)
                r.addColumn(i, *r.pass, r.sumFields[i]);
            ++r.summed;
        }
        ++r.pos;
        r.known = std::max(r.known, r.pos);
    }
}

void Query::readInOrderTo(int row) {
    if (!m_reader)
        return;
    // A little beyond the row asked for, so that stepping on does not read one row at a time.
    if (!m_reader->complete && (row < 0 || row >= m_reader->known))
        stepInOrder(row < 0 ? -1 : row + m_reader->pageRows, -1);
    announceInOrder();
}

void Query::readInOrderInBackground() {
    Reader* r = m_reader.get();
    if (!r || r->complete)
        return;
    try {
        stepInOrder(-1, std::exchange(r->firstSlice, false) ? kFirstSliceMs : kBackgroundSliceMs);
    } catch (const Error&) {
        // Tried again shortly; a step that needs the rows reports the error.
        r->timer.start(100);
        return;
    }
    if (r->complete || r->sinceAnnounced.elapsed() >= kAnnounceEveryMs)
        announceInOrder();
    if (m_reader.get() == r && !r->complete)
        r->timer.start(0);
}

void Query::announceInOrder() {
    Reader* r = m_reader.get();
    const int before = r->announced, now = r->known;
    r->announced = now;
    r->sinceAnnounced.restart();
    if (now > before) {
        Q_EMIT rowsAdded(before, now - 1);
        if (m_reader.get() != r) // a receiver opened or closed the query
            return;
    }
    if (r->complete && !r->countedTold) {
        r->countedTold = true;
        if (!r->sumsKnown)
            sumInOrderAgain();
        Q_EMIT counted();
    }
}

// The sums the pass could not count, by a pass of their own.
void Query::sumInOrderAgain() {
    sumByOwnPass(*m_reader, m_reader->sql, [this](int row, int col) { return valueInOrder(row, col); });
}

// A cell as the statement gave it: from a kept page, or from the pass read on (or run
// again from the first row) to the end of its page.
QVariant Query::valueInOrder(int row, int col) const {
    Reader& r = *m_reader;
    const int n = row / r.pageRows, first = n * r.pageRows;
    auto it = r.pages.find(n);
    if (it != r.pages.end()) {
        r.touch(n);
    } else {
        auto* self = const_cast<Query*>(this);
        try {
            const bool building = r.pass && r.building.rows > 0 && (r.pos - 1) / r.pageRows == n;
            if (!building && (!r.pass || r.pos > first)) {
                r.startPass();
                self->bind(*r.pass);
            }
            r.asking = n;
            self->stepInOrder(first + r.pageRows, -1);
        } catch (const Error&) {
            // Not kept: the page is read again when it is next asked for; until then its
            // cells read as null.
            r.asking = -1;
            return {};
        }
        r.asking = -1;
        if (r.pass && r.complete)
            r.idle.start(kIdlePassMs);
        it = r.pages.find(n);
        if (it == r.pages.end())
            return {};
    }
    const Reader::Page& p = it->second;
    const size_t i = size_t(row - first) * size_t(r.width) + size_t(col);
    return i < p.cells.size() ? rawValue(p.cells[i], p.bytes) : QVariant();
}

// A cell as read from the database (changes in memory left out).
QVariant Query::storedValue(int row, int col) const {
    const std::vector<QVariant>& cells = page(row / m_pager->pageRows);
    const size_t i = size_t(row % m_pager->pageRows) * m_fields.size() + size_t(col);
    return i < cells.size() ? cells[i] : QVariant();
}

void Query::setStatement(const QString& sql, Values values) {
    Close();
    clearParams();
    m_sql = sql;
    for (const auto& [name, v] : values)
        setParam(QString::fromUtf8(name), v);
}

void Query::Open() {
    run(true);
}

int Query::ExecSQL() {
    run(false);
    return m_changed;
}

void Query::Close() {
    const bool wasActive = m_active;
    m_active = false;
    m_pager.reset();
    m_reader.reset();
    m_fields.clear();
    m_cells.clear();
    m_bytes.clear();
    m_edited.clear();
    m_rowCount = 0;
    m_pos = 0;
    m_orderField.clear();
    m_orderDescending = false;
    if (wasActive)
        Q_EMIT changed();
}

int Query::knownRowCount() const {
    if (!m_active)
        return 0;
    if (m_reader)
        return m_reader->announced;
    return m_pager ? m_pager->announced : m_rowCount;
}

bool Query::isRowRead(int row) const {
    if (row < 0 || row >= knownRowCount())
        return false;
    if (m_reader) // a page kept (the rows of the page the pass is in are not yet)
        return m_reader->pages.count(row / m_reader->pageRows) > 0;
    if (!m_pager)
        return true;
    // As page() finds a page it need not read again.
    const Pager& p = *m_pager;
    const int n = row / p.pageRows;
    const auto it = p.pages.find(n);
    return it != p.pages.end() && it->second.fetched >= std::min(p.pageRows, int(p.keys.size()) - n * p.pageRows);
}

bool Query::isCounted() const {
    return (!m_pager || m_pager->complete) && (!m_reader || m_reader->complete);
}

void Query::countAll() {
    if (m_reader && (!m_reader->complete || m_reader->announced < m_reader->known))
        readInOrderTo(-1);
    if (m_pager && (!m_pager->complete || m_pager->announced < int(m_pager->keys.size())))
        readKeysTo(-1);
}

int Query::RecordCount() const {
    if (!m_pager && !m_reader)
        return m_rowCount;
    const_cast<Query*>(this)->countAll();
    return knownRowCount();
}

bool Query::hasRow(int row) const {
    if (!m_active || row < 0)
        return false;
    if (m_reader) {
        if (row >= m_reader->announced && (row < m_reader->known || !m_reader->complete))
            const_cast<Query*>(this)->readInOrderTo(row);
        return row < knownRowCount();
    }
    if (!m_pager)
        return row < m_rowCount;
    if (row >= m_pager->announced && (row < int(m_pager->keys.size()) || !m_pager->complete))
        const_cast<Query*>(this)->readKeysTo(row);
    return row < knownRowCount();
}

int Query::findKey(const QVariant& key) const {
    const int col = fieldIndex(m_keyColumn);
    if (col < 0 || key.isNull())
        return -1;
    if (!m_pager) {
        for (int r = 0; r < m_rowCount; ++r)
            if (cellValue(size_t(r) * m_fields.size() + col) == key)
                return r;
        return -1;
    }
    const qint64 k = key.toLongLong();
    for (int r = 0; hasRow(r); ++r) {
        if (!m_pager) // read whole after all
            return findKey(key);
        if (m_pager->keys[size_t(r)] == k)
            return r;
    }
    return -1;
}

bool Query::sumsKnown() const {
    if (m_reader)
        return m_reader->sumsKnown;
    return !m_pager || m_pager->sumsKnown;
}

std::optional<Currency> Query::sum(const QString& field) {
    const int col = fieldIndex(field);
    if (col < 0)
        return Currency();
    if (m_reader) {
        countAll();
        if (!m_reader->sumsKnown)
            sumInOrderAgain();
        if (const auto kept = m_reader->sumOf(col))
            return *kept;
        // Not a sum field: read with the others by a pass of their own.
        m_sumFields << field;
        sumInOrderAgain();
        return sum(field);
    }
    if (m_pager) {
        countAll();
        if (m_pager && !m_pager->sumsKnown)
            readSumsAgain();
    }
    if (m_pager) {
        if (const auto kept = m_pager->sumOf(col))
            return *kept;
        // Not a sum field: read by a pass of its own.
        m_sumFields << field;
        readSumsAgain();
        return sum(field);
    }
    try {
        Currency total;
        for (int r = 0; r < m_rowCount; ++r)
            total += Currency::fromValue(value(r, col)).value_or(Currency());
        return total;
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

void Query::setRecNo(int row) {
    int target = 0;
    if (row > 0)
        target = hasRow(row) ? row : std::max(0, knownRowCount() - 1);
    if (target == m_pos)
        return;
    m_pos = target;
    Q_EMIT changed();
}

void Query::First() {
    setRecNo(0);
}

void Query::Last() {
    setRecNo(RecordCount() - 1);
}

void Query::Next() {
    if (!hasRow(m_pos))
        return;
    ++m_pos; // one past the last row: Eof, the last row stays current
    Q_EMIT changed();
}

void Query::Prior() {
    setRecNo((hasRow(m_pos) ? m_pos : RecordCount() - 1) - 1);
}

int Query::currentRow() const {
    if (!m_active)
        return -1;
    if (hasRow(m_pos))
        return m_pos;
    const int n = knownRowCount();
    return n == 0 ? -1 : n - 1;
}

int Query::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (sameName(m_fields[i], name))
            return i;
    return -1;
}

QVariant Query::value(const QString& name) const {
    const int col = fieldIndex(name);
    if (col < 0)
        throw Error(QStringLiteral("找不到字段“%1”。").arg(name));
    const int row = currentRow();
    return row < 0 ? QVariant() : value(row, col);
}

QVariant Query::value(int row, int col) const {
    if (col < 0 || col >= int(m_fields.size()) || !hasRow(row))
        return {};
    if (m_reader) {
        if (!m_reader->changes.empty())
            if (const auto it = m_reader->changes.find({row, col}); it != m_reader->changes.end())
                return it->second;
        return valueInOrder(row, col);
    }
    if (!m_pager)
        return cellValue(size_t(row) * m_fields.size() + col);
    if (!m_pager->changes.empty())
        if (const auto it = m_pager->changes.find({row, col}); it != m_pager->changes.end())
            return it->second;
    return storedValue(row, col);
}

QString Query::asString(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return formatNumber(v.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>().toString();
        return v.toString();
    }
}

qint64 Query::asInteger(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    if (v.metaType().id() == QMetaType::Double)
        return qint64(std::nearbyint(v.toDouble()));
    if (v.metaType() == QMetaType::fromType<Currency>())
        return qint64(std::nearbyint(v.value<Currency>().toDouble()));
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok || t.isEmpty())
            return n;
        throw notA(v.toString(), QStringLiteral("整数"));
    }
    return v.toLongLong();
}

double Query::asFloat(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toDouble();
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok || t.isEmpty())
            return d;
        throw notA(v.toString(), QStringLiteral("数值"));
    }
    return v.toDouble();
}

Currency Query::asCurrency(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    // A stored value beyond the range (a sum the database made) is a read that fails.
    try {
        switch (v.metaType().id()) {
        case QMetaType::Double:
            return Currency::fromDouble(v.toDouble());
        case QMetaType::QString: {
            const QString t = v.toString();
            if (t.trimmed().isEmpty())
                return {};
            if (const auto c = Currency::parse(t))
                return *c;
            if (Currency::isOutOfRange(t))
                throw CurrencyOverflow();
            throw notA(t, QStringLiteral("数值"));
        }
        default:
            return Currency::fromInt(v.toLongLong());
        }
    } catch (const CurrencyOverflow&) {
        throw Error(CurrencyOverflow::message());
    }
}

bool Query::asFlag(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return v.toDouble() != 0;
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
        return t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    }
    default:
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>().raw() != 0;
        return v.toLongLong() != 0;
    }
}

QDateTime Query::asDateTime(const QString& name) const {
    const QVariant v = value(name);
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return Clock::parse(v.toString());
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    default:
        return {};
    }
}

QDate Query::asDate(const QString& name) const {
    return asDateTime(name).date();
}

qint64 Query::lastInsertId() const {
    Connection* c = connection();
    if (!c || !c->isOpen())
        throw Error(QStringLiteral("数据库未打开。"));
    return c->lastInsertId();
}

void Query::setCachedValue(int row, const QString& field, const QVariant& v) {
    const int col = fieldIndex(field);
    if (col < 0 || !hasRow(row))
        return;
    if (m_reader) {
        countAll();
        Reader& r = *m_reader;
        const QVariant before = value(row, col);
        for (size_t i = 0; i < r.sumFields.size(); ++i)
            if (r.sumFields[i] == col && r.sumsKnown)
                r.addTo(i, v, before);
        r.changes[{row, col}] = v;
    } else if (!m_pager) {
        m_edited[size_t(row) * m_fields.size() + col] = v;
    } else {
        // The sums follow the cell: the difference to what they counted for it.
        countAll();
        if (m_pager) {
            Pager& p = *m_pager;
            const QVariant before = value(row, col);
            for (size_t i = 0; i < p.sumFields.size(); ++i)
                if (p.sumFields[i] == col && p.sumsKnown)
                    p.addTo(i, v, before);
            p.changes[{row, col}] = v;
        } else {
            m_edited[size_t(row) * m_fields.size() + col] = v;
        }
    }
    Q_EMIT valueChanged(row, col);
    if (row == currentRow())
        Q_EMIT changed();
}

} // namespace db
