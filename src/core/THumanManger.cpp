/*
 * Keeps an editable in-memory copy of the staff table in a grid and writes it back one row at a
 * time. A cell change marks its row in m_pendingRow; leaving that row, closing the window or
 * pressing a button other than 删除 sends it through PostEdit, which calls writeRow and then reload,
 * so the grid is refilled from the database after an attempted write. A row whose ID is null
 * exists only in the grid and gets inserted; a row with an ID gets updated. Since reload replaces
 * the rows, a row index taken before PostEdit cannot be relied on after it.
 */
#include "core/THumanManger.h"

#include "core/LocalSettings.h"
#include "core/RightsTree.h"
#include "core/TForm1.h"
#include "core/database/ColumnTypes.h"
#include "core/frames/GridRoutines.h"
#include "core/routines/Md5.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/grid/TableRowSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using db::showError;

// The grid's columns in order; the row source holds ID before them.
const char* const kColumns[] = {"工号", "姓名",     "部门", "职位",     "性别", "出生日期",
                                "住址", "联系方式", "学历", "证件号码", "工资", "可登录"};

QStringList columns() {
    QStringList names;
    for (const char* c : kColumns)
        names << QString::fromUtf8(c);
    return names;
}

// Runs on TForm1's shared TEMPADO query, so the statement and parameters of an earlier use are
// closed and cleared first, and the result is closed again before returning. A category without
// rows gives an empty list. A database error is left to the caller; FormShow catches it.
QStringList optionList(TForm1& f, const QString& list) {
    QStringList values;
    f.TEMPADO->Close();
    f.TEMPADO->clearSql();
    f.TEMPADO->clearParams();
    f.TEMPADO->setSql(QStringLiteral("SELECT \"下拉值\" FROM \"属性设置表\" WHERE \"类别\" = :str1 ORDER BY \"编号\""));
    f.TEMPADO->setParam(QStringLiteral("str1"), list);
    f.TEMPADO->Open();
    for (f.TEMPADO->First(); !f.TEMPADO->Eof(); f.TEMPADO->Next())
        values << f.TEMPADO->asString(QStringLiteral("下拉值"));
    f.TEMPADO->Close();
    return values;
}
} // namespace

