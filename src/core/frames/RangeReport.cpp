/*
 * Lets the user pick two dates and turns the rows between them into a printed or exported report.
 * Both buttons end in printReport, which goes on to the template only if ZBPrint returned true.
 * ZBPrint gives ADOQuery1 the login's connection and calls the derived window's prepare, which
 * leaves the query open on the rows and returns the sentence kept in HuizongText. The template
 * then reads from that same open query, so it must not be closed in between.
 */
#include "core/frames/RangeReport.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/report/QueryDataSet.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RangeReport::RangeReport(const Design& d) : m_exportName(d.exportName) {
    setObjectName(d.objectName);
    setWindowTitle(d.caption);
    resize(420, 220);
    // Made without a connection: ZBPrint sets it on each run, so constructing the window needs no
    // LoginState.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    RzPanel1 = new QLabel(QStringLiteral("  请选择一个时间段"), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    FlatButton89 = new QPushButton(d.previewCaption, this);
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

void RangeReport::FormShow() {
    // The dates come first, since ZBPrint reads both boxes.
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    ZBPrint();
}

void RangeReport::FormClose() {
    ADOQuery1->Close();
}

bool RangeReport::ZBPrint() {
    ADOQuery1->setConnection(&LoginState::current()->connection());
    try {
        // HuizongText is assigned only once prepare has returned; when it throws, the former
        // sentence stays, and the false below keeps printReport from using it.
        HuizongText =
            prepare(RzDateTimeEdit1->date(), RzDateTimeEdit2->date(), RzDateTimeEdit1->text(), RzDateTimeEdit2->text());
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    return true;
}

void RangeReport::printReport(TemplatePrint::Mode mode) {
    if (ZBPrint())
        TemplatePrint::run(templateFile(), mode, report::QueryDataSet(*ADOQuery1),
                           TemplatePrint::summaryVariable(HuizongText), m_exportName);
}

void RangeReport::FlatButton89Click() {
    printReport(TemplatePrint::Mode::Preview);
}

void RangeReport::FlatButton1Click() {
    printReport(TemplatePrint::Mode::Export);
}
