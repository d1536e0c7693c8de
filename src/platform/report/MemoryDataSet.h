#pragma once
// A data set held in memory: field names and rows of values.
#include "platform/report/ReportDataSet.h"

#include <QVariantList>
#include <vector>

namespace report {

class MemoryDataSet : public ReportDataSet {
public:
    explicit MemoryDataSet(const QStringList& fields, const QString& name = QStringLiteral("SalesMainDB"))
        : ReportDataSet(name), m_fields(fields) {}

    // Appends a row; missing values are null, extra ones are dropped.
    void addRow(const QVariantList& values);
    void setValue(int row, const QString& field, const QVariant& v);
    void clearRows() { m_rows.clear(); }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

} // namespace report
