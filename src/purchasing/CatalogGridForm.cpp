/*
 * Shows the rows of ADOQuery1 in an editable grid and writes changes back to m_table one row at a
 * time. m_loaded runs beside the grid's rows, index for index, and holds each as last read or
 * written; an empty entry marks a row not yet inserted. An edit only marks its row in
 * m_pendingRow, and post() writes it once the user moves to another row, saves, or adds one.
 * Updates and deletes find their record by those held values, so the fields need not include its
 * ID.
 */
#include "purchasing/CatalogGridForm.h"

#include "core/LoginState.h"
#include "core/database/ColumnTypes.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using db::showError;

// The ID of the first row of table holding these values in these fields.
QString firstMatch(const QString& table, const QStringList& fields) {
    // IS and not =, so that a NULL matches a NULL. The fields Code and Name give Code IS :o0 AND
    // Name IS :o1, and the caller binds each :oN to the old value of field N. Among records alike
    // in all these fields the lowest ID is taken, so that one record is changed and not all of
    // them.
    QStringList conds;
    for (int i = 0; i < fields.size(); ++i)
        conds << db::quoteName(fields.at(i)) + QStringLiteral(" IS :o%1").arg(i);
    return QStringLiteral("(SELECT ID FROM ") + db::quoteName(table) + QStringLiteral(" WHERE ") +
           conds.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ID LIMIT 1)");
}

} // namespace

