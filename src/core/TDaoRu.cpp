#include "core/TDaoRu.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TShowSQLTable.h"
#include "core/database/ImportValues.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/TableRowSource.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const QString kNoSheet = QStringLiteral("请选择EXCEL");
const QString kStaff = QStringLiteral("员工资料表");

using db::showError;

// The message the import ends with, shown once its progress dialog is gone.
std::function<void()> message(const QString& text) {
    return [text] { Prompt::current().message(text); };
}

std::function<void()> rowError(int n, const QString& description) {
    return message(n == 1 ? QStringLiteral("首行有错误，错误描述：") + description
                          : QStringLiteral("第[%1]行有错误，导入中止，第[%1]行前的数据已导入。错误描述：").arg(n) +
                                description);
}

std::function<void()> noSheet(const QString& sheet) {
    return message(QStringLiteral("找不到[ ") + sheet + QStringLiteral(" ]表,请确认表名是否有误。"));
}
} // namespace

QStringList TDaoRu::targetTables() {
    return {QStringLiteral("供应商表"), QStringLiteral("库存表"),     QStringLiteral("商品表"),
            QStringLiteral("客户表"),   QStringLiteral("固定资产表"), kStaff};
}

TDaoRu::TDaoRu() {
    setObjectName(QStringLiteral("DaoRu"));
    setWindowTitle(QStringLiteral("通用EXCEL数据导入"));

    FlatComboBox6 = new QComboBox(this);
    FlatComboBox6->setObjectName(QStringLiteral("FlatComboBox6"));
    FlatComboBox6->addItems(targetTables());
    FlatComboBox1 = new QComboBox(this);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    FlatComboBox1->setEditable(true);
    FlatComboBox1->setEditText(kNoSheet);
    connect(FlatComboBox6, &QComboBox::activated, this, [this] { FlatComboBox6Exit(); });
    connect(FlatComboBox1, &QComboBox::activated, this, [this] { FlatComboBox1Exit(); });
    connect(FlatComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] { FlatComboBox1Exit(); });

    auto button = [this](const char* name, const char* caption, void (TDaoRu::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    FlatButton4 = button("FlatButton4", "选择EXCEL..", &TDaoRu::FlatButton4Click);
    FlatButton3 = button("FlatButton3", "显示表内容", &TDaoRu::FlatButton3Click);
    FlatButton6 = button("FlatButton6", "开始导入", &TDaoRu::FlatButton6Click);
    FlatButton1 = button("FlatButton1", "删除所选", &TDaoRu::FlatButton1Click);
    FlatButton2 = button("FlatButton2", "关  闭", &TDaoRu::FlatButton2Click);

    Mapping = new TableRowSource({QStringLiteral("导入字段"), QStringLiteral("duiying")}, this);
    Mapping->setEditable(true);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(Mapping);
    GridColumn target;
    target.fieldName = QStringLiteral("导入字段");
    target.width = 160;
    target.readOnly = true;
    target.footer = GridColumn::Footer::Text;
    target.footerText = QStringLiteral("合计：");
    GridColumn source;
    source.fieldName = QStringLiteral("duiying");
    source.title = QStringLiteral("源数据字段");
    source.width = 160;
    source.editor = GridColumn::Editor::pickList(); // the sheet's columns; a name may be typed
    DBGridEh1->setColumns({target, source});
    DBGridEh1->setReadOnly(false);

    auto* status = new QStatusBar(this);
    StatusPanels[0] = new QLabel(QStringLiteral("00000/00000"), status);
    StatusPanels[1] = new QLabel(QStringLiteral("提示：期初数据录入支持从EXCEL粘贴数据到软件。"), status);
    status->addWidget(StatusPanels[0]);
    status->addWidget(StatusPanels[1], 1);

    auto* top = new QHBoxLayout;
    top->addWidget(FlatButton6);
    top->addWidget(FlatButton1);
    top->addStretch();
    top->addWidget(FlatButton2);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("导入到此表："), this), 0, 0);
    form->addWidget(FlatComboBox6, 0, 1);
    form->addWidget(FlatButton3, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("源数据文件："), this), 1, 0);
    form->addWidget(FlatComboBox1, 1, 1);
    form->addWidget(FlatButton4, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(status);
    resize(520, 520);
}

