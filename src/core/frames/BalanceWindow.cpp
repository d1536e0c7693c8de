/*
 * Shows one party's journal rows and turns the entry fields below them into a balance adjustment.
 * The constructor builds the controls from the Design but reads no data; load() connects the
 * query, fills the grid and resets the entry fields on show, on activation and on refresh. The
 * derived window must therefore have its party set before it is shown, since the caption, the
 * query and the adjustment all ask partyCode() or partyName() at the time they run.
 * ToolButton4Click hands the entry to BalanceJournal inside one transaction and does not itself
 * reread the grid.
 */
#include "core/frames/BalanceWindow.h"

#include "core/LoginState.h"
#include "core/RecordFields.h"
#include "core/frames/OneTransaction.h"
#include "core/frames/ViewWindow.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

BalanceWindow::BalanceWindow(const Design& design) : m_design(design) {
    setObjectName(design.objectName);
    setWindowTitle(design.title);
    setEscapeCloses();

    // Made without a connection; load() sets the current login's one before each opening.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    std::vector<GridColumn> columns;
    // All but the party's code column have fixed names, so each ledger's journal table must supply
    // these fields under the same names.
    for (const QString& field :
         {QStringLiteral("编号"), QStringLiteral("日期"), design.ledger.codeColumn, QStringLiteral("操作金额"),
          QStringLiteral("余额"), QStringLiteral("备注"), QStringLiteral("操作员")}) {
        GridColumn c = GridColumn::make(field, 80);
        if (field == QStringLiteral("操作金额") && !design.amountFooter.isEmpty()) {
            c.footer = GridColumn::Footer::Text;
            c.footerText = design.amountFooter;
        }
        columns.push_back(c);
    }
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);

    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzNumericEdit1 = new NumberBox(this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzNumericEdit1->setToolTip(QStringLiteral("提示：您可以输入负数来进行反冲。"));
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    // Editable, so that a memo outside the option list can be typed, and so that load() can set a
    // blank text.
    RzComboBox1->setEditable(true);
    // Enter adjusts even while the button is disabled after an earlier adjustment.
    connect(RzNumericEdit1, &NumberBox::returnPressed, this, &BalanceWindow::ToolButton4Click);

    auto* toolbar = new QToolBar(this);
    auto tool = [&](const char* name, const char* text, void (BalanceWindow::*handler)()) {
        // The inner lambda copies this and handler because it runs long after the constructor's
        // locals are gone.
        return addToolButton(toolbar, name, text, [this, handler] { (this->*handler)(); });
    };
    ToolButton1 = tool("ToolButton1", "打印预览", &BalanceWindow::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", "导出EXCEL", &BalanceWindow::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", "刷新数据", &BalanceWindow::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", "添加支付记录", &BalanceWindow::ToolButton4Click);
    ToolButton5 = tool("ToolButton5", "关  闭", &BalanceWindow::ToolButton5Click);
    StatusBar1 = new QLabel(design.status, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setVisible(!design.status.isEmpty());

    auto* entry = new QFormLayout;
    entry->addRow(QStringLiteral("支付日期："), RzDateTimeEdit1);
    entry->addRow(QStringLiteral("付款金额："), RzNumericEdit1);
    entry->addRow(QStringLiteral("备注："), RzComboBox1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(DBGridEh1);
    layout->addLayout(entry);
    layout->addWidget(StatusBar1);
    resize(700, 480);
}

void BalanceWindow::load() {
    LoginState* f = LoginState::current();
    // Set here and not in the constructor, where a call to the pure virtual partyName() could not
    // reach the derived window.
    setWindowTitle(m_design.title + QLatin1Char(' ') + m_design.ledger.nameColumn + QStringLiteral("：") + partyName());
    RzDateTimeEdit1->setDate(Clock::today());
    ADOQuery1->setConnection(&f->connection());
    try {
        // Table and column names cannot be bound as parameters, so they are quoted into the text;
        // the party's code is bound, so a quote mark in it cannot break the statement.
        f->OpenData(ADOQuery1,
                    QStringLiteral("SELECT * FROM %1 WHERE %2 = :str1 ORDER BY 编号")
                        .arg(db::quoteName(m_design.ledger.journalTable), db::quoteName(m_design.ledger.codeColumn)),
                    {{QStringLiteral("str1"), partyCode()}});
        // Fetched before the box is cleared, and after the rows: when opening the rows throws
        // db::Error, the old choices and the memo text stay.
        const QStringList memos = RecordFields::optionValues(m_design.title + QStringLiteral("备注"));
        RzComboBox1->clear();
        RzComboBox1->addItems(memos);
        // The first option becomes the text, replacing whatever was typed; with no options
        // value(0) is an empty string and the box is blank.
        RzComboBox1->setCurrentText(memos.value(0));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void BalanceWindow::FormShow() {
    load();
}

void BalanceWindow::FormActivate() {
    // Coming back to the window rereads the rows and resets date and memo, but leaves the typed
    // amount and the button's enabled state alone.
    load();
}

void BalanceWindow::FormClose() {
    // The same window object may be shown again, and load() does not enable the button, so it is
    // done here.
    ToolButton4->setEnabled(true);
    ADOQuery1->Close();
}

void BalanceWindow::ToolButton1Click() {
    // The caption set by load() carries the party's name into the preview.
    PrintDBGridEh1->setWindowPreviewSettings(windowTitle());
    PrintDBGridEh1->Preview();
}

void BalanceWindow::ToolButton2Click() {
    LoginState::current()->ExportGrid(*DBGridEh1, m_design.title + QStringLiteral("清单"));
}

void BalanceWindow::ToolButton3Click() {
    load();
    ToolButton4->setEnabled(true);
}

void BalanceWindow::ToolButton4Click() {
    // No amount, or a text that is no number: "金额必须是数字!"; a number too large for an
    // amount: "数额超出范围。". Nothing is written then.
    const std::optional<Currency> amount = ViewWindow::amountIn(RzNumericEdit1->text());
    if (!amount)
        return;
    LoginState* f = LoginState::current();
    // A database error, or a balance after it that does not fit: shown, nothing written.
    if (!OneTransaction::run([&](db::Query& q) {
            // The journal gets the parsed amount, while the log line below keeps the text as
            // typed.
            BalanceJournal::adjust(q, m_design.ledger,
                                   {partyCode(), partyName(), *amount,
                                    RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd")),
                                    RzComboBox1->currentText(), f->LoginName});
            f->AddLog(m_design.title + QLatin1Char(' ') + m_design.ledger.codeColumn + QStringLiteral("：") +
                      partyCode() + QStringLiteral("，支付金额：") + RzNumericEdit1->text());
            return true;
        }))
        return;
    Prompt::current().message(m_design.done);
    // Activation does not lift this; ToolButton3Click and FormClose do.
    ToolButton4->setEnabled(false);
}

void BalanceWindow::ToolButton5Click() {
    close();
}
