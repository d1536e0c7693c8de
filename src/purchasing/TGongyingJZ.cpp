#include "purchasing/TGongyingJZ.h"

#include "core/LoginState.h"
#include "platform/db/Query.h"
#include "purchasing/PurchasePayment.h"

namespace {

SettlementWindow::Design design() {
    using SW = SettlementWindow;
    using F = GridColumn::Footer;
    SettlementWindow::Design d;
    d.objectName = QStringLiteral("GongyingJZ");
    d.caption = QStringLiteral("供应商结帐 商名：");
    d.columns = {SW::dateColumn(),
                 SW::column("单号", 90),
                 SW::column("本次总额", 80, F::Sum),
                 SW::column("欠款余额", 80, F::Sum),
                 SW::column("件数", 60, F::Sum),
                 SW::column("采购员", 70),
                 SW::column("仓库", 70),
                 SW::column("商名", 120)};
    d.accountLabel = QStringLiteral("付款账户：");
    d.noAccount = QStringLiteral("付款账户不能为空!");
    d.headerTable = QStringLiteral("采购明细表");
    d.linesTable = QStringLiteral("采购明细记录表");
    d.postedColumn = QStringLiteral("有效");
    d.partyColumn = QStringLiteral("商号");
    d.completionColumn = QStringLiteral("仓库");
    d.detailExportName = QStringLiteral("供应商结帐明细.doc");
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
    PurchasePayment::settle(q, numbers, account, date, main().LoginName);
}

std::optional<SettlementWindow::Detail> TGongyingJZ::detailFor(TemplatePrint::Mode) const {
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
