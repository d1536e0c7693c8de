/*
 * Configures the shared return list for purchase returns. A single static method assembles the
 * Design, from the posting's own design function and the captions to the columns, the two range
 * buttons, the search fields and the right, and the constructor passes it to ReturnListWindow,
 * which runs the list.
 */
#include "purchasing/TJinHuoTuiManger.h"

#include "core/RightsTree.h"
#include "purchasing/PurchaseReturnPosting.h"

#include <QPushButton>

ReturnListWindow::Design TJinHuoTuiManger::design() {
    using F = GridColumn::Footer;
    // Built ahead of the list because its checkBox flag is set after column() returns; the
    // finished column then takes its place after 金额.
    GridColumn refund = column("退款", 40);
    refund.checkBox = true;
    const auto byNumber = QStringLiteral("编号");
    return {&PurchaseReturnPosting::design(),
            QStringLiteral("JinHuoTuiManger"),
            QStringLiteral("TJinHuoTui_Look"),
            QStringLiteral("查看采购退货单明细，单号："),
            QStringLiteral("采购退货单明细"),
            QStringLiteral("采 购 退 货 单 明 细"),
            {column("单号", 90), column("日期", 80), column("商名", 120), column("商号", 70, false),
             column("退货仓库", 70, false), column("件数", 60, true, F::Sum), column("金额", 80, true, F::Sum), refund,
             column("操作账户", 80), column("采购员", 70), column("运费", 60, true, F::Sum), column("附加说明", 100),
             column("摘要", 120)},
            {{QStringLiteral("FlatButton5"), QStringLiteral("本月退货单"), Range::Month, byNumber, false},
             {QStringLiteral("FlatButton2"), QStringLiteral("所有退货单"), Range::All, byNumber, false}},
            {QStringLiteral("单号"), QStringLiteral("商名"), QStringLiteral("操作账户"), QStringLiteral("附加说明"),
             QStringLiteral("摘要"), QStringLiteral("采购员")},
            QStringLiteral("默认仅显示最近数据，如果要看全部数据请点击[所有数据]"),
            RightsTree::PurchaseReturnAdmin,
            QStringLiteral("TJinHuoTuiBox")};
}

TJinHuoTuiManger::TJinHuoTuiManger() : ReturnListWindow(design()) {
    // The indexes follow the order of the range buttons in design(): 0 is 本月退货单, 1 is 所有退货单.
    // Reordering them there means changing these too.
    FlatButton5 = loadButton(0);
    FlatButton2 = loadButton(1);
}
