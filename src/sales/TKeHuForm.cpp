/*
 * Builds the customer list on ListWindow and starts the work that hangs on one customer. design()
 * describes table, columns and searches; the constructor adds the buttons, whose handlers read the
 * current row of ADOQuery1 through code() and name() after hasCurrentRow() has confirmed there is
 * one. Customer data goes to other windows by filling their fields first and calling open() last.
 * The two handlers that write, the discount reset and the deletion, describe their steps in an
 * Operation and leave running it to runOperation.
 */
#include "sales/TKeHuForm.h"

#include "sales/TKehuJZ.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TLOOK_DataForm.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "core/frames/ColumnTable.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/CustomerRecords.h"
#include "sales/TKHMoney.h"
#include "sales/TKehuJZ.h"
#include "sales/TKehuReport.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kCaption = QStringLiteral("提示");
// Must match the name the settlement window is registered under: it decides both whether
// FlatButton9 is enabled and whether its handler opens anything.
const QString kSettleWindow = QStringLiteral("TKehuJZ");

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("客户表");
    d.title = QStringLiteral("客户资料管理");
    d.printTitle = QStringLiteral("客 户 详 细 资 料");
    d.layoutSection = QStringLiteral("Kehu1");
    d.columns = columnTable({{"客户编号", 70, C::Totals},
                             {"客户类型", 70},
                             {"客户名称", 120},
                             {"客户区域", 70},
                             {"联系人", 70},
                             {"联系方式", 100},
                             {"余额", 80, C::Sum},
                             {"客户地址", 140},
                             {"客户传真", 90},
                             {"客户邮箱", 110},
                             {"客户备注", 100},
                             {"其它资料", 100, C::Hidden},
                             {"会员折扣", 60},
                             {"积分", 60, C::Hidden | C::Sum}});
    // loadButton(0) in the constructor refers to this first entry by position, so a new load
    // belongs after it.
    d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("显示所有客户"), ListWindow::Range::All,
                QStringLiteral("客户编号"), true}};
    // No entry of d.loads is picked for the first fill; the initialLoad() override runs its own
    // statement, which leaves out the member cards.
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("客户编号"), QStringLiteral("客户区域"), QStringLiteral("客户名称"),
                       QStringLiteral("联系人"),   QStringLiteral("客户类型"), QStringLiteral("客户备注")};
    d.openLogText = QStringLiteral("查看客户资料明细");
    d.keyColumn = QStringLiteral("客户编号");
    d.idColumn = QStringLiteral("ID");
    // Custom leaves the deletion to deleteCurrent(), which takes its right from deleteRight below.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::CustomerDetails;
    return d;
}

} // namespace

