// The main window's commands: the table of every entry, the one engine that tests
// rights and gates before running an entry, and the actions of the main window's own.
#include "core/LocalSettings.h"
#include "core/MainCommands.h"
#include "core/RightsTree.h"
#include "core/TForm1.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "core/TTypeForm.h"
#include "core/database/OdbcCopy.h"
#include "core/frames/NewRecordTarget.h"
#include "core/routines/ExternalLaunch.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/ShowError.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>

using MainCommands::Entry;
using MainCommands::Gate;
using MainCommands::Kind;

namespace {

// The Chinese literals here are UTF-8 bytes, which fromLatin1() would turn into one wrong
// character per byte. The entry, window and path names are plain ASCII, so those are converted
// with fromLatin1() instead.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

using db::showError;

// The one map of supplied handlers, shared by available(), runCommand(), bindCommands() and
// ListViewDblClick(). A function-local static is built at its first use, so provideCommand() can
// fill it before a main window exists. The keys are entry names, plus the window names that
// ownWindowOf() returns.
QHash<QString, std::function<void(TForm1&)>>& provided() {
    static QHash<QString, std::function<void(TForm1&)>> handlers;
    return handlers;
}

// --- Actions of the main window's own ---

// 退出系统: the operator's 上线时间, then the main window closes and the program ends.
void exitWithStamp(TForm1& f) {
    // The stamp and the closing belong together: an error in the update is shown and the window
    // stays open, so the operator can try again.
    try {
        // TEMPADO is shared with other routines, so its previous result, text and parameters are
        // cleared before the new statement is set. A parameter left over from another statement
        // would not match :str1.
        f.TEMPADO->Close();
        f.TEMPADO->clearSql();
        f.TEMPADO->clearParams();
        f.TEMPADO->setSql(QStringLiteral("UPDATE \"员工资料表\" SET \"上线时间\" = now() WHERE \"姓名\" = :str1"));
        f.TEMPADO->setParam(QStringLiteral("str1"), f.LoginName);
        f.TEMPADO->ExecSQL();
        f.TEMPADO->Close();
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    // Reached only when the update raised no error. The number of rows it changed is not looked
    // at, so a LoginName without a matching row still closes the window.
    f.close();
}

// Also the action behind the tray entry N58, which is an alias of N56.
void minimise(TForm1& f) {
    f.showMinimized();
}

// Three steps are needed: showNormal() ends the minimised state, raise() puts the window above its
// siblings, and activateWindow() asks for the keyboard focus.
void restore(TForm1& f) {
    f.showNormal();
    f.raise();
    f.activateWindow();
}

// Closes without writing 上线时间; exitWithStamp() is the variant that writes it first.
void closeMain(TForm1& f) {
    f.close();
}

// An adapter: the table stores an action that takes the main window, so the member N41Click()
// needs this free function around it.
void schemaUpgrade(TForm1& f) {
    f.N41Click();
}

void calculator(TForm1&) {
    // The settings are loaded at the click, not kept from the start. An empty result skips
    // startProgram(), and both that and a failed start end in a log warning without a message to
    // the operator.
    const QString program = ExternalLaunch::calculatorProgram(LocalSettings::load().calculator);
    if (program.isEmpty() || !ExternalLaunch::startProgram(program))
        qWarning("TForm1: no calculator program could be started");
}

// Joins the site of the settings with a path that the callers below give with its leading slash. A
// refused address shows up in the log only, not on the screen.
void webPage(const char* path) {
    const QUrl url = ExternalLaunch::makerPage(LocalSettings::load().webSite, QString::fromLatin1(path));
    if (!ExternalLaunch::openUrl(url))
        qWarning("TForm1: the web site setting is not an http or https address");
}
void feedbackPage(TForm1&) {
    webPage("/jianyi.asp");
}
void homePage(TForm1&) {
    webPage("/");
}
void helpPage(TForm1&) {
    webPage("/qimbarro_help.asp");
}
void demoPage(TForm1&) {
    webPage("/qimbarro_video.asp");
}

void about(TForm1&) {
    Prompt::current().message(
        QStringLiteral("感谢您使用本软件，如果您对本软件有任何疑问或建议，欢迎访问官方网站或者发E-MAIL到：") +
        LocalSettings::load().supportEmail);
}

// Opens the option-list editor on one fixed list. The hand-over is the same as at the end of
// ListViewDblClick(): the list name and the caption are set first, then the window opens. The
// right was already tested by runCommand() through entry N48.
void warehouseList(TForm1&) {
    auto* t = Forms::get<TTypeForm>();
    t->Leibie = QStringLiteral("仓库");
    t->Panel2->setText(QStringLiteral("仓库"));
    t->open();
}

// 收 银 台: the cash register's warehouse must be an entry of the option list 仓库.
void cashRegister(TForm1& f) {
    // Declared outside the try block because the decision is taken after it, when the query is
    // closed again.
    bool found = false;
    try {
        f.TEMPADO->Close();
        f.TEMPADO->clearSql();
        f.TEMPADO->clearParams();
        f.TEMPADO->setSql(QStringLiteral(
            "SELECT * FROM \"属性设置表\" WHERE \"类别\" = '仓库' AND \"下拉值\" = :str1 ORDER BY \"编号\""));
        // Bound as a parameter, so a quote character in the warehouse name cannot break the
        // statement.
        f.TEMPADO->setParam(QStringLiteral("str1"), f.PosCangku);
        f.TEMPADO->Open();
        // IsEmpty() has to be read before the Close() below, which drops the result. One matching
        // row is enough; its columns are not used.
        found = !f.TEMPADO->IsEmpty();
        f.TEMPADO->Close();
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    // A name that is not in the list stops here, and so does an empty setting unless the list has
    // an empty entry. The message names the place where the default warehouse is set.
    if (!found) {
        Prompt::current().message(QStringLiteral("请到[基础设置]栏目中先设置好[收银台]的默认仓库。"));
        return;
    }
    // The registration is tested here because available() reports entries of kind Own as runnable
    // without looking at a window. If TSalesTable is not registered, w is null and nothing opens.
    if (TForm* w =
            Forms::isRegistered(QStringLiteral("TSalesTable")) ? Forms::byName(QStringLiteral("TSalesTable")) : nullptr)
        w->open();
}

// 商品汇总: every product with the sums and averages of its stock lots.
void productSummary(TForm1& f) {
    // The log entry is written first, and a failure to write it ends the command, so the query
    // does not run unlogged.
    try {
        f.AddLog(QStringLiteral("商品汇总查询"));
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    auto* v = Forms::get<TShowSQLTable>();
    v->RzPanel1->setText(QStringLiteral(" 商品汇总查询"));
    // The viewer's query may still hold a previous command's result and parameters; the text set
    // below has no parameters. Its subtotals multiply the summed quantity by the plain average of
    // the lot prices: lots of 10 at 2.00 and 30 at 4.00 give 40 * 3.00 = 120.00. The margin
    // compares the two averages, so a price of 5.00 and a cost of 3.00 give (5 - 3) / 5 * 100 =
    // 40. An average price of zero or none gives 0, which avoids the division by zero.
    v->SqlText->Close();
    v->SqlText->clearParams();
    // Averages over the lots of the product code; a product without lots shows zeros.
    v->SqlText->setSql(
        QStringLiteral("SELECT p.\"商品类别\", p.\"商品编号\", p.\"品名\", p.\"规格\", p.\"单位\", "
                       "COALESCE(money(SUM(k.\"数量\")), 0) AS \"库存数\", "
                       "COALESCE(money(AVG(k.\"进价\")), 0) AS \"进货均价\", "
                       "COALESCE(money(SUM(k.\"数量\") * AVG(k.\"进价\")), 0) AS \"进价小计\", "
                       "COALESCE(money(AVG(k.\"单价\")), 0) AS \"单价均价\", "
                       "COALESCE(money(SUM(k.\"数量\") * AVG(k.\"单价\")), 0) AS \"单价小计\", "
                       "CASE WHEN COALESCE(AVG(k.\"单价\"), 0) = 0 THEN 0 "
                       "ELSE round((AVG(k.\"单价\") - AVG(k.\"进价\")) / AVG(k.\"单价\") * 100, 2) END AS \"毛利率\" "
                       "FROM \"商品表\" p LEFT JOIN \"库存表\" k ON k.\"商品编号\" = p.\"商品编号\" "
                       "GROUP BY p.\"商品类别\", p.\"商品编号\", p.\"品名\", p.\"规格\", p.\"单位\" "
                       "ORDER BY p.\"商品类别\", p.\"商品编号\""));
    // Column numbers count from 0 in the SELECT list: 5 is 库存数, 7 is 进价小计 and 9 is 单价小计. The
    // averages in 6 and 8 and the percentage in 10 are left out because their totals would mean
    // nothing. Inserting a column in the query shifts these numbers.
    v->SumCol1 = 5;
    v->SumCol2 = 7;
    v->SumCol3 = 9;
    // 0 marks an unused slot. The zeros are written out so that column numbers from an earlier
    // query do not stay in the viewer.
    v->SumCol4 = v->SumCol5 = v->SumCol6 = v->SumCol7 = 0;
    v->open();
}

// The date-range queries: the dialog adds the range on DateField and shows the result.
struct DateQuery {
    // Shown as the dialog's title text. Like the other strings here it is UTF-8 and goes through
    // u8().
    const char* title;
    // The column that the range is tested on. It has to exist in the table that the head names.
    const char* dateField;
    // The statement up to the place of the range. It must end in "WHERE " or "AND " so that a
    // condition can follow directly.
    const char* head;
    // What follows the range: a blank, or the GROUP BY and ORDER BY clauses, which SQL allows only
    // after the conditions.
    const char* tail;
    // Columns to total, counted from 0 in the SELECT list. A shorter initialiser is filled up with
    // zeros, so {3, 4} becomes 3, 4, 0, 0, 0, 0, 0, and 0 means unused.
    int sums[7];
    bool noTitleButton; // sets NoTitleButton to 1; the others leave it as it is
};

// Hands a query description to the date dialog. Everything is set before open(), since the dialog
// builds its statement from these fields.
void dateRange(const DateQuery& q) {
    auto* d = Forms::get<TPubDateSearch>();
    d->TitleText->setText(u8(q.title));
    d->DateField = u8(q.dateField);
    d->SqlHead = u8(q.head);
    d->SqlTail = u8(q.tail);
    // None of the query texts in this file has a parameter of its own, so leftovers from an
    // earlier use are dropped.
    d->SqlParams->clearParams();
    // The dialog has seven separate members instead of an array, so pointers to them let one loop
    // fill them. All seven are written, which replaces the totals of the previous query.
    int* cols[] = {&d->SumCol1, &d->SumCol2, &d->SumCol3, &d->SumCol4, &d->SumCol5, &d->SumCol6, &d->SumCol7};
    for (int i = 0; i < 7; ++i)
        *cols[i] = q.sums[i];
    if (q.noTitleButton)
        d->NoTitleButton = 1;
    d->open();
}

void receipts(TForm1&) {
    // Totals columns 3 and 4, 回款金额 and 欠款余额. The head has no condition of its own, so it ends in
    // WHERE.
    dateRange({"所有客户回款明细记录",
               "入账日期",
               "SELECT 入账日期, 销售单号, 客户名称, 回款金额, 欠款余额, 操作账户, 操作员 FROM 欠款明细记录表 WHERE ",
               " ",
               {3, 4},
               false});
}

void payments(TForm1&) {
    // The column order mirrors receipts(), so 3 and 4 are again the amount, 支付金额, and the balance,
    // 欠款余额.
    dateRange({"供应商付款明细记录",
               "支付日期",
               "SELECT 支付日期, 进货单号, 商名, 支付金额, 欠款余额, 付款账户, 操作员 FROM 采购挂账记录表 WHERE ",
               " ",
               {3, 4},
               false});
}

void salesQuery(TForm1&) {
    // All seven slots are in use: 6 to 12 run from 件数 to 利润. Column 11 is computed, so 实收总额 500
    // with 欠款余额 120 shows 380 as 已收金额. The head already has the 已过账 condition and therefore ends
    // in AND.
    dateRange({"销售综合查询",
               "日期",
               "SELECT 日期, 单号, 客户名称, 业务员, 仓库, 收款账户, 件数, 进价总额, 应收总额, 实收总额, 欠款余额, "
               "money(实收总额 - 欠款余额) AS 已收金额, 利润 FROM 销售记录表 WHERE 已过账 <> 0 AND ",
               " ",
               {6, 7, 8, 9, 10, 11, 12},
               false});
}

void bestSellers(TForm1&) {
    // The range lands between the 已过账 condition and the grouping in the tail, so only sales inside
    // it are summed. The descending order puts the largest quantity first, and column 5, 销量, is
    // totalled.
    dateRange({"热销商品排行榜",
               "时间",
               "SELECT 商品类别, 商品编号, 品名, 规格, 单位, money(SUM(数量)) AS 销量 FROM 销售记录明细表 "
               "WHERE 已过账 <> 0 AND ",
               " GROUP BY 商品类别, 商品编号, 品名, 规格, 单位 ORDER BY SUM(数量) DESC ",
               {5},
               true});
}

// 导入: every stock lot into 库存表 of the SQL Server database of the settings, at once and
// silently; only a failure is shown.
void copyToSqlServer(TForm1& f) {
    const LocalSettings s = LocalSettings::load();
    // The target is filled by position, so these values must stay in the order of the fields of
    // OdbcCopy::Target.
    OdbcCopy::Target t{s.odbcDriver, s.odbcServer, s.odbcPort, s.odbcLogin, s.odbcPassword(), s.odbcDatabase};
    try {
        OdbcCopy::copyStockLots(f.connection(), t);
    } catch (const db::Error& e) {
        showError(e);
    }
}

// Used by the purchase entry FlatButton6, whose gate is After.
constexpr const char* kBuyGate =
    "期初建账尚未完成，无法开始进货，如果期初数据已经录入完毕，请点击[期初建账]菜单下的[期初建账完成]选项!";
// Shared by the three sale entries FlatButton27, FlatButton14 and FlatButton30.
constexpr const char* kSaleGate = "期初建账尚未完成，无法开始销售!";

// Fields by position: name, right, gate, gate message, kind, target window or alias, action;
// omitted ones are null. A right of 0 means no test in runCommand(). Gate::After entries bring
// their own message, while Gate::Before entries leave it null because a common text is used.
// Aliases keep 0 and None, since the right and gate of their target apply. Show, New and Alias
// need a target, and Own needs an action.
const std::vector<Entry> kEntries = {
    // 基本操作
    {"N26", 0, Gate::None, nullptr, Kind::Provided},
    {"N30", 0, Gate::None, nullptr, Kind::Provided},
    {"N35", 0, Gate::None, nullptr, Kind::Provided},
    {"N4", 0, Gate::None, nullptr, Kind::Provided},
    {"N40", 0, Gate::None, nullptr, Kind::Alias, "FlatButton30"},
    {"N2", 0, Gate::None, nullptr, Kind::Show, "TChangePWSForm"},
    {"N56", 0, Gate::None, nullptr, Kind::Own, nullptr, minimise},
    {"N9", 0, Gate::None, nullptr, Kind::Own, nullptr, exitWithStamp},
    // 常用功能
    {"N13", 0, Gate::None, nullptr, Kind::Alias, "ToolButton10"},
    {"N55", 0, Gate::None, nullptr, Kind::Alias, "ToolButton31"},
    {"N29", 0, Gate::None, nullptr, Kind::Alias, "FlatButton20"},
    {"N46", 0, Gate::None, nullptr, Kind::Alias, "FlatButton7"},
    {"N19", 0, Gate::None, nullptr, Kind::Alias, "FlatButton17"},
    {"N34", 0, Gate::None, nullptr, Kind::Alias, "ToolButton12"},
    {"N1", 0, Gate::None, nullptr, Kind::Alias, "FlatButton15"},
    {"N54", 0, Gate::None, nullptr, Kind::Own, nullptr, calculator},
    // 期初建账
    {"N48", RightsTree::OptionListsAdmin, Gate::None, nullptr, Kind::Own, nullptr, warehouseList},
    {"N14", RightsTree::StockSummary, Gate::Before, nullptr, Kind::Show, "TQCGongying"},
    {"N15", RightsTree::StockSummary, Gate::Before, nullptr, Kind::Show, "TQCKuCun"},
    {"N53", RightsTree::StockSummary, Gate::Before, nullptr, Kind::Show, "TQCShangPing"},
    {"N16", RightsTree::StockSummary, Gate::Before, nullptr, Kind::Show, "TQCKeHu"},
    {"N17", RightsTree::StockSummary, Gate::Before, nullptr, Kind::Show, "TQCMoneyATM"},
    {"N24", 0, Gate::Before, nullptr, Kind::Show, "TQCGuDing"},
    {"N49", RightsTree::StockSummary, Gate::Before, nullptr, Kind::Show, "TDaoRu"},
    {"N31", 0, Gate::None, nullptr, Kind::Provided}, // tests OpeningBalancesAdmin itself
    {"N42", 0, Gate::None, nullptr, Kind::Provided}, // tests OpeningBalancesAdmin itself
    // 帮助信息
    {"N20", 0, Gate::None, nullptr, Kind::Own, nullptr, about},
    {"N47", 0, Gate::None, nullptr, Kind::Show, "TBeginForm"},
    {"N39", 0, Gate::None, nullptr, Kind::Own, nullptr, feedbackPage},
    {"N23", 0, Gate::None, nullptr, Kind::Own, nullptr, homePage},
    {"N21", 0, Gate::None, nullptr, Kind::Provided},
    {"N41", 0, Gate::None, nullptr, Kind::Own, nullptr, schemaUpgrade},
    {"N37", 0, Gate::None, nullptr, Kind::Show, "TUpdateReport"},
    {"N401", 0, Gate::None, nullptr, Kind::Provided},
    {"N36", 0, Gate::None, nullptr, Kind::Own, nullptr, helpPage},
    {"N51", 0, Gate::None, nullptr, Kind::Own, nullptr, demoPage},
    {"N33", 0, Gate::None, nullptr, Kind::Nothing},
    {"N59", 0, Gate::None, nullptr, Kind::Own, nullptr, copyToSqlServer},
    // Purchasing panel
    {"FlatButton6", RightsTree::PurchaseEntry, Gate::After, kBuyGate, Kind::Show, "TJinHuoDan"},
    {"FlatButton23", RightsTree::PurchaseEntry, Gate::None, nullptr, Kind::Show, "TAdd_product_Form"},
    {"ToolButton1", RightsTree::PurchaseDetails, Gate::None, nullptr, Kind::Show, "TJinHuoManger"},
    {"ToolButton15", RightsTree::ProductManagement, Gate::None, nullptr, Kind::Show, "TJiaGeForm"},
    {"ToolButton17", RightsTree::ProductSummary, Gate::None, nullptr, Kind::Own, nullptr, productSummary},
    {"N44", RightsTree::SupplierEntry, Gate::None, nullptr, Kind::New, "TGongYingForm"},
    {"N45", RightsTree::SupplierDetails, Gate::None, nullptr, Kind::Show, "TGongYingForm"},
    {"ToolButton28", RightsTree::PurchaseSummary, Gate::None, nullptr, Kind::Show, "TJinhuohuizong"},
    {"ToolButton20", RightsTree::PurchaseMonthlyReport, Gate::None, nullptr, Kind::Show, "TJinhuoReport"},
    {"MenuItem4", RightsTree::PurchaseReturnEntry, Gate::None, nullptr, Kind::Show, "TJinHuoTuiBox"},
    {"MenuItem10", RightsTree::PurchaseReturnDetails, Gate::None, nullptr, Kind::Show, "TJinHuoTuiManger"},
    {"ToolButton2", RightsTree::CreditReceiptDetails, Gate::None, nullptr, Kind::Own, nullptr, payments},
    // Inventory panel
    {"FlatButton10", RightsTree::StockLedgerDetails, Gate::None, nullptr, Kind::Show, "TKuCunChuRu"},
    {"FlatButton11", RightsTree::StockInfoDetails, Gate::None, nullptr, Kind::Show, "TKuCunForm"},
    {"FlatButton12", RightsTree::StocktakingDetails, Gate::None, nullptr, Kind::New, "TPandianManger"},
    {"ToolButton13", RightsTree::StockSummary, Gate::None, nullptr, Kind::Show, "TKuCunHuizongForm"},
    {"MenuItem15", RightsTree::AssemblyNew, Gate::None, nullptr, Kind::Show, "TCaiZhuangForm"},
    {"MenuItem16", RightsTree::AssemblyRecords, Gate::None, nullptr, Kind::Show, "TCaiZhuangMange"},
    {"MenuItem11", RightsTree::TransferAdmin, Gate::None, nullptr, Kind::Show, "TDiaobo_ADD"},
    {"MenuItem12", RightsTree::TransferAdmin, Gate::None, nullptr, Kind::Show, "TDiaoboManger"},
    {"ToolButton16", RightsTree::StocktakingAdmin, Gate::None, nullptr, Kind::Show, "TPandianManger"},
    {"ToolButton19", RightsTree::SnapshotNew, Gate::After, "期初建账尚未完成，无法开始结存!", Kind::Show,
     "TJieCunForm"},
    {"ToolButton30", RightsTree::ProductTracing, Gate::None, nullptr, Kind::Show, "TKucunGZ"},
    {"ToolButton25", 0, Gate::None, nullptr, Kind::Alias, "N54"},
    // Sales panel
    {"FlatButton27", RightsTree::CashSaleEntry, Gate::After, kSaleGate, Kind::Show, "TSalesBox"},
    {"FlatButton14", RightsTree::CreditSaleEntry, Gate::After, kSaleGate, Kind::Show, "TSalesTemp"},
    {"FlatButton16", RightsTree::SalesReturnEntry, Gate::After, "期初建账尚未完成，无法开始退货!", Kind::Show,
     "TSalesTuiBox"},
    {"FlatButton30", RightsTree::CashRegisterEntry, Gate::After, kSaleGate, Kind::Own, nullptr, cashRegister},
    {"ToolButton11", RightsTree::OrderDetails, Gate::None, nullptr, Kind::Show, "TDingdanManger"},
    {"MenuItem5", RightsTree::CustomerEntry, Gate::None, nullptr, Kind::New, "TKeHuForm"},
    {"MenuItem6", RightsTree::CustomerDetails, Gate::None, nullptr, Kind::Show, "TKeHuForm"},
    {"ToolButton3", RightsTree::MemberCardIssue, Gate::None, nullptr, Kind::Show, "TMemberForm"},
    {"ToolButton8", RightsTree::SalesReturnDetails, Gate::None, nullptr, Kind::Show, "TTuiHuoManger"},
    {"ToolButton10", RightsTree::SalesDailyReport, Gate::None, nullptr, Kind::Show, "TSalesDayReport"},
    {"ToolButton21", RightsTree::CreditReceiptDetails, Gate::None, nullptr, Kind::Own, nullptr, receipts},
    {"ToolButton27", RightsTree::SalesVolumeQuery, Gate::None, nullptr, Kind::Show, "TSaleHuizong"},
    {"ToolButton29", RightsTree::CombinedQuery, Gate::None, nullptr, Kind::Own, nullptr, salesQuery},
    // Money panel
    {"MenuItem13", RightsTree::IncomeExpenseEntry, Gate::None, nullptr, Kind::New, "TShouZhiManger"},
    {"MenuItem14", RightsTree::IncomeExpenseDetails, Gate::None, nullptr, Kind::Show, "TShouZhiManger"},
    {"FlatButton20", RightsTree::FinancialOverview, Gate::After, "期初建账尚未完成，无法查看财务概况!", Kind::Show,
     "TCaiWuInFo"},
    {"FlatButton7", RightsTree::MoneyLedger, Gate::None, nullptr, Kind::Show, "TMoneyAll_Form"},
    {"ToolButton46", RightsTree::CashAndBank, Gate::None, nullptr, Kind::Show, "TMoneyATMForm"},
    {"ToolButton7", RightsTree::ReportCentre, Gate::None, nullptr, Kind::Show, "TBaoBiaoCenter"},
    {"ToolButton34", RightsTree::IncomeExpenseSummary, Gate::None, nullptr, Kind::Show, "TShouZhiHuizong"},
    {"MenuItem17", RightsTree::FixedAssetEntry, Gate::None, nullptr, Kind::New, "TGudingForm"},
    {"MenuItem18", RightsTree::FixedAssetDetails, Gate::None, nullptr, Kind::Show, "TGudingForm"},
    {"MenuItem21", RightsTree::CostBudgetEntry, Gate::None, nullptr, Kind::New, "TChengBenForm"},
    {"MenuItem22", RightsTree::CostBudgetDetails, Gate::None, nullptr, Kind::Show, "TChengBenForm"},
    {"ToolButton31", RightsTree::BusinessAnalysis, Gate::None, nullptr, Kind::Show, "TJYForm"},
    // 凭证扫描's drop-down: a new scan (the scan list's 新增), the scan list.
    {"MenuItem1", RightsTree::ScanEntry, Gate::None, nullptr, Kind::New, "TSaoMiaoForm"},
    {"MenuItem2", RightsTree::ScanDetails, Gate::None, nullptr, Kind::Show, "TSaoMiaoForm"},
    // System panel
    {"FlatButton17", RightsTree::BasicSettings, Gate::None, nullptr, Kind::Show, "TSysSetForm"},
    {"FlatButton15", RightsTree::RightsSettings, Gate::None, nullptr, Kind::Show, "TQuanXianForm"},
    {"ToolButton33", RightsTree::StaffManagement, Gate::None, nullptr, Kind::Show, "THumanManger"},
    {"ToolButton4", RightsTree::AutoReminders, Gate::None, nullptr, Kind::Show, "TTiXingorm"},
    {"ToolButton12", RightsTree::OperationLog, Gate::None, nullptr, Kind::Show, "TLogForm"},
    {"ToolButton23", 0, Gate::None, nullptr, Kind::Alias, "N21"},
    {"ToolButton24", 0, Gate::None, nullptr, Kind::Alias, "N36"},
    {"ToolButton26", 0, Gate::None, nullptr, Kind::Alias, "N47"},
    // Status bar and tray
    {"SpeedButton1", 0, Gate::None, nullptr, Kind::Alias, "ToolButton4"},
    {"SpeedButton2", 0, Gate::None, nullptr, Kind::Own, nullptr, bestSellers},
    {"SpeedButton3", 0, Gate::None, nullptr, Kind::Provided},
    {"MenuItem3", 0, Gate::None, nullptr, Kind::Own, nullptr, restore},
    {"N58", 0, Gate::None, nullptr, Kind::Alias, "N56"},
    {"MenuItem7", 0, Gate::None, nullptr, Kind::Own, nullptr, closeMain},
    {"MenuItem9", 0, Gate::None, nullptr, Kind::Nothing},
};

// The window of its own that an option-list item opens instead of the list editor.
QString ownWindowOf(const QListWidgetItem* item) {
    // The match is on the visible text of the item, not on its stored list name, so relabelling
    // one of these two items in the view would send it to the list editor.
    if (item->text() == QStringLiteral("商品类别"))
        return QStringLiteral("TLeibie_Form");
    if (item->text() == QStringLiteral("商品品名"))
        return QStringLiteral("TPinMing_Form");
    // An empty name means an ordinary item, which the list editor handles.
    return {};
}

// Whether an entry's action can run now: its window registered, its handler provided.
bool available(const Entry* e) {
    // An alias is as available as the entry it leads to, so the test is made on the resolved
    // entry.
    e = MainCommands::resolve(e);
    if (!e)
        return false;
    // Rights and gates are left out on purpose: they depend on the operator and the state of the
    // books, and runCommand() tests them at each click.
    switch (e->kind) {
    case Kind::Show:
    case Kind::New:
        // For Kind::New this checks only the registration. Whether the window implements
        // NewRecordTarget comes out in runCommand(), when the window is fetched.
        return Forms::isRegistered(QString::fromLatin1(e->target));
    case Kind::Provided:
        // After resolve() this is the target's name: a handler supplied for N21 also enables its
        // alias ToolButton23.
        return provided().contains(QString::fromLatin1(e->name));
    case Kind::Own:
    case Kind::Nothing:
        return true;
    // resolve() does not return an alias, so this case only completes the switch.
    case Kind::Alias:
        break;
    }
    return false;
}

} // namespace

namespace MainCommands {

// The table is constant for the whole run, so references to it and pointers from find() stay
// valid.
const std::vector<Entry>& entries() {
    return kEntries;
}

// A linear, case-sensitive search. If a name stood in the table twice, the first entry would win;
// an unknown name gives null.
const Entry* find(const QString& name) {
    for (const Entry& e : kEntries)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// Follows aliases to the entry that does the work: SpeedButton1 leads to ToolButton4 in one hop. A
// null argument or an alias to an unknown name gives null.
const Entry* resolve(const Entry* e) {
    // The limit of 8 hops ends the loop if aliases ever point at each other.
    for (int hops = 0; e && e->kind == Kind::Alias && hops < 8; ++hops)
        e = find(QString::fromLatin1(e->target));
    // An entry that is still an alias here used up the hops and counts as not found.
    return e && e->kind != Kind::Alias ? e : nullptr;
}

} // namespace MainCommands

void TForm1::provideCommand(const QString& entry, std::function<void(TForm1&)> handler) {
    // A second handler for the same key replaces the first. The key is not compared with the
    // table, so a misspelt one is stored and its command stays disabled.
    provided().insert(entry, std::move(handler));
}

void TForm1::clearProvidedCommands() {
    // Commands that are already bound stay enabled; their click then finds no handler in
    // runCommand() and does nothing.
    provided().clear();
}

// The path of menus, buttons and code that runs a command by name. The order is alias, right,
// gate, action, and each step may end the command.
void TForm1::runCommand(const QString& name) {
    const Entry* e = MainCommands::find(name);
    if (!e)
        return;
    // The call starts again with the target's name, so the right, the gate and the supplied
    // handler are those of the target. There is no hop limit as in resolve(), so the aliases in
    // the table must not form a loop.
    if (e->kind == Kind::Alias) {
        runCommand(QString::fromLatin1(e->target));
        return;
    }
    // The rights test first; the gate only when the right is granted.
    if (e->right > 0 && !Rights::check(LoginQuanxian, e->right))
        return;
    // Gate::After lets a command through once JianzhangDone is set, Gate::Before only until then.
    // With the flag set, FlatButton6 opens its window while N14 gets a message; with it unset, it
    // is the other way round.
    if ((e->gate == Gate::After && !JianzhangDone) || (e->gate == Gate::Before && JianzhangDone)) {
        Prompt::current().message(u8(e->gate == Gate::After ? e->gateMessage : MainCommands::kBeforeGate));
        return;
    }
    // Empty for entries without a target; only the Show and New cases below use it.
    const QString target = QString::fromLatin1(e->target);
    switch (e->kind) {
    case Kind::Show:
        // Tested again at the click, because commands can be run by name without having been
        // bound. A window that is not registered is passed over silently.
        if (Forms::isRegistered(target))
            if (TForm* w = Forms::byName(target))
                w->open();
        break;
    case Kind::New:
        if (Forms::isRegistered(target)) {
            // The window has to derive from both TForm and NewRecordTarget for this cast to
            // succeed. A null window gives a null result too, so one branch covers both.
            if (auto* w = dynamic_cast<NewRecordTarget*>(Forms::byName(target)))
                w->ToolButton3Click();
            else
                qWarning("TForm1: %s has no 新增 handler", qPrintable(target));
        }
        break;
    case Kind::Own:
        // Called without a null test, so an entry of kind Own must have an action.
        e->action(*this);
        break;
    case Kind::Provided:
        // value() returns a copy, and an empty function for an unknown key, which tests false. The
        // copy stays valid even if the handler changes the map while it runs.
        if (const auto h = provided().value(name))
            h(*this);
        break;
    // Aliases have returned above. Nothing is for entries that are enabled but have no effect.
    case Kind::Alias:
    case Kind::Nothing:
        break;
    }
}

// Connects the table with the window's components, so the menus, buttons and drop-down items must
// exist and the handlers must be supplied by now. Each call also connects the list views again, so
// a second call on the same window would run their handlers twice.
void TForm1::bindCommands() {
    for (const Entry& e : kEntries) {
        const QString name = QString::fromLatin1(e.name);
        // A name is looked up among the actions first and among the buttons only if no action has
        // it.
        const bool isAction = menuItem(name) != nullptr;
        QObject* component = isAction ? static_cast<QObject*>(menuItem(name)) : button(name);
        // An entry without a component is logged and skipped; the remaining ones are still bound.
        if (!component) {
            qWarning("TForm1: no command component %s", e.name);
            continue;
        }
        // A component the window bound itself is enabled already.
        const bool enabled = isAction ? menuItem(name)->isEnabled() : button(name)->isEnabled();
        // Skipping enabled components keeps a handler that the window set itself from being
        // replaced.
        if (enabled || !available(&e))
            continue;
        // The name is captured by value because the loop variable is gone by the time of the
        // click. The lambda goes through runCommand(), so the right and the gate are tested anew
        // at each use.
        bindCommand(name, [this, name] { runCommand(name); });
    }

    // The option-list views: the editor must be there; the two items with windows of
    // their own need those windows' handlers.
    if (!Forms::isRegistered(QStringLiteral("TTypeForm")))
        return;
    // Pairs each view with its own handler, as pointers to members, so that one loop can treat all
    // five.
    const std::pair<QListWidget*, void (TForm1::*)()> views[] = {
        {ListView_Jinhuo, &TForm1::ListView_JinhuoDblClick}, {ListView_kucun, &TForm1::ListView_kucunDblClick},
        {ListView_Sales, &TForm1::ListView_SalesDblClick},   {ListView_Caiwu, &TForm1::ListView_CaiwuDblClick},
        {ListView_System, &TForm1::ListView_SystemDblClick},
    };
    for (const auto& [view, handler] : views) {
        for (int i = 0; i < view->count(); ++i) {
            QListWidgetItem* item = view->item(i);
            const QString own = ownWindowOf(item);
            // Without its handler such an item has nowhere to go, since the list editor is not
            // meant for it. Clearing both flags greys it out and keeps it from being selected;
            // ListViewDblClick() checks the same flags.
            if (!own.isEmpty() && !provided().contains(own))
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
        // The init capture copies the pointer under a new name, because capturing a structured
        // binding directly is not allowed before C++20. The signal's item is dropped, and the
        // handler reads the view's current item instead.
        connect(view, &QListWidget::itemDoubleClicked, this, [this, h = handler] { (this->*h)(); });
    }
}

// Common end of the five view handlers. It makes its own rights test because these items are not
// in the command table and do not pass through runCommand().
void TForm1::ListViewDblClick(QListWidget* view) {
    QListWidgetItem* item = view->currentItem();
    // An item can be current without being selected, for example after the selection was cleared,
    // so all three conditions are tested.
    if (!item || !item->isSelected() || !(item->flags() & Qt::ItemIsEnabled))
        return;
    if (!Rights::check(LoginQuanxian, RightsTree::OptionListsAdmin))
        return;
    // The two items with windows of their own return here even if no handler is found, so they do
    // not fall through to the list editor.
    if (const QString own = ownWindowOf(item); !own.isEmpty()) {
        if (const auto h = provided().value(own))
            h(*this);
        return;
    }
    // The list name comes from the item's data, so it may differ from the visible text.
    const QString list = item->data(Qt::UserRole).toString();
    auto* t = Forms::get<TTypeForm>();
    t->Leibie = list;
    t->Panel2->setText(list);
    t->open();
}

// Takes no argument, to fit the member pointers in bindCommands(); the same holds for the four
// handlers that follow.
void TForm1::ListView_JinhuoDblClick() {
    ListViewDblClick(ListView_Jinhuo);
}
void TForm1::ListView_kucunDblClick() {
    ListViewDblClick(ListView_kucun);
}
void TForm1::ListView_SalesDblClick() {
    ListViewDblClick(ListView_Sales);
}
void TForm1::ListView_CaiwuDblClick() {
    ListViewDblClick(ListView_Caiwu);
}
void TForm1::ListView_SystemDblClick() {
    ListViewDblClick(ListView_System);
}

// Each handler runs its entry of the table.
void TForm1::N26Click() {
    runCommand(QStringLiteral("N26"));
}
void TForm1::N30Click() {
    runCommand(QStringLiteral("N30"));
}
void TForm1::N35Click() {
    runCommand(QStringLiteral("N35"));
}
void TForm1::N4Click() {
    runCommand(QStringLiteral("N4"));
}
// An alias of FlatButton30, so the cash register's right and its gate apply here too.
void TForm1::N40Click() {
    runCommand(QStringLiteral("N40"));
}
void TForm1::N2Click() {
    runCommand(QStringLiteral("N2"));
}
void TForm1::N56Click() {
    runCommand(QStringLiteral("N56"));
}
void TForm1::N9Click() {
    runCommand(QStringLiteral("N9"));
}
void TForm1::N13Click() {
    runCommand(QStringLiteral("N13"));
}
void TForm1::N55Click() {
    runCommand(QStringLiteral("N55"));
}
void TForm1::N29Click() {
    runCommand(QStringLiteral("N29"));
}
void TForm1::N46Click() {
    runCommand(QStringLiteral("N46"));
}
void TForm1::N19Click() {
    runCommand(QStringLiteral("N19"));
}
void TForm1::N34Click() {
    runCommand(QStringLiteral("N34"));
}
void TForm1::N1Click() {
    runCommand(QStringLiteral("N1"));
}
void TForm1::N54Click() {
    runCommand(QStringLiteral("N54"));
}
void TForm1::N48Click() {
    runCommand(QStringLiteral("N48"));
}
void TForm1::N14Click() {
    runCommand(QStringLiteral("N14"));
}
void TForm1::N15Click() {
    runCommand(QStringLiteral("N15"));
}
void TForm1::N53Click() {
    runCommand(QStringLiteral("N53"));
}
void TForm1::N16Click() {
    runCommand(QStringLiteral("N16"));
}
void TForm1::N17Click() {
    runCommand(QStringLiteral("N17"));
}
// This entry has right 0, so the gate is its only test: it is refused once JianzhangDone is set.
void TForm1::N24Click() {
    runCommand(QStringLiteral("N24"));
}
void TForm1::N49Click() {
    runCommand(QStringLiteral("N49"));
}
// Runs a supplied handler. The table gives no right for this entry or for N42, so their handlers
// have to test it.
void TForm1::N31Click() {
    runCommand(QStringLiteral("N31"));
}
void TForm1::N42Click() {
    runCommand(QStringLiteral("N42"));
}
void TForm1::N20Click() {
    runCommand(QStringLiteral("N20"));
}
void TForm1::N47Click() {
    runCommand(QStringLiteral("N47"));
}
void TForm1::N39Click() {
    runCommand(QStringLiteral("N39"));
}
void TForm1::N23Click() {
    runCommand(QStringLiteral("N23"));
}
void TForm1::N21Click() {
    runCommand(QStringLiteral("N21"));
}
void TForm1::N37Click() {
    runCommand(QStringLiteral("N37"));
}
void TForm1::N401Click() {
    runCommand(QStringLiteral("N401"));
}
void TForm1::N36Click() {
    runCommand(QStringLiteral("N36"));
}
void TForm1::N51Click() {
    runCommand(QStringLiteral("N51"));
}
void TForm1::N33Click() {
    runCommand(QStringLiteral("N33"));
}
void TForm1::N59Click() {
    runCommand(QStringLiteral("N59"));
}
void TForm1::FlatButton6Click() {
    runCommand(QStringLiteral("FlatButton6"));
}
void TForm1::FlatButton23Click() {
    runCommand(QStringLiteral("FlatButton23"));
}
void TForm1::ToolButton1Click() {
    runCommand(QStringLiteral("ToolButton1"));
}
void TForm1::ToolButton15Click() {
    runCommand(QStringLiteral("ToolButton15"));
}
void TForm1::ToolButton17Click() {
    runCommand(QStringLiteral("ToolButton17"));
}
// Starts a new record in TGongYingForm, while N45 opens the same window as a list; the two need
// different rights.
void TForm1::N44Click() {
    runCommand(QStringLiteral("N44"));
}
void TForm1::N45Click() {
    runCommand(QStringLiteral("N45"));
}
void TForm1::ToolButton28Click() {
    runCommand(QStringLiteral("ToolButton28"));
}
void TForm1::ToolButton20Click() {
    runCommand(QStringLiteral("ToolButton20"));
}
void TForm1::MenuItem4Click() {
    runCommand(QStringLiteral("MenuItem4"));
}
void TForm1::MenuItem10Click() {
    runCommand(QStringLiteral("MenuItem10"));
}
void TForm1::ToolButton2Click() {
    runCommand(QStringLiteral("ToolButton2"));
}
void TForm1::FlatButton10Click() {
    runCommand(QStringLiteral("FlatButton10"));
}
void TForm1::FlatButton11Click() {
    runCommand(QStringLiteral("FlatButton11"));
}
// Kind New on TPandianManger, the window that ToolButton16 opens with open() under another right.
void TForm1::FlatButton12Click() {
    runCommand(QStringLiteral("FlatButton12"));
}
void TForm1::ToolButton13Click() {
    runCommand(QStringLiteral("ToolButton13"));
}
void TForm1::MenuItem15Click() {
    runCommand(QStringLiteral("MenuItem15"));
}
void TForm1::MenuItem16Click() {
    runCommand(QStringLiteral("MenuItem16"));
}
void TForm1::MenuItem11Click() {
    runCommand(QStringLiteral("MenuItem11"));
}
void TForm1::MenuItem12Click() {
    runCommand(QStringLiteral("MenuItem12"));
}
void TForm1::ToolButton16Click() {
    runCommand(QStringLiteral("ToolButton16"));
}
void TForm1::ToolButton19Click() {
    runCommand(QStringLiteral("ToolButton19"));
}
void TForm1::ToolButton30Click() {
    runCommand(QStringLiteral("ToolButton30"));
}
// Leads to N54, the calculator, as an alias in the opposite direction to the menu entries that
// point at buttons.
void TForm1::ToolButton25Click() {
    runCommand(QStringLiteral("ToolButton25"));
}
void TForm1::FlatButton27Click() {
    runCommand(QStringLiteral("FlatButton27"));
}
void TForm1::FlatButton14Click() {
    runCommand(QStringLiteral("FlatButton14"));
}
void TForm1::FlatButton16Click() {
    runCommand(QStringLiteral("FlatButton16"));
}
void TForm1::FlatButton30Click() {
    runCommand(QStringLiteral("FlatButton30"));
}
void TForm1::ToolButton11Click() {
    runCommand(QStringLiteral("ToolButton11"));
}
void TForm1::MenuItem5Click() {
    runCommand(QStringLiteral("MenuItem5"));
}
void TForm1::MenuItem6Click() {
    runCommand(QStringLiteral("MenuItem6"));
}
void TForm1::ToolButton3Click() {
    runCommand(QStringLiteral("ToolButton3"));
}
void TForm1::ToolButton8Click() {
    runCommand(QStringLiteral("ToolButton8"));
}
void TForm1::ToolButton10Click() {
    runCommand(QStringLiteral("ToolButton10"));
}
void TForm1::ToolButton21Click() {
    runCommand(QStringLiteral("ToolButton21"));
}
void TForm1::ToolButton27Click() {
    runCommand(QStringLiteral("ToolButton27"));
}
void TForm1::ToolButton29Click() {
    runCommand(QStringLiteral("ToolButton29"));
}
void TForm1::MenuItem13Click() {
    runCommand(QStringLiteral("MenuItem13"));
}
void TForm1::MenuItem14Click() {
    runCommand(QStringLiteral("MenuItem14"));
}
void TForm1::FlatButton20Click() {
    runCommand(QStringLiteral("FlatButton20"));
}
void TForm1::FlatButton7Click() {
    runCommand(QStringLiteral("FlatButton7"));
}
void TForm1::ToolButton46Click() {
    runCommand(QStringLiteral("ToolButton46"));
}
void TForm1::ToolButton7Click() {
    runCommand(QStringLiteral("ToolButton7"));
}
void TForm1::ToolButton34Click() {
    runCommand(QStringLiteral("ToolButton34"));
}
void TForm1::MenuItem17Click() {
    runCommand(QStringLiteral("MenuItem17"));
}
void TForm1::MenuItem18Click() {
    runCommand(QStringLiteral("MenuItem18"));
}
void TForm1::MenuItem21Click() {
    runCommand(QStringLiteral("MenuItem21"));
}
void TForm1::MenuItem22Click() {
    runCommand(QStringLiteral("MenuItem22"));
}
void TForm1::ToolButton31Click() {
    runCommand(QStringLiteral("ToolButton31"));
}
void TForm1::MenuItem1Click() {
    runCommand(QStringLiteral("MenuItem1"));
}
void TForm1::MenuItem2Click() {
    runCommand(QStringLiteral("MenuItem2"));
}
void TForm1::FlatButton17Click() {
    runCommand(QStringLiteral("FlatButton17"));
}
void TForm1::FlatButton15Click() {
    runCommand(QStringLiteral("FlatButton15"));
}
void TForm1::ToolButton33Click() {
    runCommand(QStringLiteral("ToolButton33"));
}
void TForm1::ToolButton4Click() {
    runCommand(QStringLiteral("ToolButton4"));
}
void TForm1::ToolButton12Click() {
    runCommand(QStringLiteral("ToolButton12"));
}
// Works only when a handler for N21 is supplied; without one available() is false and the button
// stays disabled.
void TForm1::ToolButton23Click() {
    runCommand(QStringLiteral("ToolButton23"));
}
void TForm1::ToolButton24Click() {
    runCommand(QStringLiteral("ToolButton24"));
}
void TForm1::ToolButton26Click() {
    runCommand(QStringLiteral("ToolButton26"));
}
// Leads to ToolButton4, so the right AutoReminders is needed although this entry itself lists 0.
void TForm1::SpeedButton1Click() {
    runCommand(QStringLiteral("SpeedButton1"));
}
void TForm1::SpeedButton2Click() {
    runCommand(QStringLiteral("SpeedButton2"));
}
void TForm1::SpeedButton3Click() {
    runCommand(QStringLiteral("SpeedButton3"));
}
void TForm1::MenuItem3Click() {
    runCommand(QStringLiteral("MenuItem3"));
}
void TForm1::N58Click() {
    runCommand(QStringLiteral("N58"));
}
void TForm1::MenuItem7Click() {
    runCommand(QStringLiteral("MenuItem7"));
}
// An entry of kind Nothing: it is bound and enabled, but the click has no effect.
void TForm1::MenuItem9Click() {
    runCommand(QStringLiteral("MenuItem9"));
}