THumanManger::THumanManger() {
    setObjectName(QStringLiteral("HumanManger"));
    setWindowTitle(QStringLiteral("人员资料管理"));

    // ID stands in front of the grid's columns, so a field index in Rows is one higher than the
    // grid's: 工号 is column 0 in the grid and field 1 here. The click handlers rely on the ID being
    // field 0.
    Rows = new TableRowSource(QStringList{QStringLiteral("ID")} + columns(), this);
    Rows->setEditable(true);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(Rows);
    std::vector<GridColumn> cols;
    for (const char* name : kColumns) {
        GridColumn c;
        c.fieldName = QString::fromUtf8(name);
        c.width = 80;
        cols.push_back(c);
    }
    // The indexes count in kColumns: 0 is 工号, 2 部门, 3 职位, 4 性别, 10 工资 and 11 可登录. Inserting or
    // reordering a name there means changing them here, and also the 2 and 3 passed to setPickList
    // in FormShow.
    cols[0].footer = GridColumn::Footer::Text;
    cols[0].footerText = QStringLiteral("合计：");
    cols[10].footer = GridColumn::Footer::Sum;
    cols[11].checkBox = true;
    // 部门 and 职位 offer their option lists (read at show) and take a typed text; 性别 is one of two.
    cols[2].editor = cols[3].editor = GridColumn::Editor::pickList();
    cols[4].editor = GridColumn::Editor::pickList({QStringLiteral("男"), QStringLiteral("女")}, true);
    DBGridEh1->setColumns(cols);
    DBGridEh1->setReadOnly(false);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);
    // There is one slot for a pending row, so an older one is posted before the changed row takes
    // its place.
    connect(Rows, &RowSource::valuesChanged, this, [this](int row, int) {
        if (m_pendingRow >= 0 && m_pendingRow != row)
            PostEdit();
        m_pendingRow = row;
    });
    // Leaving an edited row writes it: with row 2 pending, a move to row 3 posts row 2, while
    // moving between cells of row 2 posts nothing.
    connect(Rows, &RowSource::currentChanged, this, [this](int row) {
        if (m_pendingRow >= 0 && m_pendingRow != row)
            PostEdit();
    });

    auto button = [this](const char* name, const char* caption, void (THumanManger::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    ToolButton3 = button("ToolButton3", "新增", &THumanManger::ToolButton3Click);
    ToolButton4 = button("ToolButton4", "保存", &THumanManger::ToolButton4Click);
    ToolButton5 = button("ToolButton5", "刷新", &THumanManger::ToolButton5Click);
    ToolButton6 = button("ToolButton6", "删除", &THumanManger::ToolButton6Click);
    ToolButton7 = button("ToolButton7", "重置密码", &THumanManger::ToolButton7Click);
    ToolButton8 = button("ToolButton8", "权限设置", &THumanManger::ToolButton8Click);
    ToolButton9 = button("ToolButton9", "导出", &THumanManger::ToolButton9Click);
    ToolButton10 = button("ToolButton10", "打印预览", &THumanManger::ToolButton10Click);
    Label1 = new QLabel(QStringLiteral("记录总数：0"), this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(
        QStringLiteral("提示：[可登录]意思是软件登录时可以选择，请务必保留最高权限用户的[可登录]为已选中状态。"));

    auto* top = new QHBoxLayout;
    for (QPushButton* b :
         {ToolButton3, ToolButton4, ToolButton5, ToolButton6, ToolButton7, ToolButton8, ToolButton9, ToolButton10})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(Label1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);
    resize(900, 480);
}

// The grid reports a shown position, which sourceRow turns into an index into Rows, where the
// handlers read their values. An empty Rows gives -1 whatever the grid reports.
int THumanManger::currentRow() const {
    const int shown = DBGridEh1->currentRow();
    return shown < 0 || Rows->rowCount() == 0 ? -1 : DBGridEh1->sourceRow(shown);
}

// Drops whatever was typed but not written. The pending mark is cleared before the refill, so that
// a row change signalled by clear finds nothing to post, and again at the end in case the refill
// itself marked a row.
void THumanManger::reload() {
    m_pendingRow = -1;
    const int was = Rows->rowCount() > 0 ? Rows->currentRow() : 0;
    Rows->clear();
    try {
        db::Query q(&Forms::get<TForm1>()->connection());
        q.setSql(QStringLiteral("SELECT * FROM \"员工资料表\" ORDER BY \"ID\""));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QVariantList values;
            // Values are picked by name in the order of Rows' fields, so the column order of the
            // table does not matter and columns such as 权限 are left out.
            for (const QString& field : Rows->fieldNames())
                values << q.value(field);
            Rows->appendRow(values);
        }
    } catch (const db::Error& e) {
        // Rows read before the error stay in the grid and are counted in the label.
        showError(e);
    }
    // Keeps the position, not the person: with the last of 10 rows current (index 9) and one row
    // deleted, qMin(9, 8) selects the new last row.
    if (Rows->rowCount() > 0)
        Rows->setCurrentRow(qMin(was, Rows->rowCount() - 1));
    m_pendingRow = -1;
    Label1->setText(QStringLiteral("记录总数：") + QString::number(Rows->rowCount()));
}

void THumanManger::FormShow() {
    TForm1* f = Forms::get<TForm1>();
    // A value 出生日期 or 工资 cannot hold is refused in its cell; a date is kept canonical.
    Rows->setFieldKinds(ColumnTypes::fieldKinds(f->connection(), QStringLiteral("员工资料表"), columns()));
    try {
        DBGridEh1->setPickList(2, optionList(*f, QStringLiteral("部门")));
        DBGridEh1->setPickList(3, optionList(*f, QStringLiteral("职位")));
    } catch (const db::Error& e) {
        showError(e);
    }
    // Stands outside the try, so the staff rows are loaded even when the option lists could not be
    // read.
    reload();
}

// The row edited last may never have been left, so no row change has posted it yet.
void THumanManger::FormClose() {
    PostEdit();
}

bool THumanManger::PostEdit() {
    // The mark is taken and cleared before anything else, so that a row change signalled during
    // the write does not post the same row a second time.
    const int row = m_pendingRow;
    m_pendingRow = -1;
    // Nothing pending counts as success, so callers that test the result go on.
    if (row < 0 || row >= Rows->rowCount())
        return true;
    // Staff are known by 姓名 (login, rights): a row without one is not written. It stays
    // in the grid as typed and still to be written, so that the user can fill the name in.
    if (Rows->value(row, Rows->fieldIndex(QStringLiteral("姓名"))).toString().trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("姓名不能为空!"));
        m_pendingRow = row;
        return false;
    }
    const bool ok = writeRow(row);
    // Runs after a failed write too, which puts the stored values back in the grid. An inserted
    // row comes back with its ID, so the next edit updates it instead of inserting it again.
    reload();
    return ok;
}

