/*
 * Lists the sales and lets the user post, mark as paid or unpaid, delete or collect money on the
 * current one. Each changing action fills an Operation and hands it to runOperation: ask reads the
 * stored header and puts the questions, write makes the change or gives a refusal text, and
 * committed patches the cached row where the list is not reloaded. The sale may change between ask
 * and write, so write has to deal with a state that ask did not see. Receipts and customer
 * settlement open in their own windows.
 */
#include "sales/TDingdanManger.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"
#include "sales/SaleList.h"
#include "sales/TBackMoney.h"
#include "sales/TKehuJZ.h"

#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kViewWindow = QStringLiteral("TLookDingDan");
const QString kReceiptsWindow = QStringLiteral("TBackMoney");
const QString kSettleWindow = QStringLiteral("TKehuJZ");
// Used by ask and write alike, so the user reads the same text whether the sale was posted before
// or during the questions.
const QString kPosted = QStringLiteral("该订单已是有效状态！");

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("销售记录表");
    d.title = QStringLiteral("订单明细");
    d.printTitle = QStringLiteral("订单明细表");
    d.layoutSection = QStringLiteral("Dingdan1");
    // The handlers rely on these names: 客户编号, though hidden, is read for the receipts and
    // settlement windows, and 已过账, 已清款 and 欠款余额 are patched in the cached row after a change.
    d.columns = columnTable({{"日期", 80, C::Totals},
                             {"单号", 90},
                             {"客户编号", 70, C::Hidden},
                             {"客户名称", 120},
                             {"仓库", 70},
                             {"应收总额", 80, C::Hidden | C::Sum},
                             {"实收总额", 80, C::Sum},
                             {"欠款余额", 80, C::Sum},
                             {"利润", 70, C::Sum},
                             {"件数", 60, C::Sum},
                             {"付款日期", 80, C::Hidden},
                             {"业务员", 70},
                             {"部门", 70, C::Hidden},
                             {"附加说明", 100, C::Hidden},
                             {"已过账", 50, C::Check},
                             {"已清款", 50, C::Check},
                             {"摘要", 120}});
    d.loads = {{QStringLiteral("FlatButton6"), QStringLiteral("最近数据"), ListWindow::Range::Recent,
                QStringLiteral("时间"), true},
               {QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All,
                QStringLiteral("单号"), true}};
    // Index into the loads above: 0 is the recent data, which is what the hint text promises.
    d.initialLoad = 0;
    d.searchColumns = {QStringLiteral("日期"),   QStringLiteral("单号"),     QStringLiteral("客户名称"),
                       QStringLiteral("业务员"), QStringLiteral("附加说明"), QStringLiteral("仓库")};
    d.hint = QStringLiteral("默认仅显示最近数据，如果要看全部数据请点击[所有数据]");
    d.openLogText = QStringLiteral("查看订单明细");
    d.completionColumn = QStringLiteral("仓库");
    d.keyColumn = QStringLiteral("单号");
    // Deletion goes through deleteCurrent, which asks about stock and money and wants a backup for
    // posted sales.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::OrderAdmin;
    d.lacks = ListWindow::LacksNew;
    return d;
}

LoginState& mainWindow() {
    return *LoginState::current();
}

