/*
 * Prepares the purchase report for a date range and sends it to preview or export. Showing the
 * window sets the range and calls ZBPrint, which loads the totals, the rows and the summary
 * sentence; both buttons go through printReport, which calls ZBPrint again before running the
 * template. ADOQuery1 and HuizongText carry the result from one step to the other.
 */
#include "purchasing/TJinhuoReport.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/report/QueryDataSet.h"
#include "purchasing/PurchaseReports.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TJinhuoReport::TJinhuoReport() {
    setObjectName(QStringLiteral("JinhuoReport"));
    setWindowTitle(QStringLiteral("进货月报表"));
    resize(420, 220);
    // Created without a connection; ZBPrint assigns the current login's before opening the rows.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    RzPanel1 = new QLabel(QStringLiteral("  请选择一个时间段"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    FlatButton89 = new QPushButton(QStringLiteral("打 印 预 览 "), this);
    FlatButton89->setObjectName(QStringLiteral("FlatButton89"));
    FlatButton1 = new QPushButton(QStringLiteral("导出文档"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });

    QFormLayout* range = DateRange::form(RzDateTimeEdit1, RzDateTimeEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FlatButton89);
    buttons->addWidget(FlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPanel1);
    layout->addLayout(range);
    layout->addLayout(buttons);
}

// The dates must be set first, because ZBPrint reads its range from the two boxes.
void TJinhuoReport::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    ZBPrint();
}

void TJinhuoReport::FormClose() {
    ADOQuery1->Close();
}

// Totals and rows use the same two dates, read once at the top, so the sentence and the printed
// lines cover one range. The sentence is stored last: after an error HuizongText keeps its earlier
// value, and the false result tells the caller not to use it.
bool TJinhuoReport::ZBPrint() {
    LoginState& f = *LoginState::current();
    const QDate start = RzDateTimeEdit1->date();
    const QDate end = RzDateTimeEdit2->date();
    try {
        const PurchaseReports::Summary s = PurchaseReports::summary(*f.TEMPADO, start, end);
        ADOQuery1->setConnection(&f.connection());
        PurchaseReports::openRows(*ADOQuery1, start, end);
        HuizongText = PurchaseReports::sentence(RzDateTimeEdit1->text(), RzDateTimeEdit2->text(), s);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

// Loads afresh so that dates changed since the window opened take effect. If loading fails nothing
// is printed, as the rows and the sentence might not belong together.
void TJinhuoReport::printReport(TemplatePrint::Mode mode) {
    if (ZBPrint())
        TemplatePrint::run(LoginState::current()->JinhuoYuebaoFile, mode, report::QueryDataSet(*ADOQuery1),
                           TemplatePrint::summaryVariable(HuizongText), QStringLiteral("进货月报表.doc"));
}

void TJinhuoReport::FlatButton89Click() {
    printReport(TemplatePrint::Mode::Preview);
}

void TJinhuoReport::FlatButton1Click() {
    printReport(TemplatePrint::Mode::Export);
}
