#pragma once
// The table view inside a DBGridEh. In a grid that can be edited, Tab, Shift+Tab and
// Enter go from editable cell to editable cell in screen order (rows wrap; past the
// last one Tab leaves the grid): Enter in a cell editor commits it and opens the next
// editable cell, as Tab does; Enter outside an editor opens the next editable cell. In a
// read-only grid Tab and Shift+Tab go to the next or previous field. Tabbed into, an edited
// grid starts in the current line's first editable cell. With row keys on, an edited grid
// also adds and deletes rows from the keyboard (rowKeyPressed): Down on the last row (or in
// an empty grid), Insert, and Ctrl+Delete, also in a cell editor.
#include <QTableView>

class GridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // The editable cell after (or before) from in screen order; invalid when none.
    QModelIndex nextEditable(const QModelIndex& from, bool forward) const;
    bool isEditing() const { return state() == EditingState; }

    enum class RowKey { Append, Insert, Delete };
    void setRowKeys(bool on) { m_rowKeys = on; }
    // The key is one of the row keys and the grid takes it: an edited grid with row keys on.
    bool takesRowKey(const QKeyEvent* event) const;

Q_SIGNALS:
    void rowKeyPressed(GridView::RowKey key);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool editable() const { return editTriggers() != NoEditTriggers; }
    bool m_rowKeys = false;
    bool m_moving = false; // the current cell is moving (a click, the keys, a window)
};
