#pragma once
// The data grid of the windows: a table view over a row source (a query that other
// windows step through, or an in-memory table), with the design's columns, a footer
// row ("合计：" and sums), flag columns as check boxes, local sorting by a click on a
// column title, a find dialog, and column layouts kept in the grid layout file.
//
// Columns are addressed by their design index; the user may move them, so a
// column's place on screen (its position) is asked for separately.
#include "platform/Currency.h"
#include "platform/grid/GridColumn.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QTableView;
class GridModel;
class GridFooter;
class GridFindDialog;
class CheckBoxDelegate;
class RowSource;
class QueryRowSource;
namespace db {
class Query;
}

class DBGridEh : public QWidget {
    Q_OBJECT
public:
    explicit DBGridEh(QWidget* parent = nullptr);
    ~DBGridEh() override;

    // Data. The grid does not own the source; setQuery makes an adapter the grid owns.
    void setDataSource(RowSource* source);
    void setQuery(db::Query* query);
    RowSource* dataSource() const;

    // Columns.
    int columnCount() const;
    const GridColumn& column(int c) const;
    void setColumns(const std::vector<GridColumn>& columns); // design order and layout
    void setColumn(int c, const GridColumn& column);
    int addColumn(const GridColumn& column);
    int addColumn(const QString& fieldName, const QString& title = {}, int width = 64);
    // One column per field of the source, titled by the field name.
    void createColumnsFromSource();
    int columnByField(const QString& fieldName) const; // -1 when absent; without regard to case
    int columnWidth(int c) const;
    void setColumnWidth(int c, int width);
    bool isColumnVisible(int c) const;
    void setColumnVisible(int c, bool visible);
    int columnPosition(int c) const; // place on screen, 0-based, hidden columns counted
    void moveColumn(int c, int position);
    std::vector<int> columnOrder() const; // design indexes in screen order
    // Fits the visible columns to the grid's width, in proportion to their widths.
    void setAutoFitColWidths(bool on);

    // Footer row.
    void setFooterText(int c, const QString& text);
    void setFooterSum(int c);
    void clearFooters();
    QString footerValue(int c) const;
    // The sum a footer shows; nullopt when it does not fit an amount.
    std::optional<Currency> footerSum(int c) const;
    GridFooter* footer() const { return m_footer; }

    // Rows as shown (after sorting).
    int rowCount() const;
    int currentRow() const; // -1 when none
    void setCurrentRow(int row);
    QString cellText(int row, int c) const;
    QVariant cellValue(int row, int c) const;
    int sourceRow(int row) const;

    void setReadOnly(bool on);
    bool isReadOnly() const;

    // Sorting. With title sorting on, a click on a title sorts by that column,
    // ascending first, then descending on each further click.
    void setTitleSort(bool on) { m_titleSort = on; }
    bool titleSort() const { return m_titleSort; }
    void titleClick(int c);
    void sortByColumn(int c, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Find: the next row after the current one (wrapping) with a cell holding text,
    // in column c or in every visible column (c = -1). Moves there; false when none.
    bool findNext(const QString& text, int c = -1, bool wholeCell = false, bool matchCase = false);
    void showFindDialog();
    GridFindDialog* findDialog();

    // Column order, widths and visibility in the grid layout file, keyed by this
    // grid's object name and each column's field name.
    void restoreLayout(const QString& section);
    bool saveLayout(const QString& section) const;

    QTableView* view() const { return m_view; }
    GridModel* model() const { return m_model; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnGeometry();
    void fitColumns();
    void followSource();
    void viewRowChanged(int row);
    void selectRow(int row);

    QTableView* m_view;
    GridModel* m_model;
    GridFooter* m_footer;
    CheckBoxDelegate* m_checkBox;
    QPointer<GridFindDialog> m_find;
    QueryRowSource* m_queryAdapter = nullptr;
    bool m_titleSort = true;
    bool m_autoFit = false;
    bool m_syncing = false;  // moving the view to the source's row
    bool m_applying = false; // setting section sizes ourselves
};
