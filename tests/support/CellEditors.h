#pragma once
// The editor a user meets in a grid's cell: the cell made current and F2 pressed on the
// view, as the keyboard opens it. The editor is then what the grid shows in the cell (a
// line edit, a drop-down, a spin box); null when none opened.
#include <QStringList>
#include <Qt>

class DBGridEh;
class QComboBox;
class QWidget;

namespace CellEditors {

// The shown row (display index) and the grid's design column, in the grid's window made the
// active one; the posted passes of the grid (its widths after a row load) have run first.
QWidget* open(DBGridEh& grid, int row, int column);
// The editor open in the grid's cell now; null when none.
QWidget* current(DBGridEh& grid);
// Types text into an editor (its typing field: a drop-down's, a spin box's), key by key.
void type(QWidget* editor, const QString& text);
// Presses a key in an editor's typing field, then lets the grid's queued steps run.
void press(QWidget* editor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Esc typed in an open editor as the window system delivers it: its press goes to the editor's
// typing field, its release to the field that has the focus once the press has ended the edit.
void escape(QWidget* editor);
// Closes an open editor without handing its text on, as Esc does in a window that stays open.
void close(DBGridEh& grid);
// The entries of a drop-down, in order.
QStringList items(const QComboBox& box);

} // namespace CellEditors
