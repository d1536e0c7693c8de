/*
 * Prints or exports the rows between two dates, with a sentence that sums them up. Each button
 * runs ZBPrint and goes on to the template only on true. ZBPrint has the derived window's
 * summarize open ADOQuery1 on the range and keeps the sentence it returns. Because the query
 * fetches its rows while the report walks through them, it has to stay open, on a live connection,
 * until TemplatePrint::run is done. This class itself reads nothing when the window is shown.
 */
#include "core/frames/RangeReportWindow.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "core/frames/TemplatePrint.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/report/QueryDataSet.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RangeReportWindow::RangeReportWindow(const QString& objectName, const QString& caption) {
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(420, 220);
    ADOQuery1 = new db::Query(nullptr, this);
    // The range's rows are read as the report goes through them, never whole.
    ADOQuery1->setOnDemandInOrder();
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    RzPanel1 = new QLabel(QStringLiteral("  请选择一个时间段"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    FlatButton89 = new QPushButton(QStringLiteral("打 印 预 览"), this);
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

void RangeReportWindow::FormClose() {
    ADOQuery1->Close();
}

bool RangeReportWindow::ZBPrint() {
    LoginState& f = *LoginState::current();
    try {
        // Set anew on each run, as the constructor gave the query no connection; an error raised
        // here is shown like one from summarize.
        ADOQuery1->setConnection(&f.connection());
        // The sums go through TEMPADO, the login's own query, so that ADOQuery1 is left open on
        // the rows. If summarize throws, HuizongText keeps its former text.
        HuizongText = summarize(*f.TEMPADO, *ADOQuery1, RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}

void RangeReportWindow::FlatButton89Click() {
    if (ZBPrint())
        TemplatePrint::run(templateFile(), TemplatePrint::Mode::Preview, report::QueryDataSet(*ADOQuery1),
                           TemplatePrint::summaryVariable(HuizongText), exportName());
}

void RangeReportWindow::FlatButton1Click() {
    // After an error ZBPrint has already shown it, so nothing more is said and no export starts.
    if (ZBPrint())
        TemplatePrint::run(templateFile(), TemplatePrint::Mode::Export, report::QueryDataSet(*ADOQuery1),
                           TemplatePrint::summaryVariable(HuizongText), exportName());
}
