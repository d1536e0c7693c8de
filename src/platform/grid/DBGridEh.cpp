/*
 * A grid widget that joins a table view, a model over a RowSource, a delegate and a footer, and
 * keeps columns, current row, sorting and cell editing in step between them. Data comes from the
 * source through the model to the view; a row chosen in the view goes back to the source through
 * viewRowChanged(). Two flags break the circles this makes: m_syncing while the program moves the
 * current row, m_applying while it sizes the header. Column widths are measured on demand, cached,
 * and applied together by a queued call when columns, footers or the first rows change.
 */
#include "platform/grid/DBGridEh.h"

#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridFindDialog.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridLayoutFile.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/GridView.h"
#include "platform/grid/OpenCellGuard.h"
#include "platform/grid/QueryRowSource.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

DBGridEh::DBGridEh(QWidget* parent) : QWidget(parent) {
    OpenCellGuard::install();
    m_view = new GridView(this);
    m_model = new GridModel(this);
    m_view->setModel(m_model);
    m_delegate = new GridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(false);

    // eventFilter() refits the columns when the viewport is resized.
    m_view->viewport()->installEventFilter(this);
    m_footer = new GridFooter(m_view, m_model, this);
    m_footer->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, [this](int c) {
        if (m_titleSort)
            titleClick(c);
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Widths set by applyColumnGeometry() and fitColumns() arrive here too, and m_applying
        // keeps them from being stored as the user's. A size of 0 is a column being hidden, whose
        // remembered width must stay.
        if (!m_applying && size > 0 && c < m_model->columnCount())
            m_model->rememberWidth(c, size, true); // the user's drag
    });
    // The sort arrow shows the model's sorted column, and goes when no column is sorted.
    connect(m_model, &GridModel::sortChanged, this, [this] {
        QHeaderView* h = m_view->horizontalHeader();
        const int c = m_model->sortColumn();
        h->setSortIndicatorShown(c >= 0);
        if (c >= 0)
            h->setSortIndicator(c, m_model->sortOrder());
    });
    connect(m_model, &GridModel::sourceReset, this, [this] {
        rowsChanged(0);
        followSource();
    });
    connect(m_model, &GridModel::sourceCurrentChanged, this, [this](int row) {
        // Without the flag viewRowChanged() would send the row straight back to the source it came
        // from.
        m_syncing = true;
        selectRow(row);
        m_syncing = false;
    });
    connect(m_model, &GridModel::footerChanged, this, [this] {
        m_footer->setVisible(m_model->hasFooter());
        footersChanged(); // a footer's text (a sum) may need more room
    });
    // Connected after setModel(), which gives the view the selection model used here.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                viewRowChanged(current.isValid() ? current.row() : -1);
                m_view->viewport()->update(); // the ellipsis buttons follow the current row
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT rowDoubleClicked(index.row()); });
    connect(m_view, &GridView::rowKeyPressed, this, [this](GridView::RowKey key) { rowKey(int(key)); });

    // The shortcut's context takes in the view's children, so it also works with the focus in an
    // open cell editor.
    auto* find = new QShortcut(QKeySequence::Find, m_view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DBGridEh::showFindDialog);
}

DBGridEh::~DBGridEh() {
    // Deleted while the grid's members still exist; until findDialog() has been called there is
    // nothing to delete.
    delete m_find;
}

// Switches the grid to another source, or to none with null. The grid owns just the adapter made
// by setQuery(); a source passed in by a caller is left alone.
void DBGridEh::setDataSource(RowSource* source) {
    if (m_queryAdapter && source != m_queryAdapter) {
        // The model lets go of the adapter before it is deleted, so that it is not left with a
        // dangling pointer.
        m_model->setSource(nullptr);
        delete m_queryAdapter;
        m_queryAdapter = nullptr;
    }
    // Drops the old source's connections to this grid, which also keeps them from doubling when
    // the same source is set again.
    if (RowSource* old = m_model->source())
        disconnect(old, nullptr, this, nullptr);
    m_model->setSource(source);
    if (source) {
        // Rows read or changed among the first ones may need wider columns.
        connect(source, &RowSource::rowsAdded, this, [this](int first, int) { rowsChanged(first); });
        connect(source, &RowSource::valuesChanged, this, [this](int row, int) { rowsChanged(row < 0 ? 0 : row); });
        // The view's reset releases an open cell editor without a word: its text goes on first.
        connect(source, &RowSource::aboutToReset, this, [this] { commitEditor(); });
    }
}

