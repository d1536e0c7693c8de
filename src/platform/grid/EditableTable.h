#pragma once
// The rows of one database table as a grid edits them in place, row by row, the way a
// data set is edited: changing a cell puts its row into editing, leaving the row or
// post() writes it, cancel() drops what was not written. insert() adds an empty row that
// is written as a new table row.
//
// Every value typed or pasted is checked against its column's kind (FieldKinds) before it
// reaches the row (a letter in an amount is refused in the cell, which keeps its old value). Before a
// row is written the owner's fill-in (beforePost) runs, then the required columns must not
// be blank and the unique columns must hold a value no other row holds. A refusal is shown
// through the Prompt and the row stays in editing; a database error is shown with its own
// text the same way.
#include "platform/grid/FieldKinds.h"
#include "platform/grid/RowSource.h"

#include <QSet>
#include <QVariantList>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

class EditableTable : public RowSource {
    Q_OBJECT
public:
    using Kind = FieldKinds::Kind;
    using Field = FieldKinds::Field;
    enum class State { Browse, Edit, Insert };

    explicit EditableTable(QObject* parent = nullptr);

    // The table, its autonumber key and the columns edited (the key is read, never edited).
    // The names are checked against the schema of c; throws db::Error when one is missing.
    void setTable(db::Connection* c, const QString& table, const QString& key, const std::vector<Field>& fields);
    db::Connection* connection() const { return m_conn; }
    const QString& table() const { return m_table; }
    const QString& keyField() const { return m_key; }
    Kind kind(int field) const;

    // Columns that must not be blank when a row is written, refused with message.
    void setRequired(const QStringList& fields, const QString& message);
    // Columns whose value no other row of the table may hold, refused with "该" + the
    // column name + "已经存在！".
    void setUnique(const QStringList& fields);

    // The fill-in, run before every write of a row: it may change the row with put().
    // A db::Error it throws refuses the write with the error's text.
    std::function<void(EditableTable&, int row)> beforePost;

    // Reads every row of the table ordered by the key; the current row is the first.
    // Throws db::Error (the table is then empty and closed).
    void open();
    void close();
    bool isActive() const { return m_active; }
    // Reads the rows again, keeping the current position; unwritten changes are dropped.
    // Throws db::Error.
    void refresh();

    QStringList fieldNames() const override { return m_names; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    // Moving off the row being edited writes it; when that is refused the current row
    // stays where it was. A new row nothing was put into is dropped instead.
    void setCurrentRow(int row) override;
    bool isEditable() const override { return m_active; }
    FieldKinds::Kind fieldKind(int field) const override { return kind(field); }
    // A checked change of one cell; the refusal is shown. Writes a row being edited
    // elsewhere first.
    bool setValue(int row, int field, const QVariant& v) override;

    State state() const { return m_state; }
    // The row being edited or inserted; -1 when none.
    int editRow() const { return m_editRow; }
    bool isModified() const { return m_modified; }

    // By column name (without regard to case), for the fill-in and the owner's defaults.
    QVariant get(int row, const QString& name) const;
    // Null, or a text that is empty after trimming.
    bool isBlank(int row, const QString& name) const;
    // Sets a value converted to the column's kind and puts the row into editing; nothing
    // is shown. False (with the reason in error) when the value is none of that kind.
    bool put(int row, const QString& name, const QVariant& v, QString* error = nullptr);

    // Writes the row being edited; true when nothing was pending or the row was written.
    bool post();
    void cancel();
    // An empty row at position at (clamped), current and being inserted, after the row
    // being edited was written; false when that write was refused.
    bool insert(int at);
    // Deletes the current row from the table (a row not written yet is only dropped).
    // A database error is shown; false then.
    bool deleteCurrent();

    // A block copied from a spreadsheet: lines of tab-separated cells. The first line goes
    // into row (a new row when the table has none), each further line into a new row
    // after it; cell i into fields[i] (names; an empty name skips the cell, extra cells are
    // dropped). Each line is checked and written on its own: a refused line is dropped (a
    // new row) or put back (a stored row) and the others are written; the refused lines
    // are shown together in one message. Returns the number of lines written.
    int paste(int row, const QStringList& fields, const QString& text);
    // The lines and cells of such a block; cells in double quotes may hold tabs, line
    // breaks and doubled quotes. A final line break ends the last line.
    static QList<QStringList> splitBlock(const QString& text);

Q_SIGNALS:
    // The editing state changed (editing began, a row was written, dropped or cancelled).
    void stateChanged();

private:
    int indexOf(const QString& name) const; // field index in the row (0 is the key); -1
    void beginEdit(int row);
    // A checked value into a cell of row, which is (or becomes) the row being edited.
    void store(int row, int field, const QVariant& v);
    void endEdit();
    bool write(QString* error); // the row being edited; error empty when nothing to say
    void dropEdit();            // cancel() without signals of its own but the rows'
    void reread(int row, const QVariant& key);
    void fail(const QString& message) const;

    db::Connection* m_conn = nullptr;
    QString m_table, m_key;
    std::vector<Field> m_fields; // m_fields[i] is row field i + 1
    QStringList m_names;         // key, then the fields
    QStringList m_required, m_unique;
    QString m_requiredMessage;
    std::vector<QVariantList> m_rows;
    int m_current = 0;
    bool m_active = false;
    State m_state = State::Browse;
    int m_editRow = -1;
    QVariantList m_before; // the row as stored, while it is being edited
    QSet<int> m_dirty;     // fields changed in the row being edited
    bool m_modified = false;
};
