#include "core/frames/ListWindow.h"

#include "core/LoginState.h"
#include "core/database/Backup.h"
#include "core/frames/GridRoutines.h"
#include "core/frames/ListSearch.h"
#include "core/frames/ViewWindow.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/FlowLayout.h"
#include "platform/Forms.h"
#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <optional>

namespace {
const int searchBoxWidth = 150;
} // namespace

ListWindow::ListWindow(const Design& design, QWidget* parent) : TForm(parent), m_design(design) {
    db::Connection* conn = nullptr;
    if (LoginState* f = LoginState::current())
        conn = &f->connection();
    ADOQuery1 = new db::Query(conn, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // A shop's lists run to a million rows: the cursor reads them by the table's row key,
    // a page at a time, and counts the rest after the first page is shown.
    ADOQuery1->setOnDemand(m_design.idColumn);
    ADOQuery2 = new db::Query(conn, this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    buildLayout();
    connect(ADOQuery1, &db::Query::changed, this, [this] {
        keepFilled();
        updateStatus();
    });
    connect(ADOQuery1, &db::Query::counted, this, [this] { updateStatus(); });
    updateStatus();
}

ListWindow::~ListWindow() = default;

LoginState& ListWindow::main() {
    return *LoginState::current();
}

void ListWindow::buildLayout() {
    setWindowTitle(m_design.title);
    auto* layout = new QVBoxLayout(this);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton10 = addToolButton(ToolBar1, "ToolButton10", "返回", [this] { ToolButton10Click(); });
    ToolBar1->addSeparator();
    ToolButton1 = addToolButton(ToolBar1, "ToolButton1", "首条", [this] { ToolButton1Click(); });
    ToolButton2 = addToolButton(ToolBar1, "ToolButton2", "末条", [this] { ToolButton2Click(); });
    ToolBar1->addSeparator();
    ToolButton14 = addToolButton(ToolBar1, "ToolButton14", "刷新", [this] { ToolButton14Click(); });
    ToolButton13 = addToolButton(ToolBar1, "ToolButton13", "查询", [this] { ToolButton13Click(); });
    ToolButton6 = addToolButton(ToolBar1, "ToolButton6", "保存", [this] { ToolButton6Click(); });
    ToolBar1->addSeparator();
    ToolButton3 = addToolButton(ToolBar1, "ToolButton3", "新增", [this] { ToolButton3Click(); });
    ToolButton12 = addToolButton(ToolBar1, "ToolButton12", "还原", [this] { ToolButton12Click(); });
    ToolButton5 = addToolButton(ToolBar1, "ToolButton5", "删除", [this] { ToolButton5Click(); });
    ToolBar1->addSeparator();
    ToolButton7 = addToolButton(ToolBar1, "ToolButton7", "打印", [this] { ToolButton7Click(); });
    ToolButton8 = addToolButton(ToolBar1, "ToolButton8", "预览", [this] { ToolButton8Click(); });
    ToolButton16 = addToolButton(ToolBar1, "ToolButton16", "导出", [this] { ToolButton16Click(); });
    layout->addWidget(ToolBar1);

    // Nothing is ever edited in a list: 保存 and 还原 stay disabled.
    ToolButton6->setEnabled(false);
    ToolButton12->setEnabled(false);
    const unsigned lacks = m_design.lacks;
    ToolButton3->setEnabled(!(lacks & LacksNew) && !(m_design.newCommand.isEmpty() && m_design.newWindow.isEmpty()));
    ToolButton5->setEnabled(!(lacks & LacksDelete));
    ToolButton13->setEnabled(!(lacks & LacksSearch));
    ToolButton7->setEnabled(!(lacks & LacksPrint));
    ToolButton8->setEnabled(!(lacks & LacksPrint));
    ToolButton16->setEnabled(!(lacks & LacksExport));

    Label4 = new QLabel(m_design.title, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(Label4);

    DBGrideh1 = new DBGridEh(this);
    DBGrideh1->setObjectName(QStringLiteral("DBGrideh1"));
    std::vector<GridColumn> columns = m_design.columns;
    if (!columns.empty() && columns.front().footer == GridColumn::Footer::None) {
        columns.front().footer = GridColumn::Footer::Text;
        columns.front().footerText = QStringLiteral("合计：");
    }
    DBGrideh1->setColumns(columns);
    DBGrideh1->setReadOnly(true);
    DBGrideh1->setQuery(ADOQuery1);
    // The background a list window gives a row; the check-box columns keep their own.
    DBGrideh1->setRowBackground([this](int row) { return rowColor(row); });
    connect(DBGrideh1, &DBGridEh::rowDoubleClicked, this, [this] { viewCurrent(); });
    layout->addWidget(DBGrideh1, 1);

    PrintDBGridEh1 = new PrintDBGridEh(DBGrideh1, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    // The bottom row wraps on a narrow window, so every button stays on the screen.
    m_bottom = new FlowLayout;
    m_bottom->setContentsMargins(0, 0, 0, 0);
    FlatButton4 = new QPushButton(QStringLiteral("关  闭(&C)"), this);
    FlatButton4->setObjectName(QStringLiteral("FlatButton4"));
    connect(FlatButton4, &QPushButton::clicked, this, [this] { ToolButton10Click(); });
    m_bottom->addWidget(FlatButton4);
    for (size_t i = 0; i < m_design.loads.size(); ++i) {
        auto* b = new QPushButton(m_design.loads[i].caption, this);
        b->setObjectName(m_design.loads[i].name);
        connect(b, &QPushButton::clicked, this, [this, i] { load(int(i)); });
        m_bottom->addWidget(b);
        m_loadButtons.push_back(b);
    }
    // The search box with its label and button, kept on one line; wide enough for a name or
    // a number.
    auto* search = new QWidget(this);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("模糊查询："), search));
    m_searchBox = new QComboBox(search);
    m_searchBox->setObjectName(m_design.searchBoxName);
    m_searchBox->setEditable(true);
    m_searchBox->setInsertPolicy(QComboBox::NoInsert);
    m_searchBox->setMinimumWidth(searchBoxWidth);
    connect(m_searchBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { fuzzySearch(); });
    searchRow->addWidget(m_searchBox);
    m_searchButton = new QPushButton(QStringLiteral("查询"), search);
    m_searchButton->setObjectName(m_design.searchButtonName);
    m_searchButton->setEnabled(!m_design.searchColumns.isEmpty());
    connect(m_searchButton, &QPushButton::clicked, this, [this] { fuzzySearch(); });
    searchRow->addWidget(m_searchButton);
    m_bottom->addWidget(search);
    layout->addLayout(m_bottom);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(m_design.hint, this);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    layout->addWidget(StatusBar1);
}

QPushButton* ListWindow::addButton(const char* name, const QString& caption, std::function<void()> handler) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [h = std::move(handler)] { h(); });
    // Own buttons follow the search at the end of the bottom row.
    m_bottom->addWidget(b);
    return b;
}

