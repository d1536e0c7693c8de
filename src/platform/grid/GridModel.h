#pragma once
// The table model behind DBGridEh: the grid's columns over a row source, the local
// sort order of the loaded rows, and the footer's sums.
#include "platform/Currency.h"
#include "platform/grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

#include "platform/grid/RowSource.h"

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setSource(RowSource* source);
    RowSource* source() const { return m_source; }

    // Columns in design order (the model's column index is the design index).
    const std::vector<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int c) const { return m_columns[size_t(c)]; }
    void setColumns(const std::vector<GridColumn>& columns);
    // Changes one column's description; the view reads it again.
    void setColumn(int c, const GridColumn& column);
    // Keeps a width without a model change (the header reports the user's drags); byUser:
    // the user's own width (GridColumn::sized), else one the grid may widen.
    void rememberWidth(int c, int width, bool byUser) {
        m_columns[size_t(c)].width = width;
        m_columns[size_t(c)].sized = byUser;
    }
    // The source field a column shows; -1 when the source has no such field.
    int sourceField(int c) const;

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // Display rows (after sorting) and source rows.
    int sourceRow(int displayRow) const;
    int displayRow(int sourceRow) const;
    QVariant rawValue(int displayRow, int c) const;
    QString cellText(int displayRow, int c) const;

    // Sort of the rows: by the source itself where it sorts (a query re-run with that
    // order), else a local sort of the loaded rows. It holds for the rows it sorted: once
    // the source has a new result (its statement run again) the rows stand in the source's
    // own order and no column is sorted.
    void sortBy(int c, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Footer: the sum of a column over all rows (nullopt when it does not fit an
    // amount; the footer then says so), and the text its footer shows. A source that keeps
    // its sums gives them (columnSum waits for them; footerText without wait shows nothing
    // until they are known).
    std::optional<Currency> columnSum(int c) const;
    QString footerText(int c, bool wait = false) const;
    // A source reading on demand reads the rest of its rows.
    void loadAll();
    bool hasFooter() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void footerChanged();
    // The sorted column or its direction may have changed (the grid's sort arrow follows).
    void sortChanged();
    // The source replaced its rows; the grid positions itself on the source's row.
    void sourceReset();
    // The source's current row moved to this display row.
    void sourceCurrentChanged(int displayRow);

private:
    void onReset();
    void onRowsAboutToBeAdded(int first, int last);
    void onRowsAdded();
    void tellSumFields();
    void onValuesChanged(int row, int field);
    void onCurrentChanged(int row);
    void resolveFields();
    void applySort();
    void followSourceSort();

    QPointer<RowSource> m_source;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fields;  // source field per column
    std::vector<int> m_order;   // display row -> source row; empty when unsorted
    std::vector<int> m_inverse; // source row -> display row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_readOnly = true;
    mutable std::vector<std::optional<Currency>> m_sums;
    mutable bool m_sumsValid = false;
};
