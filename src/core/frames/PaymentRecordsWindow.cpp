/*
 * Shows the payment rows of one document and books further amounts on it. The constructor builds
 * the controls from the Design, but the query has no connection and the grid no rows until reload
 * runs, on show, on activation, after a booking and on refresh. A booking passes its checks in
 * FlatButton3Click, goes through the derived window's book, may lead to markPaid, and ends by
 * disabling the add button. Danhao must be set before the window is shown, since reload puts it
 * into both the caption and the query.
 */
#include "core/frames/PaymentRecordsWindow.h"

#include "core/LoginState.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/Clock.h"
#include "platform/NumberBox.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PaymentRecordsWindow::PaymentRecordsWindow(const Design& design) : m_design(design) {
    setObjectName(design.objectName);
    setWindowTitle(design.captionPrefix);
    resize(700, 480);
    setEscapeCloses();

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    std::vector<GridColumn> columns;
    const Design::Columns& shown = design.columns;
    // The date, amount and account columns come from the Design because they are named per payment
    // table; the other three names are fixed, so the table must have them.
    for (const QString& field : {QStringLiteral("编号"), shown.date, shown.amount, QStringLiteral("欠款余额"),
                                 shown.account, QStringLiteral("操作员")})
        columns.push_back(GridColumn::make(field, 90));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setQuery(ADOQuery1);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    FlatComboBox1 = new QComboBox(this);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    RzNumericEdit2 = new NumberBox(this);
    RzNumericEdit2->setObjectName(QStringLiteral("RzNumericEdit2"));
    RzNumericEdit2->setToolTip(QStringLiteral("提示：您可以输入负数来进行反冲。"));
    FlatButton3 =
        addPushButton("FlatButton3", design.entry.addCaption.toUtf8().constData(), [this] { FlatButton3Click(); });
    FlatButton89 = addPushButton("FlatButton89", "刷新数据", [this] { FlatButton89Click(); });
    FlatButton1 = addPushButton("FlatButton1", "打印预览", [this] { FlatButton1Click(); });
    FlatButton2 = addPushButton("FlatButton2", "关  闭", [this] { FlatButton2Click(); });
    // Enter calls the handler directly and not through the button, so a disabled button does not
    // stop it; the handler tests isEnabled itself for this reason.
    connect(RzNumericEdit2, &NumberBox::returnPressed, this, &PaymentRecordsWindow::FlatButton3Click);

    auto* entry = new QFormLayout;
    entry->addRow(QStringLiteral("操作账户："), FlatComboBox1);
    entry->addRow(design.columns.date + QStringLiteral("："), RzDateTimeEdit1);
    entry->addRow(design.entry.amountLabel, RzNumericEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton3);
    buttons->addWidget(FlatButton89);
    buttons->addWidget(FlatButton1);
    buttons->addStretch();
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
}

// Puts the date back to today and the account back to the first one, so a choice made before is
// lost, while the amount box and the add button's state are left alone.
void PaymentRecordsWindow::reload() {
    LoginState& f = *LoginState::current();
    setWindowTitle(m_design.captionPrefix + Danhao);
    RzDateTimeEdit1->setDate(Clock::today());
    ADOQuery1->setConnection(&f.connection());
    try {
        // Table and column names cannot be bound as parameters, so they are spliced in from the
        // Design and must be fixed program text; the document number is bound. If this fails, the
        // account list below keeps its former content.
        ADOQuery1->Open(QStringLiteral("SELECT * FROM %1 WHERE %2 = :n ORDER BY 编号")
                            .arg(m_design.rows.table, m_design.rows.keyColumn),
                        {{"n", Danhao}});
        FlatComboBox1->clear();
        FlatComboBox1->addItems(Money::accountNames(*f.TEMPADO));
        FlatComboBox1->setCurrentIndex(FlatComboBox1->count() > 0 ? 0 : -1);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void PaymentRecordsWindow::FormShow() {
    reload();
}

void PaymentRecordsWindow::FormActivate() {
    reload();
}

void PaymentRecordsWindow::FormClose() {
    ADOQuery1->Close();
}

void PaymentRecordsWindow::FlatButton3Click() {
    if (!FlatButton3->isEnabled())
        return;
    Prompt& p = Prompt::current();
    if (!Rights::check(LoginState::current()->LoginQuanxian, m_design.right))
        return;
    // Tested before number() so that an amount too large gets the overflow message and not the one
    // about a missing number.
    if (RzNumericEdit2->isOutOfRange()) {
        p.message(CurrencyOverflow::message());
        return;
    }
    const std::optional<Currency> amount = RzNumericEdit2->number();
    if (!amount) {
        p.message(QStringLiteral("金额必须是数字!"));
        return;
    }
    const QString account = FlatComboBox1->currentText();
    // Blanks count as no account, but the name is passed on to book untrimmed.
    if (account.trimmed().isEmpty()) {
        p.message(QStringLiteral("操作账户不能为空!"));
        return;
    }
    const std::optional<Currency> owed =
        book(*amount, account, RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd")));
    // book has already told the user why, and the add button stays enabled, so the entry can be
    // corrected and tried again.
    if (!owed)
        return;
    // Nothing owed any more: whether the document counts as fully paid is asked once the
    // booking stands, and written on its own.
    if (!(*owed > Currency()) && p.question(QStringLiteral("欠款余额小于等于零，是否将该") + m_design.document +
                                                QStringLiteral("状态改为[已清款]？"),
                                            QStringLiteral("提示"), m_design.paidQuestionIcon))
        markPaid();
    p.message(m_design.done);
    // The amount box still holds the booked number, so without this a second Enter would book it
    // again. The refresh button enables it once more.
    FlatButton3->setEnabled(false);
    reload();
}

void PaymentRecordsWindow::FlatButton89Click() {
    reload();
    FlatButton3->setEnabled(true);
}

void PaymentRecordsWindow::FlatButton1Click() {
    // The window title, which reload set to the caption prefix and document number, becomes the
    // heading of the preview.
    PrintDBGridEh1->setWindowPreviewSettings(windowTitle());
    PrintDBGridEh1->setRowAutoStretch(m_design.stretchRows);
    PrintDBGridEh1->Preview();
}

void PaymentRecordsWindow::FlatButton2Click() {
    close();
}