TKeHuForm::TKeHuForm() : ListWindow(design()) {
    setObjectName(QStringLiteral("KeHuForm"));
    resize(960, 600);
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    FlatButton7 = loadButton(0);
    FlatButton1 = addButton("FlatButton1", QStringLiteral("查看客户资料"), [this] { FlatButton1Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("客户退货记录"), [this] { FlatButton2Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("客户销量汇总"), [this] { FlatButton3Click(); });
    FlatButton5 = addButton("FlatButton5", QStringLiteral("客户交易汇总"), [this] { FlatButton5Click(); });
    FlatButton6 = addButton("FlatButton6", QStringLiteral("客户交易报表"), [this] { FlatButton6Click(); });
    FlatButton9 = addButton("FlatButton9", QStringLiteral("客户结帐"), [this] { FlatButton9Click(); });
    FlatButton10 = addButton("FlatButton10", QStringLiteral("客户余额调整"), [this] { FlatButton10Click(); });
    FlatButton11 = addButton("FlatButton11", QStringLiteral("列表客户使用会员折扣"), [this] { FlatButton11Click(); });
    // 新增 is this window's own handler, not a main-window command.
    ToolButton3->setEnabled(true);
    enableWindowButtons();
}

// Runs in the constructor and again on each FormShow, so a settlement window registered after this
// list was built still gets its button enabled.
void TKeHuForm::enableWindowButtons() {
    FlatButton9->setEnabled(Forms::isRegistered(kSettleWindow));
}

void TKeHuForm::FormShow() {
    enableWindowButtons();
    ListWindow::FormShow();
}

void TKeHuForm::initialLoad() {
    // COALESCE keeps the customers whose 客户类型 is NULL: a bare comparison with 会员 would be neither
    // true nor false for them, and they would drop out of the list.
    loadStatement(QStringLiteral("SELECT * FROM 客户表 WHERE COALESCE(客户类型, '') <> :t ORDER BY 客户编号"),
                  {{QStringLiteral("t"), QStringLiteral("会员")}});
}

// Reads whatever row ADOQuery1 stands on, so callers test hasCurrentRow() first.
QString TKeHuForm::code() const {
    return ADOQuery1->asString(QStringLiteral("客户编号"));
}

QString TKeHuForm::name() const {
    return ADOQuery1->asString(QStringLiteral("客户名称"));
}

// Needs no current row, so a first customer can be entered while the list is empty.
void TKeHuForm::ToolButton3Click() {
    CustomerRecords::openNewCustomerDialog(ToolButton3);
}

// The record is handed over by its ID, not by 客户编号. The button is off while the dialog is being
// filled and opened, so a second press cannot start the same steps halfway through.
void TKeHuForm::FlatButton1Click() {
    if (!hasCurrentRow())
        return;
    FlatButton1->setEnabled(false);
    auto* dialog = Forms::get<TLOOK_DataForm>();
    dialog->setWindowTitle(QStringLiteral("客户资料"));
    dialog->TableName = QStringLiteral("客户表");
    dialog->CallerData = ADOQuery1;
    dialog->RecId = ADOQuery1->asString(QStringLiteral("ID"));
    dialog->FieldList = CustomerRecords::viewFields();
    dialog->open();
    FlatButton1->setEnabled(true);
}

// Logs the look-up, then loads the result window's own query with a new statement. The query is
// closed and its old parameters are dropped before the SQL is replaced, so nothing bound for an
// earlier statement remains beside :code. Returns whose 收货仓库 is NULL are left out.
void TKeHuForm::FlatButton2Click() {
    if (!hasCurrentRow())
        return;
    const QString c = code();
    main().AddLog(QStringLiteral("查看客户退货记录，客户编号：") + c);
    auto* v = Forms::get<TShowSQLTable>();
    v->RzPanel1->setText(QStringLiteral(" 客户编号[") + c + QStringLiteral("]的退货记录"));
    db::Query& q = *v->SqlText;
    q.Close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT 日期, 单号, 销售单号, 金额, 件数, 发货仓库, 操作账户, 业务员, 部门, 退款 "
                            "FROM 退货明细记录 WHERE 客户编号 = :code AND 收货仓库 IS NOT NULL"));
    q.setParam(QStringLiteral("code"), c);
    v->SumCol1 = 4;
    // Cleared explicitly so that a total column set by an earlier use of the window does not carry
    // over to this result.
    v->SumCol2 = v->SumCol3 = v->SumCol4 = v->SumCol5 = v->SumCol6 = v->SumCol7 = 0;
    v->open();
}

namespace {

// The date-range dialog on one customer's rows: head ends with the customer's condition
// and " AND ", the code bound as :code.
void customerRange(const QString& title, const QString& code, const QString& head, const QString& dateField,
                   const QString& tail, std::initializer_list<int> sums) {
    // The dialog gets the statement in pieces: head, a date condition on dateField, then tail.
    // This is why head has to stop right after " AND " and why any GROUP BY belongs in tail. The
    // code travels as a bound parameter, so quotes in it cannot change the SQL.
    auto* d = Forms::get<TPubDateSearch>();
    d->TitleText->setText(title);
    d->SqlHead = head;
    d->DateField = dateField;
    d->SqlTail = tail;
    d->SqlParams->Close();
    d->SqlParams->clearParams();
    d->SqlParams->setParam(QStringLiteral("code"), code);
    // The seven separate fields are reached through pointers so that they can be cleared and
    // filled in loops. All are cleared first, because a caller such as the sales summary fills
    // only one. sums may hold at most seven entries; an eighth would write past the end of cols.
    int* cols[] = {&d->SumCol1, &d->SumCol2, &d->SumCol3, &d->SumCol4, &d->SumCol5, &d->SumCol6, &d->SumCol7};
    for (int* c : cols)
        *c = 0;
    int i = 0;
    for (int s : sums)
        *cols[i++] = s;
    d->open();
}

} // namespace

void TKeHuForm::FlatButton3Click() {
    if (!hasCurrentRow())
        return;
    // One line per product, posted sales only. The column to total is counted from 0: 客户编号 is 0,
    // 单位 is 4 and 销量 is 5. Adding or moving a selected column means changing this number too.
    customerRange(
        QStringLiteral("客户销量汇总-客户编号:") + code(), code(),
        QStringLiteral("SELECT 客户编号, 商品编号, 品名, 规格, 单位, money(SUM(数量)) AS 销量 FROM 销售记录明细表 "
                       "WHERE 已过账 <> 0 AND 客户编号 = :code AND "),
        QStringLiteral("短日期"), QStringLiteral(" GROUP BY 客户编号, 商品编号, 品名, 规格, 单位"), {5});
}

