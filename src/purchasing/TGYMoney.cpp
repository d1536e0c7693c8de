/*
 * Describes the supplier version of the shared balance window, its texts and the supplier ledger,
 * and hands that design to BalanceWindow on construction.
 */
#include "purchasing/TGYMoney.h"

#include "purchasing/SupplierBalance.h"

namespace {
BalanceWindow::Design design() {
    BalanceWindow::Design d;
    d.objectName = QStringLiteral("GYMoney");
    d.title = QStringLiteral("供应商余额调整");
    d.ledger = SupplierBalance::ledger();
    d.done = QStringLiteral("操作完毕，请点击刷新数据。");
    d.status = QStringLiteral("本操作不会减少当前的资金银行，以后进货时可选择从这里的余额进行冲减。");
    return d;
}
} // namespace

TGYMoney::TGYMoney() : BalanceWindow(design()) {}
