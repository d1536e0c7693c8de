/*
 * Turns a date range and a choice of report into a statement and shows its result in the shared
 * query viewer. The constructor builds the inputs, and FormShow sets the range to the current
 * month at each show. The button handler writes the log row, has PurchaseReports build the SQL,
 * values and footer columns, and loads them into TShowSQLTable before opening it. This window runs
 * no report query itself.
 */
#include "purchasing/TJinhuohuizong.h"

#include "core/LoginState.h"
#include "core/TShowSQLTable.h"
#include "core/frames/DateRange.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseReports.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TJinhuohuizong::TJinhuohuizong() {
    setObjectName(QStringLiteral("Jinhuohuizong"));
    setWindowTitle(QStringLiteral("商品进货汇总查询"));
    resize(420, 260);
    RzPanel1 = new QLabel(QStringLiteral("商 品 进 货 汇 总 查 询"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setAlignment(Qt::AlignCenter);
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    // The buttons share this window as parent, so Qt makes them exclusive: checking one unchecks
    // the others.
    auto radio = [this](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RzRadioButton1 = radio("RzRadioButton1", "进货汇总");
    RzRadioButton2 = radio("RzRadioButton2", "进货明细");
    RzRadioButton3 = radio("RzRadioButton3", "进货量排名");
    RzRadioButton1->setChecked(true);
    RzCheckBox1 = new QCheckBox(QStringLiteral("以前的查询方式"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    FlatButton89->setObjectName(QStringLiteral("FlatButton89"));
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });

    QFormLayout* range = DateRange::form(RzDateTimeEdit1, RzDateTimeEdit2);
    auto* choices = new QHBoxLayout;
    // The element type is spelled out because a plain braced list of radio buttons and a check box
    // has no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{RzRadioButton1, RzRadioButton2, RzRadioButton3, RzCheckBox1})
        choices->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton89);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPanel1);
    layout->addLayout(range);
    layout->addLayout(choices);
    layout->addLayout(buttons);
}

void TJinhuohuizong::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
}

void TJinhuohuizong::FlatButton89Click() {
    try {
        // The log row comes first; if writing it fails, the error is shown and the viewer is left
        // untouched.
        LoginState::current()->AddLog(QStringLiteral("商品进货汇总查询"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    using PurchaseReports::Kind;
    // Kind::Documents is the fallback, so the first radio button is never asked.
    const Kind kind = RzRadioButton2->isChecked()   ? Kind::Lines
                      : RzRadioButton3->isChecked() ? Kind::Ranking
                                                    : Kind::Documents;
    const PurchaseReports::Statement s =
        PurchaseReports::statement(kind, RzCheckBox1->isChecked(), RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
    auto* viewer = Forms::get<TShowSQLTable>();
    if (!viewer)
        return;
    viewer->RzPanel1->setText(s.title);
    db::Query& q = *viewer->SqlText;
    // The viewer's query outlives a single report, so its old text and values are removed before
    // the new ones go in.
    q.Close();
    q.clearSql();
    q.clearParams();
    q.setSql(s.sql);
    for (const auto& [name, value] : s.params)
        q.setParam(name, value);
    // Maps positions to the viewer's separate fields: sumColumns {3, 5} sets SumCol1 to 3 and
    // SumCol2 to 5. There are seven slots, so a statement may name at most seven columns.
    int* sums[] = {&viewer->SumCol1, &viewer->SumCol2, &viewer->SumCol3, &viewer->SumCol4,
                   &viewer->SumCol5, &viewer->SumCol6, &viewer->SumCol7};
    for (size_t i = 0; i < s.sumColumns.size(); ++i)
        *sums[i] = s.sumColumns[i];
    viewer->open();
}