void TDaoRu::rebuildMapping() {
    Mapping->clear();
    const QString table = FlatComboBox6->currentText();
    if (!targetTables().contains(table))
        return;
    LoginState* f = LoginState::current();
    try {
        f->connection().checkName(table);
        for (const db::ColumnInfo& c : f->connection().columns(table)) {
            if (c.name == QLatin1String("ID") || c.name == QStringLiteral("编号"))
                continue;
            // The import is guarded by a stock right only: no passwords or rights come in.
            if (table == kStaff && (c.name == QStringLiteral("密码") || c.name == QStringLiteral("权限")))
                continue;
            Mapping->appendRow({c.name, c.name});
        }
    } catch (const db::Error& e) {
        showError(e);
    }
}

void TDaoRu::FormShow() {
    rebuildMapping();
}

void TDaoRu::closeEvent(QCloseEvent* e) {
    if (m_running) { // no close in the middle of an import
        e->ignore();
        return;
    }
    TForm::closeEvent(e);
}

void TDaoRu::FlatComboBox6Exit() {
    if (m_running)
        return;
    rebuildMapping();
    FlatComboBox1Exit();
}

void TDaoRu::FlatComboBox1Exit() {
    const QString sheet = FlatComboBox1->currentText();
    if (sheet == kNoSheet || !Workbook.isOpen())
        return;
    XlsWorkbook::Sheet s;
    if (!Workbook.readSheet(sheet, s)) {
        noSheet(sheet)();
        return;
    }
    QStringList columns = s.columns;
    std::reverse(columns.begin(), columns.end());
    DBGridEh1->setPickList(1, columns);
}

bool TDaoRu::chooseWorkbook(const QString& path) {
    // A workbook that cannot be read, or holds no sheet of rows, leaves none chosen: the one
    // chosen before is let go too, so that "开始导入" cannot import it again in its place.
    XlsWorkbook chosen;
    if (!chosen.open(path) || chosen.sheetNames().isEmpty()) {
        Workbook.close();
        FileName.clear();
        FlatComboBox1->clear();
        FlatComboBox1->setEditText(kNoSheet);
        DBGridEh1->setPickList(1, {});
        return false;
    }
    Workbook = std::move(chosen);
    FileName = path;
    FlatComboBox1->clear();
    FlatComboBox1->addItems(Workbook.sheetNames());
    FlatComboBox1->setCurrentIndex(0);
    FlatComboBox1Exit();
    return true;
}

void TDaoRu::FlatButton4Click() {
    const QString path = Prompt::current().openFile(QStringLiteral("请选择一个将要导入的EXCEL文件"),
                                                    ProgramFolder::path(), QStringLiteral("EXCEL文件 (*.xls *.XLS)"));
    if (path.isEmpty())
        return;
    if (!chooseWorkbook(path))
        Prompt::current().message(QStringLiteral("无法读取EXCEL文件[") + path + QStringLiteral("]。"), {},
                                  Prompt::Icon::Error);
}

void TDaoRu::FlatButton3Click() {
    const QString table = FlatComboBox6->currentText();
    if (!targetTables().contains(table))
        return;
    auto* v = Forms::get<TShowSQLTable>();
    v->RzPanel1->setText(table);
    v->SqlText->Close();
    v->SqlText->clearParams();
    v->SqlText->setSql(QStringLiteral("SELECT * FROM ") + db::quoteName(table));
    v->SumCol1 = v->SumCol2 = v->SumCol3 = v->SumCol4 = v->SumCol5 = v->SumCol6 = v->SumCol7 = 0;
    v->open();
}

void TDaoRu::FlatButton1Click() {
    if (m_running)
        return;
    const int shown = DBGridEh1->currentRow();
    if (shown < 0 || Mapping->rowCount() == 0)
        return;
    Mapping->removeRow(DBGridEh1->sourceRow(shown));
}

void TDaoRu::FlatButton2Click() {
    close();
}

void TDaoRu::setLocked(bool locked) {
    m_running = locked;
    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox6, FlatComboBox1, FlatButton4, FlatButton3,
                                                      FlatButton6, FlatButton1, FlatButton2, DBGridEh1})
        w->setEnabled(!locked);
}