CatalogGridForm::CatalogGridForm(const QString& table) : m_table(table) {
    setWindowFlags(Qt::Dialog);
    setEscapeCloses();
    // It has no connection yet: load() gives it one. Its SQL must be set before load() opens it.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    m_rows = new TableRowSource({}, this);
    m_rows->setEditable(true);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(m_rows);
    DBGridEh1->setReadOnly(false);
    connect(m_rows, &RowSource::valuesChanged, this, [this](int row, int) {
        // Rows put in or taken out by the form itself are no edits of the user.
        if (m_loading)
            return;
        // The row edited before is written first, since m_pendingRow has room for one row only.
        if (m_pendingRow >= 0 && m_pendingRow != row)
            post();
        m_pendingRow = row;
    });
    // Leaving an edited row writes it; moving about with nothing pending does nothing.
    connect(m_rows, &RowSource::currentChanged, this, [this](int row) {
        if (m_pendingRow >= 0 && m_pendingRow != row)
            post();
    });

    auto* toolbar = new QToolBar(this);
    auto tool = [&](const char* name, const char* text, void (CatalogGridForm::*handler)()) {
        return addToolButton(toolbar, name, text, [this, handler] { (this->*handler)(); });
    };
    ToolButton1 = tool("ToolButton1", "新增", &CatalogGridForm::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", "删除", &CatalogGridForm::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", "保存", &CatalogGridForm::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", "刷新", &CatalogGridForm::ToolButton4Click);
    ToolButton5 = tool("ToolButton5", "关闭", &CatalogGridForm::ToolButton5Click);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(DBGridEh1);
    layout->addWidget(StatusBar1);
    resize(420, 460);
}

void CatalogGridForm::load() {
    m_loading = true;
    m_pendingRow = -1;
    m_loaded.clear();
    // Taken anew at each load, so the query runs on the connection of the login current at that
    // time.
    ADOQuery1->setConnection(&LoginState::current()->connection());
    ADOQuery1->Close();
    try {
        ADOQuery1->Open();
        const QStringList fields = ADOQuery1->fieldNames();
        m_rows->setFieldKinds(ColumnTypes::fieldKinds(LoginState::current()->connection(), m_table, fields));
        if (m_rows->fieldNames() != fields)
            m_rows->setFields(fields);
        else
            m_rows->clear();
        // Both lists grow together, so that an index means the same record in the grid's rows and
        // in m_loaded.
        for (int r = 0; r < ADOQuery1->RecordCount(); ++r) {
            QVariantList values;
            for (int c = 0; c < fields.size(); ++c)
                values << ADOQuery1->value(r, c);
            m_rows->appendRow(values);
            m_loaded.push_back(values);
        }
    } catch (const db::Error& e) {
        m_rows->clear();
        showError(e);
    }
    m_loading = false;
}

bool CatalogGridForm::post() {
    const int row = m_pendingRow;
    // Cleared before the work, so that nothing is left pending unless the statement fails, which
    // puts the row back.
    m_pendingRow = -1;
    // Nothing to write counts as success, so callers can go on whether or not a row was pending.
    if (row < 0 || row >= m_rows->rowCount() || row >= int(m_loaded.size()))
        return true;
    const QStringList fields = m_rows->fieldNames();
    db::Connection& conn = LoginState::current()->connection();
    db::Query q(&conn);
    // Filled in step: field 0, called Name, adds Name = :v0 to sets, Name to names and :v0 to
    // marks. The first serves an UPDATE, the other two an INSERT, and the same bound values serve
    // both.
    QStringList sets, names, marks;
    for (int i = 0; i < fields.size(); ++i) {
        // Only the table's own columns are written.
        if (!conn.hasColumn(m_table, fields.at(i)))
            return true;
        sets << db::quoteName(fields.at(i)) + QStringLiteral(" = :v%1").arg(i);
        names << db::quoteName(fields.at(i));
        marks << QStringLiteral(":v%1").arg(i);
        q.setParam(QStringLiteral("v%1").arg(i), m_rows->value(row, i));
    }
    const bool isNew = m_loaded[row].isEmpty();
    if (isNew) {
        q.setSql(QStringLiteral("INSERT INTO ") + db::quoteName(m_table) + QStringLiteral(" (") +
                 names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                 QLatin1Char(')'));
    } else {
        // New values are bound as :vN and old ones as :oN, since this statement needs both for
        // each field.
        q.setSql(QStringLiteral("UPDATE ") + db::quoteName(m_table) + QStringLiteral(" SET ") +
                 sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ") + firstMatch(m_table, fields));
        for (int i = 0; i < fields.size(); ++i)
            q.setParam(QStringLiteral("o%1").arg(i), m_loaded[row].value(i));
    }
    try {
        q.ExecSQL();
    } catch (const db::Error& e) {
        // The row stays in the grid as edited.
        m_pendingRow = row;
        showError(e);
        return false;
    }
    // From here on the record is found by what was just written; with the earlier values the next
    // update would look for a row that no longer reads so. For a new row this also fills the empty
    // entry, which turns its next write into an UPDATE.
    QVariantList now;
    for (int i = 0; i < fields.size(); ++i)
        now << m_rows->value(row, i);
    m_loaded[row] = now;
    return true;
}

void CatalogGridForm::ToolButton1Click() {
    // If the pending row cannot be written, no row is added and that row stays pending.
    if (!post())
        return;
    QVariantList blank;
    for (int i = 0; i < m_rows->fieldNames().size(); ++i)
        blank << QString();
    m_loading = true;
    const int row = m_rows->appendRow(blank);
    // The empty entry, unlike the blank values in the grid, is what makes post() insert this row.
    m_loaded.emplace_back();
    m_loading = false;
    m_rows->setCurrentRow(row);
    // A new row is written by 保存 or when the user moves on, even if left blank.
    m_pendingRow = row;
}

void CatalogGridForm::ToolButton2Click() {
    const int shown = DBGridEh1->currentRow();
    if (shown < 0 || m_rows->rowCount() == 0)
        return;
    // The grid's row number is turned into the row source's, by which m_loaded and m_pendingRow
    // count.
    const int row = DBGridEh1->sourceRow(shown);
    // Unsaved edits of the row to be deleted are dropped. A different pending row is written
    // first, and if that fails nothing is deleted.
    if (row == m_pendingRow)
        m_pendingRow = -1;
    else if (!post())
        return;
    const QVariantList loaded = m_loaded[row];
    // A row that was never inserted has no record to delete and only leaves the grid. For others
    // the values held in m_loaded are searched for, as the grid may show edits the table does not
    // have.
    if (!loaded.isEmpty()) {
        const QStringList fields = m_rows->fieldNames();
        db::Query q(&LoginState::current()->connection());
        q.setSql(QStringLiteral("DELETE FROM ") + db::quoteName(m_table) + QStringLiteral(" WHERE ID = ") +
                 firstMatch(m_table, fields));
        for (int i = 0; i < fields.size(); ++i)
            q.setParam(QStringLiteral("o%1").arg(i), loaded.value(i));
        try {
            q.ExecSQL();
        } catch (const db::Error& e) {
            showError(e);
            return;
        }
    }
    if (m_pendingRow > row)
        --m_pendingRow;
    // Row and entry go from the same index: with 3 removed, the former 4 is 3 in both lists.
    m_loading = true;
    m_rows->removeRow(row);
    m_loading = false;
    m_loaded.erase(m_loaded.begin() + row);
}

void CatalogGridForm::ToolButton3Click() {
    // The result is not needed: after a failure the message was shown and the row is still
    // pending, so another click tries again.
    post();
}

void CatalogGridForm::ToolButton4Click() {
    // An edit still pending is dropped and not written, as load() resets m_pendingRow and reads
    // the rows anew.
    ADOQuery1->Close();
    load();
}

void CatalogGridForm::ToolButton5Click() {
    close();
}

void CatalogGridForm::FormClose() {
    // Closing moves to no other row, so the last edit has to be written here.
    post();
    ADOQuery1->Close();
}
