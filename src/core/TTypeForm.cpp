/*
 * Lists, edits, adds and deletes the drop-down values stored in 属性设置表 for one category, Leibie,
 * which must be set before the window loads. The grid works on m_rows, an in-memory copy that
 * reload() fills from the table. An edit in the grid reaches the table later: m_pendingRow
 * remembers the edited row and PostEdit writes it when the user moves to another row, or before a
 * reload, an addition, a deletion or the closing. Additions and deletions go straight to the table
 * and then reload the copy.
 */
#include "core/TTypeForm.h"

#include "core/LoginState.h"
#include "core/database/ColumnTypes.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using db::showError;
} // namespace

TTypeForm::TTypeForm() {
    setObjectName(QStringLiteral("TypeForm"));
    setWindowTitle(QStringLiteral("下拉选项设定"));
    setWindowFlags(Qt::Dialog);
    setEscapeCloses();

    Panel2 = new QLabel(QStringLiteral(" 提示："), this);
    QFont f = Panel2->font();
    f.setBold(true);
    Panel2->setFont(f);
    Label1 = new QLabel(QStringLiteral("可双击下拉值直接编辑"), this);

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // Column 0 holds the key and column 1 the text; PostEdit and FlatButton1Click read them by
    // these numbers. The grid shows only 下拉值, so the key cannot be edited there.
    m_rows = new TableRowSource({QStringLiteral("编号"), QStringLiteral("下拉值")}, this);
    m_rows->setEditable(true);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(m_rows);
    DBGridEh1->setColumns({GridColumn::make(QStringLiteral("下拉值"), 200)});
    DBGridEh1->setAutoFitColWidths(true);
    DBGridEh1->setReadOnly(false);
    // At most one row is pending, and -1 means none. With row 2 pending, an edit in row 5 first
    // writes row 2 and then makes row 5 the pending one.
    connect(m_rows, &RowSource::valuesChanged, this, [this](int row, int) {
        if (m_pendingRow >= 0 && m_pendingRow != row)
            PostEdit();
        m_pendingRow = row;
    });
    // Leaving the edited row is what saves it; moving within the same row writes nothing.
    connect(m_rows, &RowSource::currentChanged, this, [this](int row) {
        if (m_pendingRow >= 0 && m_pendingRow != row)
            PostEdit();
    });

    FlatEdit6 = new QLineEdit(this);
    FlatEdit6->setObjectName(QStringLiteral("FlatEdit6"));
    FlatButton7 = new QPushButton(QStringLiteral("添  加"), this);
    FlatButton1 = new QPushButton(QStringLiteral("删  除"), this);
    connect(FlatEdit6, &QLineEdit::returnPressed, this, [this] { FlatButton7Click(); });
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });

    auto* add = new QHBoxLayout;
    add->addWidget(new QLabel(QStringLiteral("添加:"), this));
    add->addWidget(FlatEdit6);
    add->addWidget(FlatButton7);
    add->addWidget(FlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addWidget(Label1);
    layout->addWidget(DBGridEh1);
    layout->addLayout(add);
    resize(360, 420);
}

void TTypeForm::reload() {
    // Must come before the rows are cleared, or an edit not yet written would be lost.
    PostEdit();
    ADOQuery1->setConnection(&LoginState::current()->connection());
    m_rows->setFieldKinds(ColumnTypes::fieldKinds(LoginState::current()->connection(), QStringLiteral("属性设置表"),
                                                  {QStringLiteral("下拉值")}));
    ADOQuery1->Close();
    ADOQuery1->clearSql();
    ADOQuery1->clearParams();
    // In the order the values were added.
    ADOQuery1->setSql(QStringLiteral("SELECT * FROM \"属性设置表\" WHERE \"类别\" = :str1 ORDER BY \"编号\""));
    ADOQuery1->setParam(QStringLiteral("str1"), Leibie);
    // Cleared before the query is opened, so if opening fails the grid is empty and does not show
    // the previous category's values under the new title.
    m_rows->clear();
    try {
        ADOQuery1->Open();
        for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
            m_rows->appendRow({ADOQuery1->value(QStringLiteral("编号")), ADOQuery1->value(QStringLiteral("下拉值"))});
    } catch (const db::Error& e) {
        showError(e);
    }
    // Row numbers from before the refill no longer point to the same values, so nothing may stay
    // pending.
    m_pendingRow = -1;
    // The add and delete log entries reuse this title: for the category "单位" they contain
    // "[单位]下拉选项设定".
    Panel2->setText(QLatin1Char('[') + Leibie + QStringLiteral("]下拉选项设定"));
}

