#pragma once
// A list query as a grid source in which some columns can be edited in place: a changed
// cell is checked against its column's kind (FieldKinds, as EditableTable checks it), written to its
// table row by the row's key at once, and kept in the loaded row. The query's own
// statement, filter and rows stay as they are.
#include "platform/grid/FieldKinds.h"
#include "platform/grid/QueryRowSource.h"

#include <vector>

class EditableQuerySource : public QueryRowSource {
    Q_OBJECT
public:
    // table and key name the rows the query lists; fields the columns that can be edited.
    EditableQuerySource(db::Query* query, const QString& table, const QString& key,
                        const std::vector<FieldKinds::Field>& fields = {}, QObject* parent = nullptr);
    // The columns that can be edited, with their kinds (a window hands them in once its
    // connection is open).
    void setFields(const std::vector<FieldKinds::Field>& fields) { m_fields = fields; }

    bool isEditable() const override;
    // A refusal or a database error is shown; the cell keeps its value then.
    bool setValue(int row, int field, const QVariant& v) override;

private:
    QString m_table, m_key;
    std::vector<FieldKinds::Field> m_fields;
};
