#include "platform/grid/GridView.h"

#include "platform/grid/GridDelegate.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

QModelIndex GridView::nextEditable(const QModelIndex& from, bool forward) const {
    const QAbstractItemModel* m = model();
    const QHeaderView* header = horizontalHeader();
    const int rows = m ? m->rowCount() : 0;
    const int positions = header->count();
    if (rows == 0 || positions == 0)
        return {};
    // Screen positions, hidden columns left out.
    int row = from.isValid() ? from.row() : (forward ? 0 : rows - 1);
    int pos = from.isValid() ? header->visualIndex(from.column()) : (forward ? -1 : positions);
    for (;;) {
        pos += forward ? 1 : -1;
        if (pos >= positions) {
            pos = 0;
            if (++row >= rows)
                return {};
        } else if (pos < 0) {
            pos = positions - 1;
            if (--row < 0)
                return {};
        }
        const int column = header->logicalIndex(pos);
        if (header->isSectionHidden(column))
            continue;
        const QModelIndex index = m->index(row, column);
        if (m->flags(index) & Qt::ItemIsEditable)
            return index;
    }
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (editable() && (cursorAction == MoveNext || cursorAction == MovePrevious))
        return nextEditable(currentIndex(), cursorAction == MoveNext);
    return QTableView::moveCursor(cursorAction, modifiers);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab or Shift+Tab in the last (or first) editable cell leaves the grid for the next
    // (or previous) field; Enter there stays.
    const bool tabbed = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    const bool leave = tabbed && editable() && !nextEditable(currentIndex(), forward).isValid();
    // Enter in an editor arrives as SubmitModelCache: the grid goes on to the next cell. The
    // view closes an editor with the same hint when the current cell moves to another row:
    // then the new cell stays current.
    if (hint == QAbstractItemDelegate::SubmitModelCache && editable() && !m_moving)
        hint = QAbstractItemDelegate::EditNextItem;
    // Enter or Tab in a cell whose text was refused: the cell stays open with it.
    if (hint != QAbstractItemDelegate::NoHint && hint != QAbstractItemDelegate::RevertModelCache && !m_moving)
        if (auto* delegate = qobject_cast<GridDelegate*>(itemDelegate()); delegate && delegate->keepIfRefused(editor))
            return;
    QTableView::closeEditor(editor, hint);
    if (leave)
        QAbstractScrollArea::focusNextPrevChild(forward);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    m_moving = true;
    QTableView::currentChanged(current, previous);
    m_moving = false;
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Tabbed into from the field before, an edited grid starts in a cell that takes typing,
    // not in the code or name of its current line.
    if (event->reason() != Qt::TabFocusReason || !editable())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && (model()->flags(current) & Qt::ItemIsEditable))
        return;
    // The first editable cell of the current line (of the first line when none is current).
    QModelIndex first = nextEditable(QModelIndex(), true);
    if (current.isValid() && current.row() > 0)
        first = nextEditable(
            model()->index(current.row() - 1, horizontalHeader()->logicalIndex(model()->columnCount() - 1)), true);
    if (first.isValid())
        setCurrentIndex(first);
}

bool GridView::takesRowKey(const QKeyEvent* event) const {
    if (!m_rowKeys || !editable())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int rows = model() ? model()->rowCount() : 0;
    switch (event->key()) {
    case Qt::Key_Down:
        return modifiers == Qt::NoModifier && (rows == 0 || currentIndex().row() >= rows - 1);
    case Qt::Key_Insert:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Delete:
        return modifiers == Qt::ControlModifier;
    default:
        return false;
    }
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (takesRowKey(event)) {
        event->accept();
        Q_EMIT rowKeyPressed(event->key() == Qt::Key_Down     ? RowKey::Append
                             : event->key() == Qt::Key_Insert ? RowKey::Insert
                                                              : RowKey::Delete);
        return;
    }
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // A read-only grid selects whole rows, so moving from cell to cell would show nothing
    // (and Qt's Tab never leaves a table): Tab goes on to the next field.
    if (tab && !editable() && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (tab && editable() && !(event->modifiers() & Qt::ControlModifier)) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (!nextEditable(currentIndex(), forward).isValid()) {
            event->ignore(); // past the last editable cell: the focus goes on to the next field
            return;
        }
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && editable() && !isEditing() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QModelIndex next = nextEditable(currentIndex(), true);
        if (next.isValid()) {
            setCurrentIndex(next);
            edit(next);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