void TDaoRu::FlatButton6Click() {
    if (m_running)
        return; // one import at a time
    if (!targetTables().contains(FlatComboBox6->currentText()))
        return;
    setLocked(true);
    std::function<void()> ended;
    {
        Progress progress(QStringLiteral("导入数据"));
        ended = runImport();
    }
    if (ended)
        ended();
    setLocked(false);
}

std::function<void()> TDaoRu::runImport() {
    const QString table = FlatComboBox6->currentText();
    const QString sheetName = FlatComboBox1->currentText();
    XlsWorkbook::Sheet sheet;
    if (!Workbook.isOpen() || !Workbook.readSheet(sheetName, sheet))
        return noSheet(sheetName);
    // Every pairing first: a missing source column stops before anything is written.
    struct Pair {
        int source;
        ImportValues::Column target;
    };
    std::vector<Pair> pairs;
    LoginState* f = LoginState::current();
    for (int i = 0; i < Mapping->rowCount(); ++i) {
        const QString source = Mapping->value(i, 1).toString();
        const int index = sheet.columnIndex(source);
        if (index < 0)
            return message(QStringLiteral("提示：[") + source + QStringLiteral("]源数据字段不存在，请更改或者删除！"));
        const QString column = Mapping->value(i, 0).toString();
        try {
            f->connection().checkName(table, column);
        } catch (const db::Error& e) {
            return [e] { showError(e); };
        }
        pairs.push_back({index, ImportValues::describe(f->connection(), table, column)});
    }

    // One row: its INSERT, or the description of why it cannot go in (empty when written or
    // skipped: a row whose first column is empty is not written, but counted).
    const auto writeRow = [&](int row) -> QString {
        if (ImportValues::isEmpty(sheet.value(row, 0)))
            return {};
        QStringList columns, marks;
        db::Query* q = f->TEMPADO;
        q->Close();
        q->clearSql();
        q->clearParams();
        QString error;
        for (const Pair& p : pairs) {
            const QVariant cell = sheet.value(row, p.source);
            if (ImportValues::isEmpty(cell))
                continue;
            QVariant value;
            if (!ImportValues::convert(cell, p.target, value, error))
                return error;
            const QString param = QStringLiteral("p%1").arg(columns.size() + 1);
            columns << db::quoteName(p.target.name);
            marks << u':' + param;
            q->setParam(param, value);
        }
        if (table == kStaff) { // new staff hold no right until they are given some
            columns << db::quoteName(QStringLiteral("权限"));
            marks << QStringLiteral(":rights");
            q->setParam(QStringLiteral("rights"), RightsTree::noRights());
        }
        q->setSql(columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::quoteName(table))
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(db::quoteName(table), columns.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", "))));
        try {
            q->ExecSQL();
            q->Close();
        } catch (const db::Error& e) {
            q->Close();
            // A failure of the file (full, read-only, unreadable), or one after which SQLite has
            // rolled the batch back by itself, is no refusal of the row: it ends the batch.
            if (f->connection().endsTransaction(e))
                throw;
            return e.message();
        }
        return {};
    };

    // The rows go in batches, each one transaction of at most a fifth of a second: a row
    // then costs its statement instead of a commit waiting for the disk, and another
    // program waits for the file no longer than a batch. The rows before a refused one
    // are committed before its message; a failure of the file rolls its batch back, and the
    // message names the batch's first row with the file's words.
    const int total = sheet.rowCount;
    Progress::step(QStringLiteral("写入 ") + table, total, QStringLiteral("行"));
    for (int r = 0; r < total;) {
        int next = r;
        QString failed; // why row `next` was refused
        try {
            db::Transaction::run(&f->connection(), [&] {
                failed.clear();
                QElapsedTimer batch;
                batch.start();
                for (next = r; next < total && batch.elapsed() < 200; ++next)
                    if (failed = writeRow(next); !failed.isEmpty())
                        return;
            });
        } catch (const db::Error& e) {
            return rowError(r + 1, e.message());
        }
        r = next;
        StatusPanels[0]->setText(QString::number(r) + u'/' + QString::number(total));
        if (!failed.isEmpty())
            return rowError(r + 1, failed);
        // Between two batches, with no transaction open: the windows paint, no timer runs.
        Progress::advance(r);
    }
    return message(QStringLiteral("导入操作完毕!"));
}
