#include "sales/TSalesDayReport.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/report/QueryDataSet.h"
#include "sales/SalesReports.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSalesDayReport::TSalesDayReport() {
    setObjectName(QStringLiteral("SalesDayReport"));
    setWindowTitle(QStringLiteral("销售日报"));
    resize(420, 220);
    ADOQuery1 = new db::Query(nullptr, this);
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

void TSalesDayReport::FormShow() {
    RzDateTimeEdit1->setDate(Clock::today());
    RzDateTimeEdit2->setDate(Clock::today());
    ZBPrint();
}

void TSalesDayReport::FormClose() {
    ADOQuery1->Close();
}

bool TSalesDayReport::ZBPrint() {
    LoginState& f = *LoginState::current();
    const QDate start = RzDateTimeEdit1->date();
    const QDate end = RzDateTimeEdit2->date();
    try {
        const SalesReports::DaySummary s = SalesReports::daySummary(*f.TEMPADO, start, end);
        ADOQuery1->setConnection(&f.connection());
        SalesReports::openDayRows(*ADOQuery1, start, end);
        HuizongText = SalesReports::daySentence(RzDateTimeEdit1->text(), RzDateTimeEdit2->text(), s);
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    return true;
}

void TSalesDayReport::printReport(TemplatePrint::Mode mode) {
    if (ZBPrint())
        TemplatePrint::run(LoginState::current()->SalesReportFile, mode, report::QueryDataSet(*ADOQuery1),
                           TemplatePrint::summaryVariable(HuizongText), QStringLiteral("销售日报表.doc"));
}

void TSalesDayReport::FlatButton89Click() {
    printReport(TemplatePrint::Mode::Preview);
}

void TSalesDayReport::FlatButton1Click() {
    printReport(TemplatePrint::Mode::Export);
}
