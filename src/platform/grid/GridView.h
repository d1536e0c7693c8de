#pragma once
// The table view inside a DBGridEh. In a grid that can be edited, Tab, Shift+Tab and
// Enter go from editable cell to editable cell in screen order (rows wrap; past the
// last one Tab leaves the grid): Enter in a cell editor commits it and opens the next
// editable cell, as Tab does; Enter outside an editor opens the next editable cell. In a
// read-only grid Tab and Shift+Tab go to the next or previous field. Tabbed into, an edited
// grid starts in the current line's first editable cell.
#include <QTableView>

class GridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // The editable cell after (or before) from in screen order; invalid when none.
    QModelIndex nextEditable(const QModelIndex& from, bool forward) const;
    bool isEditing() const { return state() == EditingState; }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool editable() const { return editTriggers() != NoEditTriggers; }
};
