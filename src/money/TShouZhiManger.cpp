/*
 * Lists the income and expense vouchers of 临时收支表 on top of ListWindow and adds making a voucher
 * valid, viewing it and deleting it. Each change is described as an Operation, with its question,
 * its write and its closing text, and handed to runOperation. The booking itself lies in Vouchers,
 * which receives the voucher's 编号, the login name and today's date. The entry and view windows are
 * reached by name through Forms and the base class.
 */
#include "money/TShouZhiManger.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"
#include "money/Vouchers.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

// The windows are looked up by these names, so this code needs neither of their headers. The texts
// must match the names they are registered under.
const QString kEntryWindow = QStringLiteral("TAdd_shouzhi");
const QString kViewWindow = QStringLiteral("TLook_shouzhi");
const QString kCaption = QStringLiteral("提示");

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("临时收支表");
    d.title = QStringLiteral("其它收支管理");
    d.printTitle = QStringLiteral("其 它 收 支 管 理");
    d.layoutSection = QStringLiteral("Shouzhi1");
    d.columns = columnTable({{"单号", 90},
                             {"收支类别", 80},
                             {"收支单位", 90},
                             {"使用人", 60},
                             {"操作账户", 70},
                             {"附加说明", 100},
                             {"摘要", 100, C::Hidden},
                             {"收入总额", 80, C::Sum},
                             {"支出总额", 80, C::Sum},
                             {"日期", 80},
                             {"有效", 40, C::Check},
                             {"操作员", 60, C::Hidden}});
    const QString key = QStringLiteral("编号");
    d.loads = {{QStringLiteral("FlatButton6"), QStringLiteral("本月收支科目"), ListWindow::Range::Month, key},
               {QStringLiteral("FlatButton7"), QStringLiteral("所有收支数据"), ListWindow::Range::All, key}};
    // Stands for none of the two loads above; initialLoad below does the first load in its own
    // order.
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("收支类别"), QStringLiteral("单号"),   QStringLiteral("收支单位"),
                       QStringLiteral("附加说明"), QStringLiteral("使用人"), QStringLiteral("摘要")};
    d.searchButtonName = QStringLiteral("FlatButton3");
    d.hint = QStringLiteral("默认仅显示最近数据，如果要看全部数据请点击[所有数据]");
    d.openLogText = QStringLiteral("查看临时收支明细");
    d.completionColumn = QStringLiteral("操作账户");
    d.keyColumn = QStringLiteral("单号");
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::IncomeExpenseAdmin;
    return d;
}

} // namespace

TShouZhiManger::TShouZhiManger() : ListWindow(design()) {
    setObjectName(QStringLiteral("ShouZhiManger"));
    resize(900, 600);
    FlatComboBox4 = searchBox();
    FlatButton3 = searchButton();
    // The index follows the order of the design's loads, here the month first and all data second.
    FlatButton6 = loadButton(0);
    FlatButton7 = loadButton(1);
    FlatButton5 = addButton("FlatButton5", QStringLiteral("确认为有效"), [this] { FlatButton5Click(); });
    FlatButton8 = addButton("FlatButton8", QStringLiteral("查看收支单"), [this] { FlatButton8Click(); });
    // 新增 is this window's own: it opens the entry window.
    ToolButton3->setEnabled(true);
    N1 = new QAction(QStringLiteral("删除该行"), this);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { deleteCurrent(); });
    // With this policy the view builds its context menu from its own actions, so adding N1 is
    // enough for it to appear on a right click.
    DBGrideh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrideh1->view()->addAction(N1);
}

void TShouZhiManger::initialLoad() {
    // Every voucher, newest first.
    loadRange(Range::All, QStringLiteral("编号"), true);
}

void TShouZhiManger::ToolButton3Click() {
    // The name is checked first; if no such window is registered, the button does nothing.
    if (TForm* w = Forms::isRegistered(kEntryWindow) ? Forms::byName(kEntryWindow) : nullptr)
        w->open();
}

void TShouZhiManger::FlatButton8Click() {
    showInView(kViewWindow);
}

// Validity is tested twice: in ask against the list, and in write against the database, where the
// booking takes place.
void TShouZhiManger::FlatButton5Click() {
    if (!hasCurrentRow())
        return;
    // 编号 identifies the voucher in the database, while number is the 单号 shown to the user. Both
    // are copied before the operation starts, so they don't depend on the current row later.
    const qint64 id = ADOQuery1->asInteger(QStringLiteral("编号"));
    const QString number = currentKey();
    Prompt& p = Prompt::current();
    const QString already = QStringLiteral("该收支单已是有效状态！");
    Operation op;
    // Spares the user a pointless question when the list already shows the voucher as valid. An
    // unset flag here proves nothing yet, as someone else may have made it valid since the list
    // was loaded.
    op.ask = [&] {
        if (ADOQuery1->asFlag(QStringLiteral("有效"))) {
            p.message(already);
            return false;
        }
        return p.question(QStringLiteral("确定将所选收支单改为生效并入账吗?单号：") + number, kCaption,
                          Prompt::Icon::Question);
    };
    op.write = [&](db::Query& q, QString& refusal) {
        // The list may be older than the voucher: what counts is its state now.
        const Vouchers::MakeValid r = Vouchers::makeValid(q, id, main().LoginName, Clock::canonical(Clock::today()));
        if (r == Vouchers::MakeValid::Booked)
            return true;
        // Only this outcome sets a refusal text. Whatever else is not Booked also returns false,
        // with refusal left as it came in.
        if (r == Vouchers::MakeValid::AlreadyValid)
            refusal = already;
        return false;
    };
    op.done = QStringLiteral("操作完毕，请稍候，数据缓冲3-5秒才会刷新。");
    op.remindStock = true;
    runOperation(op);
}

// Also called by the context menu's N1, so the test for a current row has to be here: a right
// click can come while the list is empty.
void TShouZhiManger::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const qint64 id = ADOQuery1->asInteger(QStringLiteral("编号"));
    const QString number = currentKey();
    Operation op;
    op.right = RightsTree::IncomeExpenseAdmin;
    op.ask = [&] {
        return Prompt::current().question(QStringLiteral("真的要删除这张收支单吗?资金将会恢复，单号：") + number,
                                          kCaption, Prompt::Icon::Question);
    };
    // Vouchers::remove does the whole deletion, and its result alone tells the operation whether
    // it was carried out. It works by 编号, so it does not matter if the list has moved.
    op.write = [&](db::Query& q, QString&) {
        return Vouchers::remove(q, id, main().LoginName, Clock::canonical(Clock::today()));
    };
    // The log names the 编号, whereas the question above names the 单号; for one voucher the two can
    // differ.
    op.log = [&] { return QStringLiteral("删除收支单，编号：") + QString::number(id); };
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完成!");
    runOperation(op);
}
