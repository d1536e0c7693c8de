#pragma once
// A plain in-memory table as a row source: fields and rows of values held here.
// Windows that show rows they computed themselves (and tests) fill one of these.
// A window that edits table rows in one hands in the kinds of the fields it writes: a
// value typed into such a field is checked and converted (FieldKinds) before it reaches
// the row, a refused one is shown and the cell keeps its value.
#include "platform/grid/FieldKinds.h"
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
    // The kinds of fields by name (kept when the fields are replaced); other fields take any value.
    void setFieldKinds(const std::vector<FieldKinds::Field>& kinds) { m_kinds = kinds; }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override;
    bool isEditable() const override { return m_editable; }
    bool setValue(int row, int field, const QVariant& v) override;
    FieldKinds::Kind fieldKind(int field) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_current = 0;
    bool m_editable = false;
    std::vector<FieldKinds::Field> m_kinds;
};
