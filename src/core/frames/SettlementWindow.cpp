/*
 * Lists one party's posted documents that are not yet settled, lets the user mark rows by
 * clicking, and settles the marked ones from a chosen account. openForParty() writes the statement
 * into SqlText, and openList() copies it to ADOQuery1, which feeds the grid. The marks in
 * m_selected are row positions in that result, so reopening the list has to clear them. Settling
 * goes through total, account, question and backup before settle() runs inside one transaction.
 * The detail print is separate: it reads through ADOQuery2 and a template.
 */
#include "core/frames/SettlementWindow.h"

#include "core/LoginState.h"
#include "core/database/Backup.h"
#include "core/frames/ColumnTable.h"
#include "core/frames/GridRoutines.h"
#include "core/frames/OneTransaction.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/JoinedColumns.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/grid/QueryRowSource.h"
#include "platform/report/QueryDataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// The open documents as the grid shows them, with the column "选择" marking the rows
// the user selected.
class SettlementSelection : public QueryRowSource {
public:
    // Adds one computed column to the query's rows. The marks stay in the window, which this
    // object asks through isSelected(), so the window must outlive it.
    SettlementSelection(db::Query* query, const SettlementWindow* window)
        : QueryRowSource(query, query), m_window(window) {}

    // The extra name goes last, which keeps the query's own field indexes unchanged. A query that
    // reports no fields gets no mark column either.
    QStringList fieldNames() const override {
        QStringList names = QueryRowSource::fieldNames();
        if (!names.isEmpty())
            names << QStringLiteral("选择");
        return names;
    }
    QVariant value(int row, int field) const override {
        // The index just past the query's fields is the mark column: with 12 fields, 0 to 11 go to
        // the query and 12 is answered here.
        if (field == int(QueryRowSource::fieldNames().size()))
            return m_window->isSelected(row) ? QStringLiteral("√") : QString();
        return QueryRowSource::value(row, field);
    }
    // Tells the grid that a row's mark changed, without reading the query again. Select-all and
    // clear pass -1 instead of a row number.
    void marked(int row) { Q_EMIT valuesChanged(row, -1); }

private:
    const SettlementWindow* m_window;
};

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

LoginState& SettlementWindow::main() {
    return *LoginState::current();
}

// Title, a space, the party column's name and a full-width colon: title "A" and column "B" give "A
// B：", to which openForParty() adds the party's name.
QString SettlementWindow::caption() const {
    return m_design.title + QLatin1Char(' ') + m_design.columns.partyName + QStringLiteral("：");
}

