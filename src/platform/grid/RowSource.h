#pragma once
// The rows a grid shows: a list of fields, rows of values and a current row that
// other windows step through. A list window's query and a document window's line
// table both present themselves to the grid this way.
#include <QObject>
#include <QStringList>
#include <QVariant>

class RowSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The current row, 0-based; meaningless when there are no rows.
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;

    // Editing. A read-only source refuses every change.
    virtual bool isEditable() const { return false; }
    virtual bool setValue(int row, int field, const QVariant& v);
    // A field that holds numbers only: its cells are edited as numbers.
    virtual bool isNumberField(int) const { return false; }

    // Field by name without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;

Q_SIGNALS:
    // Rows or fields were replaced, added or removed: everything is read again.
    void reset();
    // Values may have changed, rows and fields stayed (row and field -1: any). A
    // row's other cells may follow (calculated fields): the grid redraws the row.
    void valuesChanged(int row, int field);
    // The current row moved.
    void currentChanged(int row);
};