void DBGridEh::setQuery(db::Query* query) {
    auto* adapter = query ? new QueryRowSource(query, this) : nullptr;
    setDataSource(adapter);
    // Assigned after setDataSource(), which compares the new source with the previous adapter to
    // know that it must delete it.
    m_queryAdapter = adapter;
}

QTableView* DBGridEh::view() const {
    return m_view;
}

RowSource* DBGridEh::dataSource() const {
    return m_model->source();
}

int DBGridEh::columnCount() const {
    return m_model->columnCount();
}

const GridColumn& DBGridEh::column(int c) const {
    return m_model->column(c);
}

void DBGridEh::setColumns(const std::vector<GridColumn>& columns) {
    m_model->setColumns(columns);
    columnsChanged(-1);
    QHeaderView* header = m_view->horizontalHeader();
    // Works from left to right: when column c is moved to place c, the places before it are
    // settled and stay as they are.
    for (int c = 0; c < header->count(); ++c) // back to the design order
        if (header->visualIndex(c) != c)
            header->moveSection(header->visualIndex(c), c);
    applyColumnGeometry();
    followSource();
}

void DBGridEh::setColumn(int c, const GridColumn& column) {
    if (c < 0 || c >= columnCount())
        return;
    m_model->setColumn(c, column);
    columnsChanged(c);
    applyColumnGeometry();
}

void DBGridEh::setCellEditor(int c, const GridColumn::Editor& editor) {
    // An equal editor is not set again, which spares the model a column change.
    if (c < 0 || c >= columnCount() || column(c).editor == editor)
        return;
    GridColumn col = column(c);
    col.editor = editor;
    m_model->setColumn(c, col);
}

void DBGridEh::setPickList(int c, const QStringList& items) {
    if (c < 0 || c >= columnCount())
        return;
    // Starts from the present editor, so its other settings survive the change of kind.
    GridColumn::Editor editor = column(c).editor;
    editor.kind = GridColumn::Editor::Kind::PickList;
    editor.items = items;
    setCellEditor(c, editor);
}

int DBGridEh::addColumn(const GridColumn& column) {
    std::vector<GridColumn> columns = m_model->columns();
    // Read before the model takes the new columns, because the order has to be put back
    // afterwards.
    const std::vector<int> order = columnOrder();
    columns.push_back(column);
    m_model->setColumns(columns);
    columnsChanged(-1);
    // Keep the existing columns' places; the new one goes last.
    QHeaderView* header = m_view->horizontalHeader();
    // With the order 2, 0, 1 the loop puts column 2 at place 0, column 0 at 1 and column 1 at 2,
    // which leaves the new column 3 at place 3.
    for (int pos = 0; pos < int(order.size()); ++pos)
        header->moveSection(header->visualIndex(order[size_t(pos)]), pos);
    applyColumnGeometry();
    followSource();
    return int(columns.size()) - 1;
}

int DBGridEh::addColumn(const QString& fieldName, const QString& title, int width) {
    GridColumn c;
    c.fieldName = fieldName;
    c.title = title;
    c.width = width;
    return addColumn(c);
}

// One column per field of the source, in the source's order. Without a source the grid ends up
// with no columns.
void DBGridEh::createColumnsFromSource() {
    std::vector<GridColumn> columns;
    if (RowSource* source = dataSource())
        for (const QString& name : source->fieldNames()) {
            GridColumn c;
            c.fieldName = name;
            columns.push_back(c);
        }
    setColumns(columns);
}

