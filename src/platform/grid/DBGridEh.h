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

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QTableView;
class GridDelegate;
class GridModel;
class GridView;
class GridFooter;
class GridFindDialog;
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
    // Column c's cell editor (part of its description, which every pass of the grid keeps).
    void setCellEditor(int c, const GridColumn::Editor& editor);
    // The items of column c's pick list (a list read again when the window reloads),
    // fixed or not as the column's editor is; a column edited otherwise becomes a pick list.
    void setPickList(int c, const QStringList& items);
    int addColumn(const GridColumn& column);
    int addColumn(const QString& fieldName, const QString& title = {}, int width = 64);
    // One column per field of the source, titled by the field name.
    void createColumnsFromSource();
    int columnByField(const QString& fieldName) const; // -1 when absent; without regard to case
    // The column's width as set: by the window (the grid may widen it, see shownWidth) or,
    // byUser, the user's own (a drag or a restored layout), which the grid keeps as it is.
    int columnWidth(int c) const;
    void setColumnWidth(int c, int width, bool byUser = false);
    // The width the column shows: a width the user set, else the column's width widened to
    // its title, its footer and the texts of the first rows the source has already read
    // (never more rows than a screenful, and never reading any), the texts up to a limit.
    int shownWidth(int c) const;
    bool isColumnVisible(int c) const;
    void setColumnVisible(int c, bool visible);
    int columnPosition(int c) const; // place on screen, 0-based, hidden columns counted
    void moveColumn(int c, int position);
    std::vector<int> columnOrder() const; // design indexes in screen order
    // Widens the visible columns to fill the grid's width, in proportion to their widths;
    // columns wider than the grid together keep their widths (the grid scrolls).
    void setAutoFitColWidths(bool on);

    // Footer row.
    void setFooterText(int c, const QString& text);
    void setFooterSum(int c);
    void clearFooters();
    // The footer's text, waiting for sums a source reading on demand has not read yet.
    QString footerValue(int c) const;
    // The sum a footer shows; nullopt when it does not fit an amount.
    std::optional<Currency> footerSum(int c) const;
    GridFooter* footer() const { return m_footer; }

    // Rows as shown (after sorting). A source reading on demand shows the rows known so
    // far; loadAllRows() reads the rest (the exporters, the printer and the find do).
    int rowCount() const;
    void loadAllRows() const;
    int currentRow() const; // -1 when none
    void setCurrentRow(int row);
    QString cellText(int row, int c) const;
    QVariant cellValue(int row, int c) const;
    int sourceRow(int row) const;

    // Editing. A grid that is not read-only selects cells, not rows, and edits its
    // editable cells by typing, F2 and
    // (unless turned off) a double click; with double-click editing off a double click
    // only signals rowDoubleClicked and a click on the current cell starts editing.
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setDoubleClickEdits(bool on);
    // Hands the text of a cell editor that is still open to the source, as leaving the
    // cell does, and closes the editor, whether the source took the text or not.
    void commitEditor();
    // What an action on the rows meets first (a button, a shortcut, a row key): the open cell's
    // text is handed on to the source exactly as Enter hands it on, and the editor closes.
    // False when the source refused it (and said why, once): the action is not to run; a spin
    // cell then stays open with the text, selected to be corrected (GridDelegate::keepIfRefused),
    // as after Enter. True when no editor is open. OpenCellGuard runs it before the buttons and
    // shortcuts of the grid's window act, and the window's close (TForm) before it closes.
    bool commitPendingEdit();
    // Closes a cell editor still open without handing its text on, as Esc in the cell does.
    void cancelPendingEdit();
    // commitPendingEdit() for every grid of window (a window's grids, its own included), up to
    // the first whose cell refuses its text: false then.
    static bool commitPendingEdits(const QWidget* window);
    // The grid of window whose cell editor is open, apart from a grid holding outside (a
    // button inside the grid is the grid's own); null when none.
    static DBGridEh* editingIn(const QWidget* window, const QWidget* outside = nullptr);
    // The open cell editor; null when none.
    QWidget* openEditor() const;
    // Rows added and deleted from the keyboard, in a grid that is not read-only: Down on the
    // last row (or in an empty grid) asks for a new row at the end (appendRowRequested),
    // Insert for one before the current row (insertRowRequested), Ctrl+Delete, also in a cell
    // editor, for the current row's deletion (deleteRowRequested). Rows are the source's. A
    // cell editor still open is handed on first (commitPendingEdit; its text refused, the key
    // does nothing); the window adds or deletes the row in its source, and the row then
    // current stays in the column the user was in.
    void setRowKeys(bool on);
    // Hands the text of an open cell editor to the source and leaves the editor open, so
    // that typing goes on in it; false when no editor is open.
    bool postEditor();

    // Colours a window gives whole rows, asked per source row; nullopt: the grid's own.
    using RowColor = std::function<std::optional<QColor>(int sourceRow)>;
    void setRowTextColor(RowColor color) { m_rowText = std::move(color); }
    void setRowBackground(RowColor color) { m_rowBackground = std::move(color); }
    std::optional<QColor> rowTextColor(int sourceRow) const;
    std::optional<QColor> rowBackground(int sourceRow) const;

    // Sorting. With title sorting on, a click on a title sorts by that column,
    // ascending first, then descending on each further click, and shows the sort arrow in
    // that title. A query reading on demand is run again in that order; other sources are
    // sorted in the grid. The sort holds for the rows it sorted: when the query is run
    // again (or replaced) its rows come in the statement's order and the arrow goes.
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

    QTableView* view() const;
    GridModel* model() const { return m_model; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);
    // The ellipsis button of column c (GridColumn::editButton) was clicked.
    void editButtonClicked(int c);
    // Row keys (setRowKeys).
    void appendRowRequested();
    void insertRowRequested(int sourceRow);
    void deleteRowRequested(int sourceRow);
    // A key was released in the open cell editor of column c.
    void editorKeyReleased(int c);

protected:
    // Fitting follows the view's viewport: it has its new width only once the view has
    // taken in its own resize (at a first show, after the grid's).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows whose texts the starting widths take in: about a screenful.
    static constexpr int kMeasuredRows = 50;
    // What the widths are measured from changed: column c's description (-1: every
    // column's), the footers' texts, or rows from firstRow on. The columns concerned are
    // measured again when their width is next asked for, and at the latest once the event
    // loop runs, however many changes came before.
    void columnsChanged(int c);
    void footersChanged();
    void rowsChanged(int firstRow);
    void postWidths();
    void measure(int c) const;
    void applyColumnGeometry();
    void fitColumns();
    void followSource();
    void viewRowChanged(int row);
    void selectRow(int row);
    void applyEditTriggers();
    void rowKey(int key); // a GridView::RowKey

    GridView* m_view;
    GridModel* m_model;
    GridDelegate* m_delegate;
    GridFooter* m_footer;
    QPointer<GridFindDialog> m_find;
    QueryRowSource* m_queryAdapter = nullptr;
    RowColor m_rowText;
    RowColor m_rowBackground;
    bool m_doubleClickEdits = true;
    bool m_titleSort = true;
    bool m_autoFit = false;
    bool m_syncing = false;  // moving the view to the source's row
    bool m_applying = false; // setting section sizes ourselves
    // Per column, -1 until measured: the width its title needs, its footer's, and the
    // widest of its first rows' texts.
    mutable std::vector<int> m_titleFit, m_footerFit, m_textFit;
    bool m_widthsPosted = false;
};
