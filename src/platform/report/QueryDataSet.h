#pragma once
// A query result as a report data set. The query must stay open while the report
// is prepared; the data set reads its loaded rows, not the cursor.
#include "platform/report/ReportDataSet.h"

namespace db {
class Query;
}

namespace report {

class QueryDataSet : public ReportDataSet {
public:
    explicit QueryDataSet(const db::Query& query, const QString& name = QStringLiteral("SalesMainDB"))
        : ReportDataSet(name), m_query(query) {}

    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;

private:
    const db::Query& m_query;
};

} // namespace report
