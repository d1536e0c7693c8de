/*
 * Takes a date range and turns one supplier's purchases within it into a print preview or an
 * exported document. Both buttons end in printReport, which runs prepareData first, so the rows
 * and the summary sentence match the dates in the boxes at that moment. The supplier's code is
 * read from the title's tool tip, so the tip has to be set before the window is shown. ADOQuery1
 * stays open after prepareData, because the template run reads the rows from it.
 */
#include "purchasing/TGongyingReport.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "core/frames/TemplatePrint.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/report/QueryDataSet.h"
#include "purchasing/PurchaseReports.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TGongyingReport::TGongyingReport() {
    setObjectName(QStringLiteral("GongyingReport"));
    setWindowTitle(QStringLiteral("供应商交易表"));
    ADOQuery1 = new db::Query(nullptr, this);
    // The range's rows are read as the report goes through them, never whole.
    ADOQuery1->setOnDemandInOrder();
    Panel2 = new QLabel(QStringLiteral("  请选择一个时间段"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    QFont font = Panel2->font();
    font.setBold(true);
    font.setPointSize(12);
    Panel2->setFont(font);
    RzDateTimeEdit1 = DateRange::box(this, "RzDateTimeEdit1");
    RzDateTimeEdit2 = DateRange::box(this, "RzDateTimeEdit2");
    FlatButton1 = addPushButton("FlatButton1", " 打 印 预 览 ", [this] { FlatButton1Click(); });
    FlatButton2 = addPushButton("FlatButton2", "导出文档", [this] { FlatButton2Click(); });

    QFormLayout* dates = DateRange::form(RzDateTimeEdit1, RzDateTimeEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton1);
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addLayout(dates);
    layout->addLayout(buttons);
    resize(340, 180);
}

void TGongyingReport::FormShow() {
    ADOQuery1->setConnection(&LoginState::current()->connection());
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    prepareData();
}

void TGongyingReport::FormClose() {
    ADOQuery1->Close();
}

bool TGongyingReport::prepareData() {
    const QString supplier = Panel2->toolTip();
    const QDate start = RzDateTimeEdit1->date(), end = RzDateTimeEdit2->date();
    try {
        db::Query& q = *ADOQuery1;
        // The query is created without a connection and takes the current login's one before each
        // run.
        q.setConnection(&LoginState::current()->connection());
        // Both calls are given the same query object, so the rows are opened last: they are what
        // ADOQuery1 must hold when the report runs.
        HuizongText = PurchaseReports::supplierSentence(RzDateTimeEdit1->text(), RzDateTimeEdit2->text(),
                                                        PurchaseReports::supplierSummary(q, supplier, start, end));
        PurchaseReports::openSupplierRows(q, supplier, start, end);
    } catch (const db::Error& e) {
        // Closed on failure, so that no earlier or partly read result is left for a report.
        ADOQuery1->Close();
        db::showError(e);
        return false;
    }
    return true;
}

void TGongyingReport::printReport(TemplatePrint::Mode mode) {
    if (prepareData())
        TemplatePrint::run(LoginState::current()->GongyingReportFile, mode, report::QueryDataSet(*ADOQuery1),
                           TemplatePrint::summaryVariable(HuizongText), QStringLiteral("供应商交易表.doc"));
}

void TGongyingReport::FlatButton1Click() {
    printReport(TemplatePrint::Mode::Preview);
}

void TGongyingReport::FlatButton2Click() {
    printReport(TemplatePrint::Mode::Export);
}
