#include "platform/db/Query.h"

#include "platform/Clock.h"
#include "platform/NumberFormat.h"
#include "platform/db/Statement.h"

#include <QScopeGuard>
#include <cmath>
#include <optional>
#include <sqlite3.h>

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

void Query::run(bool select) {
    Close();
    m_changed = 0;
    Connection* c = connection();
    if (!c || !c->isOpen())
        throw Error(QStringLiteral("数据库未打开。"));
    sqlite3* db = c->handle();

    // A statement run before comes back compiled from the connection; a new one is
    // checked once. Either way it goes back to the connection, reset, after the run.
    std::optional<Statement> held;
    if (sqlite3_stmt* kept = c->takeStatement(m_sql)) {
        held.emplace(db, kept);
    } else {
        held.emplace(db, m_sql);
        if (held->isNull())
            throw Error(QStringLiteral("没有要执行的SQL语句。"));
        // Only one statement per run: what follows must be blanks, semicolons or comments.
        for (QString tail = held->tail(); !tail.trimmed().isEmpty();) {
            Statement rest(db, tail);
            if (!rest.isNull())
                throw Error(QStringLiteral("一次只能执行一条SQL语句。"));
            tail = rest.tail();
        }
    }
    Statement& st = *held;
    const auto giveBack = qScopeGuard([&] { c->giveBackStatement(m_sql, st.release()); });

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

    if (select) {
        const int columns = sqlite3_column_count(st.get());
        QStringList fields;
        for (int col = 0; col < columns; ++col)
            fields << QString::fromUtf8(sqlite3_column_name(st.get(), col));
        std::vector<QVariant> cells;
        int rowCount = 0;
        while (st.step()) {
            for (int col = 0; col < columns; ++col)
                cells.push_back(columnValue(st, col));
            ++rowCount;
        }
        m_fields = fields;
        m_cells = std::move(cells);
        m_rowCount = rowCount;
        m_pos = 0;
        m_active = true;
        Q_EMIT changed();
    } else {
        // sqlite3_changes() keeps the count of the last data change, so a statement
        // that changed nothing (DDL, a select) counts 0.
        const int before = sqlite3_total_changes(db);
        while (st.step()) {
        }
        m_changed = sqlite3_total_changes(db) != before ? sqlite3_changes(db) : 0;
    }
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
    m_fields.clear();
    m_cells.clear();
    m_rowCount = 0;
    m_pos = 0;
    if (wasActive)
        Q_EMIT changed();
}

void Query::setRecNo(int row) {
    const int target = std::clamp(row, 0, std::max(0, RecordCount() - 1));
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
    if (m_pos >= RecordCount())
        return;
    ++m_pos; // one past the last row: Eof, the last row stays current
    Q_EMIT changed();
}

void Query::Prior() {
    setRecNo(std::min(m_pos, RecordCount() - 1) - 1);
}

int Query::currentRow() const {
    if (!m_active || m_rowCount == 0)
        return -1;
    return std::min(m_pos, RecordCount() - 1);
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
    return row < 0 ? QVariant() : m_cells[size_t(row) * m_fields.size() + col];
}

QVariant Query::value(int row, int col) const {
    if (row < 0 || row >= RecordCount() || col < 0 || col >= int(m_fields.size()))
        return {};
    return m_cells[size_t(row) * m_fields.size() + col];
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
    if (row < 0 || row >= RecordCount() || col < 0)
        return;
    m_cells[size_t(row) * m_fields.size() + col] = v;
    if (row == currentRow())
        Q_EMIT changed();
}

} // namespace db
