/*
 * Describes the sales return list to ReturnListWindow as a single Design value and then picks up
 * the two load buttons the base made from it. The buttons are fetched by position, so their order
 * in design() and the indexes in the constructor must change together.
 */
#include "sales/TTuiHuoManger.h"

#include "core/RightsTree.h"
#include "sales/SalesReturnPosting.h"

#include <QPushButton>

// Runs before the base is constructed, so it is static and can use no member. The returned braces
// are filled by position: a value moved or left out would land in another field.
ReturnListWindow::Design TTuiHuoManger::design() {
    using F = GridColumn::Footer;
    // This column and the refund one are named variables because their footer text and check box
    // are set after column() returns.
    GridColumn first = column("销售单号", 80, false, F::Text);
    first.footerText = QStringLiteral("合计：");
    GridColumn refund = column("退款", 40);
    refund.checkBox = true;
    return {&SalesReturnPosting::design(),
            QStringLiteral("TuiHuoManger"),
            QStringLiteral("TLookTuiHuoDan"),
            QStringLiteral("查看退货单明细，单号："),
            QStringLiteral("销售退货单明细"),
            QStringLiteral("退 货 单 明 细 表"),
            {first, column("单号", 90), column("日期", 80), column("客户名称", 120), column("客户编号", 70, false),
             column("收货仓库", 70), column("发货仓库", 70, false), column("件数", 60, true, F::Sum),
             column("金额", 80, true, F::Sum), refund, column("操作账户", 80), column("业务员", 70),
             column("部门", 70, false), column("附加说明", 100), column("摘要", 120)},
            {{QStringLiteral("FlatButton7"), QStringLiteral("所有退货单"), Range::All, {}, false},
             {QStringLiteral("FlatButton5"), QStringLiteral("本月退货单"), Range::Month, {}, false}},
            {QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("客户名称"), QStringLiteral("操作账户"),
             QStringLiteral("业务员"), QStringLiteral("摘要")},
            {},
            RightsTree::SalesReturnAdmin,
            QStringLiteral("TSalesTuiBox")};
}

TTuiHuoManger::TTuiHuoManger() : ReturnListWindow(design()) {
    // Index 0 is 所有退货单 and index 1 is 本月退货单, as listed in design().
    FlatButton7 = loadButton(0);
    FlatButton5 = loadButton(1);
}
