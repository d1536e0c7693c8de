/*
 * Provides the common window of the opening editors: an editable grid with toolbar, context menu,
 * hints and row count, shaped by a Design that names the table, the columns and the texts. The
 * constructor builds the widgets without reading the table; FormShow then binds the table and
 * opens it. Edits pass from the cell editor into the current row and from there by post into the
 * database, which is why the buttons that act on rows commit the cell editor first. Before a row
 * is posted, fillIn gets the chance to complete it.
 */
#include "money/OpeningEditor.h"

#include "core/LoginState.h"
#include "core/database/Backup.h"
#include "core/database/ColumnTypes.h"
#include "money/OpeningBalances.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridEditing.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kRequired(222, 235, 250);

} // namespace

OpeningEditor::OpeningEditor(const Design& design) : m_design(design) {
    setObjectName(QString::fromLatin1(design.objectName));
    setWindowTitle(QString::fromUtf8(design.caption));

    ADOQuery1 = new EditableTable(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(ADOQuery1);
    std::vector<GridColumn> columns;
    for (const Column& c : design.columns) {
        GridColumn g = GridColumn::make(QString::fromUtf8(c.field), c.width);
        g.editor = c.editor;
        if (c.required)
            g.color = kRequired;
        // totalField and sumField are optional; a null one simply leaves the grid without that
        // footer.
        if (design.totalField && qstrcmp(c.field, design.totalField) == 0) {
            g.footer = GridColumn::Footer::Text;
            g.footerText = QStringLiteral("合计：");
        }
        if (design.sumField && qstrcmp(c.field, design.sumField) == 0)
            g.footer = GridColumn::Footer::Sum;
        columns.push_back(g);
    }
    DBGridEh1->setColumns(columns);
    DBGridEh1->setToolTip(QString::fromUtf8(design.gridHint));
    Editing = new GridEditing(DBGridEh1, ADOQuery1);
    // Runs before a row is posted, so values that fillIn supplies are stored with the same write.
    ADOQuery1->beforePost = [this](EditableTable&, int row) { fillIn(row); };

    ToolBar1 = new QToolBar(this);
    // Binds a member function to a button, so the five standard buttons differ only in name, text
    // and handler.
    auto tool = [this](const char* name, const char* text, void (OpeningEditor::*handler)()) {
        return addToolButton(ToolBar1, name, text, [this, handler] { (this->*handler)(); });
    };
    ToolButton1 = tool("ToolButton1", "新增", &OpeningEditor::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", "删除", &OpeningEditor::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", "清空", &OpeningEditor::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", "保存", &OpeningEditor::ToolButton4Click);
    ToolButton5 = tool("ToolButton5", "刷新", &OpeningEditor::ToolButton5Click);
    // Null for a design without ownButton, so code that uses ToolButton6 has to test it first.
    ToolButton6 = design.ownButton
                      ? addToolButton(ToolBar1, "ToolButton6", design.ownButton, [this] { ToolButton6Click(); })
                      : nullptr;
    CheckBox1 = new QCheckBox(QStringLiteral("新增时自动复制最后一行数据到新增的行"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(CheckBox1);
    RecordCount = new QLabel(this);
    RecordCount->setObjectName(QStringLiteral("RecordCount"));
    // The count label has one place: the toolbar here, or the status bar further down when
    // countOnToolbar is false.
    if (design.countOnToolbar) {
        ToolBar1->addSeparator();
        ToolBar1->addWidget(RecordCount);
    }

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("复制数据(&C)"), this, [this] { N1Click(); });
    N2 = PopupMenu1->addAction(QStringLiteral("粘贴数据(&V)"), this, [this] { N2Click(); });
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(QStringLiteral("查找(&F)"), this, [this] { N3Click(); });
    // Has no handler; choosing it just closes the menu.
    N4 = PopupMenu1->addAction(QStringLiteral("取消."));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the view itself would shift the menu by the size of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });

    Tips = new QLabel(design.tips.join(u'\n'), this);
    Tips->setObjectName(QStringLiteral("Tips"));
    Tips->setWordWrap(true);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    if (!design.countOnToolbar)
        StatusBar1->addWidget(RecordCount);
    if (design.statusText)
        StatusBar1->addWidget(new QLabel(QString::fromUtf8(design.statusText), this), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(Tips);
    layout->addWidget(StatusBar1);
    resize(960, 560);

    connect(ADOQuery1, &RowSource::reset, this, &OpeningEditor::updateCount);
    connect(ADOQuery1, &RowSource::valuesChanged, this, &OpeningEditor::updateCount);
    // No signal has arrived yet, so the label gets its first text from this direct call.
    updateCount();
}

LoginState& OpeningEditor::main() {
    // Dereferenced without a test: the login state must exist before an editor uses it.
    return *LoginState::current();
}

db::Query& OpeningEditor::scratch() {
    // This is the login state's shared query, not one owned by the editor, so a result opened on
    // it should be read and closed before other code runs.
    return *main().TEMPADO;
}

int OpeningEditor::columnOf(const QString& field) const {
    return DBGridEh1->columnByField(field);
}

void OpeningEditor::updateCount() {
    RecordCount->setText(QString::fromUtf8(m_design.countText) + QString::number(ADOQuery1->rowCount()));
}

void OpeningEditor::FormShow() {
    const QString table = QString::fromUtf8(m_design.table);
    QStringList names;
    for (const Column& c : m_design.columns)
        names << QString::fromUtf8(c.field);
    // Hidden fields are loaded with the row and can be read and written by name, but they get no
    // grid column.
    names << m_design.hiddenFields;
    QStringList required;
    for (const Column& c : m_design.columns)
        if (c.required)
            required << QString::fromUtf8(c.field);
    try {
        db::Connection& c = main().connection();
        // Table, required fields and unique rule are all set before open. afterOpen stands inside
        // the try as well, so a db::Error from it is shown like one from opening.
        ADOQuery1->setTable(&c, table, QStringLiteral("ID"), ColumnTypes::fieldKinds(c, table, names));
        ADOQuery1->setRequired(required, QString::fromUtf8(m_design.gridHint));
        ADOQuery1->setUnique(m_design.unique);
        ADOQuery1->open();
        afterOpen();
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

void OpeningEditor::fillBlank(int row, const QString& field, const QVariant& value) {
    // Fills gaps only; a value the user has typed is left alone.
    if (ADOQuery1->isBlank(row, field))
        ADOQuery1->put(row, field, value);
}

void OpeningEditor::ToolButton1Click() {
    // The pending row is finished first. If it cannot be posted, no new row is added and the user
    // stays with the unfinished one.
    Editing->commitEditor();
    if (!ADOQuery1->isActive() || !ADOQuery1->post())
        return;
    // Values are taken from the current row before the insert, because afterwards index 0 is the
    // new row. The list stays empty when the table has no rows, and otherwise follows the order of
    // copyColumns, so both can be walked with one index.
    QVariantList copied;
    if (ADOQuery1->rowCount() > 0)
        for (const QString& f : m_design.copyColumns) {
            QVariant v = ADOQuery1->get(ADOQuery1->currentRow(), f);
            // Columns named in copyZeroWhenEmpty turn an empty cell into 0 in the copy; other
            // empty cells are copied as empty.
            if (v.isNull() && m_design.copyZeroWhenEmpty.contains(f))
                v = 0;
            copied << v;
        }
    if (!ADOQuery1->insert(0))
        return;
    try {
        newRowDefaults(0);
    } catch (const db::Error& e) {
        db::showError(e);
    }
    // Comes after newRowDefaults so that copied values win over the defaults. It also runs when
    // the defaults failed, since the new row is already there.
    if (CheckBox1->isChecked() && !copied.isEmpty())
        for (int i = 0; i < m_design.copyColumns.size(); ++i)
            ADOQuery1->put(0, m_design.copyColumns[i], copied[i]);
    DBGridEh1->view()->setFocus();
}

void OpeningEditor::ToolButton2Click() {
    Editing->commitEditor();
    ADOQuery1->deleteCurrent();
}

void OpeningEditor::ToolButton3Click() {
    Editing->commitEditor();
    if (!Prompt::current().question(QString::fromUtf8(m_design.clearQuestion), QStringLiteral("提示"),
                                    Prompt::Icon::Question))
        return;
    // Unposted changes are dropped before the rows they belong to are deleted.
    ADOQuery1->cancel();
    // The backup has to succeed before anything is deleted; otherwise the table stays untouched.
    if (!Backup::beforeChange()) {
        Prompt::current().message(QStringLiteral("备份数据库失败，清空操作已取消。"), {}, Prompt::Icon::Error);
        return;
    }
    try {
        // The transaction joins the deletion of the rows with the reset of the counter, so neither
        // takes effect without the other.
        db::Transaction::run(&main().connection(), [&] {
            OpeningBalances::emptyTable(scratch(), QString::fromUtf8(m_design.table), m_design.resetCounter);
        });
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    // Rereads the table so that the grid shows it empty; skipped after an error, when the rows are
    // still there.
    ToolButton5Click();
}

void OpeningEditor::ToolButton4Click() {
    Editing->post();
}

void OpeningEditor::ToolButton5Click() {
    Editing->commitEditor();
    try {
        ADOQuery1->refresh();
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

void OpeningEditor::N1Click() {
    Editing->copy();
}

void OpeningEditor::N2Click() {
    Editing->pasteClipboard();
}

void OpeningEditor::N3Click() {
    DBGridEh1->showFindDialog();
}

bool OpeningEditor::FormCloseQuery() {
    // The result of the post is the answer to the close request, so a row that cannot be saved
    // keeps the window open instead of being lost.
    return Editing->post();
}
