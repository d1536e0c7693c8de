/*
 * Passes a report's reads on to the query; while that is not active, it counts as having no fields
 * and no rows.
 */
#include "platform/report/QueryDataSet.h"

#include "platform/db/Query.h"

namespace report {

QStringList QueryDataSet::fieldNames() const {
    return m_query.Active() ? m_query.fieldNames() : QStringList();
}

int QueryDataSet::rowCount() const {
    return m_query.Active() ? m_query.RecordCount() : 0;
}

QVariant QueryDataSet::value(int row, int field) const {
    return m_query.value(row, field);
}

} // namespace report
