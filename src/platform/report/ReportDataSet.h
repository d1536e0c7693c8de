#pragma once
// A table of rows that a report template walks: a query result, the line table of a
// document window, or a table built in memory. The template reaches it by its name
// ("SalesMainDB" for every document) and its fields by name.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class ReportDataSet {
public:
    explicit ReportDataSet(const QString& name = QStringLiteral("SalesMainDB")) : m_name(name) {}
    virtual ~ReportDataSet() = default;

    // The name under which templates address the data set.
    const QString& dataSetName() const { return m_name; }
    void setDataSetName(const QString& name) { m_name = name; }

    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // The value of a field (an index into fieldNames()) in a row (0-based).
    virtual QVariant value(int row, int field) const = 0;

    // Index of a field by name, without regard to case; -1 when absent. A name that
    // is not found matches a field named with a table in front ("单号" finds
    // "采购明细表.单号") and the reverse ("采购明细表.单号" finds "单号"), so that
    // templates work over joined queries however their columns are named.
    int fieldIndex(const QString& name) const;

private:
    QString m_name;
};

} // namespace report