// Writes all grid columns in one statement, whichever cell changed. They are bound as p1 to p12 in
// kColumns order, numbers that the INSERT and the UPDATE share; a null ID selects the INSERT.
bool THumanManger::writeRow(int row) {
    auto field = [this](const char* name) { return Rows->fieldIndex(QString::fromUtf8(name)); };
    const QVariant id = Rows->value(row, field("ID"));
    bool canLogin = Rows->value(row, field("可登录")).toLongLong() != 0;
    // Clearing the tick on ID 1 does not stop the write: the rest of the row is saved with 可登录
    // forced back to true.
    if (!id.isNull() && id.toLongLong() == 1 && !canLogin) {
        Prompt::current().message(QStringLiteral("管理员的[可登录]状态不能更改。"));
        canLogin = true;
    }
    TForm1* f = Forms::get<TForm1>();
    db::Query q(&f->connection());
    QStringList names;
    int n = 0;
    for (const char* c : kColumns) {
        const QString name = QString::fromUtf8(c);
        const QString p = QStringLiteral("p%1").arg(++n);
        names << name;
        const QVariant v = Rows->value(row, field(c));
        // Trimmed like the check in PostEdit, so " A " is stored as "A".
        if (name == QStringLiteral("姓名"))
            q.setParam(p, v.toString().trimmed());
        else if (name == QStringLiteral("可登录"))
            q.setFlag(p, canLogin);
        else
            q.setParam(p, v);
    }
    // Three parallel lists, numbered like the parameters above: for 工号 they hold the quoted name,
    // :p1, and the quoted name followed by = :p1.
    QStringList quoted, marks, sets;
    for (int i = 0; i < names.size(); ++i) {
        quoted << db::quoteName(names[i]);
        marks << QStringLiteral(":p%1").arg(i + 1);
        sets << db::quoteName(names[i]) + QStringLiteral(" = :p%1").arg(i + 1);
    }
    if (id.isNull()) {
        // A new staff member holds no right until the rights window gives some.
        q.setSql(QStringLiteral("INSERT INTO \"员工资料表\" (%1, \"权限\") VALUES (%2, :rights)")
                     .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        q.setParam(QStringLiteral("rights"), RightsTree::noRights());
    } else {
        q.setSql(
            QStringLiteral("UPDATE \"员工资料表\" SET %1 WHERE \"ID\" = :id").arg(sets.join(QStringLiteral(", "))));
        q.setParam(QStringLiteral("id"), id);
    }
    try {
        q.ExecSQL();
    } catch (const db::Error& e) {
        showError(e);
        // PostEdit passes this on, which keeps 新增 and 重置密码 from going further.
        return false;
    }
    return true;
}

void THumanManger::ToolButton3Click() {
    if (!PostEdit())
        return;
    // The ID stays null, which is what later makes writeRow insert the row. 可登录 starts at 0, so
    // login has to be ticked on purpose.
    QVariantList values;
    for (int i = 0; i < Rows->fieldNames().size(); ++i)
        values << QVariant();
    values[Rows->fieldIndex(QStringLiteral("可登录"))] = qlonglong(0);
    const int row = Rows->appendRow(values);
    Rows->setCurrentRow(row);
    DBGridEh1->view()->setFocus(); // typing goes into the new row
    m_pendingRow = -1;             // written once the user has filled something in
    Label1->setText(QStringLiteral("记录总数：") + QString::number(Rows->rowCount()));
}

void THumanManger::ToolButton4Click() {
    // A new row nothing was typed into is saved as well, so that the user hears why it is not written.
    const int row = currentRow();
    // A row that is already pending takes precedence over the current one.
    if (m_pendingRow < 0 && row >= 0 && Rows->value(row, 0).isNull())
        m_pendingRow = row;
    PostEdit();
}

void THumanManger::ToolButton5Click() {
    // PostEdit reloads only when it attempted a write, so the reload below covers the case with
    // nothing pending. It also discards a row refused for its empty name.
    PostEdit();
    reload();
}

// Does not post first, so a row typed without a name can be removed without being held up by the
// name check.
void THumanManger::ToolButton6Click() {
    const int row = currentRow();
    if (row < 0)
        return;
    const QString name = Rows->value(row, Rows->fieldIndex(QStringLiteral("姓名"))).toString();
    const QVariant id = Rows->value(row, 0);
    if (!Prompt::current().question(QStringLiteral("确认要删除[") + name + QStringLiteral("]吗？"),
                                    QStringLiteral("提示")))
        return;
    if (!id.isNull() && id.toLongLong() == 1) {
        Prompt::current().message(QStringLiteral("抱歉，第一个是系统保留用户，不能删除！"));
        return;
    }
    // The table has no record of this row; reading it again makes the row disappear.
    if (id.isNull()) { // a row not written yet
        m_pendingRow = -1;
        reload();
        return;
    }
    TForm1* f = Forms::get<TForm1>();
    try {
        f->AddLog(QStringLiteral("删除员工资料，姓名：") + name);
        db::Query q(&f->connection());
        q.setSql(QStringLiteral("DELETE FROM \"员工资料表\" WHERE \"ID\" = :str1"));
        q.setParam(QStringLiteral("str1"), id);
        q.ExecSQL();
    } catch (const db::Error& e) {
        showError(e);
    }
    m_pendingRow = -1;
    reload();
}

void THumanManger::ToolButton7Click() {
    // Posting comes first because it may refill Rows; the index, name and number below are then
    // read from the new rows.
    if (!PostEdit())
        return;
    const int row = currentRow();
    // A row just added and left untouched gets this far, since PostEdit had nothing to refuse, but
    // there is no record to update yet.
    if (row < 0 || Rows->value(row, 0).isNull())
        return;
    const QString name = Rows->value(row, Rows->fieldIndex(QStringLiteral("姓名"))).toString();
    const QString number = Rows->value(row, Rows->fieldIndex(QStringLiteral("工号"))).toString();
    const QString password = LocalSettings::load().defaultLoginPassword;
    if (!Prompt::current().question(QStringLiteral("确认将[") + name + QStringLiteral("]的密码重置为[") + password +
                                        QStringLiteral("]吗？"),
                                    QStringLiteral("提示")))
        return;
    TForm1* f = Forms::get<TForm1>();
    try {
        db::Query q(&f->connection());
        q.setSql(QStringLiteral("UPDATE \"员工资料表\" SET \"密码\" = :str1 WHERE \"ID\" = :str2"));
        q.setParam(QStringLiteral("str1"), Md5Hex(password));
        q.setParam(QStringLiteral("str2"), Rows->value(row, 0));
        q.ExecSQL();
        // A failed UPDATE jumps to the handler, so neither this entry nor the closing message
        // appears.
        f->AddLog(QStringLiteral("重置员工密码，工号：") + number);
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    Prompt::current().message(QStringLiteral("操作完毕!"));
}

void THumanManger::ToolButton8Click() {
    // A staff member just typed in has to be in the table before control passes to TForm1.
    PostEdit();
    Forms::get<TForm1>()->FlatButton15Click();
}

void THumanManger::ToolButton9Click() {
    // After a successful write the grid holds values read back from the table, and those are what
    // gets exported.
    PostEdit();
    GridRoutines::ExportGrid(*DBGridEh1, QStringLiteral("员工资料"));
}

void THumanManger::ToolButton10Click() {
    PostEdit();
    PrintDBGridEh1->setListPreviewSettings(QStringLiteral("人 员 资 料 明 细"));
    PrintDBGridEh1->Preview();
}
