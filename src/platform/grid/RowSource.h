#pragma once
// The rows a grid shows: a list of fields, rows of values and a current row that
// other windows step through. A list window's query and a document window's line
// table both present themselves to the grid this way.
#include "platform/Currency.h"
#include "platform/grid/FieldKinds.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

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
    // The kind of value the field holds; a spin cell takes its step, decimals and range from it.
    virtual FieldKinds::Kind fieldKind(int field) const {
        return isNumberField(field) ? FieldKinds::Kind::Number : FieldKinds::Kind::Text;
    }

    // Field by name without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;

    // A source that reads its rows on demand (a list's cursor over a large table):
    // rowCount() is the rows known so far, rowsAdded() tells of more, loadAll() reads
    // the rest now. Other sources have every row at once.
    virtual void loadAll() {}
    // The row's values are at hand: reading them reads nothing more from the database.
    virtual bool isRowRead(int row) const { return row >= 0 && row < rowCount(); }
    // Sums the source keeps itself, over all its rows (a grid's footers): the fields
    // the grid sums, and each sum once known (wait: read what is still unread first).
    // nullopt from sum(): the source keeps none, the grid adds up its rows.
    struct Sum {
        bool known = false;
        std::optional<Currency> value; // nullopt: does not fit an amount
    };
    virtual void setSumFields(const QStringList&) {}
    virtual std::optional<Sum> sum(const QString&, bool) const { return std::nullopt; }
    // A source that sorts its rows itself (by running its statement with that order); an
    // empty field: its own order again. Others are sorted by the grid. The order the rows
    // stand in: sortedField (empty: the source's own order) and sortedOrder; it holds for
    // the rows it sorted, so rows read anew come in the source's own order.
    virtual bool sortsItself() const { return false; }
    virtual void sortBy(const QString&, Qt::SortOrder) {}
    virtual QString sortedField() const { return {}; }
    virtual Qt::SortOrder sortedOrder() const { return Qt::AscendingOrder; }

Q_SIGNALS:
    // Rows are about to be added or removed by a reset (told before the source changes them):
    // a cell still open in the grid hands its text on first, into the row it was typed in.
    void aboutToReset();
    // Rows or fields were replaced, added or removed: everything is read again.
    void reset();
    // The rows are a new result (a statement run again), told just before the reset that
    // shows them: a sort the grid made of the rows before ends with those rows.
    void replaced();
    // Values may have changed, rows and fields stayed (row and field -1: any). A
    // row's other cells may follow (calculated fields): the grid redraws the row.
    void valuesChanged(int row, int field);
    // The current row moved.
    void currentChanged(int row);
    // Rows first to last are about to be added at the end, and have been.
    void rowsAboutToBeAdded(int first, int last);
    void rowsAdded(int first, int last);
    // Sums kept by the source arrived or changed.
    void sumsChanged();
};
