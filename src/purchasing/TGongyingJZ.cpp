/*
 * Fits the shared settlement window to purchases: the design names the tables and columns, settle
 * passes the selected documents to PurchasePayment, and detailFor heads the detailed report.
 */
#include "purchasing/TGongyingJZ.h"

#include "core/LoginState.h"
#include "platform/db/Query.h"
#include "purchasing/PurchasePayment.h"

namespace {

SettlementWindow::Design design() {
    SettlementWindow::Design d;
    d.objectName = QStringLiteral("GongyingJZ");
    d.title = QStringLiteral("供应商结帐");
    d.account = QStringLiteral("付款账户");
    d.columns = {QStringLiteral("本次总额"), QStringLiteral("采购员"), QStringLiteral("商名")};
    d.documents = {QStringLiteral("采购明细表"), QStringLiteral("采购明细记录表"), QStringLiteral("有效"),
                   QStringLiteral("商号")};
    return d;
}

} // namespace

TGongyingJZ::TGongyingJZ() : SettlementWindow(design()) {}

void TGongyingJZ::setParty(const QString& code, const QString& name) {
    Shanghao = code;
    Shangming = name;
}

void TGongyingJZ::settle(db::Query& q, const std::vector<QString>& numbers, const QString& account,
                         const QString& date) {
    // Works on the query the base class supplies and adds the logged-in operator's name to the
    // payment.
    PurchasePayment::settle(q, numbers, account, date, main().LoginName);
}

std::optional<SettlementWindow::Detail> TGongyingJZ::detailFor(TemplatePrint::Mode) const {
    // Without a row there is no detail to print. Otherwise code and name come from the list's
    // current row rather than from Shanghao and Shangming, and the print mode makes no difference.
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
        return std::nullopt;
    const QString name = ADOQuery1->asString(QStringLiteral("商名"));
    const QString code = ADOQuery1->asString(QStringLiteral("商号"));
    return Detail{code, QStringLiteral("供应商名称：") + name + QStringLiteral("，供应商编号：") + code +
                            QStringLiteral(" 的结帐清单")};
}

QString TGongyingJZ::detailTemplate() const {
    return main().GongyingReportFile;
}
