#include "sales/TKehuReport.h"

#include "core/LoginState.h"
#include "platform/db/Query.h"
#include "sales/CustomerReport.h"

TKehuReport::TKehuReport()
    : RangeReport({QStringLiteral("KehuReport"), QStringLiteral("客户交易汇总表"), QStringLiteral(" 打 印 预 览 "),
                   QStringLiteral("客户交易汇总表.doc")}) {}

QString TKehuReport::prepare(const QDate& start, const QDate& end, const QString& startText, const QString& endText) {
    const CustomerReport::Summary s = CustomerReport::summary(*LoginState::current()->TEMPADO, start, end, KehuBianhao);
    CustomerReport::openRows(*ADOQuery1, start, end, KehuBianhao);
    return CustomerReport::sentence(startText, endText, s);
}

QString TKehuReport::templateFile() const {
    return LoginState::current()->KehuJiaoyiFile;
}
