#include "platform/grid/QueryRowSource.h"

#include "platform/db/Query.h"

QueryRowSource::QueryRowSource(db::Query* query, QObject* parent) : RowSource(parent), m_query(query) {
    if (m_query) {
        connect(m_query, &db::Query::changed, this, &QueryRowSource::queryChanged);
        connect(m_query, &db::Query::valueChanged, this, &RowSource::valuesChanged);
        connect(m_query, &QObject::destroyed, this, &RowSource::reset); // no rows from now on
        m_active = m_query->Active();
        m_fields = m_query->fieldNames();
        m_rows = m_query->RecordCount();
        m_recNo = m_query->RecNo();
    }
}

QStringList QueryRowSource::fieldNames() const {
    return m_query && m_query->Active() ? m_query->fieldNames() : QStringList();
}

int QueryRowSource::rowCount() const {
    return m_query && m_query->Active() ? m_query->RecordCount() : 0;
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
    if (m_query && m_query->Active() && row >= 0 && row < m_query->RecordCount() && row != m_query->RecNo())
        m_query->setRecNo(row);
}

void QueryRowSource::queryChanged() {
    const bool active = m_query->Active();
    const QStringList fields = m_query->fieldNames();
    const int rows = m_query->RecordCount();
    const int recNo = m_query->RecNo();
    const bool reshaped = !active || !m_active || fields != m_fields || rows != m_rows;
    const bool moved = recNo != m_recNo;
    m_active = active;
    m_fields = fields;
    m_rows = rows;
    m_recNo = recNo;
    if (reshaped)
        Q_EMIT reset();
    else if (moved)
        Q_EMIT currentChanged(recNo);
    else // same shape, same row: the values themselves were read again or edited
        Q_EMIT valuesChanged(-1, -1);
}
