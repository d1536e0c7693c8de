/*
 * Serves a query's rows to a grid and turns the query's signals into those of a row source.
 * m_active, m_fields, m_rows and m_recNo keep the state last reported. rowCount() answers from
 * m_rows and not from the query, so rows read on demand reach the grid only through a signal.
 * queryChanged compares the kept state with the query to choose its signal, while queryRowsAdded
 * moves m_rows alone.
 */
#include "platform/grid/QueryRowSource.h"

#include "platform/Prompt.h"
#include "platform/db/Query.h"

QueryRowSource::QueryRowSource(db::Query* query, QObject* parent) : RowSource(parent), m_query(query) {
    if (m_query) {
        connect(m_query, &db::Query::changed, this, &QueryRowSource::queryChanged);
        connect(m_query, &db::Query::valueChanged, this, [this](int row, int field) {
            Q_EMIT valuesChanged(row, field);
            if (m_query->isPaged())
                Q_EMIT sumsChanged();
        });
        connect(m_query, &db::Query::rowsAdded, this, &QueryRowSource::queryRowsAdded);
        connect(m_query, &db::Query::counted, this, &RowSource::sumsChanged);
        // The QPointer is already null when destroyed is emitted, so a grid reading again during
        // this reset finds no fields and no rows.
        connect(m_query, &QObject::destroyed, this, &RowSource::reset); // no rows from now on
        m_active = m_query->Active();
        m_fields = m_query->fieldNames();
        m_rows = m_query->knownRowCount();
        m_recNo = m_query->RecNo();
    }
}

QStringList QueryRowSource::fieldNames() const {
    return m_query && m_query->Active() ? m_query->fieldNames() : QStringList();
}

int QueryRowSource::rowCount() const {
    // The rows the grid has been told of, which a query reading on demand may exceed.
    return m_query && m_query->Active() ? m_rows : 0;
}

QVariant QueryRowSource::value(int row, int field) const {
    if (!m_query || row < 0 || row >= rowCount() || field < 0 || field >= m_query->fieldNames().size())
        return {};
    return m_query->value(row, field);
}

int QueryRowSource::currentRow() const {
    return m_query ? m_query->RecNo() : 0;
}

void QueryRowSource::setCurrentRow(int row) {
    // A row that is already current is left alone, so a grid that answers a move by setting the
    // same row does not start another.
    if (m_query && m_query->Active() && row >= 0 && row < rowCount() && row != m_query->RecNo())
        m_query->setRecNo(row);
}

void QueryRowSource::loadAll() {
    if (m_query && m_query->Active())
        m_query->countAll();
}

bool QueryRowSource::isRowRead(int row) const {
    return m_query && row < rowCount() && m_query->isRowRead(row);
}

void QueryRowSource::setSumFields(const QStringList& fields) {
    if (m_query)
        m_query->setSumFields(fields);
}

// There are three answers: nullopt when the query is not paged, a Sum with known false when totals
// are missing and the caller will not wait, and otherwise a known Sum, whose value may itself be
// empty.
std::optional<RowSource::Sum> QueryRowSource::sum(const QString& field, bool wait) const {
    if (!m_query || !m_query->Active() || !m_query->isPaged())
        return std::nullopt;
    Sum s;
    if (!wait && !m_query->sumsKnown())
        return s;
    s.known = true;
    s.value = m_query->sum(field);
    return s;
}

bool QueryRowSource::sortsItself() const {
    return m_query && m_query->isOnDemand();
}

void QueryRowSource::sortBy(const QString& field, Qt::SortOrder order) {
    // Only the rows loaded are sorted: a closed query has none.
    if (!m_query || !m_query->Active())
        return;
    // Read again in the new order, standing on the record that was current.
    const QString keyField = m_query->keyColumn();
    // The key is taken before Close, while the current record can still be read. It stays null for
    // an empty result or an absent key column, and the reopened query is then not moved.
    const QVariant key = m_query->hasField(keyField) && !m_query->IsEmpty() ? m_query->value(keyField) : QVariant();
    m_query->Close();
    m_query->setOrder(field, order == Qt::DescendingOrder);
    try {
        m_query->Open();
        // A negative answer from findKey becomes row 0, so a record missing from the new result
        // leaves the first row current.
        if (!key.isNull())
            m_query->setRecNo(std::max(0, m_query->findKey(key)));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

QString QueryRowSource::sortedField() const {
    return m_query ? m_query->orderField() : QString();
}

Qt::SortOrder QueryRowSource::sortedOrder() const {
    return m_query && m_query->orderDescending() ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void QueryRowSource::queryRowsAdded() {
    const int rows = m_query->knownRowCount();
    if (!m_active || rows <= m_rows)
        return;
    const int first = m_rows;
    // When the known rows grow from 100 to 150, both signals carry 100 and 149. rowCount() still
    // gives 100 during the first and gives 150 during the second, as a model needs when it
    // announces an insertion.
    Q_EMIT rowsAboutToBeAdded(first, rows - 1);
    m_rows = rows;
    Q_EMIT rowsAdded(first, rows - 1);
}

void QueryRowSource::queryChanged() {
    const bool active = m_query->Active();
    const QStringList fields = m_query->fieldNames();
    const int rows = m_query->knownRowCount();
    const int recNo = m_query->RecNo();
    const bool reshaped = !active || !m_active || fields != m_fields || rows != m_rows;
    // Every Open closes the result before, so a query that comes open ran its statement.
    const bool opened = active && !m_active;
    const bool moved = recNo != m_recNo;
    // The new state is stored before any signal goes out, because receivers call rowCount() from
    // their slots and must get the new number.
    m_active = active;
    m_fields = fields;
    m_rows = rows;
    m_recNo = recNo;
    if (opened)
        Q_EMIT replaced();
    // A reset makes the grid read everything again, the current row included, so a move that comes
    // with it gets no signal of its own.
    if (reshaped)
        Q_EMIT reset();
    else if (moved)
        Q_EMIT currentChanged(recNo);
    else // same shape, same row: the values themselves were read again or edited
        Q_EMIT valuesChanged(-1, -1);
}
