#pragma once
// A plain in-memory table as a row source: fields and rows of values held here.
// Windows that show rows they computed themselves (and tests) fill one of these.
#include "platform/grid/RowSource.h"

#include <vector>

class TableRowSource : public RowSource {
    Q_OBJECT
public:
    explicit TableRowSource(const QStringList& fields = {}, QObject* parent = nullptr);

    void setFields(const QStringList& fields); // drops the rows
    void clear();                              // drops the rows, keeps the fields
    // Appends a row (missing values are null, extra ones dropped); returns its index.
    int appendRow(const QVariantList& values);
    void removeRow(int row);
    void setEditable(bool on) { m_editable = on; }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override;
    bool isEditable() const override { return m_editable; }
    bool setValue(int row, int field, const QVariant& v) override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_current = 0;
    bool m_editable = false;
};
