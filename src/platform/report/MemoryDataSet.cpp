/*
 * Each row is stored with exactly one value per field, as addRow() pads or cuts it, so checking
 * the row and column numbers is enough before a cell is read or written.
 */
#include "platform/report/MemoryDataSet.h"

namespace report {

void MemoryDataSet::addRow(const QVariantList& values) {
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row << QVariant();
    m_rows.push_back(row);
}

void MemoryDataSet::setValue(int row, const QString& field, const QVariant& v) {
    const int col = fieldIndex(field);
    if (row >= 0 && row < rowCount() && col >= 0)
        m_rows[size_t(row)][col] = v;
}

QVariant MemoryDataSet::value(int row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[size_t(row)][field];
}

} // namespace report