int DBGridEh::columnByField(const QString& fieldName) const {
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DBGridEh::columnWidth(int c) const {
    return c >= 0 && c < columnCount() ? column(c).width : 0;
}

void DBGridEh::setColumnWidth(int c, int width, bool byUser) {
    // A width of 0 or less is ignored; hiding a column is the work of setColumnVisible().
    if (c < 0 || c >= columnCount() || width <= 0)
        return;
    m_model->rememberWidth(c, width, byUser);
    applyColumnGeometry();
}

// The width a column is drawn at, before any stretching by fitColumns(). A column marked as sized
// keeps its own width; the others grow to fit. With a width of 60, a title of 80, texts of 500 and
// characters averaging 7 pixels, the limit is 280 and so is the result.
int DBGridEh::shownWidth(int c) const {
    if (c < 0 || c >= columnCount())
        return 0;
    const GridColumn& col = column(c);
    if (col.sized)
        return col.width;
    // Must come first: it brings the three cached lists to the column count and fills in this
    // column's values.
    measure(c);
    // Long texts are cut at about forty characters; the title and the footer always fit.
    const int limit = m_view->fontMetrics().averageCharWidth() * 40;
    const size_t i = size_t(c);
    return std::max({col.width, m_titleFit[i], m_footerFit[i], std::min(m_textFit[i], limit)});
}

// Forgets the measured widths of column c, or of every column when c is negative. Clearing the
// title list is enough for the latter, since measure() restarts all three lists when its size
// differs from the column count.
void DBGridEh::columnsChanged(int c) {
    if (c < 0) {
        m_titleFit.clear(); // measure() starts them again
    } else if (size_t(c) < m_titleFit.size()) {
        m_titleFit[size_t(c)] = m_footerFit[size_t(c)] = m_textFit[size_t(c)] = -1;
    }
    postWidths();
}

void DBGridEh::footersChanged() {
    std::fill(m_footerFit.begin(), m_footerFit.end(), -1);
    postWidths();
}

void DBGridEh::rowsChanged(int firstRow) {
    // Only the first kMeasuredRows rows are measured, so a change further down cannot alter a
    // width.
    if (firstRow >= kMeasuredRows)
        return;
    std::fill(m_textFit.begin(), m_textFit.end(), -1);
    postWidths();
}

// Gathers any number of changes into one pass: the first call queues it, and later ones return
// until it has run. The call is queued on this grid, so Qt drops it if the grid is destroyed
// first.
void DBGridEh::postWidths() {
    if (m_widthsPosted)
        return;
    m_widthsPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a change made during the pass queues another one.
            m_widthsPosted = false;
            applyColumnGeometry();
        },
        Qt::QueuedConnection);
}

// Fills the cached widths of column c where they are missing; -1 stands for not measured. Title,
// footer and text are kept apart so that a change to one does not force the others to be measured
// again.
void DBGridEh::measure(int c) const {
    const size_t n = size_t(columnCount());
    if (m_titleFit.size() != n) {
        m_titleFit.assign(n, -1);
        m_footerFit.assign(n, -1);
        m_textFit.assign(n, -1);
    }
    const size_t i = size_t(c);
    const GridColumn& col = column(c);
    QStyle* style = m_view->style();
    // Fractional widths, as the item delegate lays the text out (it elides a text whose
    // laid-out width exceeds the room by any fraction of a pixel).
    auto textWidth = [](const QFontMetricsF& fm, const QString& text) {
        // Rounded up: a text 41.2 pixels wide needs 42, and at 41 it would be elided.
        return int(std::ceil(fm.horizontalAdvance(text)));
    };
    if (m_titleFit[i] < 0) {
        QHeaderView* header = m_view->horizontalHeader();
        QStyleOptionHeader title;
        title.initFrom(header);
        title.orientation = Qt::Horizontal;
        title.text = col.caption();
        title.fontMetrics = header->fontMetrics();
        m_titleFit[i] = style->sizeFromContents(QStyle::CT_HeaderSection, &title, QSize(), header).width();
    }
    // The added 8 covers those 6 pixels and leaves 2 to spare. No footer gives 0, which leaves the
    // choice in shownWidth() to the other widths.
    if (m_footerFit[i] < 0) // the footer draws its text 3 pixels in from each side
        m_footerFit[i] = col.footer == GridColumn::Footer::None
                             ? 0
                             : textWidth(QFontMetricsF(m_footer->font()), m_model->footerText(c)) + 8;
    if (m_textFit[i] < 0) {
        // Set before the early return, so that a check box column or one without a field counts as
        // measured and is not tried again at each call.
        m_textFit[i] = 0;
        const RowSource* source = dataSource();
        const int field = m_model->sourceField(c);
        if (!source || field < 0 || col.checkBox)
            return;
        const QFontMetricsF font(m_view->font());
        // The cell's text margins (as the item delegate draws them), its grid line, and the
        // ellipsis button of the current row.
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 1 +
                            (col.editButton ? m_view->verticalHeader()->defaultSectionSize() : 0);
        const int rows = std::min(source->rowCount(), kMeasuredRows);
        // Stops at the first row not yet read, so no value of an unread row is asked for just to
        // find a width.
        for (int row = 0; row < rows && source->isRowRead(row); ++row) {
            const QString text = GridValue::displayText(source->value(row, field), col.displayFormat);
            if (!text.isEmpty())
                m_textFit[i] = std::max(m_textFit[i], textWidth(font, text) + margins);
        }
    }
}

