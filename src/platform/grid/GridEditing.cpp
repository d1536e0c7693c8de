/*
 * Adds table editing to a grid by filtering the key presses of its view and of the cell editors
 * inside it. Enter moves the current cell on, while Esc, copy and paste are handled only when the
 * view itself has the key. Moving, posting and pasting first hand on the open cell's text through
 * the grid, and a refusal there can stop them. Copy and paste walk the visible columns in screen
 * order, so a block lines up with what the user sees.
 */
#include "platform/grid/GridEditing.h"

#include "platform/Prompt.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableView>
#include <set>

// The grid becomes the parent and deletes this object; GridDelegate also relies on that when it
// looks for a GridEditing among the grid's direct children. The table is merely pointed at and
// must outlive it.
GridEditing::GridEditing(DBGridEh* grid, EditableTable* table) : QObject(grid), m_grid(grid), m_table(table) {
    QTableView* view = grid->view();
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setTitleSort(false); // rows stay where they are while they are edited
    grid->setReadOnly(false);
    view->installEventFilter(this);
    // Cell editors come and go; each one that takes the focus gets the Enter key handled here.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Editors are children of the viewport, which tells them from other widgets. An editor
        // focused again does not collect a second filter, as Qt moves an installed one to the
        // front.
        if (now && m_grid->view()->viewport()->isAncestorOf(now))
            now->installEventFilter(this);
    });
}

void GridEditing::commitEditor() {
    m_grid->commitEditor();
}

bool GridEditing::post() {
    // The order matters: the open cell's text must reach the row before the row is written, and a
    // refused cell leaves the row unposted.
    return m_grid->commitPendingEdit() && m_table->post();
}

void GridEditing::moveToNextColumn() {
    QTableView* view = m_grid->view();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // A spin cell whose text was refused stays open with it.
    if (!m_grid->commitPendingEdit() && m_grid->openEditor())
        return;
    // Steps follow the screen, not the column numbers. With visible columns shown as 2, 0, 1,
    // Enter goes from 2 to 0, and from 1 to column 2 of the next row.
    std::vector<int> visible;
    for (int c : m_grid->columnOrder())
        if (m_grid->isColumnVisible(c))
            visible.push_back(c);
    if (visible.empty())
        return;
    // A current column that is not visible is not found, and is treated like the last one: on to
    // the next row's first column.
    const auto here = std::find(visible.begin(), visible.end(), current.column());
    int row = current.row();
    int column = visible.front();
    if (here != visible.end() && here + 1 != visible.end())
        column = *(here + 1);
    else if (row + 1 < m_grid->rowCount())
        ++row;
    else
        column = current.column(); // the last cell: stay
    // The cell alone is selected, as after a Tab: a whole selected row would hide which cell
    // typing goes to.
    view->selectionModel()->setCurrentIndex(m_grid->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
}

bool GridEditing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The filter sits on the view and on editors, so any other watched object is an editor. Esc,
    // copy and paste there stay with the editor's own text.
    const bool inEditor = watched != m_grid->view();
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
        moveToNextColumn();
        return true;
    }
    if (!inEditor && key->key() == Qt::Key_Escape && m_table->state() != EditableTable::State::Browse) {
        m_table->cancel();
        return true;
    }
    if (!inEditor && key->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    if (!inEditor && key->matches(QKeySequence::Paste)) {
        pasteClipboard();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// A read-only column keeps its place as an empty name so that the names after it do not shift. For
// screen order 0, 2, 3, 1 with 3 read-only, starting at 2 gives field 2, an empty name, field 1. A
// column not in the order gives an empty list.
QStringList GridEditing::fieldsFrom(int c) const {
    QStringList fields;
    bool started = false;
    for (int col : m_grid->columnOrder()) {
        started = started || col == c;
        if (started && m_grid->isColumnVisible(col))
            fields << (m_grid->column(col).readOnly ? QString() : m_grid->column(col).fieldName);
    }
    return fields;
}

QString GridEditing::selectedText() const {
    // The set puts rows in screen order whatever order they were selected in. selectedRows reports
    // fully selected rows, so the single cell left selected by Enter usually falls back to the
    // current row.
    std::set<int> rows;
    for (const QModelIndex& i : m_grid->view()->selectionModel()->selectedRows())
        rows.insert(i.row());
    if (rows.empty() && m_grid->currentRow() >= 0)
        rows.insert(m_grid->currentRow());
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c : m_grid->columnOrder())
            if (m_grid->isColumnVisible(c))
                cells << m_grid->cellText(r, c);
        lines << cells.join(u'\t');
    }
    // The last line is ended as well: two rows give "a\tb\r\nc\td\r\n", and no rows give an empty
    // string.
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void GridEditing::copy() const {
    QApplication::clipboard()->setText(selectedText());
}

int GridEditing::paste(const QString& text) {
    if (m_grid->isReadOnly() || !m_table->isEditable()) {
        Prompt::current().message(QStringLiteral("只读状态无法粘贴。"));
        return 0;
    }
    if (!m_grid->commitPendingEdit())
        return 0;
    const QModelIndex current = m_grid->view()->currentIndex();
    // Without a focused cell the block starts at the first visible column, and the row passed to
    // the table is -1.
    int first = current.isValid() ? current.column() : -1;
    if (first < 0)
        for (int c : m_grid->columnOrder())
            if (m_grid->isColumnVisible(c)) {
                first = c;
                break;
            }
    const int row = current.isValid() ? m_grid->sourceRow(current.row()) : -1;
    return m_table->paste(row, fieldsFrom(first), text);
}

int GridEditing::pasteClipboard() {
    return paste(QApplication::clipboard()->text());
}