void TKeHuForm::FlatButton5Click() {
    if (!hasCurrentRow())
        return;
    // One line per sale, so the tail adds no grouping. Counted from 0, the totals 2, 4, 5, 6 and 7
    // are 件数, 应收总额, 实收总额, 欠款余额 and 利润; column 3, 仓库, is text and is skipped. Rows with a NULL 仓库
    // are left out.
    customerRange(
        QStringLiteral("客户交易汇总-客户编号:") + code(), code(),
        QStringLiteral("SELECT 单号, 日期, 件数, 仓库, 应收总额, 实收总额, 欠款余额, 利润, 业务员 FROM 销售记录表 "
                       "WHERE 已过账 <> 0 AND 仓库 IS NOT NULL AND 客户编号 = :code AND "),
        QStringLiteral("日期"), QStringLiteral(" "), {2, 4, 5, 6, 7});
}

void TKeHuForm::FlatButton6Click() {
    if (!hasCurrentRow())
        return;
    // The name and code go in before open(), because the report's FormShow calls ZBPrint at once
    // and summarize() reads KehuBianhao then.
    auto* report = Forms::get<TKehuReport>();
    report->RzPanel1->setText(name());
    report->KehuBianhao = code();
    report->open();
}

void TKeHuForm::FlatButton9Click() {
    if (!hasCurrentRow() || !Rights::check(main().LoginQuanxian, RightsTree::PurchaseReturnDetails))
        return;
    // Tested again here because the button only shows the state found at the last
    // enableWindowButtons().
    if (Forms::isRegistered(kSettleWindow))
        Forms::get<TKehuJZ>()->openFor(code(), name());
}

void TKeHuForm::FlatButton10Click() {
    if (!hasCurrentRow())
        return;
    // The window reads both values through partyCode() and partyName(), so they must be those of
    // the current row before it opens.
    auto* w = Forms::get<TKHMoney>();
    w->KehuBianhao = code();
    w->KehuMingcheng = name();
    w->open();
}

void TKeHuForm::FlatButton11Click() {
    if (!hasCurrentRow())
        return;
    QStringList codes;
    Operation op;
    op.ask = [&] {
        return Prompt::current().okCancel(QStringLiteral("是否把列表中显示客户的会员折扣改为默认会员折扣?"), kCaption);
    };
    op.backupFailed = QStringLiteral("备份数据库失败，操作已取消。");
    op.waitCursor = true;
    op.busy = FlatButton11;
    op.write = [&](db::Query& q, QString& refusal) {
        const std::optional<Currency> discount = Currency::parse(main().MemberDiscount);
        // A default discount that is no number is refused before the first UPDATE, so no customer
        // is changed.
        if (!discount) {
            refusal = QStringLiteral("默认会员折扣不是数字，没有更改。");
            return false;
        }
        // Every row of each listed code, also one the list does not show.
        const db::Query& list = *ADOQuery1;
        const int column = list.fieldIndex(QStringLiteral("客户编号"));
        // Walks the rows by index and leaves the cursor alone. A code that occurs twice in the
        // list is simply updated twice to the same value.
        for (int r = 0; r < list.RecordCount(); ++r)
            q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 会员折扣 = :d WHERE 客户编号 = :c"),
                      {{"d", db::money(*discount)}, {"c", list.value(r, column)}});
        return true;
    };
    op.log = [] { return QStringLiteral("列表客户会员折扣改为默认会员折扣"); };
    op.committed = [this] { ADOQuery1->First(); };
    op.done = QStringLiteral("操作完毕,请稍候3-5秒再刷新。");
    runOperation(op);
}

void TKeHuForm::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    // ID and name are taken before the operation starts: the DELETE goes by ID, and the log text
    // still needs the name once the row is gone.
    const qint64 id = ADOQuery1->asInteger(QStringLiteral("ID"));
    const QString customer = name();
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [] { return Prompt::current().question(QStringLiteral("真的要删除这条记录吗?"), kCaption); };
    op.write = [&](db::Query& q, QString&) {
        // The customer's sales, returns and adjustments stay.
        q.ExecSQL(QStringLiteral("DELETE FROM 客户表 WHERE ID = :id"), {{"id", id}});
        // Success means exactly one row went. If someone else has already deleted this customer,
        // the count is 0 and the write reports failure.
        return q.rowsChanged() == 1;
    };
    op.log = [&] { return QStringLiteral("删除客户资料，客户名称：") + customer; };
    op.reload = Reload::KeepRow;
    runOperation(op);
}