QString today() {
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The base window creates FlatButton1 with the caption passed here; the buttons added below are
// this window's own.
TDingdanManger::TDingdanManger() : DocumentListWindow(design(), QStringLiteral("查看此单")) {
    setObjectName(QStringLiteral("DingdanManger"));
    resize(900, 600);
    FlatButton5 = addButton("FlatButton5", QStringLiteral("确认有效过账"), [this] { FlatButton5Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("更改为已清款"), [this] { FlatButton2Click(); });
    FlatButton9 = addButton("FlatButton9", QStringLiteral("更改为未清款"), [this] { FlatButton9Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("客户回款"), [this] { FlatButton3Click(); });
    FlatButton10 = addButton("FlatButton10", QStringLiteral("客户结帐"), [this] { FlatButton10Click(); });
    enableWindowButtons();
}

// The view, receipts and settlement windows light up once they are registered.
void TDingdanManger::enableWindowButtons() {
    FlatButton1->setEnabled(Forms::isRegistered(kViewWindow));
    FlatButton3->setEnabled(Forms::isRegistered(kReceiptsWindow));
    FlatButton10->setEnabled(Forms::isRegistered(kSettleWindow));
}

void TDingdanManger::FormShow() {
    // Checked again at each show, since a window may have been registered after this one was
    // built.
    enableWindowButtons();
    ListWindow::FormShow();
}

// Keeps the position within the cached rows: with 10 rows a RecNo of 10 becomes 9. An empty list
// would give -1, so callers test hasCurrentRow first.
int TDingdanManger::shownRow() const {
    return std::min(ADOQuery1->RecNo(), ADOQuery1->RecordCount() - 1);
}

void TDingdanManger::FlatButton1Click() {
    showInView(kViewWindow);
}

void TDingdanManger::FlatButton5Click() {
    if (!hasCurrentRow())
        return;
    // Row, number and login are fixed before any question opens, so every later step refers to the
    // same sale. The callbacks capture these locals by reference and are valid only until this
    // function returns.
    const int at = shownRow();
    const QString number = currentKey();
    const QString login = mainWindow().LoginName;
    Operation op;
    // Runs on ADOQuery2, so the list in ADOQuery1 keeps its rows and position.
    op.ask = [&] {
        // The stored state decides, also when the list has not been reloaded.
        const SaleList::Header h = SaleList::header(*ADOQuery2, number);
        if (!h.found)
            return false;
        if (h.posted) {
            Prompt::current().message(kPosted);
            return false;
        }
        return Prompt::current().question(QStringLiteral("确认该订单已到款并且入账吗?单号：") + number, kCaption,
                                          Prompt::Icon::Question);
    };
    op.write = [&](db::Query& q, QString& refusal) {
        // The state is tested again as part of the write: a sale posted while the question was
        // open gives the refusal text, a deleted one ends without a text.
        switch (SaleList::postLater(q, number, login, today())) {
        case SaleList::LaterResult::Posted:
            return true;
        case SaleList::LaterResult::AlreadyPosted:
            refusal = kPosted;
            return false;
        case SaleList::LaterResult::NotFound:
            return false;
        }
        return false;
    };
    // The list is not reloaded; only the row acted on shows what the posting changed.
    op.committed = [&] {
        // The list may hold fewer rows by now, so the saved position is checked before it is used.
        if (at < ADOQuery1->RecordCount()) {
            // Posting shows the sale as paid as well, so both flags are patched; -1 is the value
            // for a set flag.
            ADOQuery1->setCachedValue(at, QStringLiteral("已过账"), qint64(-1));
            ADOQuery1->setCachedValue(at, QStringLiteral("已清款"), qint64(-1));
        }
    };
    op.done = QStringLiteral("操作完毕!,请稍候，数据缓冲3-5秒才会刷新。");
    op.remindStock = true;
    runOperation(op);
}

void TDingdanManger::FlatButton2Click() {
    switchPaid(true);
}

void TDingdanManger::FlatButton9Click() {
    switchPaid(false);
}

// 更改为已清款 / 更改为未清款: only the flag (and on request the debt) changes, no money.
void TDingdanManger::switchPaid(bool paid) {
    if (!hasCurrentRow())
        return;
    const int at = shownRow();
    const QString number = currentKey();
    const QString login = mainWindow().LoginName;
    const QString state = paid ? QStringLiteral("已清款") : QStringLiteral("未清款");
    const QString already = QStringLiteral("该订单已是") + state + QStringLiteral("状态！");
    // Set by ask, then read by write and committed, so the three agree on whether the debt is
    // cleared.
    bool zero = false;
    Operation op;
    op.ask = [&] {
        Prompt& p = Prompt::current();
        const SaleList::Header h = SaleList::header(*ADOQuery2, number);
        if (!h.found)
            return false;
        if (h.paid == paid) {
            p.message(already);
            return false;
        }
        if (!p.question(QStringLiteral("注意：此操作不会对现金或银行产生影响，只是更改状态，确定要所选进货单改为") +
                            state + QStringLiteral("吗?"),
                        kCaption))
            return false;
        // Asked only when marking as paid. Answering no leaves the debt as it is and does not
        // cancel the change.
        zero = paid && p.question(QStringLiteral("是否将欠款余额改为零？"), kCaption);
        return true;
    };
    op.write = [&](db::Query& q, QString& refusal) {
        // False from either call is taken to mean that the sale already had the wanted state, and
        // is answered with the same text as in ask.
        if (paid ? SaleList::setPaid(q, number, zero, login) : SaleList::setUnpaid(q, number, login))
            return true;
        refusal = already;
        return false;
    };
    op.committed = [&] {
        if (at >= ADOQuery1->RecordCount())
            return;
        ADOQuery1->setCachedValue(at, QStringLiteral("已清款"), qint64(paid ? -1 : 0));
        // Without this the row would go on showing the old debt until the next load.
        if (zero)
            ADOQuery1->setCachedValue(at, QStringLiteral("欠款余额"), 0.0);
    };
    op.done = QStringLiteral("操作完毕,数据缓冲3-5秒才会刷新。");
    runOperation(op);
}

// An unposted sale needs one confirmation. A posted one brings two more questions, of which the
// last decides.
void TDingdanManger::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const QString number = currentKey();
    const QString login = mainWindow().LoginName;
    bool restore = false;
    // Filled by ask, then used to decide on the backup and to notice in write that the sale was
    // posted in the meantime.
    SaleList::Header asked; // the state the questions were asked about
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [&] {
        Prompt& p = Prompt::current();
        if (!p.question(QStringLiteral("真的要删除这张订单吗?销售单号：") + number, kCaption, Prompt::Icon::Question))
            return false;
        asked = SaleList::header(*ADOQuery2, number);
        if (!asked.found)
            return false;
        if (!asked.posted)
            return true;
        // This answer is only remembered: no means deleting without putting stock and money back,
        // not cancelling.
        restore = p.question(QStringLiteral("是否恢复该单影响的库存数量和资金？"), kCaption, Prompt::Icon::Question);
        return p.question(QStringLiteral("已过账的订单不建议删除，是否强制删除？"), kCaption, Prompt::Icon::Question);
    };
    // A posted sale is backed up first.
    op.backupFailed = QStringLiteral("备份数据库失败，删除已取消。");
    // Evaluated as a callback because asked is still empty while the operation is being set up.
    op.backupWanted = [&] { return asked.posted; };
    op.busy = ToolButton5;
    op.write = [&](db::Query& q, QString& refusal) {
        // Read again inside the transaction: what is deleted and put back is what is stored
        // now, whatever another writer did while the questions were open.
        const SaleList::Header h = SaleList::header(q, number);
        if (!h.found)
            return false;
        // For example, a sale unposted at the question and posted a moment later had neither the
        // restore question nor a backup. Refusing makes the user start again, and ask then sees it
        // as posted.
        if (h.posted && !asked.posted) {
            // Posted since the questions: it gets the forced deletion's questions and backup.
            refusal = kPosted;
            return false;
        }
        // False when no sale was found to remove. For an unposted sale restore is still false.
        return SaleList::remove(q, number, restore, login, today()).found;
    };
    // The row leaves the list; the statement in force stays.
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完成!");
    op.remindStock = true;
    runOperation(op);
}

// The registration test is repeated here although the button is disabled without the window,
// because Forms::get below needs it registered.
void TDingdanManger::FlatButton3Click() {
    if (!hasCurrentRow() || !Forms::isRegistered(kReceiptsWindow))
        return;
    if (!Rights::check(mainWindow().LoginQuanxian, RightsTree::PurchaseReturnDetails))
        return;
    const QString number = currentKey();
    // Starting value from the list, kept if the stored state cannot be read.
    bool paid = ADOQuery1->asFlag(QStringLiteral("已清款"));
    try {
        // The stored state decides, also when the list has not been reloaded.
        const SaleList::Header h = SaleList::header(*ADOQuery2, number);
        // A sale deleted since the list was loaded opens nothing.
        if (!h.found)
            return;
        paid = h.paid;
    } catch (const std::exception&) {
        // The list's row decides.
    }
    // The message does not stop the action: the window opens either way, and for a paid sale with
    // the add button disabled.
    if (paid)
        Prompt::current().message(QStringLiteral("该订单已清款，确定后查看清款记录。"));
    Forms::get<TBackMoney>()->openFor(number, ADOQuery1->asString(QStringLiteral("客户名称")),
                                      ADOQuery1->asString(QStringLiteral("客户编号")), !paid);
}

// Works on the customer of the current row, not on the sale, so neither the number nor the stored
// header is needed.
void TDingdanManger::FlatButton10Click() {
    if (!hasCurrentRow() || !Forms::isRegistered(kSettleWindow))
        return;
    if (!Rights::check(mainWindow().LoginQuanxian, RightsTree::PurchaseReturnDetails))
        return;
    Forms::get<TKehuJZ>()->openFor(ADOQuery1->asString(QStringLiteral("客户编号")),
                                   ADOQuery1->asString(QStringLiteral("客户名称")));
}
