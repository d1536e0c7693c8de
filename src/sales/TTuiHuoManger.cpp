#include "sales/TTuiHuoManger.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ViewWindow.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/SalesReturnPosting.h"

#include <QPushButton>
#include <QToolButton>

namespace {

const QString kViewWindow = QStringLiteral("TLookTuiHuoDan");

GridColumn column(const char* field, int width, bool visible = true, GridColumn::Footer footer = {}) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width);
    c.visible = visible;
    c.footer = footer;
    return c;
}

ListWindow::Design design() {
    using F = GridColumn::Footer;
    ListWindow::Design d;
    d.table = QStringLiteral("退货明细记录");
    d.title = QStringLiteral("销售退货单明细");
    d.printTitle = QStringLiteral("退 货 单 明 细 表");
    d.layoutSection = QStringLiteral("Tuihuodan1");
    GridColumn first = column("销售单号", 80, false, F::Text);
    first.footerText = QStringLiteral("合计：");
    GridColumn refund = column("退款", 40);
    refund.checkBox = true;
    d.columns = {first,
                 column("单号", 90),
                 column("日期", 80),
                 column("客户名称", 120),
                 column("客户编号", 70, false),
                 column("收货仓库", 70),
                 column("发货仓库", 70, false),
                 column("件数", 60, true, F::Sum),
                 column("金额", 80, true, F::Sum),
                 refund,
                 column("操作账户", 80),
                 column("业务员", 70),
                 column("部门", 70, false),
                 column("附加说明", 100),
                 column("摘要", 120)};
    d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("所有退货单"), ListWindow::Range::All, {}, false},
               {QStringLiteral("FlatButton5"), QStringLiteral("本月退货单"), ListWindow::Range::Month, {}, false}};
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("单号"),     QStringLiteral("日期"),   QStringLiteral("客户名称"),
                       QStringLiteral("操作账户"), QStringLiteral("业务员"), QStringLiteral("摘要")};
    d.completionColumn = QStringLiteral("收货仓库");
    d.keyColumn = QStringLiteral("单号");
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::SalesReturnAdmin;
    d.newCommand = QStringLiteral("FlatButton16"); // the main window's 销售退货 entry
    return d;
}

} // namespace

TTuiHuoManger::TTuiHuoManger() : ListWindow(design()) {
    setObjectName(QStringLiteral("TuiHuoManger"));
    resize(900, 600);
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    FlatButton7 = loadButton(0);
    FlatButton5 = loadButton(1);
    FlatButton6 = addButton("FlatButton6", QStringLiteral("查看退货详细"), [this] { FlatButton6Click(); });
}

void TTuiHuoManger::initialLoad() {
    loadRange(Range::All, QStringLiteral("单号"), true);
}

void TTuiHuoManger::FormShow() {
    ListWindow::FormShow();
    const db::Query& q = *ADOQuery1;
    const QString first =
        q.Active() && q.RecordCount() > 0 ? q.value(0, q.fieldIndex(QStringLiteral("单号"))).toString() : QString();
    main().AddLog(QStringLiteral("查看退货单明细，单号：") + first);
}

void TTuiHuoManger::FlatButton6Click() {
    if (!hasCurrentRow() || !Forms::isRegistered(kViewWindow))
        return;
    // Every press fills the view from this list's current row, also while it is open.
    if (auto* view = dynamic_cast<ViewWindow*>(Forms::byName(kViewWindow)))
        view->showFrom(*this);
}

void TTuiHuoManger::deleteCurrent() {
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
    op.write = [&](db::Query& q, QString&) {
        return SalesReturnPosting::remove(q, number, login, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    };
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完成!");
    op.remindStock = true;
    runOperation(op);
}
