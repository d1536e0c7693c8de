/*
 * Supplies the daily report's dates, summary sentence, template and export name to
 * RangeReportWindow, and prints today's report as soon as it is shown.
 */
#include "sales/TSalesDayReport.h"

#include "core/LoginState.h"
#include "platform/Clock.h"
#include "sales/SalesReports.h"

#include <QDateEdit>

TSalesDayReport::TSalesDayReport() : RangeReportWindow(QStringLiteral("SalesDayReport"), QStringLiteral("销售日报")) {}

void TSalesDayReport::FormShow() {
    RzDateTimeEdit1->setDate(Clock::today());
    RzDateTimeEdit2->setDate(Clock::today());
    ZBPrint();
}

// The totals are read through scratch, so rows stays free for the lines. The sentence takes the
// dates as the boxes display them.
QString TSalesDayReport::summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) {
    const SalesReports::DaySummary s = SalesReports::daySummary(scratch, start, end);
    SalesReports::openDayRows(rows, start, end);
    return SalesReports::daySentence(RzDateTimeEdit1->text(), RzDateTimeEdit2->text(), s);
}

QString TSalesDayReport::templateFile() const {
    return LoginState::current()->SalesReportFile;
}

QString TSalesDayReport::exportName() const {
    return QStringLiteral("销售日报表.doc");
}
