#include "purchasing/TJinhuoReport.h"

#include "core/LoginState.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseReports.h"

TJinhuoReport::TJinhuoReport()
    : RangeReport({QStringLiteral("JinhuoReport"), QStringLiteral("进货月报表"), QStringLiteral("打 印 预 览 "),
                   QStringLiteral("进货月报表.doc")}) {}

QString TJinhuoReport::prepare(const QDate& start, const QDate& end, const QString& startText, const QString& endText) {
    const PurchaseReports::Summary s = PurchaseReports::summary(*LoginState::current()->TEMPADO, start, end);
    PurchaseReports::openRows(*ADOQuery1, start, end);
    return PurchaseReports::sentence(startText, endText, s);
}

QString TJinhuoReport::templateFile() const {
    return LoginState::current()->JinhuoYuebaoFile;
}
