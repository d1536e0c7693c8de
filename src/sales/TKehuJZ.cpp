/*
 * Adapts the shared settlement window to sales. design() names the document tables and columns,
 * setParty() stores the customer, and settle() and the printed statement read that customer back.
 */
#include "sales/TKehuJZ.h"

#include "core/LoginState.h"
#include "platform/db/Query.h"
#include "sales/SaleReceipts.h"

namespace {

SettlementWindow::Design design() {
    SettlementWindow::Design d;
    d.objectName = QStringLiteral("KehuJZ");
    d.title = QStringLiteral("客户结帐");
    d.account = QStringLiteral("收款账户");
    d.columns = {QStringLiteral("实收总额"), QStringLiteral("业务员"), QStringLiteral("客户名称")};
    d.documents = {QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表"), QStringLiteral("已过账"),
                   QStringLiteral("客户编号")};
    return d;
}

} // namespace

TKehuJZ::TKehuJZ() : SettlementWindow(design()) {}

void TKehuJZ::setParty(const QString& code, const QString& name) {
    KehuBianhao = code;
    KehuMingcheng = name;
}

// Works on the query handed in, so the receipts join whatever transaction the caller has open on
// it. In the braces the name stands before the code, the reverse of setParty(); both are QString,
// so a swap would still compile.
void TKehuJZ::settle(db::Query& q, const std::vector<QString>& numbers, const QString& account, const QString& date) {
    SaleReceipts::settle(q, numbers, {account, date, KehuMingcheng, KehuBianhao, main().LoginName});
}

// Gives a Detail for both modes; only the closing words of the heading depend on mode.
std::optional<SettlementWindow::Detail> TKehuJZ::detailFor(TemplatePrint::Mode mode) const {
    return Detail{
        KehuBianhao,
        QStringLiteral("客户名称：") + KehuMingcheng + QStringLiteral("，客户编号：") + KehuBianhao +
            (mode == TemplatePrint::Mode::Export ? QStringLiteral(" 的挂账清单") : QStringLiteral(" 的挂帐清单"))};
}

QString TKehuJZ::detailTemplate() const {
    return main().KehuJiaoyiFile;
}