bool DBGridEh::isColumnVisible(int c) const {
    return c >= 0 && c < columnCount() && column(c).visible;
}

void DBGridEh::setColumnVisible(int c, bool visible) {
    if (c < 0 || c >= columnCount() || column(c).visible == visible)
        return;
    GridColumn col = column(c);
    col.visible = visible;
    // The column's width is untouched, so it comes back as it was when the column is shown again.
    m_model->setColumn(c, col);
    applyColumnGeometry();
}

int DBGridEh::columnPosition(int c) const {
    return m_view->horizontalHeader()->visualIndex(c);
}

void DBGridEh::moveColumn(int c, int position) {
    QHeaderView* header = m_view->horizontalHeader();
    if (c < 0 || c >= header->count())
        return;
    // Places past either end are brought to the nearest one: 99 in a grid of five columns becomes
    // 4.
    position = qBound(0, position, header->count() - 1);
    header->moveSection(header->visualIndex(c), position);
}

// Column numbers from left to right as shown. Hidden columns are included, so callers that want
// the visible ones test for that.
std::vector<int> DBGridEh::columnOrder() const {
    const QHeaderView* header = m_view->horizontalHeader();
    std::vector<int> order;
    for (int pos = 0; pos < header->count(); ++pos)
        order.push_back(header->logicalIndex(pos));
    return order;
}

void DBGridEh::setAutoFitColWidths(bool on) {
    m_autoFit = on;
    applyColumnGeometry();
}

void DBGridEh::applyColumnGeometry() {
    // Keeps the resize handler from recording these widths as dragged by the user.
    m_applying = true;
    QHeaderView* header = m_view->horizontalHeader();
    for (int c = 0; c < columnCount() && c < header->count(); ++c) {
        const GridColumn& col = column(c);
        header->setSectionHidden(c, !col.visible);
        if (col.visible)
            header->resizeSection(c, shownWidth(c));
    }
    m_applying = false;
    m_footer->setVisible(m_model->hasFooter());
    // Called after the flag is cleared, because fitColumns() sets and clears the same flag itself.
    if (m_autoFit)
        fitColumns();
}

void DBGridEh::fitColumns() {
    // Summed in 64 bits: widths come from the layout file, and many wide ones overflow an int.
    qint64 total = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).visible)
            total += shownWidth(c);
    const int avail = m_view->viewport()->width();
    if (total <= 0 || avail <= 0)
        return;
    m_applying = true;
    QHeaderView* header = m_view->horizontalHeader();
    // Never narrower than the columns' own widths: squeezed columns would show only "…".
    // Only a total below the room is stretched to fill it.
    const bool stretch = total < avail;
    const qint64 target = stretch ? avail : total;
    qint64 used = 0;
    int last = -1;
    // Taken in shown order, so that last ends as the rightmost visible column.
    for (int c : columnOrder())
        if (column(c).visible) {
            // Multiplied before dividing, in 64 bits. Widths of 100 and 200 in a room of 451
            // become 150 and 300; the pixel lost to rounding makes the last one 301.
            const int w = qMax(8, stretch ? int(qint64(shownWidth(c)) * avail / total) : shownWidth(c));
            header->resizeSection(c, w);
            used += w;
            last = c;
        }
    if (last >= 0 && used != target) // the rounding remainder goes to the last column
        header->resizeSection(last, int(std::clamp<qint64>(header->sectionSize(last) + target - used, 8, INT_MAX)));
    m_applying = false;
}

