/*
 * Keeps a table's rows in memory and lets one row at a time be pending, as an edit or as an
 * insert. setTable() has to come before open(). put() and setValue() convert a value and hand it
 * to store(), which starts the edit; post() and paste() both go through write(), which runs the
 * owner's hook, checks the row, sends the SQL and reads the row back. m_editRow, m_before and
 * m_dirty describe the pending row, and endEdit() clears them together. dropEdit() is the other
 * way out: it removes a new row or restores a stored one.
 */
#include "platform/grid/EditableTable.h"

#include "platform/Currency.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/GridValue.h"

namespace {

// Null equals only null, so clearing a cell that held 0 counts as a change. Numbers are compared
// as Currency, so an integer 2 and a double 2.0 are the same; the rest compare by their text.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (GridValue::isNumber(a) && GridValue::isNumber(b))
        return GridValue::toCurrency(a) == GridValue::toCurrency(b);
    return a.toString() == b.toString();
}

QVariant bound(const QVariant& v) {
    return v.typeId() == QMetaType::Double ? QVariant::fromValue(Currency::fromDouble(v.toDouble())) : v;
}

} // namespace

EditableTable::EditableTable(QObject* parent) : RowSource(parent) {}

void EditableTable::setTable(db::Connection* c, const QString& table, const QString& key,
                             const std::vector<Field>& fields) {
    // The old rows are laid out by the old m_names, so they go first. The members are assigned
    // only once the names have passed, so a throw leaves the previous table's setup in place, but
    // closed.
    close();
    c->checkName(table, key);
    for (const Field& f : fields)
        c->checkName(table, f.name);
    m_conn = c;
    m_table = table;
    m_key = key;
    m_fields = fields;
    m_names = QStringList{key};
    for (const Field& f : fields)
        m_names << f.name;
    Q_EMIT reset();
}

// Row field 0 is the key, hence the shift by one: field 3 takes its kind from m_fields[2]. The key
// and an index out of range report Integer.
EditableTable::Kind EditableTable::kind(int field) const {
    return field >= 1 && field <= int(m_fields.size()) ? m_fields[size_t(field - 1)].kind : Kind::Integer;
}

void EditableTable::setRequired(const QStringList& fields, const QString& message) {
    m_required = fields;
    m_requiredMessage = message;
}

void EditableTable::setUnique(const QStringList& fields) {
    m_unique = fields;
}

int EditableTable::indexOf(const QString& name) const {
    return fieldIndex(name);
}

void EditableTable::open() {
    close();
    if (!m_conn)
        throw db::Error(QStringLiteral("没有打开的数据库连接"));
    QStringList quoted;
    for (const QString& n : m_names)
        quoted << db::quoteName(n);
    db::Query q(m_conn);
    q.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                 .arg(quoted.join(QStringLiteral(", ")), db::quoteName(m_table), db::quoteName(m_key)));
    try {
        q.Open();
    } catch (const db::Error&) {
        Q_EMIT reset();
        throw;
    }
    m_rows.reserve(size_t(q.RecordCount()));
    for (int r = 0; r < q.RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < m_names.size(); ++c)
            row << q.value(r, c);
        m_rows.push_back(row);
    }
    m_active = true;
    Q_EMIT reset();
}

void EditableTable::close() {
    // Read before endEdit() returns to Browse, because stateChanged is due only when an edit was
    // dropped. The signals follow the member changes, so a handler sees the table already closed
    // and empty.
    const bool editing = m_state != State::Browse;
    m_rows.clear();
    m_current = 0;
    m_active = false;
    endEdit();
    Q_EMIT reset();
    if (editing)
        Q_EMIT stateChanged();
}

void EditableTable::refresh() {
    // Saved first because open() goes through close(), which sets m_current to 0. The old position
    // is clamped afterwards: position 9 with 5 rows left becomes 4.
    const int at = m_current;
    open();
    if (!m_rows.empty()) {
        m_current = qBound(0, at, rowCount() - 1);
        Q_EMIT currentChanged(m_current);
    }
}

QVariant EditableTable::value(int row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_names.size())
        return {};
    return m_rows[size_t(row)][field];
}

QVariant EditableTable::get(int row, const QString& name) const {
    return value(row, indexOf(name));
}

