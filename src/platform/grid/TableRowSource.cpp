/*
 * Every stored row holds exactly one value per field, since appendRow() pads or cuts its input and
 * replacing the fields drops the rows. The readers and writers can therefore index into a row once
 * the field number is checked against m_fields. A change to the set of rows is announced with
 * reset(), a change to one cell or to the current row with its own signal.
 */
#include "platform/grid/TableRowSource.h"

TableRowSource::TableRowSource(const QStringList& fields, QObject* parent) : RowSource(parent), m_fields(fields) {}

void TableRowSource::setFields(const QStringList& fields) {
    m_fields = fields;
    m_rows.clear();
    m_current = 0;
    Q_EMIT reset();
}

void TableRowSource::clear() {
    m_rows.clear();
    m_current = 0;
    Q_EMIT reset();
}

int TableRowSource::appendRow(const QVariantList& values) {
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.push_back(row);
    Q_EMIT reset();
    return int(m_rows.size()) - 1;
}

void TableRowSource::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    // With three rows and the last one current, a removal leaves two and m_current goes from 2 to
    // 1; an emptied table ends at 0.
    if (m_current >= rowCount())
        m_current = qMax(0, rowCount() - 1);
    Q_EMIT reset();
}

QVariant TableRowSource::value(int row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[size_t(row)][field];
}

void TableRowSource::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount() || row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(row);
}

bool TableRowSource::setValue(int row, int field, const QVariant& v) {
    if (!m_editable || row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return false;
    // accept() may put a converted value here; a refusal returns before the row is touched or a
    // signal sent.
    QVariant value = v;
    if (const FieldKinds::Field* f = FieldKinds::find(m_kinds, m_fields[field]))
        if (!FieldKinds::accept(f->kind, m_fields[field], v, value))
            return false;
    m_rows[size_t(row)][field] = value;
    Q_EMIT valuesChanged(row, field);
    return true;
}

FieldKinds::Kind TableRowSource::fieldKind(int field) const {
    const FieldKinds::Field* f = FieldKinds::find(m_kinds, m_fields.value(field));
    return f ? f->kind : RowSource::fieldKind(field);
}
