#pragma once
// A DBGridEh editing an EditableTable: typing into a cell starts its edit, Enter moves on
// to the next column (and from the last column to the next row) as Tab does (a spin cell
// whose text is refused stays open with it), Esc outside a cell drops the unsaved changes
// of the row, several rows may be selected. Copy puts the selected rows' visible cells on
// the clipboard as tab-separated lines; paste puts such a block (as a spreadsheet copies
// it) into the table from the focused cell on, in the grid's column order on screen.
#include <QObject>
#include <QStringList>

class DBGridEh;
class EditableTable;
class QWidget;

class GridEditing : public QObject {
    Q_OBJECT
public:
    GridEditing(DBGridEh* grid, EditableTable* table);

    DBGridEh* grid() const { return m_grid; }
    EditableTable* table() const { return m_table; }

    // Hands the text of a cell editor that is still open to the table, as leaving the
    // cell does; buttons call it before they post, insert or delete.
    void commitEditor();
    // The open cell's text handed on as Enter hands it on (DBGridEh::commitPendingEdit), then
    // the table's row being edited is written; false when either refused.
    bool post();

    // The selected rows (the current row when none is selected), visible columns in
    // screen order, cells separated by tabs and rows by CR LF.
    QString selectedText() const;
    void copy() const;
    // The fields of the visible columns from column c on, in screen order.
    QStringList fieldsFrom(int c) const;
    // Pastes text from the focused cell on; "只读状态无法粘贴。" when the grid is
    // read-only. A cell still open hands its text on first; refused, nothing is pasted.
    // Returns the number of rows written.
    int paste(const QString& text);
    int pasteClipboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveToNextColumn();
    DBGridEh* m_grid;
    EditableTable* m_table;
};