bool EditableTable::isBlank(int row, const QString& name) const {
    const QVariant v = get(row, name);
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

void EditableTable::fail(const QString& message) const {
    Prompt::current().message(message, {}, Prompt::Icon::Warning);
}

void EditableTable::beginEdit(int row) {
    // A further change in the same row must stop here. Going on would overwrite m_before with
    // half-edited values, forget the dirty fields and turn an Insert into an Edit.
    if (m_editRow == row)
        return;
    m_editRow = row;
    m_state = State::Edit;
    m_before = m_rows[size_t(row)];
    m_dirty.clear();
    m_modified = false;
    Q_EMIT stateChanged();
}

void EditableTable::endEdit() {
    m_state = State::Browse;
    m_editRow = -1;
    m_before.clear();
    m_dirty.clear();
    m_modified = false;
}

bool EditableTable::put(int row, const QString& name, const QVariant& v, QString* error) {
    const int field = indexOf(name);
    // field <= 0 refuses both the key (0) and an unknown name (-1). These refusals leave error
    // untouched.
    if (!m_active || row < 0 || row >= rowCount() || field <= 0)
        return false;
    QVariant out;
    if (!FieldKinds::convert(kind(field), m_names[field], v, out, error))
        return false;
    if (m_editRow >= 0 && m_editRow != row)
        return false; // one row is edited at a time
    store(row, field, out);
    return true;
}

void EditableTable::store(int row, int field, const QVariant& v) {
    // Has to precede the assignment, since it copies the row into m_before for dropEdit() to
    // restore.
    beginEdit(row);
    m_rows[size_t(row)][field] = v;
    m_dirty.insert(field);
    m_modified = true;
    Q_EMIT valuesChanged(row, field);
}

bool EditableTable::setValue(int row, int field, const QVariant& v) {
    if (!m_active || row < 0 || row >= rowCount() || field <= 0 || field >= m_names.size())
        return false;
    QVariant out;
    if (!FieldKinds::accept(kind(field), m_names[field], v, out))
        return false;
    if (m_editRow >= 0 && m_editRow != row) {
        if (!post())
            return false;
    }
    // Retyping the value a row already has does not start an edit. In the row being edited the
    // value is stored regardless and its field becomes dirty.
    if (m_editRow != row && sameValue(m_rows[size_t(row)][field], out))
        return true;
    store(row, field, out);
    return true;
}

void EditableTable::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    if (m_editRow >= 0 && row != m_editRow) {
        // Dropping the new row moves the rows behind it up by one: leaving new row 2 for row 5
        // makes the target 4. Setting m_current to -1 gets past the equality test below, so
        // currentChanged is sent even when the index happens to match.
        if (m_state == State::Insert && !m_modified) {
            const int dropped = m_editRow;
            dropEdit();
            Q_EMIT stateChanged();
            if (row > dropped)
                --row;
            m_current = -1; // the rows were read again: say where the current row is
        } else if (!post()) {
            // Back to the row being edited, now and once more after the grid has finished
            // the click or key that moved it (which selects the row it moved to).
            Q_EMIT currentChanged(m_current);
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT currentChanged(m_current); }, Qt::QueuedConnection);
            return;
        }
    }
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(row);
}

bool EditableTable::post() {
    if (m_state == State::Browse)
        return true;
    QString error;
    if (write(&error))
        return true;
    if (!error.isEmpty())
        fail(error);
    return false;
}

