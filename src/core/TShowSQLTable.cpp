/*
 * Runs one reading statement and shows its rows in a grid with sums, preview and export. A caller
 * fills SqlText and the sum columns, directly or through showStatement, and opens the window;
 * FormShow copies the statement into ADOQuery1, checks it with isReadOnlySelect, opens it and
 * builds the grid columns from the result. Signals of ADOQuery1 keep the record count in the
 * status bar current, and FormClose resets the sum columns for the next caller.
 */
#include "core/TShowSQLTable.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>
#include <sqlite3.h>

TShowSQLTable::TShowSQLTable() {
    setObjectName(QStringLiteral("ShowSQLTable"));
    setWindowTitle(QStringLiteral("查询结果"));

    // SqlText only carries the caller's statement and is not opened in this class; ADOQuery1 runs
    // it. Neither has a connection yet, as FormShow supplies it.
    SqlText = new db::Query(nullptr, this);
    ADOQuery1 = new db::Query(nullptr, this);
    // A result over a shop's history is read as the grid scrolls, never whole.
    ADOQuery1->setOnDemandInOrder();
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    RzPanel1 = new QLabel(QStringLiteral(" 显示记录"), this);
    QFont f = RzPanel1->font();
    f.setBold(true);
    f.setPointSize(12);
    RzPanel1->setFont(f);
    FlatButton1 = new QPushButton(QStringLiteral("打印预览"), this);
    FlatButton89 = new QPushButton(QStringLiteral("导出EXCEL"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setAutoFitColWidths(true);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(QStringLiteral("提示：本窗口支持最大化。"));
    // Both signals are needed: the total may become known after the last change, when reading on
    // demand has reached the end.
    connect(ADOQuery1, &db::Query::changed, this, [this] { DataSource1DataChange(); });
    connect(ADOQuery1, &db::Query::counted, this, [this] { DataSource1DataChange(); });

    auto* top = new QHBoxLayout;
    top->addWidget(RzPanel1, 1);
    top->addWidget(FlatButton1);
    top->addWidget(FlatButton89);
    top->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);
    resize(760, 480);
}

bool TShowSQLTable::isReadOnlySelect(const db::Connection& conn, const QString& sql) {
    // The check below compiles the statement on this connection's handle, so a closed one cannot
    // be judged.
    if (!conn.isOpen())
        return false;
    // The first keyword, after blanks and comments.
    QString rest = sql;
    for (;;) {
        rest = rest.trimmed();
        if (rest.startsWith(QLatin1String("--"))) {
            const qsizetype nl = rest.indexOf(u'\n');
            rest = nl < 0 ? QString() : rest.mid(nl + 1);
        } else if (rest.startsWith(QLatin1String("/*"))) {
            const qsizetype end = rest.indexOf(QLatin1String("*/"), 2);
            rest = end < 0 ? QString() : rest.mid(end + 2);
        } else {
            break;
        }
    }
    // Cuts at the first character that is not a letter, so "select*from" still yields SELECT.
    const QString word = rest.section(QRegularExpression(QStringLiteral("[^A-Za-z]")), 0, 0).toUpper();
    // The keyword alone is not enough: in SQLite a WITH clause may also introduce INSERT, UPDATE
    // or DELETE, which is why the prepared statement is examined next.
    if (word != QLatin1String("SELECT") && word != QLatin1String("WITH"))
        return false;
    // SQLite's own judgement: the prepared statement writes nothing and returns rows.
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // Preparing only compiles and runs nothing. The statement is finalized on both paths;
    // finalizing a null pointer does nothing.
    if (sqlite3_prepare_v2(conn.handle(), utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return true; // does not compile: the open reports the database's own message
    }
    const bool ok = sqlite3_stmt_readonly(st) && sqlite3_column_count(st) > 0;
    sqlite3_finalize(st);
    return ok;
}

void TShowSQLTable::FormShow() {
    db::Connection& conn = LoginState::current()->connection();
    ADOQuery1->setConnection(&conn);
    ADOQuery1->Close();
    ADOQuery1->clearSql();
    ADOQuery1->clearParams();
    ADOQuery1->assignStatement(*SqlText);
    try {
        // Thrown inside the try so that a refused statement is closed and reported like a database
        // error. The return in the catch leaves the grid's columns and footers as they were.
        if (!isReadOnlySelect(conn, ADOQuery1->sql()))
            throw db::Error(QStringLiteral("查询结果窗口只能执行查询语句。"));
        ADOQuery1->Open();
    } catch (const db::Error& e) {
        ADOQuery1->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    // Built after Open, since the field names come from the result.
    std::vector<GridColumn> columns;
    for (const QString& name : ADOQuery1->fieldNames())
        columns.push_back(GridColumn::make(name, 60));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setTitleSort(NoTitleButton == 0);
    DBGridEh1->setFooterText(0, QStringLiteral("合计："));
    // Index 0 means none and also carries the 合计 label, so the first column cannot have a sum.
    for (const int c : {SumCol1, SumCol2, SumCol3, SumCol4, SumCol5, SumCol6, SumCol7})
        if (c > 0)
            DBGridEh1->setFooterSum(c);
    DBGridEh1->setFocus();
}

void TShowSQLTable::showStatement(const QString& title, const QString& sql,
                                  const std::vector<std::pair<QString, QVariant>>& params,
                                  const std::array<int, 7>& sums) {
    RzPanel1->setText(title);
    SqlText->Close();
    SqlText->clearSql();
    SqlText->clearParams();
    SqlText->setSql(sql);
    for (const auto& [name, value] : params)
        SqlText->setParam(name, value);
    // Maps the array to the separate members by position: sums {3, 5, 0, 0, 0, 0, 0} sets SumCol1
    // to 3 and SumCol2 to 5. They must be set before open(), because FormShow reads them.
    int* cols[] = {&SumCol1, &SumCol2, &SumCol3, &SumCol4, &SumCol5, &SumCol6, &SumCol7};
    for (size_t i = 0; i < sums.size(); ++i)
        *cols[i] = sums[i];
    open();
}

void TShowSQLTable::FormClose() {
    // Without this, a caller that sets no sums would inherit the footers of the one before.
    // NoTitleButton is not reset here.
    SumCol1 = SumCol2 = SumCol3 = SumCol4 = SumCol5 = SumCol6 = SumCol7 = 0;
}

// While the total is unknown the number is left out and the label stands alone; a closed query
// counts as known.
void TShowSQLTable::DataSource1DataChange() {
    // The count of a result still being read follows when every row is read.
    const bool known = !ADOQuery1->Active() || ADOQuery1->isCounted();
    StatusBar1->showMessage(QStringLiteral("记录总数：") +
                            (known ? QString::number(ADOQuery1->RecordCount()) : QString()));
}

void TShowSQLTable::FlatButton1Click() {
    // The preview takes its heading from the title label, so it matches what showStatement put
    // there; the export does the same.
    PrintDBGridEh1->setListPreviewSettings(RzPanel1->text());
    PrintDBGridEh1->Preview();
}

void TShowSQLTable::FlatButton89Click() {
    GridRoutines::ExportGrid(*DBGridEh1, RzPanel1->text());
}

void TShowSQLTable::FlatButton2Click() {
    close();
}