// Creates the queries, grid, buttons and layout once. Nothing is read from the database here; the
// connections are set in openList() and prepareDetail().
SettlementWindow::SettlementWindow(const Design& design) : m_design(design) {
    setObjectName(design.objectName);
    setWindowTitle(caption());
    resize(900, 560);
    SqlText = new db::Query(nullptr, this);
    SqlText->setObjectName(QStringLiteral("SqlText"));
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery2 = new db::Query(nullptr, this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));

    DBGrideh1 = new DBGridEh(this);
    DBGrideh1->setObjectName(QStringLiteral("DBGrideh1"));
    GridColumn choice = GridColumn::make(QStringLiteral("选择"), 40);
    choice.alignment = Qt::AlignCenter;
    choice.color = Qt::white;
    choice.textColor = Qt::red;
    std::vector<GridColumn> columns{choice};
    using C = ColumnRow;
    // The entries with an empty field name are placeholders for columns whose names differ by
    // side. They are filled by position below (2, 5 and 7), so adding or moving an entry here
    // means changing those indexes too.
    std::vector<GridColumn> listed = columnTable({{"日期", 80, C::Totals},
                                                  {"单号", 90},
                                                  {"", 80, C::Sum},
                                                  {"欠款余额", 80, C::Sum},
                                                  {"件数", 60, C::Sum},
                                                  {"", 70},
                                                  {"仓库", 70},
                                                  {"", 120}});
    listed[2].fieldName = design.columns.amount;
    listed[5].fieldName = design.columns.staff;
    listed[7].fieldName = design.columns.partyName;
    // The mark column is shown first although the row source lists it last.
    columns.insert(columns.end(), listed.begin(), listed.end());
    DBGrideh1->setColumns(columns);
    DBGrideh1->setReadOnly(true);
    m_source = new SettlementSelection(ADOQuery1, this);
    DBGrideh1->setDataSource(m_source);
    // The clicked grid row is translated to a row of the source, since m_selected and ADOQuery1
    // count in source rows.
    connect(DBGrideh1->view(), &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBGrideh1CellClick(DBGrideh1->sourceRow(index.row())); });
    PrintDBGridEh1 = new PrintDBGridEh(DBGrideh1, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    FlatButton3 = addPushButton("FlatButton3", "全  选", [this] { FlatButton3Click(); });
    FlatButton4 = addPushButton("FlatButton4", "清 除", [this] { FlatButton4Click(); });
    FlatEdit4 = new QLineEdit(QStringLiteral("0"), this);
    FlatEdit4->setObjectName(QStringLiteral("FlatEdit4"));
    FlatEdit4->setReadOnly(true);
    FlatComboBox6 = new QComboBox(this);
    FlatComboBox6->setObjectName(QStringLiteral("FlatComboBox6"));
    FlatButton6 = addPushButton("FlatButton6", "所选记录结帐", [this] { FlatButton6Click(); });
    FlatButton1 = addPushButton("FlatButton1", "刷  新", [this] { FlatButton1Click(); });
    SpeedButton1 = addPushButton("SpeedButton1", "打印预览", [this] { SpeedButton1Click(); });
    FlatButton89 = addPushButton("FlatButton89", "导出EXCEL", [this] { FlatButton89Click(); });
    FlatButton5 = addPushButton("FlatButton5", "预览明细", [this] { FlatButton5Click(); });
    FlatButton2 = addPushButton("FlatButton2", "明细导出", [this] { FlatButton2Click(); });
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(QStringLiteral("提示：请用鼠标点击记录来选择或取消记录"), this), 1);

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, FlatButton89, FlatButton5, FlatButton2, FlatButton1})
        top->addWidget(b);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FlatButton3);
    bottom->addWidget(FlatButton4);
    bottom->addWidget(new QLabel(QStringLiteral("所选应付总额："), this));
    bottom->addWidget(FlatEdit4);
    bottom->addWidget(new QLabel(design.account + QStringLiteral("："), this));
    bottom->addWidget(FlatComboBox6);
    bottom->addWidget(FlatButton6);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrideh1, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);
}

// Runs the statement held in SqlText again, parameters included, and drops the marks, whose row
// numbers belong to the old result. If opening fails, the error is shown and the method returns
// normally; the click handlers test Active() before they use the rows.
void SettlementWindow::openList() {
    LoginState& f = main();
    ADOQuery1->setConnection(&f.connection());
    ADOQuery2->setConnection(&f.connection());
    m_selected.clear();
    ADOQuery1->Close();
    ADOQuery1->clearSql();
    ADOQuery1->clearParams();
    ADOQuery1->assignStatement(*SqlText);
    try {
        ADOQuery1->Open();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Points the window at another party. The title is set before open() because FormShow() logs it.
void SettlementWindow::openForParty(const QString& code, const QString& name) {
    const Design& d = m_design;
    setWindowTitle(caption() + name);
    setParty(code, name);
    SqlText->Close();
    SqlText->clearSql();
    SqlText->clearParams();
    // Table and column names come from the design, while the party code is bound as a parameter.
    // Documents qualify when they are posted, have a filled completion column and have 已清款 equal
    // to 0; a NULL in 已清款 does not match.
    SqlText->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :s AND 已清款 = 0 AND %3 <> 0 AND %4 IS NOT NULL AND "
                                   "%4 <> '' ORDER BY 编号")
                        .arg(d.documents.headerTable, d.documents.partyColumn, d.documents.postedColumn,
                             d.documents.completionColumn));
    SqlText->setParam(QStringLiteral("s"), code);
    // A window already on show gets its list reopened here, which also enables the settle button
    // again. For a hidden one, FormShow() opens the list.
    if (isVisible())
        FlatButton1Click();
    open();
}

