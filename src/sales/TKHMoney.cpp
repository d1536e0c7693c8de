#include "sales/TKHMoney.h"

#include "sales/CustomerRecords.h"

namespace {
BalanceWindow::Design design() {
    BalanceWindow::Design d;
    d.objectName = QStringLiteral("KHMoney");
    d.title = QStringLiteral("客户余额调整");
    d.captionPrefix = QStringLiteral("客户余额调整 客户名称：");
    d.ledger = CustomerRecords::balanceLedger();
    d.memoList = QStringLiteral("客户余额调整备注");
    d.logPrefix = QStringLiteral("客户余额调整 客户编号：");
    d.done = QStringLiteral("操作完毕，请点击刷新数据，新添加的记录才会出现。");
    d.exportName = QStringLiteral("客户余额调整清单");
    d.amountFooter = QStringLiteral("合计");
    return d;
}
} // namespace

TKHMoney::TKHMoney() : BalanceWindow(design()) {}
