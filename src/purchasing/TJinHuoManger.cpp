/*
 * Runs the list of purchase documents and the operations started from its current row. design()
 * describes the table, its columns and the two ways of loading it; the constructor adds the
 * buttons, whose handlers do the rest. Posting, the paid switch and deletion share one path: they
 * fill an Operation with callbacks and give it to runOperation, where ask questions the user,
 * write changes the database and reports a refusal, and committed patches the cached row. What may
 * be done is decided by the stored header, since the list can be stale. Payment and settlement
 * instead pass the row's data to another window.
 */
#include "purchasing/TJinHuoManger.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/TGongyingJZ.h"

#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("提示");
// Names in the Forms registry. The same string enables a button and finds its window, so both uses
// must stay on one constant.
const QString kViewWindow = QStringLiteral("TLookJinHuoDan");
const QString kPayWindow = QStringLiteral("TJinhuoPayMoney");
const QString kSettleWindow = QStringLiteral("TGongyingJZ");

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("采购明细表");
    d.title = QStringLiteral("进货单明细");
    d.printTitle = QStringLiteral("进 货 单 明 细 表");
    d.layoutSection = QStringLiteral("Jinhuodan1");
    // The handlers below read and patch 商号, 商名, 有效, 已清款 and 欠款余额 by these field names; renaming a
    // column here means changing them too.
    d.columns = columnTable({{"单号", 90, C::Totals},
                             {"日期", 80},
                             {"仓库", 70},
                             {"商号", 70},
                             {"商名", 120},
                             {"本次总额", 80, C::Sum},
                             {"欠款余额", 80, C::Sum},
                             {"件数", 60, C::Sum},
                             {"摘要", 120},
                             {"附加说明", 100, C::Hidden},
                             {"有效", 40, C::Check},
                             {"已清款", 50, C::Check},
                             {"付款账户", 80, C::Hidden},
                             {"采购员", 70, C::Hidden},
                             {"操作员", 70, C::Hidden},
                             {"运费", 60, C::Hidden | C::Sum}});
    d.loads = {{QStringLiteral("FlatButton6"), QStringLiteral("最近数据"), ListWindow::Range::Recent,
                QStringLiteral("时间"), true},
               {QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All,
                QStringLiteral("单号"), false}};
    // An index into loads: 0 is the 最近数据 entry, so reordering loads changes what the window shows
    // first.
    d.initialLoad = 0;
    d.searchColumns = {QStringLiteral("单号"), QStringLiteral("仓库"), QStringLiteral("商号"), QStringLiteral("摘要"),
                       QStringLiteral("附加说明")};
    d.hint = QStringLiteral("默认显示最近的数据，如果要显示全部数据，请点击[所有数据]");
    d.completionColumn = QStringLiteral("仓库");
    d.keyColumn = QStringLiteral("单号");
    d.deletion = ListWindow::Deletion::Custom;
    // deleteCurrent takes its right from here through listDesign(), so the right is named in one
    // place.
    d.deleteRight = RightsTree::PurchaseAdmin;
    d.newWindow = QStringLiteral("TJinHuoDan"); // shown as it stands: no right, no opening-balance test
    return d;
}

// Needs an existing LoginState, because the pointer is dereferenced at once.
LoginState& mainWindow() {
    return *LoginState::current();
}

using db::showError;

} // namespace