// openList() reports its own errors, so the log row and the accounts are still attempted when the
// list could not be opened.
void SettlementWindow::FormShow() {
    openList();
    LoginState& f = main();
    try {
        f.AddLog(windowTitle());
        FlatComboBox6->clear();
        FlatComboBox6->addItems(Money::accountNames(*f.TEMPADO));
        // The first account is preselected. With no accounts the index is -1 and the text empty,
        // which FlatButton6Click() refuses.
        FlatComboBox6->setCurrentIndex(FlatComboBox6->count() > 0 ? 0 : -1);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

// Leaves the window ready for its next showing: queries closed, marks gone, and the settle button
// enabled even if a settlement had disabled it. SqlText keeps its statement.
void SettlementWindow::FormClose() {
    ADOQuery1->Close();
    ADOQuery2->Close();
    m_selected.clear();
    FlatButton6->setEnabled(true);
}

bool SettlementWindow::isSelected(int row) const {
    return std::find(m_selected.begin(), m_selected.end(), row) != m_selected.end();
}

void SettlementWindow::selectionChanged(int row) {
    m_source->marked(row);
}

// Toggles the mark of a row. Clicking rows 2, 0 and 2 again leaves just row 0 marked. The bounds
// test keeps out rows the query doesn't have.
void SettlementWindow::DBGrideh1CellClick(int row) {
    if (!ADOQuery1->Active() || row < 0 || row >= ADOQuery1->RecordCount())
        return;
    const auto it = std::find(m_selected.begin(), m_selected.end(), row);
    if (it == m_selected.end())
        m_selected.push_back(row);
    else
        m_selected.erase(it);
    selectionChanged(row);
}

// Adds the rows not yet marked behind those already there, so no row appears twice. With three
// rows and row 2 marked, the order becomes 2, 0, 1, and that is also the order in which settle()
// gets the numbers.
void SettlementWindow::FlatButton3Click() {
    if (!ADOQuery1->Active())
        return;
    for (int row = 0; row < ADOQuery1->RecordCount(); ++row)
        if (!isSelected(row))
            m_selected.push_back(row);
    selectionChanged(-1);
}

void SettlementWindow::FlatButton4Click() {
    m_selected.clear();
    selectionChanged(-1);
}

// Settles the marked documents. Each check returns before anything is written, and the marks
// remain, so the user can correct the cause and press the button again.
void SettlementWindow::FlatButton6Click() {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
        return;
    Prompt& p = Prompt::current();
    if (m_selected.empty()) {
        p.message(QStringLiteral("请至少用鼠标选择一条记录。"));
        return;
    }
    // The total asked about is what the list shows; each document pays what it owes when
    // the settlement runs.
    std::vector<QString> numbers;
    // Summed as Currency from the rows on screen: 120.50 and 79.50 ask about 200.00. The total
    // serves the box and the question and is not passed to settle(), which receives the document
    // numbers.
    Currency total;
    try {
        const int number = ADOQuery1->fieldIndex(QStringLiteral("单号"));
        const int owed = ADOQuery1->fieldIndex(QStringLiteral("欠款余额"));
        for (int row : m_selected) {
            numbers.push_back(ADOQuery1->value(row, number).toString());
            total += Currency::fromDouble(ADOQuery1->value(row, owed).toDouble());
        }
    } catch (const CurrencyOverflow&) {
        p.message(CurrencyOverflow::message());
        return;
    }
    // Shown before the account is checked, so the total stays visible when the user still has to
    // choose an account or answers No.
    FlatEdit4->setText(total.toString());
    const QString account = FlatComboBox6->currentText();
    if (account.trimmed().isEmpty()) {
        p.message(m_design.account + QStringLiteral("不能为空!"));
        return;
    }
    if (!p.question(QStringLiteral("应付总额为：") + total.toString() + QStringLiteral("，确认无误吗?"), kCaption,
                    Prompt::Icon::Question))
        return;
    // The backup comes after the confirmation and before the transaction, so it holds the state
    // before the settlement. Without it nothing is settled.
    if (!Backup::beforeChange()) {
        p.message(QStringLiteral("备份数据库失败，操作已取消。"), {}, Prompt::Icon::Error);
        return;
    }
    p.message(QStringLiteral("已备份数据库,确定后开始操作。"));
    // All marked documents share one transaction. The callback returns true whenever settle()
    // returns, so settle() has to throw to stop the run. When run() gives false, the button stays
    // enabled and no closing message appears.
    if (!OneTransaction::run([&](db::Query& q) {
            settle(q, numbers, account, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
            return true;
        }))
        return;
    // The list is not reopened here and still shows the documents just settled. The disabled
    // button prevents settling them again until the list is refreshed or the window closed.
    FlatButton6->setEnabled(false);
    p.message(QStringLiteral("结帐操作完毕！"));
}

// The one way to enable settling again while the window stays open, because the list then shows
// what is still owed.
void SettlementWindow::FlatButton1Click() {
    openList();
    FlatButton6->setEnabled(true);
}

void SettlementWindow::SpeedButton1Click() {
    PrintDBGridEh1->setListPreviewSettings(windowTitle());
    PrintDBGridEh1->Preview();
}

// The title contains the party's name, so exports for different parties get different file names.
void SettlementWindow::FlatButton89Click() {
    GridRoutines::ExportGrid(*DBGrideh1, ProgramFolder::bareFileName(windowTitle()));
}

// Opens the line details for printing. False means there is nothing to print, either because
// detailFor() gave no detail or because the query failed, which is reported here.
bool SettlementWindow::prepareDetail(TemplatePrint::Mode mode) {
    const std::optional<Detail> d = detailFor(mode);
    if (!d)
        return false;
    HuizongText = d->summary;
    const Design::Documents& s = m_design.documents;
    try {
        db::Connection& conn = main().connection();
        ADOQuery2->setConnection(&conn);
        // Gives one row per document line, with the header's values repeated: a document with
        // three lines yields three rows, and one without lines yields none. The rows marked in the
        // list play no part. Sorting by the header's 编号 first keeps each document's lines
        // together.
        GridRoutines::OpenData(
            ADOQuery2,
            QStringLiteral("SELECT %1 FROM %2 INNER JOIN %3 ON %2.单号 = %3.单号 WHERE %2.%4 <> 0 AND %2.已清款 = 0 "
                           "AND %2.%5 = :s ORDER BY %2.编号, %3.编号")
                .arg(db::joinedColumns(conn, {s.headerTable, s.linesTable}), s.headerTable, s.linesTable,
                     s.postedColumn, s.partyColumn),
            {{QStringLiteral("s"), d->party}});
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

// Preview and export share this path and differ in the mode alone. prepareDetail() must succeed
// first, as it fills both ADOQuery2 and the summary text used here.
void SettlementWindow::printDetail(TemplatePrint::Mode mode) {
    if (prepareDetail(mode))
        TemplatePrint::run(detailTemplate(), mode, report::QueryDataSet(*ADOQuery2),
                           TemplatePrint::summaryVariable(HuizongText), m_design.title + QStringLiteral("明细.doc"));
}

void SettlementWindow::FlatButton5Click() {
    printDetail(TemplatePrint::Mode::Preview);
}

void SettlementWindow::FlatButton2Click() {
    printDetail(TemplatePrint::Mode::Export);
}