bool DBGridEh::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize && m_autoFit)
        fitColumns();
    // The cell editors (GridDelegate::createEditor) are watched for their keys.
    if (event->type() == QEvent::KeyRelease && watched->parent() == m_view->viewport() && m_view->isEditing())
        Q_EMIT editorKeyReleased(m_view->currentIndex().column());
    return QWidget::eventFilter(watched, event);
}

void DBGridEh::setFooterText(int c, const QString& text) {
    if (c < 0 || c >= columnCount())
        return;
    GridColumn col = column(c);
    col.footer = GridColumn::Footer::Text;
    col.footerText = text;
    m_model->setColumn(c, col);
}

void DBGridEh::setFooterSum(int c) {
    if (c < 0 || c >= columnCount())
        return;
    GridColumn col = column(c);
    col.footer = GridColumn::Footer::Sum;
    m_model->setColumn(c, col);
}

void DBGridEh::clearFooters() {
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).footer != GridColumn::Footer::None) {
            // Works on a copy and hands it to the model, which is how the model learns of the
            // change.
            GridColumn col = column(c);
            col.footer = GridColumn::Footer::None;
            col.footerText.clear();
            m_model->setColumn(c, col);
        }
}

QString DBGridEh::footerValue(int c) const {
    return m_model->footerText(c, true);
}

void DBGridEh::loadAllRows() const {
    m_model->loadAll();
}

std::optional<Currency> DBGridEh::footerSum(int c) const {
    return m_model->columnSum(c);
}

int DBGridEh::rowCount() const {
    return m_model->rowCount();
}

// The row's place as displayed, or -1 without one. After a sort it can differ from the source's
// row number, which sourceRow() gives.
int DBGridEh::currentRow() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DBGridEh::setCurrentRow(int row) {
    selectRow(row);
}

QString DBGridEh::cellText(int row, int c) const {
    return m_model->cellText(row, c);
}

QVariant DBGridEh::cellValue(int row, int c) const {
    return m_model->rawValue(row, c);
}

int DBGridEh::sourceRow(int row) const {
    return m_model->sourceRow(row);
}

void DBGridEh::setReadOnly(bool on) {
    // The model is set first, because applyEditTriggers() below asks it whether the grid is
    // read-only.
    m_model->setReadOnly(on);
    // A grid that is edited shows its current cell; a read-only one selects whole rows.
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    applyEditTriggers();
    m_view->viewport()->update();
}

void DBGridEh::setDoubleClickEdits(bool on) {
    m_doubleClickEdits = on;
    applyEditTriggers();
}

void DBGridEh::applyEditTriggers() {
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    // The two mouse triggers replace each other: either a double click opens the editor, or a
    // click on a cell already selected does.
    triggers |= m_doubleClickEdits ? QAbstractItemView::DoubleClicked : QAbstractItemView::SelectedClicked;
    m_view->setEditTriggers(m_model->isReadOnly() ? QAbstractItemView::NoEditTriggers : triggers);
}

std::optional<QColor> DBGridEh::rowTextColor(int sourceRow) const {
    return m_rowText ? m_rowText(sourceRow) : std::nullopt;
}

std::optional<QColor> DBGridEh::rowBackground(int sourceRow) const {
    return m_rowBackground ? m_rowBackground(sourceRow) : std::nullopt;
}

void DBGridEh::setRowKeys(bool on) {
    m_view->setRowKeys(on);
}

// Turns a row key into a request signal; the grid itself adds or removes nothing. An open edit is
// committed first, and if it is refused the key has no effect.
void DBGridEh::rowKey(int key) {
    // A function, not a value, so that the row is looked up after the commit, which may have moved
    // it.
    const auto current = [this] { return currentRow() >= 0 ? sourceRow(currentRow()) : -1; };
    // Taken before the commit and the signals, as either may move the current cell.
    const QModelIndex from = m_view->currentIndex();
    if (!commitPendingEdit())
        return;
    switch (GridView::RowKey(key)) {
    case GridView::RowKey::Delete:
        if (const int row = current(); row >= 0)
            Q_EMIT deleteRowRequested(row);
        break;
    case GridView::RowKey::Append:
        Q_EMIT appendRowRequested();
        break;
    case GridView::RowKey::Insert:
        // Without a current row the lookup gives -1, and the request names row 0.
        Q_EMIT insertRowRequested(qMax(0, current()));
        break;
    }
    // The row current now (a new one, or the one after the deleted) stays in the user's column.
    if (from.isValid() && currentRow() >= 0 && !m_view->isColumnHidden(from.column()))
        m_view->setCurrentIndex(m_model->index(currentRow(), from.column()));
}

