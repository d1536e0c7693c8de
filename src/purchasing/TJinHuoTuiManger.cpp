#include "purchasing/TJinHuoTuiManger.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ViewWindow.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseReturnPosting.h"

#include <QPushButton>
#include <QToolButton>

namespace {

const QString kViewWindow = QStringLiteral("TJinHuoTui_Look");

GridColumn column(const char* field, int width, bool visible = true, GridColumn::Footer footer = {}) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width);
    c.visible = visible;
    c.footer = footer;
    return c;
}

ListWindow::Design design() {
    using F = GridColumn::Footer;
    ListWindow::Design d;
    d.table = QStringLiteral("采购退货表");
    d.title = QStringLiteral("采购退货单明细");
    d.printTitle = QStringLiteral("采 购 退 货 单 明 细");
    d.layoutSection = QStringLiteral("Tuihuodan1");
    GridColumn refund = column("退款", 40);
    refund.checkBox = true;
    d.columns = {column("单号", 90),
                 column("日期", 80),
                 column("商名", 120),
                 column("商号", 70, false),
                 column("退货仓库", 70, false),
                 column("件数", 60, true, F::Sum),
                 column("金额", 80, true, F::Sum),
                 refund,
                 column("操作账户", 80),
                 column("采购员", 70),
                 column("运费", 60, true, F::Sum),
                 column("附加说明", 100),
                 column("摘要", 120)};
    d.loads = {{QStringLiteral("FlatButton5"), QStringLiteral("本月退货单"), ListWindow::Range::Month,
                QStringLiteral("编号"), false},
               {QStringLiteral("FlatButton2"), QStringLiteral("所有退货单"), ListWindow::Range::All,
                QStringLiteral("编号"), false}};
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("单号"),     QStringLiteral("商名"), QStringLiteral("操作账户"),
                       QStringLiteral("附加说明"), QStringLiteral("摘要"), QStringLiteral("采购员")};
    d.hint = QStringLiteral("默认仅显示最近数据，如果要看全部数据请点击[所有数据]");
    d.completionColumn = QStringLiteral("退货仓库");
    d.keyColumn = QStringLiteral("单号");
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::PurchaseReturnAdmin;
    d.newCommand = QStringLiteral("MenuItem4"); // the main window's 新建退货单
    return d;
}

} // namespace

TJinHuoTuiManger::TJinHuoTuiManger() : ListWindow(design()) {
    setObjectName(QStringLiteral("JinHuoTuiManger"));
    resize(900, 600);
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    FlatButton5 = loadButton(0);
    FlatButton2 = loadButton(1);
    FlatButton6 = addButton("FlatButton6", QStringLiteral("查看退货详细"), [this] { FlatButton6Click(); });
}

void TJinHuoTuiManger::initialLoad() {
    loadRange(Range::All, QStringLiteral("单号"), true);
}

void TJinHuoTuiManger::FormShow() {
    ListWindow::FormShow();
    main().AddLog(QStringLiteral("查看采购退货单明细，单号：") + currentKey());
}

void TJinHuoTuiManger::FlatButton6Click() {
    if (!hasCurrentRow())
        return;
    if (auto* view = dynamic_cast<ViewWindow*>(Forms::byName(kViewWindow)))
        view->showFrom(*this);
}

void TJinHuoTuiManger::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const QString number = currentKey();
    const QString login = main().LoginName;
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [&] {
        return Prompt::current().question(QStringLiteral("真的要删除这张退货单吗?库存和资金将会恢复，单号：") + number,
                                          QStringLiteral("提示"), Prompt::Icon::Question);
    };
    op.backupFailed = QStringLiteral("备份数据库失败，删除已取消。");
    op.busy = ToolButton5;
    // The deletion writes its own log row in the same transaction.
    op.write = [&](db::Query& q, QString&) {
        return PurchaseReturnPosting::remove(q, number, login, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    };
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完成!");
    op.remindStock = true;
    runOperation(op);
}
