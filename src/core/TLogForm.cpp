/*
 * Lists the rows of the log table whose time falls between two picked dates, highest number first,
 * in a read-only grid, and previews that grid for printing. The constructor builds the widgets and
 * a query without a connection; showing the window lends the query the login state's connection
 * and logs the visit, but runs no search. The search button rebuilds and opens the query, which
 * the grid is bound to, so grid and preview both work from its last result.
 */
#include "core/TLogForm.h"

#include "core/LoginState.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TLogForm::TLogForm() {
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("操作日志"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    TitlePanel = new QLabel(QStringLiteral(" 操作日志"), this);
    QFont f = TitlePanel->font();
    f.setBold(true);
    f.setPointSize(12);
    TitlePanel->setFont(f);

    auto makeDate = [this](const char* name, const QDate& d) {
        auto* e = new QDateEdit(d, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    // Set once, when the window is made at start; a later show keeps them.
    const QDate today = Clock::today();
    // The upper bound is tomorrow because both are compared as midnights: on 2024-03-15 the range
    // runs from 2024-02-13 to 2024-03-16, which takes in all of today.
    DateTimePicker3 = makeDate("DateTimePicker3", today.addDays(-31));
    DateTimePicker4 = makeDate("DateTimePicker4", today.addDays(1));
    SpeedButton2 = new QPushButton(QStringLiteral("开始查询"), this);
    FlatButton89 = new QPushButton(QStringLiteral("打印预览"), this);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGrid1 = new DBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(ADOQuery1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setAutoFitColWidths(true);
    DBGrid1->setColumns({
        GridColumn::make(QStringLiteral("操作员"), 80),
        GridColumn::make(QStringLiteral("操作"), 300),
        GridColumn::make(QStringLiteral("时间"), 130),
    });
    PrintDBGridEh1 = new PrintDBGridEh(DBGrid1, this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始时间"), this));
    bar->addWidget(DateTimePicker3);
    bar->addWidget(new QLabel(QStringLiteral("结束时间"), this));
    bar->addWidget(DateTimePicker4);
    bar->addWidget(SpeedButton2);
    bar->addWidget(FlatButton89);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitlePanel);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1);
    setFixedSize(640, 460);
    // Needs the fixed size set above, since rect() supplies half the window's width and height. On
    // an available area of 1920 x 1040 the top left corner lands at (640, 290).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TLogForm::FormShow() {
    LoginState* f = LoginState::current();
    ADOQuery1->setConnection(&f->connection());
    f->AddLog(QStringLiteral("查看系统日志"));
}

void TLogForm::SpeedButton2Click() {
    ADOQuery1->setConnection(&LoginState::current()->connection());
    // The previous search is closed and its text and parameters dropped, so that a repeated click
    // starts from an empty statement.
    ADOQuery1->Close();
    ADOQuery1->clearSql();
    ADOQuery1->clearParams();
    // Both bounds are midnight of their day: a row stamped later on the to-date is out.
    ADOQuery1->setSql(QStringLiteral(
        "SELECT * FROM \"日志表\" WHERE \"时间\" >= :str1 AND \"时间\" <= :str2 ORDER BY \"编号\" DESC"));
    ADOQuery1->setParam(QStringLiteral("str1"), DateTimePicker3->date());
    ADOQuery1->setParam(QStringLiteral("str2"), DateTimePicker4->date());
    try {
        ADOQuery1->Open();
    } catch (const db::Error& e) {
        // A failed search is reported and the window stays open, so the user can change the dates
        // and try again.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TLogForm::FlatButton89Click() {
    // The heading must be set before Preview, which takes no arguments of its own.
    PrintDBGridEh1->setListPreviewSettings(QStringLiteral("用 户 操 作 日 志"));
    PrintDBGridEh1->Preview();
}