TJinHuoManger::TJinHuoManger() : DocumentListWindow(design(), QStringLiteral("查看此单")) {
    setObjectName(QStringLiteral("JinHuoManger"));
    resize(900, 600);
    FlatButton5 = addButton("FlatButton5", QStringLiteral("确定有效进账"), [this] { FlatButton5Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("付款操作"), [this] { FlatButton3Click(); });
    FlatButton10 = addButton("FlatButton10", QStringLiteral("供应商结帐"), [this] { FlatButton10Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("更改为已清款"), [this] { FlatButton2Click(); });
    FlatButton9 = addButton("FlatButton9", QStringLiteral("更改为未清款"), [this] { FlatButton9Click(); });
    // Must follow the addButton calls: it dereferences FlatButton3 and FlatButton10, which are
    // created just above.
    enableWindowButtons();
}

// The view, payments and settlement windows light up once they are registered.
void TJinHuoManger::enableWindowButtons() {
    FlatButton1->setEnabled(Forms::isRegistered(kViewWindow));
    FlatButton3->setEnabled(Forms::isRegistered(kPayWindow));
    FlatButton10->setEnabled(Forms::isRegistered(kSettleWindow));
}

// Asks the registry again at each show, so a window registered after this list was built still
// gets its button enabled.
void TJinHuoManger::FormShow() {
    enableWindowButtons();
    ListWindow::FormShow();
}

void TJinHuoManger::FlatButton1Click() {
    showInView(kViewWindow);
}

void TJinHuoManger::showNamedDocument(const QString& number) {
    if (number.trimmed().isEmpty()) {
        Prompt::current().message(QStringLiteral("请输入进货单号才能查询。"));
        return;
    }
    // The number goes on as it was given; trimming serves only the blank test above.
    ListWindow::openDocument(QStringLiteral("TJinHuoManger"), number);
}

// Posts the current document into stock later. The row index and number are taken once at the
// start, so the questions, the write and the patch of the list all concern the same document.
void TJinHuoManger::FlatButton5Click() {
    if (!hasCurrentRow())
        return;
    // The row shown: at Eof RecNo stands one past the last row, which stays current.
    const int at = std::min(ADOQuery1->RecNo(), ADOQuery1->RecordCount() - 1);
    const QString number = currentKey();
    if (number.isEmpty())
        return;
    LoginState& f = mainWindow();
    const QString posted = QStringLiteral("该订单已是有效状态！");
    // The callbacks capture this method's locals by reference, so the Operation must be finished
    // before the method returns.
    Operation op;
    op.ask = [&] {
        // Asked of the database, not of the row's 有效 flag, which is out of date once someone else
        // has posted the document.
        if (PurchasePosting::isPosted(*ADOQuery2, number)) {
            Prompt::current().message(posted);
            return false;
        }
        return Prompt::current().question(QStringLiteral("确定所选进货单设为生效吗?"), kCaption,
                                          Prompt::Icon::Question);
    };
    op.write = [&](db::Query& q, QString& refusal) {
        const PurchasePosting::Context ctx{f.LoginName, f.MergeStock, f.KucunMaxDefault, f.KucunMinDefault};
        // postLater gives its own verdict, so a document posted between the question and the write
        // ends as AlreadyPosted and is not posted twice. A false result with refusal left empty,
        // as for NotFound, carries no explanation from here.
        switch (PurchasePosting::postLater(q, number, ctx)) {
        case PurchasePosting::LaterResult::Posted:
            return true;
        case PurchasePosting::LaterResult::AlreadyPosted:
            refusal = posted;
            return false;
        case PurchasePosting::LaterResult::NotFound:
            return false;
        case PurchasePosting::LaterResult::MissingLot:
            refusal = QStringLiteral("进货单中数量为负的商品已没有可扣减的库存批次，不能设为有效。");
            return false;
        }
        // Reached only by a result the switch does not name; it counts as not written.
        return false;
    };
    // The list is not reloaded; the row shows what the posting changed.
    op.committed = [&] {
        try {
            // Read back after the commit so that 已清款 shows what is stored, not a guess. A failure
            // here must not look like a failed posting, hence the try around it.
            const PurchaseDeletion::Header h = PurchaseDeletion::header(*ADOQuery2, number);
            if (h.found && at < ADOQuery1->RecordCount()) {
                // These flag columns are written as -1 for yes and 0 for no.
                ADOQuery1->setCachedValue(at, QStringLiteral("有效"), qint64(-1));
                ADOQuery1->setCachedValue(at, QStringLiteral("已清款"), qint64(h.paidOff ? -1 : 0));
            }
        } catch (const std::exception&) {
            // The posting stands; the row keeps what it showed.
        }
    };
    op.done = QStringLiteral("操作完毕!");
    op.remindStock = true;
    runOperation(op);
}

// Opens the payments window on the current document. The tests run from cheap to specific: a row,
// the right, the posted state, then whether the window exists.
void TJinHuoManger::FlatButton3Click() {
    if (!hasCurrentRow())
        return;
    if (!Rights::check(mainWindow().LoginQuanxian, RightsTree::PurchaseDetails))
        return;
    // Reads the list's cached flag. FlatButton5Click patches that flag after posting, which lets a
    // document be paid without reloading the list.
    if (!ADOQuery1->asFlag(QStringLiteral("有效"))) {
        Prompt::current().message(QStringLiteral("该订单尚未生效，无法查看！"));
        return;
    }
    TForm* pay = Forms::isRegistered(kPayWindow) ? Forms::byName(kPayWindow) : nullptr;
    if (!pay)
        return;
    // This is the payment window's own FlatButton3, found by object name, not the button of this
    // list.
    QWidget* add = pay->findChild<QWidget*>(QStringLiteral("FlatButton3"));
    // Enabled first and disabled again for a paid document, so the state left by an earlier
    // document does not carry over.
    if (add)
        add->setEnabled(true);
    if (ADOQuery1->asFlag(QStringLiteral("已清款"))) {
        if (add)
            add->setEnabled(false);
        Prompt::current().message(QStringLiteral("该进货单已清货款,点确定查看付款记录。"));
    }
    // The values are passed as properties by name, which spares this code the window's type. They
    // must be set before open().
    pay->setProperty("Danhao", currentKey());
    pay->setProperty("Shanghao", ADOQuery1->asString(QStringLiteral("商号")));
    pay->setProperty("Shangming", ADOQuery1->asString(QStringLiteral("商名")));
    pay->open();
}

// Settlement concerns the supplier, not the one document, so only 商号 and 商名 are passed and the
// row's 有效 flag is not tested.
void TJinHuoManger::FlatButton10Click() {
    if (!hasCurrentRow())
        return;
    if (!Rights::check(mainWindow().LoginQuanxian, RightsTree::PurchaseDetails))
        return;
    auto* settle = Forms::isRegistered(kSettleWindow) ? Forms::get<TGongyingJZ>() : nullptr;
    if (!settle)
        return;
    settle->openForSupplier(ADOQuery1->asString(QStringLiteral("商号")), ADOQuery1->asString(QStringLiteral("商名")));
}

void TJinHuoManger::FlatButton2Click() {
    switchPaid(true);
}

void TJinHuoManger::FlatButton9Click() {
    switchPaid(false);
}

// 更改为已清款 / 更改为未清款: only the flag (and on request the debt) changes, no money.
void TJinHuoManger::switchPaid(bool paid) {
    if (!hasCurrentRow())
        return;
    // Zero-based row to patch later. With 12 rows, RecNo 12 (Eof) gives min(12, 11) = 11, the last
    // row.
    const int at = std::min(ADOQuery1->RecNo(), ADOQuery1->RecordCount() - 1);
    const QString number = currentKey();
    const QString state = paid ? QStringLiteral("已清款") : QStringLiteral("未清款");
    // Set by ask, then read by write and committed, so the answer must be in before either runs.
    bool zero = false;
    Operation op;
    op.ask = [&] {
        Prompt& p = Prompt::current();
        // The stored state decides, also when the list has not been reloaded.
        const PurchaseDeletion::Header h = PurchaseDeletion::header(*ADOQuery2, number);
        if (!h.found)
            return false;
        if (h.paidOff == paid) {
            p.message(QStringLiteral("该订单已是") + state + QStringLiteral("状态！"));
            return false;
        }
        if (!p.question(QStringLiteral("注意：此操作不会对现金或银行产生影响，只是更改状态，确定要所选进货单改为") +
                            state + QStringLiteral("吗?"),
                        kCaption))
            return false;
        // Put only when switching to paid; for unpaid the && leaves zero false. Answering no still
        // changes the flag and keeps the debt as it is.
        zero = paid && p.question(QStringLiteral("是否将欠款余额改为零？"), kCaption);
        return true;
    };
    op.write = [&](db::Query& q, QString&) {
        if (paid)
            PurchaseDeletion::setPaid(q, number, zero);
        else
            PurchaseDeletion::setUnpaid(q, number);
        return true;
    };
    op.log = [&] { return QStringLiteral("进货单改为") + state + QStringLiteral("状态，单号：") + number; };
    op.committed = [&] {
        // Repeats in the cached row what write stored, so 欠款余额 is touched only when the user asked
        // for zero.
        ADOQuery1->setCachedValue(at, QStringLiteral("已清款"), qint64(paid ? -1 : 0));
        if (zero)
            ADOQuery1->setCachedValue(at, QStringLiteral("欠款余额"), 0.0);
    };
    op.done = QStringLiteral("操作完毕,数据缓冲3-5秒才会刷新。");
    runOperation(op);
}

// Deletes the current document after up to three questions: the deletion itself, the reversal of
// stock and money, and, for a posted document, the forced deletion. The stored header is read
// twice, once for the questions and once inside the write.
void TJinHuoManger::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const QString number = currentKey();
    const QString login = mainWindow().LoginName;
    bool restore = false;
    PurchaseDeletion::Header asked; // the state the questions were asked about
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [&] {
        Prompt& p = Prompt::current();
        if (!p.question(QStringLiteral("真的要删除这张进货单吗?进货单号：") + number, kCaption, Prompt::Icon::Question))
            return false;
        // Answering no does not cancel: the document is still deleted, but its stock and money
        // effects stay.
        restore = p.question(QStringLiteral("是否恢复该单影响的库存数量和资金？"), kCaption, Prompt::Icon::Question);
        // The stored state decides whether the document was posted.
        asked = PurchaseDeletion::header(*ADOQuery2, number);
        if (!asked.found)
            return false;
        // An unposted document passes without the third question, because the || stops at its
        // first half.
        return !asked.effective ||
               p.question(QStringLiteral("已生效进货单不建议删除，是否强制删除？"), kCaption, Prompt::Icon::Question);
    };
    // A posted document is backed up first.
    op.backupFailed = QStringLiteral("备份数据库失败，删除已取消。");
    // A callback, not a plain value, because asked is filled only when ask has run.
    op.backupWanted = [&] { return asked.effective; };
    op.busy = ToolButton5;
    op.write = [&](db::Query& q, QString& refusal) {
        // Read again inside the transaction: what is deleted and put back is what is stored
        // now, whatever another writer did while the questions were open.
        const PurchaseDeletion::Header h = PurchaseDeletion::header(q, number);
        if (!h.found)
            return false;
        // Only this direction is refused. If asked was unposted and h is posted, the user never
        // saw the warning and no backup was made; a document posted at both readings goes on.
        if (h.effective && !asked.effective) {
            // Posted since the questions: it gets the forced deletion's question and backup.
            refusal = QStringLiteral("该订单已是有效状态！");
            return false;
        }
        // Works from h, the header just read, and not from asked, which may be out of date by now.
        PurchaseDeletion::remove(q, h, restore, login, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
        return true;
    };
    op.log = [&] { return QStringLiteral("删除进货单,单号:") + number; };
    // The row leaves the list; the statement in force stays.
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。");
    op.remindStock = true;
    runOperation(op);
}