// Finds the editor as a visible direct child of the viewport. isVisible() also requires the
// parents to be shown, so a grid that is itself hidden reports none.
QWidget* DBGridEh::openEditor() const {
    const QList<QWidget*> children = m_view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* editor : children)
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Writes the open editor's text and closes it whatever the delegate made of the value;
// commitPendingEdit() is the one that reports a refusal.
void DBGridEh::commitEditor() {
    QWidget* editor = openEditor();
    if (!editor)
        return;
    // Called by name because commitData and closeEditor are protected slots of the view. The
    // commit must come first: closing releases the editor and its text with it.
    QMetaObject::invokeMethod(m_view, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(m_view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// True when nothing is open or the value was taken. On a refusal the result is false either way,
// but the editor stays open only if keepIfRefused() says so; otherwise it is closed.
bool DBGridEh::commitPendingEdit() {
    QWidget* editor = openEditor();
    if (!editor)
        return true;
    QMetaObject::invokeMethod(m_view, "commitData", Q_ARG(QWidget*, editor));
    // Asked while the editor still exists, for the result after it is closed.
    const bool refused = m_delegate->wasRefused(editor);
    if (m_delegate->keepIfRefused(editor))
        return false;
    QMetaObject::invokeMethod(m_view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return !refused;
}

// Closes the open editor without commitData, so the text typed is dropped.
void DBGridEh::cancelPendingEdit() {
    if (QWidget* editor = openEditor())
        QMetaObject::invokeMethod(m_view, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
}

// Commits the open editors of the grids in window one after another and stops with false at the
// first refusal. The search starts afresh after each commit, because a commit can open or close
// editors elsewhere.
bool DBGridEh::commitPendingEdits(const QWidget* window) {
    // Each grid once: a grid handed on has closed its editor, so the next one open is another's.
    std::vector<DBGridEh*> done;
    while (DBGridEh* grid = editingIn(window)) {
        if (std::find(done.begin(), done.end(), grid) != done.end())
            break;
        done.push_back(grid);
        if (!grid->commitPendingEdit())
            return false;
    }
    return true;
}

// The first grid in window with an open editor. A grid that is outside, or that contains it, is
// passed over; a null window gives null.
DBGridEh* DBGridEh::editingIn(const QWidget* window, const QWidget* outside) {
    if (!window)
        return nullptr;
    const auto editing = [outside](DBGridEh* grid) {
        return grid->openEditor() && !(outside && (grid == outside || grid->isAncestorOf(outside)));
    };
    // findChildren() lists descendants only, so a window that is itself a grid is tested
    // separately.
    if (auto* self = qobject_cast<DBGridEh*>(const_cast<QWidget*>(window)); self && editing(self))
        return self;
    for (DBGridEh* grid : window->findChildren<DBGridEh*>())
        if (editing(grid))
            return grid;
    return nullptr;
}

// Sends the value to the model and leaves the editor open. True means that an editor was open, not
// that its value was accepted.
bool DBGridEh::postEditor() {
    QWidget* editor = openEditor();
    if (!editor)
        return false;
    QMetaObject::invokeMethod(m_view, "commitData", Q_ARG(QWidget*, editor));
    return true;
}

bool DBGridEh::isReadOnly() const {
    return m_model->isReadOnly();
}

void DBGridEh::titleClick(int c) {
    // The first click on a title sorts ascending, the second descending, the third ascending
    // again.
    const bool again = m_model->sortColumn() == c && m_model->sortOrder() == Qt::AscendingOrder;
    sortByColumn(c, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DBGridEh::sortByColumn(int c, Qt::SortOrder order) {
    if (c < 0 || c >= columnCount())
        return;
    m_model->sortBy(c, order);
    // The sort may have carried the current row out of sight.
    if (currentRow() >= 0)
        m_view->scrollTo(m_view->currentIndex());
}

void DBGridEh::clearSort() {
    m_model->clearSort();
    // Selects the source's current row at its place in the unsorted order.
    followSource();
}

int DBGridEh::sortColumn() const {
    return m_model->sortColumn();
}

Qt::SortOrder DBGridEh::sortOrder() const {
    return m_model->sortOrder();
}

// Looks for text from the row after the current one, going round past the end, and makes the first
// matching cell current. A valid c limits the search to that column, even a hidden one; any other
// value searches the visible columns from left to right.
bool DBGridEh::findNext(const QString& text, int c, bool wholeCell, bool matchCase) {
    // Rows are loaded before they are counted, so that the search covers those not yet read.
    loadAllRows();
    const int rows = rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    std::vector<int> columns;
    if (c >= 0 && c < columnCount())
        columns.push_back(c);
    else
        for (int col : columnOrder())
            if (column(col).visible)
                columns.push_back(col);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int start = currentRow();
    for (int step = 1; step <= rows; ++step) {
        // With 5 rows and row 3 current the order is 4, 0, 1, 2, 3, so the current row comes last.
        // With none current, -1 makes it start at row 0.
        const int row = ((start < 0 ? -1 : start) + step) % rows;
        for (int col : columns) {
            // A check box has no text to match; since text is not empty here, the empty string
            // cannot hit.
            const QString cell = column(col).checkBox ? QString() : cellText(row, col);
            const bool hit = wholeCell ? cell.compare(text, cs) == 0 : cell.contains(text, cs);
            if (hit) {
                m_view->setCurrentIndex(m_model->index(row, col));
                m_view->scrollTo(m_model->index(row, col));
                return true;
            }
        }
    }
    return false;
}

GridFindDialog* DBGridEh::findDialog() {
    if (!m_find)
        m_find = new GridFindDialog(this);
    return m_find;
}

void DBGridEh::showFindDialog() {
    GridFindDialog* dialog = findDialog();
    // The columns may have changed since the dialog was last open.
    dialog->refreshColumns();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DBGridEh::restoreLayout(const QString& section) {
    GridLayoutFile file;
    file.restore(*this, section);
}

bool DBGridEh::saveLayout(const QString& section) const {
    GridLayoutFile file;
    return file.store(*this, section);
}

// Moves the view to the source's current row, translated to its place in the display. m_syncing
// keeps the move from being written back to the source.
void DBGridEh::followSource() {
    RowSource* source = dataSource();
    m_syncing = true;
    // The bounds turn a source without a current row (-1) into row 0, so a grid that has rows
    // shows one as current.
    if (source && rowCount() > 0)
        selectRow(m_model->displayRow(qBound(0, source->currentRow(), rowCount() - 1)));
    m_syncing = false;
    if (m_autoFit)
        fitColumns();
}

// Makes row current and selected while keeping the user's column. If there is no such column or it
// is hidden, the leftmost visible one is taken. Rows out of range are ignored.
void DBGridEh::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex current = m_view->currentIndex();
    int col = current.isValid() ? current.column() : -1;
    if (col < 0 || m_view->horizontalHeader()->isSectionHidden(col))
        for (int c : columnOrder())
            if (column(c).visible) {
                col = c;
                break;
            }
    // Reached when no column is visible; the index still needs a column number.
    if (col < 0)
        col = 0;
    const QModelIndex target = m_model->index(row, col);
    const bool rows = m_view->selectionBehavior() == QAbstractItemView::SelectRows;
    // Also when the row is current but a click has selected another one.
    const bool selected =
        rows ? m_view->selectionModel()->isRowSelected(row, {}) : m_view->selectionModel()->isSelected(target);
    if (current != target || !selected)
        m_view->selectionModel()->setCurrentIndex(
            target,
            QItemSelectionModel::ClearAndSelect | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    // In cell mode the current cell must also end up selected, whatever the call above left.
    if (!rows && !m_view->selectionModel()->isSelected(target))
        m_view->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(target);
}

void DBGridEh::viewRowChanged(int row) {
    // Only a move made in the view goes on to the source. The signal below is sent in either case,
    // with -1 when no row is current.
    if (!m_syncing && row >= 0)
        if (RowSource* source = dataSource())
            source->setCurrentRow(m_model->sourceRow(row));
    Q_EMIT currentRowChanged(row);
}
