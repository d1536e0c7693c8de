/*
 * Reports one customer's sales over a date range. FormShow sets the range and runs ZBPrint;
 * summarize() supplies the rows and the summary sentence.
 */
#include "sales/TKehuReport.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "sales/CustomerReport.h"

#include <QDateEdit>
#include <QPushButton>

TKehuReport::TKehuReport() : RangeReportWindow(QStringLiteral("KehuReport"), QStringLiteral("客户交易汇总表")) {
    FlatButton89->setText(QStringLiteral(" 打 印 预 览 "));
}

void TKehuReport::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    ZBPrint();
}

QString TKehuReport::summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) {
    const CustomerReport::Summary s = CustomerReport::summary(scratch, start, end, KehuBianhao);
    // Totals and rows take the same range and customer so that they agree. They use separate
    // queries, which leaves rows open on the lines for the template.
    CustomerReport::openRows(rows, start, end, KehuBianhao);
    return CustomerReport::sentence(RzDateTimeEdit1->text(), RzDateTimeEdit2->text(), s);
}

QString TKehuReport::templateFile() const {
    return LoginState::current()->KehuJiaoyiFile;
}

QString TKehuReport::exportName() const {
    return QStringLiteral("客户交易汇总表.doc");
}
