#include "purchasing/TJinhuoReport.h"

#include "core/LoginState.h"
#include "core/frames/DateRange.h"
#include "purchasing/PurchaseReports.h"

#include <QDateEdit>
#include <QPushButton>

TJinhuoReport::TJinhuoReport() : RangeReportWindow(QStringLiteral("JinhuoReport"), QStringLiteral("进货月报表")) {
    FlatButton89->setText(QStringLiteral("打 印 预 览 "));
}

void TJinhuoReport::FormShow() {
    DateRange::thisMonth(RzDateTimeEdit1, RzDateTimeEdit2);
    ZBPrint();
}

QString TJinhuoReport::summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) {
    const PurchaseReports::Summary s = PurchaseReports::summary(scratch, start, end);
    PurchaseReports::openRows(rows, start, end);
    return PurchaseReports::sentence(RzDateTimeEdit1->text(), RzDateTimeEdit2->text(), s);
}

QString TJinhuoReport::templateFile() const {
    return LoginState::current()->JinhuoYuebaoFile;
}

QString TJinhuoReport::exportName() const {
    return QStringLiteral("进货月报表.doc");
}