void ListWindow::showInView(const QString& window) {
    if (!hasCurrentRow())
        return;
    if (auto* view = dynamic_cast<ViewWindow*>(Forms::byName(window)))
        view->showFrom(*this);
}

// --- Show and close ---

void ListWindow::FormShow() {
    db::Connection* conn = &main().connection();
    ADOQuery1->setConnection(conn);
    ADOQuery2->setConnection(conn);
    ADOQuery2->Close();
    // The opening log row before the load: a write while the list's cursor is still
    // counting would make it read every key first.
    if (!m_design.openLogText.isEmpty())
        main().AddLog(m_design.openLogText);
    initialLoad();
    if (!m_design.layoutSection.isEmpty())
        DBGrideh1->restoreLayout(m_design.layoutSection);
}

void ListWindow::FormClose() {
    ADOQuery1->Close();
    ADOQuery2->Close();
    if (!m_design.layoutSection.isEmpty())
        DBGrideh1->saveLayout(m_design.layoutSection);
}

void ListWindow::initialLoad() {
    if (m_design.initialLoad >= 0 && size_t(m_design.initialLoad) < m_design.loads.size())
        load(m_design.initialLoad);
}

// --- Loading ---

QString ListWindow::filledCondition() const {
    if (m_design.completionColumn.isEmpty())
        return {};
    return db::quoteName(m_design.completionColumn) + QStringLiteral(" IS NOT NULL");
}

