/*
 * Sets up the shared balance window for customers: CustomerRecords supplies the ledger, while
 * partyCode and partyName hand over the customer the caller set.
 */
#include "sales/TKHMoney.h"

#include "sales/CustomerRecords.h"

namespace {
BalanceWindow::Design design() {
    BalanceWindow::Design d;
    d.objectName = QStringLiteral("KHMoney");
    d.title = QStringLiteral("客户余额调整");
    d.ledger = CustomerRecords::balanceLedger();
    d.done = QStringLiteral("操作完毕，请点击刷新数据，新添加的记录才会出现。");
    d.amountFooter = QStringLiteral("合计");
    return d;
}
} // namespace

TKHMoney::TKHMoney() : BalanceWindow(design()) {}