// On false the row is still pending, with m_before and m_dirty intact, and the caller decides:
// post() leaves it in editing, paste() drops it.
bool EditableTable::write(QString* error) {
    const int row = m_editRow;
    try {
        // Runs before the checks so that it can fill required columns; what it sets with put() is
        // marked dirty in time for the UPDATE.
        if (beforePost)
            beforePost(*this, row);
        for (const QString& f : m_required)
            if (isBlank(row, f)) {
                *error = m_requiredMessage;
                return false;
            }
        const QVariant key = m_rows[size_t(row)][0];
        db::Query q(m_conn);
        for (const QString& f : m_unique) {
            const QVariant v = get(row, f);
            // Nulls are not compared, so several rows may leave a unique column empty.
            if (v.isNull())
                continue;
            QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :v")
                              .arg(db::quoteName(m_table), db::quoteName(m_names[indexOf(f)]));
            // A stored row would otherwise find itself and be refused. A new row has no key yet
            // and is not in the table, so it needs no exclusion.
            if (m_state == State::Edit)
                sql += QStringLiteral(" AND %1 <> :k").arg(db::quoteName(m_key));
            q.Open(sql, {{"v", bound(v)}, {"k", key}});
            const bool taken = q.value(0, 0).toLongLong() > 0;
            q.Close();
            if (taken) {
                *error = QStringLiteral("该") + m_names[indexOf(f)] + QStringLiteral("已经存在！");
                return false;
            }
        }
        QVariant written = key;
        if (m_state == State::Insert) {
            QStringList columns, marks;
            q.clearParams();
            for (int f = 1; f < m_names.size(); ++f) {
                const QVariant v = m_rows[size_t(row)][f];
                // Null fields stay out of the INSERT, so the table's own column defaults apply.
                // Parameters are numbered by field: with only fields 1 and 3 filled, the marks are
                // :p1 and :p3. With none filled, the DEFAULT VALUES form is used.
                if (v.isNull())
                    continue;
                const QString p = QStringLiteral("p%1").arg(f);
                columns << db::quoteName(m_names[f]);
                marks << u':' + p;
                q.setParam(p, bound(v));
            }
            q.setSql(columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::quoteName(m_table))
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(db::quoteName(m_table), columns.join(QStringLiteral(", ")),
                                                  marks.join(QStringLiteral(", "))));
            q.ExecSQL();
            // m_rows still holds a null key for the new row, so reread() has to be given the one
            // the database assigned.
            written = q.lastInsertId();
        } else if (!m_dirty.isEmpty()) {
            // Only dirty columns are set, so the others keep whatever the table holds by now. When
            // nothing is dirty no UPDATE is sent, but reread() still refreshes the row.
            QStringList sets;
            q.clearParams();
            for (int f = 1; f < m_names.size(); ++f) {
                if (!m_dirty.contains(f))
                    continue;
                const QString p = QStringLiteral("p%1").arg(f);
                sets << db::quoteName(m_names[f]) + QStringLiteral(" = :") + p;
                q.setParam(p, bound(m_rows[size_t(row)][f]));
            }
            q.setParam(QStringLiteral("k"), key);
            q.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :k")
                         .arg(db::quoteName(m_table), sets.join(QStringLiteral(", ")), db::quoteName(m_key)));
            q.ExecSQL();
        }
        reread(row, written);
    } catch (const db::Error& e) {
        *error = e.message();
        return false;
    }
    endEdit();
    Q_EMIT valuesChanged(row, -1);
    Q_EMIT stateChanged();
    return true;
}

void EditableTable::reread(int row, const QVariant& key) {
    QStringList quoted;
    for (const QString& n : m_names)
        quoted << db::quoteName(n);
    db::Query q(m_conn);
    q.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k")
               .arg(quoted.join(QStringLiteral(", ")), db::quoteName(m_table), db::quoteName(m_key)),
           {{"k", key}});
    // The row is no longer found under this key; the values in memory are kept.
    if (q.IsEmpty())
        return;
    for (int c = 0; c < m_names.size(); ++c)
        m_rows[size_t(row)][c] = q.value(0, c);
}

// Both branches use m_editRow before endEdit() resets it to -1. If the removed row was the last
// and current one, m_current moves to the new last row, or to 0 when none is left. In Browse
// nothing happens.
void EditableTable::dropEdit() {
    if (m_state == State::Insert) {
        m_rows.erase(m_rows.begin() + m_editRow);
        if (m_current >= rowCount())
            m_current = qMax(0, rowCount() - 1);
        endEdit();
        Q_EMIT reset();
    } else if (m_state == State::Edit) {
        const int row = m_editRow;
        m_rows[size_t(row)] = m_before;
        endEdit();
        Q_EMIT valuesChanged(row, -1);
    }
}

void EditableTable::cancel() {
    if (m_state == State::Browse)
        return;
    dropEdit();
    Q_EMIT stateChanged();
}

bool EditableTable::insert(int at) {
    if (!m_active || !post())
        return false;
    at = qBound(0, at, rowCount());
    QVariantList empty;
    for (int i = 0; i < m_names.size(); ++i)
        empty << QVariant();
    m_rows.insert(m_rows.begin() + at, empty);
    m_current = at;
    // Set directly instead of through beginEdit(), which would mark the row as Edit and make
    // write() send an UPDATE for a row the table does not have.
    m_editRow = at;
    m_state = State::Insert;
    m_before.clear();
    m_dirty.clear();
    m_modified = false;
    Q_EMIT reset();
    Q_EMIT stateChanged();
    return true;
}