void ListWindow::loadStatement(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params) {
    try {
        GridRoutines::OpenData(ADOQuery1, sql, params);
    } catch (const db::Error& e) {
        ADOQuery1->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// A statement that another window or the condition search put on the cursor may list
// placeholders; it is narrowed to the filled rows, keeping its order and bound values.
void ListWindow::keepFilled() {
    const QString filled = filledCondition();
    if (filled.isEmpty() || m_filtering || !ADOQuery1->Active() || ADOQuery1->sql().contains(filled))
        return;
    m_filtering = true;
    const QString inner = ADOQuery1->sql().trimmed();
    QString body = inner;
    while (body.endsWith(u';'))
        body.chop(1);
    ADOQuery1->Close();
    ADOQuery1->setSql(QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(body, filled));
    try {
        ADOQuery1->Open();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    m_filtering = false;
}

void ListWindow::load(int i) {
    if (i < 0 || size_t(i) >= m_design.loads.size())
        return;
    const LoadButton& b = m_design.loads[size_t(i)];
    loadRange(b.range, b.key, b.descending);
}

namespace {

// Whether column is the table's INTEGER PRIMARY KEY (its row key).
bool isRowKey(const db::Connection& conn, const QString& table, const QString& column) {
    for (const db::ColumnInfo& c : conn.columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.primaryKey && c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return false;
}

} // namespace

void ListWindow::loadRange(Range range, const QString& key, bool descending) {
    db::Connection& conn = main().connection();
    try {
        conn.checkName(m_design.table, key);
        if (!m_design.completionColumn.isEmpty())
            conn.checkName(m_design.table, m_design.completionColumn);
        if (range == Range::Month)
            conn.checkName(m_design.table, QStringLiteral("时间"));
    } catch (const db::Error& e) {
        ADOQuery1->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    const QString table = db::quoteName(m_design.table);
    QStringList where;
    if (!m_design.completionColumn.isEmpty())
        where << filledCondition();
    const QString filledWhere = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(u' ');
    std::vector<std::pair<QString, QVariant>> params;
    QString order;
    switch (range) {
    case Range::Recent: {
        if (key.isEmpty())
            return;
        // The 50th newest key, read first so the list itself is a range on the key's index;
        // every row at or above it is listed, so ties with the 50th come too. With fewer
        // rows, or an empty 50th key, every row is listed.
        const QString k = db::quoteName(key);
        QVariant fiftieth;
        try {
            db::Query bound(&conn);
            bound.Open(
                QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1 DESC LIMIT 1 OFFSET 49").arg(k, table, filledWhere),
                {});
            if (!bound.IsEmpty())
                fiftieth = bound.value(0, 0);
        } catch (const db::Error& e) {
            ADOQuery1->Close();
            Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
            return;
        }
        if (!fiftieth.isNull()) {
            where << QStringLiteral("%1 >= :str1").arg(k);
            params.emplace_back(QStringLiteral("str1"), fiftieth);
        }
        order = QStringLiteral(" ORDER BY %1 DESC").arg(k);
        break;
    }
    case Range::Month: {
        // Later than the first of this month at midnight; the canonical text of midnight
        // is the bare date, so 00:00:00 of the 1st is not listed and 00:00:01 is.
        const QDate today = Clock::today();
        const QString time = db::quoteName(QStringLiteral("时间"));
        where << QStringLiteral("%1 > :str1").arg(time);
        params.emplace_back(QStringLiteral("str1"), QDate(today.year(), today.month(), 1));
        // Ordered by the table's row key: the rows from the month's first key on, found
        // through the index on 时间, so that the key's order serves the range (every row of
        // the month has a key at least that one; +key keeps the smallest from being sought
        // by walking the keys in order).
        if (!key.isEmpty() && isRowKey(conn, m_design.table, key))
            where << QStringLiteral("%1 >= (SELECT MIN(+%1) FROM %2 WHERE %3 > :str1)")
                         .arg(db::quoteName(key), table, time);
        if (!key.isEmpty())
            order = QStringLiteral(" ORDER BY %1%2")
                        .arg(db::quoteName(key), descending ? QStringLiteral(" DESC") : QString());
        break;
    }
    case Range::All:
        if (!key.isEmpty())
            order = QStringLiteral(" ORDER BY %1%2")
                        .arg(db::quoteName(key), descending ? QStringLiteral(" DESC") : QString());
        break;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    loadStatement(sql + order, params);
}

void ListWindow::fuzzySearch() {
    if (m_design.searchColumns.isEmpty())
        return;
    const QString text = m_searchBox->currentText();
    QStringList cols = m_design.searchColumns.mid(0, 6);
    while (cols.size() < 6)
        cols << QString();
    if (m_design.completionColumn.isEmpty()) {
        GridRoutines::likesearch(ADOQuery1, m_design.table, text, cols[0], cols[1], cols[2], cols[3], cols[4], cols[5]);
        return;
    }
    // The quick search narrowed to filled rows: the same conditions, and the completion column.
    db::Connection& conn = main().connection();
    QStringList conditions;
    try {
        conn.checkName(m_design.table, m_design.completionColumn);
        for (int i = 0; i < cols.size(); ++i) {
            const QString name = GridRoutines::trimBlanks(cols[i]);
            if (name.isEmpty())
                continue;
            conn.checkName(m_design.table, name);
            conditions << db::quoteName(name) + QStringLiteral(" LIKE :str1") + GridRoutines::likeEscape();
        }
    } catch (const db::Error& e) {
        ADOQuery1->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    loadStatement(QStringLiteral("SELECT * FROM %1 WHERE (%2) AND %3")
                      .arg(db::quoteName(m_design.table), conditions.join(QStringLiteral(" OR ")), filledCondition()),
                  {{QStringLiteral("str1"), GridRoutines::containsPattern(GridRoutines::trimBlanks(text))}});
}

// --- Current row and status ---

bool ListWindow::hasCurrentRow() const {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
        return false;
    if (!m_design.completionColumn.isEmpty() && ADOQuery1->hasField(m_design.completionColumn) &&
        ADOQuery1->isNull(m_design.completionColumn))
        return false;
    return true;
}

QString ListWindow::currentKey() const {
    if (!hasCurrentRow() || m_design.keyColumn.isEmpty() || !ADOQuery1->hasField(m_design.keyColumn))
        return {};
    return ADOQuery1->asString(m_design.keyColumn);
}

int ListWindow::recordCount() const {
    return ADOQuery1->Active() ? ADOQuery1->RecordCount() : 0;
}

void ListWindow::updateStatus() {
    // The count of a cursor still reading follows when it has read every key.
    const bool known = !ADOQuery1->Active() || ADOQuery1->isCounted();
    StatusPanel0->setText(QStringLiteral("记录总数：") + (known ? QString::number(recordCount()) : QString()));
}

std::optional<QColor> ListWindow::rowColor(int) const {
    return std::nullopt;
}

// --- Toolbar ---

void ListWindow::ToolButton10Click() {
    close();
}

void ListWindow::ToolButton1Click() {
    if (ADOQuery1->Active())
        ADOQuery1->First();
}

void ListWindow::ToolButton2Click() {
    if (ADOQuery1->Active())
        ADOQuery1->Last();
}

void ListWindow::ToolButton14Click() {
    if (ADOQuery1->sql().trimmed().isEmpty())
        return;
    ADOQuery1->Close();
    try {
        ADOQuery1->Open();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void ListWindow::ToolButton13Click() {
    if ((m_design.lacks & LacksSearch) || !Forms::isRegistered(QStringLiteral("TSearchBox")))
        return;
    auto* search = dynamic_cast<ListSearch*>(Forms::byName(QStringLiteral("TSearchBox")));
    if (!search)
        return;
    QStringList names;
    for (int c : DBGrideh1->columnOrder())
        names << DBGrideh1->column(c).fieldName;
    search->searchList(this, ADOQuery1, m_design.table, names);
}

void ListWindow::ToolButton6Click() {
    // The grid is read-only: there is never a pending edit to post.
}

void ListWindow::ToolButton3Click() {
    if (m_design.lacks & LacksNew)
        return;
    if (!m_design.newCommand.isEmpty())
        main().runCommand(m_design.newCommand);
    else if (!m_design.newWindow.isEmpty() && Forms::isRegistered(m_design.newWindow))
        Forms::byName(m_design.newWindow)->open();
}

void ListWindow::ToolButton12Click() {
    // Nothing is ever edited, so nothing is cancelled.
}

void ListWindow::ToolButton5Click() {
    if (m_design.lacks & LacksDelete)
        return;
    deleteCurrent();
}

void ListWindow::ToolButton7Click() {
    if (!(m_design.lacks & LacksPrint))
        PrintDBGridEh1->Print();
}

void ListWindow::ToolButton8Click() {
    if (m_design.lacks & LacksPrint)
        return;
    PrintDBGridEh1->setListPreviewSettings(m_design.printTitle);
    if (m_design.fitWidthOnly)
        PrintDBGridEh1->setRowAutoStretch(false);
    PrintDBGridEh1->Preview();
}

void ListWindow::ToolButton16Click() {
    if (!(m_design.lacks & LacksExport))
        GridRoutines::ExportGrid(*DBGrideh1, Label4->text());
}

// --- Standard delete ---

void ListWindow::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const QString key = currentKey();
    const QVariant id = ADOQuery1->hasField(m_design.idColumn) ? ADOQuery1->value(m_design.idColumn) : QVariant();
    Operation op;
    op.right = m_design.deleteRight;
    op.ask = [&] {
        const QString question = m_design.deleteQuestion + (m_design.deleteQuestionNamesKey ? key : QString());
        return Prompt::current().question(question, QStringLiteral("提示"), Prompt::Icon::Question) && !id.isNull();
    };
    op.write = [&](db::Query& q, QString&) {
        db::Connection& conn = *q.connection();
        conn.checkName(m_design.table, m_design.idColumn);
        if (m_design.deletion == Deletion::WithLines && !key.isEmpty()) {
            const QString column = m_design.dependentKey.isEmpty() ? m_design.keyColumn : m_design.dependentKey;
            for (const QString& table : m_design.dependentTables) {
                conn.checkName(table, column);
                q.ExecSQL(
                    QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(db::quoteName(table), db::quoteName(column)),
                    {{"k", key}});
            }
        }
        if (m_design.removeRow)
            m_design.removeRow(q, id);
        else
            q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = :id")
                          .arg(db::quoteName(m_design.table), db::quoteName(m_design.idColumn)),
                      {{"id", id}});
        return true;
    };
    op.log = [&] { return m_design.deleteLogText + key; };
    // The row leaves the list; the filter in force stays.
    op.reload = Reload::KeepRow;
    runOperation(op);
}

// --- The operation frame ---

namespace {

// The hourglass while a long step runs, when the operation asks for it.
class WaitCursor {
public:
    explicit WaitCursor(bool on) : m_on(on) {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

// An amount out of range gets the one text for it; any other failure its own text.
void showFailure(const std::exception& e) {
    if (dynamic_cast<const CurrencyOverflow*>(&e))
        Prompt::current().message(CurrencyOverflow::message());
    else
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
}

} // namespace

bool ListWindow::runOperation(const Operation& op) {
    LoginState& f = main();
    Prompt& p = Prompt::current();
    if (op.right > 0 && !Rights::check(f.LoginQuanxian, op.right))
        return false;
    // Each failure below is shown after its transaction has ended, so nothing of the
    // operation is written and no prompt waits while the database is locked.
    const auto fail = [&](const QString& text, Prompt::Icon icon, bool inWrites) {
        if (op.busy)
            op.busy->setEnabled(true);
        if (!text.isEmpty())
            p.message(text, {}, icon);
        if (inWrites && op.failed)
            op.failed();
        return false;
    };
    try {
        if (op.ask && !op.ask())
            return false;
    } catch (const std::exception& e) {
        showFailure(e);
        return false;
    }
    if (op.busy)
        op.busy->setEnabled(false);

    const bool backUp = !op.backupFailed.isEmpty() && (!op.backupWanted || op.backupWanted());
    QString refusal;
    if (op.prepare || backUp) {
        // The preparation and the backup in one dialog; what stops them is shown after it.
        bool prepared = false;
        bool backedUp = false;
        std::exception_ptr error;
        {
            WaitCursor wait(op.waitCursor);
            std::optional<Progress> shown;
            if (!op.progress.isEmpty())
                shown.emplace(op.progress);
            try {
                prepared = !op.prepare || op.prepare(refusal);
            } catch (const std::exception&) {
                error = std::current_exception();
            }
            if (prepared && backUp)
                backedUp = Backup::beforeChange();
        }
        if (error) {
            if (op.busy)
                op.busy->setEnabled(true);
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                showFailure(e);
            }
            return false;
        }
        if (!prepared)
            return fail(refusal, Prompt::Icon::None, false);
        if (backUp && !backedUp)
            return fail(op.backupFailed, Prompt::Icon::Error, false);
        if (backUp)
            p.message(QStringLiteral("已备份数据库,确定后开始操作。"));
    }

    bool written = false;
    try {
        WaitCursor wait(op.waitCursor);
        std::optional<Progress> shown;
        if (!op.progress.isEmpty())
            shown.emplace(op.progress);
        db::Connection& conn = f.connection();
        // Run again whole while another program holds the file.
        written = db::Transaction::run(&conn, [&] {
            db::Transaction refusable(&conn); // a savepoint: a refusal undoes what the write did
            db::Query q(&conn);
            if (!op.write(q, refusal))
                return false;
            if (op.log) {
                const QString text = op.log();
                if (!text.isEmpty())
                    f.AddLog(text);
            }
            refusable.commit();
            return true;
        });
    } catch (const CurrencyOverflow&) {
        return fail(CurrencyOverflow::message(), Prompt::Icon::None, true);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()), Prompt::Icon::Error, true);
    }
    if (!written)
        return fail(refusal, Prompt::Icon::None, true);

    switch (op.reload) {
    case Reload::None:
        break;
    case Reload::Refresh:
        ToolButton14Click();
        break;
    case Reload::KeepRow:
        reloadKeepingRow();
        break;
    }
    if (op.committed) {
        try {
            op.committed();
        } catch (const std::exception& e) {
            showFailure(e); // the writes stand; only the list shows less
        }
    }
    if (op.busy)
        op.busy->setEnabled(true);
    if (!op.done.isEmpty())
        p.message(op.done);
    if (op.remindStock)
        f.UpdateKucunTixing();
    return true;
}

void ListWindow::reloadKeepingRow() {
    const int at = ADOQuery1->RecNo();
    // The rows an operation leaves are those the user sorted by a title, less or changed:
    // they keep that sort.
    ADOQuery1->setOrder(ADOQuery1->orderField(), ADOQuery1->orderDescending());
    ToolButton14Click();
    // At that place, or on the last row when the list got shorter.
    if (ADOQuery1->Active())
        ADOQuery1->setRecNo(at);
}

std::vector<QVariant> ListWindow::listedValues(const QString& field, const QString& text, const QString& unit) const {
    std::vector<QVariant> values;
    const db::Query& q = *ADOQuery1;
    const int c = q.Active() ? q.fieldIndex(field) : -1;
    if (c < 0)
        return values;
    DBGrideh1->loadAllRows();
    const int rows = DBGrideh1->rowCount();
    Progress::step(text, rows, unit);
    values.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        Progress::advance(r);
        const int source = DBGrideh1->sourceRow(r);
        if (source >= 0 && source < q.RecordCount())
            values.push_back(q.value(source, c));
    }
    return values;
}

// --- Opening one listed document ---

bool ListWindow::openDocument(const QString& number) {
    if (m_design.keyColumn.isEmpty())
        return false;
    db::Query* cursor = ADOQuery1;
    // The cursor is lent for the view and then given back its own statement, title sort
    // and row.
    db::Query saved;
    saved.assignStatement(*cursor);
    const bool wasActive = cursor->Active();
    const int row = cursor->RecNo();
    const QString order = cursor->orderField();
    const bool descending = cursor->orderDescending();
    const auto giveBack = [&] {
        cursor->Close();
        cursor->assignStatement(saved);
        if (!wasActive)
            return;
        try {
            cursor->setOrder(order, descending);
            cursor->Open();
            cursor->setRecNo(row); // or the last row, when the list got shorter
        } catch (const std::exception& e) {
            showFailure(e);
        }
    };
    try {
        db::Connection& conn = main().connection();
        cursor->setConnection(&conn);
        conn.checkName(m_design.table, m_design.keyColumn);
        cursor->Close();
        cursor->clearSql();
        cursor->clearParams();
        cursor->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :number")
                           .arg(db::quoteName(m_design.table), db::quoteName(m_design.keyColumn)));
        cursor->setParam(QStringLiteral("number"), number);
        cursor->Open();
        m_lent = true;
        viewCurrent();
        m_lent = false;
    } catch (const std::exception& e) {
        // The list gets its rows back even when the view fails.
        m_lent = false;
        giveBack();
        showFailure(e);
        return false;
    }
    giveBack();
    return true;
}

bool ListWindow::openDocument(const QString& window, const QString& number) {
    if (!Forms::isRegistered(window))
        return false;
    auto* list = dynamic_cast<ListWindow*>(Forms::byName(window));
    return list && list->openDocument(number);
}

void ListWindow::refreshIfOpen(const QString& window) {
    if (auto* list = dynamic_cast<ListWindow*>(Forms::byName(window)); list && list->isVisible())
        list->ToolButton14Click();
}
