/*
 * Asks for two dates and turns the caller's partial statement into a full report query. The caller
 * fills in the head, date column, tail, bound values and sum columns; showing the dialog resets
 * the dates; the button logs the report, puts the statement together in the result viewer's own
 * query and opens the viewer. The title label serves as dialog caption, log text and viewer
 * heading, so a caller that changes it should do so before the dialog is shown.
 */
#include "core/TPubDateSearch.h"

#include "core/LoginState.h"
#include "core/TShowSQLTable.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPubDateSearch::TPubDateSearch() {
    setObjectName(QStringLiteral("PubDateSearch"));
    setWindowTitle(QStringLiteral("热 销 商 品 排 名"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    SqlParams = new db::Query(nullptr, this);
    TitleText = new QLabel(QStringLiteral("热 销 商 品 排 名"), this);
    QFont f = TitleText->font();
    f.setBold(true);
    f.setPointSize(12);
    TitleText->setFont(f);
    TitleText->setAlignment(Qt::AlignCenter);
    auto makeDate = [this](const char* name) {
        auto* e = new QDateEdit(Clock::today(), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    RzDateTimeEdit1 = makeDate("RzDateTimeEdit1");
    RzDateTimeEdit2 = makeDate("RzDateTimeEdit2");
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("开始时间："), this), 0, 0);
    grid->addWidget(RzDateTimeEdit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("结束时间："), this), 1, 0);
    grid->addWidget(RzDateTimeEdit2, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleText);
    layout->addLayout(grid);
    layout->addWidget(FlatButton89);
    setFixedSize(300, 170);
}

void TPubDateSearch::FormShow() {
    const QDate today = Clock::today();
    // Every show starts again from the current month: on 2024-03-15 the range becomes 2024-03-01
    // to 2024-03-16. The end is tomorrow because dates count as midnight, so today's rows are
    // included.
    RzDateTimeEdit1->setDate(QDate(today.year(), today.month(), 1));
    RzDateTimeEdit2->setDate(today.addDays(1));
    setWindowTitle(TitleText->text());
}

namespace {
// A column name for statement text: each part of "alias.column" quoted.
QString quotedColumn(const QString& name) {
    // Quoting the whole name at once would make "a.day" a single identifier with a dot in it;
    // split, it stays column day of alias a. A name without a dot passes through as one part.
    QStringList parts = name.trimmed().split(u'.');
    for (QString& p : parts)
        p = db::quoteName(p);
    return parts.join(u'.');
}
} // namespace

void TPubDateSearch::FlatButton89Click() {
    LoginState* f = LoginState::current();
    TShowSQLTable* v = Forms::get<TShowSQLTable>();
    v->RzPanel1->setText(TitleText->text());
    try {
        f->AddLog(TitleText->text());
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        // If the log entry cannot be written, the report is not shown.
        return;
    }
    // Both dates are midnight of their day, compared with the canonical date texts.
    const QString column = quotedColumn(DateField);
    // The caller's statement and values go in first, then the finished text and the two dates are
    // laid over them; the other way round, the assignment would replace them.
    v->SqlText->assignStatement(*SqlParams);
    // The head must end where a condition can begin, and the blank before the tail is added here.
    // With a head ending in "where ", column d and tail "order by d", the result reads: where d >=
    // :PubDate1 and d <= :PubDate2 order by d, with the first two d quoted.
    v->SqlText->setSql(SqlHead + column + QStringLiteral(" >= :PubDate1 and ") + column +
                       QStringLiteral(" <= :PubDate2 ") + SqlTail);
    v->SqlText->setParam(QStringLiteral("PubDate1"), RzDateTimeEdit1->date());
    v->SqlText->setParam(QStringLiteral("PubDate2"), RzDateTimeEdit2->date());
    // The viewer's settings are all handed over before open, including zeros, so nothing from an
    // earlier report remains in them.
    v->SumCol1 = SumCol1;
    v->SumCol2 = SumCol2;
    v->SumCol3 = SumCol3;
    v->SumCol4 = SumCol4;
    v->SumCol5 = SumCol5;
    v->SumCol6 = SumCol6;
    v->SumCol7 = SumCol7;
    v->NoTitleButton = NoTitleButton;
    v->open();
}