void TTypeForm::FormShow() {
    reload();
    // Typing goes into the add box, never into a value of the grid.
    FlatEdit6->setFocus();
}

// Rereads the table so that rows changed elsewhere show up. An unfinished edit is written first by
// reload(), and the focus is left where it is.
void TTypeForm::FormActivate() {
    reload();
}

void TTypeForm::FormClose() {
    // The last edited row has no later row change to save it, so it is written here.
    PostEdit();
    ADOQuery1->Close();
}

void TTypeForm::PostEdit() {
    const int row = m_pendingRow;
    // Reset before the UPDATE, so a failed write is reported once and not tried again by the next
    // caller. The typed text then stays in the grid only until the next reload.
    m_pendingRow = -1;
    if (row < 0 || row >= m_rows->rowCount())
        return;
    try {
        db::Query q(&LoginState::current()->connection());
        q.setSql(QStringLiteral("UPDATE \"属性设置表\" SET \"下拉值\" = :str1 WHERE \"编号\" = :str2"));
        q.setParam(QStringLiteral("str1"), m_rows->value(row, 1).toString());
        // The key finds the row, so the update still hits the right record when two values have
        // the same text.
        q.setParam(QStringLiteral("str2"), m_rows->value(row, 0));
        q.ExecSQL();
    } catch (const db::Error& e) {
        showError(e);
    }
}

void TTypeForm::FlatButton7Click() {
    PostEdit();
    LoginState* f = LoginState::current();
    // Copied first because the box is emptied before the log entry is written. If the INSERT
    // fails, the box keeps its text for another try.
    const QString text = FlatEdit6->text();
    try {
        db::Query q(&f->connection());
        q.setSql(QStringLiteral("INSERT INTO \"属性设置表\" (\"类别\", \"下拉值\") VALUES (:str1, :str2)"));
        q.setParam(QStringLiteral("str1"), Leibie);
        q.setParam(QStringLiteral("str2"), text);
        q.ExecSQL();
        // Added: the box is emptied, so the same value is not added twice by mistake.
        FlatEdit6->clear();
        f->AddLog(QStringLiteral("添加") + Panel2->text() + QStringLiteral("，下拉值：") + text);
    } catch (const db::Error& e) {
        showError(e);
    }
    // The INSERT supplies no 编号, so the new row's key is known only after reading the table again;
    // later edits and deletions need it.
    reload();
}

void TTypeForm::FlatButton1Click() {
    PostEdit();
    const int shown = DBGridEh1->currentRow();
    if (shown < 0 || m_rows->rowCount() == 0)
        return;
    // currentRow counts the rows as the grid shows them, while m_rows has its own numbering.
    // Without this conversion a different value could be deleted.
    const int row = DBGridEh1->sourceRow(shown);
    LoginState* f = LoginState::current();
    try {
        f->AddLog(QStringLiteral("删除") + Panel2->text() + QStringLiteral("，下拉值：") +
                  m_rows->value(row, 1).toString());
        db::Query q(&f->connection());
        q.setSql(QStringLiteral("DELETE FROM \"属性设置表\" WHERE \"编号\" = :str1"));
        // Deleting by key leaves another row with the same text in place.
        q.setParam(QStringLiteral("str1"), m_rows->value(row, 0));
        q.ExecSQL();
    } catch (const db::Error& e) {
        showError(e);
    }
    // Runs after a failure too, so the grid again shows what the table holds.
    reload();
}