bool EditableTable::deleteCurrent() {
    if (!m_active || m_rows.empty())
        return false;
    if (m_editRow >= 0 && m_editRow != m_current && !post())
        return false;
    // A row being inserted has no table row behind it, so no DELETE is sent.
    if (m_state == State::Insert && m_editRow == m_current) {
        cancel();
        return true;
    }
    // Puts m_before back, so if the DELETE fails the row shows its stored values and is out of
    // editing.
    cancel(); // edits of the row being deleted
    try {
        db::Query q(m_conn);
        q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(db::quoteName(m_table), db::quoteName(m_key)),
                  {{"k", m_rows[size_t(m_current)][0]}});
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    m_rows.erase(m_rows.begin() + m_current);
    if (m_current >= rowCount())
        m_current = qMax(0, rowCount() - 1);
    Q_EMIT reset();
    return true;
}

// Walks the text once, with quoted telling whether tabs and line breaks are content or separators.
// For a, tab, "b, line break, c", line break, the result is one line of two cells, the second
// holding the inner line break.
QList<QStringList> EditableTable::splitBlock(const QString& text) {
    QList<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false, cellStarted = false;
    auto endCell = [&] {
        cells << cell;
        cell.clear();
        cellStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                // Inside quotes a doubled quote stands for one; skipping the second keeps it from
                // closing the cell.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens a quoted cell only at the cell's start, so 5" stays literal text.
        // cellStarted also records that an empty quoted cell exists, which cell alone could not
        // show.
        if (ch == u'"' && !cellStarted && cell.isEmpty()) {
            quoted = true;
            cellStarted = true;
        } else if (ch == u'\t') {
            endCell();
        } else if (ch == u'\n' || ch == u'\r') {
            // CR LF counts as one break; otherwise each line would be followed by an extra one
            // with a single empty cell.
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endCell();
            lines << cells;
            cells.clear();
        } else {
            cell += ch;
            cellStarted = true;
        }
    }
    // Takes in a last line without a line break. After a final break all three are empty, so no
    // blank line is added.
    if (cellStarted || !cell.isEmpty() || !cells.isEmpty()) {
        endCell();
        lines << cells;
    }
    return lines;
}

int EditableTable::paste(int row, const QStringList& fields, const QString& text) {
    const QList<QStringList> lines = splitBlock(text);
    if (!m_active || lines.isEmpty())
        return 0;
    if (m_editRow >= 0 && m_editRow != row && !post())
        return 0;
    if (row < 0 || row >= rowCount()) {
        if (!insert(rowCount()))
            return 0;
        row = m_current;
    }
    QStringList refused;
    int written = 0;
    int at = row;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // The previous line has been written or dropped by now, so nothing is pending and the
            // post() inside insert() returns at once.
            insert(at + 1);
            at = m_current;
        } else if (m_editRow != at) {
            // write() works on m_editRow, so the row must be in editing even if each cell of the
            // line is skipped.
            beginEdit(at);
        }
        QString error;
        const QStringList& cells = lines[i];
        // Stops at the first refused cell, so the message names that one and the line is not
        // written.
        for (int c = 0; c < cells.size() && c < fields.size() && error.isEmpty(); ++c)
            if (!fields[c].isEmpty() && indexOf(fields[c]) > 0)
                put(at, fields[c], cells[c], &error);
        if (error.isEmpty() && write(&error)) {
            ++written;
            continue;
        }
        refused << QStringLiteral("第%1行：").arg(i + 1) + error;
        // Read before dropEdit(), which resets the state.
        const bool wasNew = m_state == State::Insert;
        dropEdit();
        // If the line at row 4 is refused, its row is removed and at returns to 3, so the next
        // insert(at + 1) uses row 4 again. A refused stored row stays, so at does too.
        if (wasNew)
            --at; // the next line's new row takes this one's place
    }
    // dropEdit() leaves this signal to its caller.
    Q_EMIT stateChanged();
    if (rowCount() > 0) {
        m_current = qBound(0, at, rowCount() - 1);
        Q_EMIT currentChanged(m_current);
    }
    if (!refused.isEmpty())
        fail(QStringLiteral("以下粘贴的行没有保存：\n") + refused.join(u'\n'));
    return written;
}
