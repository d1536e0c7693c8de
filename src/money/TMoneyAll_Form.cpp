/*
 * Configures a list window over 钱流明细账 and adds two actions on its current row: showing the
 * document behind a movement and clearing the ledger row. design() hands the base class its
 * columns, load buttons, search columns and rights. For viewing, sourceOf() maps the row's 类别 to a
 * window and a way of opening it, and FlatButton1Click follows that way with the row's 单号. For
 * clearing, deleteCurrent() fills an Operation with callbacks and passes it to runOperation().
 */
#include "money/TMoneyAll_Form.h"

#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QPushButton>
#include <QVariant>

namespace {

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("钱流明细账");
    d.title = QStringLiteral("钱流明细账");
    d.printTitle = QStringLiteral("钱 流 明 细 账");
    d.layoutSection = QStringLiteral("Moneyall1");
    // The order matters below: the footer label is set on columns[0], which must stay the 编号
    // column marked Totals.
    d.columns = columnTable({{"编号", 60, C::Totals},
                             {"类别", 70},
                             {"单号", 90},
                             {"摘要", 120},
                             {"收入总额", 80, C::Sum},
                             {"支出总额", 80, C::Sum},
                             {"账户余额", 80},
                             {"操作账户", 70},
                             {"制单", 60},
                             {"日期", 80}});
    d.columns[0].footerText = QStringLiteral("总额：");
    const QString key = QStringLiteral("编号");
    d.loads = {{QStringLiteral("FlatButton6"), QStringLiteral("本月数据"), ListWindow::Range::Month, key},
               {QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, key}};
    // An index into loads, so 0 is 本月数据; reordering the load buttons changes what it points to.
    d.initialLoad = 0;
    d.searchColumns = {QStringLiteral("单号"), QStringLiteral("类别"), QStringLiteral("操作账户"),
                       QStringLiteral("日期"), QStringLiteral("制单")};
    d.openLogText = QStringLiteral("查看钱流明细");
    d.keyColumn = key;
    // Goes with the deleteCurrent() override below, which asks for the same right as deleteRight.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::FinancialOverview;
    d.lacks = ListWindow::LacksNew;
    return d;
}

} // namespace

TMoneyAll_Form::TMoneyAll_Form() : DocumentListWindow(design(), QStringLiteral("查看凭证")) {
    setObjectName(QStringLiteral("MoneyAll_Form"));
    resize(900, 600);
}

// Compares the whole text of 类别, so a new kind of document needs its own entry here to become
// viewable. For example, 回款单 gives Via::Receipts with TBackMoney, while 调整单 matches nothing and
// gives nullopt.
std::optional<TMoneyAll_Form::Source> TMoneyAll_Form::sourceOf(const QString& kind) {
    using Via = Source::Via;
    static const std::pair<const char*, Source> sources[] = {
        {"收支单", {Via::List, QStringLiteral("TShouZhiManger")}},
        {"销售单", {Via::List, QStringLiteral("TDingdanManger")}},
        {"进货单", {Via::List, QStringLiteral("TJinHuoManger")}},
        {"退货单", {Via::List, QStringLiteral("TTuiHuoManger")}},
        {"采购退货单", {Via::List, QStringLiteral("TJinHuoTuiManger")}},
        {"回款单", {Via::Receipts, QStringLiteral("TBackMoney")}},
        {"付款单", {Via::Payments, QStringLiteral("TJinhuoPayMoney")}},
    };
    for (const auto& [k, source] : sources)
        if (kind == QString::fromUtf8(k))
            return source;
    return std::nullopt;
}

void TMoneyAll_Form::FlatButton1Click() {
    if (!hasCurrentRow())
        return;
    const std::optional<Source> source = sourceOf(ADOQuery1->asString(QStringLiteral("类别")));
    // A kind without a document, or a window that is not registered, ends the action silently.
    if (!source || !Forms::isRegistered(source->window))
        return;
    const QString number = ADOQuery1->asString(QStringLiteral("单号"));
    if (source->via == Source::Via::List) {
        ListWindow::openDocument(source->window, number);
        return;
    }
    // The payments and receipts windows list the movements of one document; from here they
    // open with their adding button disabled, and "刷新数据" enables it again, as after any
    // caller.
    TForm* w = Forms::byName(source->window);
    if (!w)
        return;
    // The number and the names below are set before open(), so the window has them when it is
    // shown.
    w->setProperty("Danhao", number);
    // The ledger holds neither the supplier nor the customer.
    if (source->via == Source::Via::Payments) {
        // Emptied rather than left alone, since the window may still hold the values of an earlier
        // opening.
        w->setProperty("Shanghao", QString());
        w->setProperty("Shangming", QString());
    } else {
        w->setProperty("KehuMingcheng", QString());
        w->setProperty("KehuBianhao", QString());
    }
    if (QWidget* add = w->findChild<QWidget*>(QStringLiteral("FlatButton3")))
        add->setEnabled(false);
    // A window already open shows another document: it is shown afresh for this one.
    if (w->isVisible())
        w->close();
    w->open();
}

// The callbacks that use id hold it by reference, so they must run before this method returns.
void TMoneyAll_Form::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const QVariant id = ADOQuery1->value(QStringLiteral("编号"));
    Operation op;
    op.right = RightsTree::FinancialOverview;
    op.ask = [] {
        return Prompt::current().question(
            QStringLiteral("真的要清除这条记录?此操作只是清除这里的一条记录，不会恢复库存和资金。"),
            QStringLiteral("提示"), Prompt::Icon::Question);
    };
    // Removes the one ledger row by its 编号 and touches neither stock nor balances, as the question
    // tells the user.
    op.write = [&](db::Query& q, QString&) {
        Money::unrecordRow(q, id);
        return true;
    };
    op.log = [&] { return QStringLiteral("删除钱流明细记录，编号：") + id.toString(); };
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完毕!");
    runOperation(op);
}
