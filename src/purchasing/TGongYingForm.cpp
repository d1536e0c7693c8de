/*
 * Runs the supplier list and hands the current row on to other windows. Most handlers return when
 * no row is current, then fetch the target window from Forms, set its fields from the row and open
 * it last, so that it opens with the right supplier. The two purchase statements share dateRange,
 * which prepares the date dialog with an SQL head and tail. Deletion is described as an Operation
 * and left to runOperation, together with its right, question and log text.
 */
#include "purchasing/TGongYingForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TAdd_Data_Form.h"
#include "core/TLOOK_DataForm.h"
#include "core/TPubDateSearch.h"
#include "core/routines/ExternalLaunch.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TGYMoney.h"
#include "purchasing/TGongYingPro.h"
#include "purchasing/TGongyingJZ.h"
#include "purchasing/TGongyingReport.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

namespace {

ListWindow::Design design() {
    ListWindow::Design d;
    d.table = QStringLiteral("供应商表");
    d.title = QStringLiteral("供应商管理");
    d.printTitle = QStringLiteral("供 应 商 详 细 资 料");
    d.layoutSection = QStringLiteral("Gongying1");
    // These are the grid's columns in display order; only 余额 gets a footer sum.
    for (const char* field : {"商号", "商名", "区域", "联系人", "联系方式", "余额", "公司地址", "公司传真", "邮编",
                              "银行帐号", "银行名称", "公司网址", "公司邮箱", "执照号码", "备注信息"}) {
        GridColumn c = GridColumn::make(QString::fromUtf8(field), 80);
        if (c.fieldName == QStringLiteral("余额"))
            c.footer = GridColumn::Footer::Sum;
        d.columns.push_back(c);
    }
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("商号"),   QStringLiteral("商名"),     QStringLiteral("区域"),
                       QStringLiteral("联系人"), QStringLiteral("公司地址"), QStringLiteral("备注信息")};
    d.openLogText = QStringLiteral("查看供应商明细");
    d.keyColumn = QStringLiteral("商号");
    d.idColumn = QStringLiteral("ID");
    // Custom deletion belongs with the deleteCurrent override below, which reads deleteRight back
    // from this design.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::SupplierAdmin;
    return d;
}

// A statement of the supplier for the date-range dialog, 商号 bound as :s.
void dateRange(const QString& title, const char* dateField, const QString& head, const QString& tail,
               const QString& code, int sums[3]) {
    // The date condition goes between SqlHead and SqlTail, so a head must end in an open "AND "
    // and a tail must start with a space and its ORDER BY or GROUP BY. The dialog's parameters are
    // cleared and all seven sum columns assigned, so nothing from an earlier statement carries
    // over.
    auto* d = Forms::get<TPubDateSearch>();
    d->TitleText->setText(title);
    d->DateField = QString::fromUtf8(dateField);
    d->SqlHead = head;
    d->SqlTail = tail;
    d->SqlParams->clearParams();
    d->SqlParams->setParam(QStringLiteral("s"), code);
    d->SumCol1 = sums[0];
    d->SumCol2 = sums[1];
    d->SumCol3 = sums[2];
    d->SumCol4 = d->SumCol5 = d->SumCol6 = d->SumCol7 = 0;
    d->open();
}

} // namespace

TGongYingForm::TGongYingForm() : ListWindow(design()) {
    setObjectName(QStringLiteral("GongYingForm"));
    resize(900, 600);
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    FlatButton1 = addButton("FlatButton1", QStringLiteral("查看详细资料"), [this] { FlatButton1Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("查看供应商品"), [this] { FlatButton2Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("查看交易报表"), [this] { FlatButton3Click(); });
    FlatButton5 = addButton("FlatButton5", QStringLiteral("供应商结帐"), [this] { FlatButton5Click(); });
    FlatButton6 = addButton("FlatButton6", QStringLiteral("进货量汇总"), [this] { FlatButton6Click(); });
    FlatButton7 = addButton("FlatButton7", QStringLiteral("调整供应商余额"), [this] { FlatButton7Click(); });
    FlatButton9 = addButton("FlatButton9", QStringLiteral("供应商进货记录"), [this] { FlatButton9Click(); });
    // "新增" is the window's own.
    ToolButton3->setEnabled(true);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("访问供应商网址"), this, [this] { N1Click(); });
    N2 = PopupMenu1->addAction(QStringLiteral("删除该行"), this, [this] { deleteCurrent(); });
    // Has no handler: choosing it just closes the menu.
    N3 = PopupMenu1->addAction(QStringLiteral("取消"));
    QTableView* grid = DBGrideh1->view();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as this grid the signal's point is in viewport coordinates, so it is
    // mapped through the viewport; mapping through the grid would shift the menu by the size of
    // the headers.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { PopupMenu1->popup(grid->viewport()->mapToGlobal(at)); });
}

// One list serves both the new-record and the detail dialog, so a field added here appears in
// both. 余额 is a grid column but not a field here; FlatButton7 leads to its adjustment. The list is
// built on the first call and the reference stays valid afterwards.
const QStringList& TGongYingForm::fieldList() {
    static const QStringList fields = {
        QStringLiteral("商号=string"),     QStringLiteral("商名=string"),        QStringLiteral("区域=stringlist"),
        QStringLiteral("联系人=string"),   QStringLiteral("联系方式=string"),    QStringLiteral("公司地址=stringlist"),
        QStringLiteral("公司传真=string"), QStringLiteral("邮编=string"),        QStringLiteral("银行名称=stringlist"),
        QStringLiteral("银行帐号=string"), QStringLiteral("公司网址=string"),    QStringLiteral("公司邮箱=string"),
        QStringLiteral("执照号码=string"), QStringLiteral("备注信息=stringlist")};
    return fields;
}

QUrl TGongYingForm::webAddress(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty())
        return {};
    // A scheme is a name followed by ":" that is not a port ("host:8080").
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(/|$))"));
    return QUrl(scheme.match(address).hasMatch() ? address : QStringLiteral("http://") + address);
}

void TGongYingForm::initialLoad() {
    loadRange(Range::All, QStringLiteral("商号"));
}

// Gives an empty string when no row is current, which lets N1Click and FlatButton3Click call it
// without a check of their own.
QString TGongYingForm::current(const char* column) const {
    return hasCurrentRow() ? ADOQuery1->asString(QString::fromUtf8(column)) : QString();
}

void TGongYingForm::ToolButton3Click() {
    auto* dialog = Forms::get<TAdd_Data_Form>();
    dialog->setWindowTitle(QStringLiteral("新建一个供应商"));
    dialog->FieldList = fieldList();
    dialog->TableName = listDesign().table;
    dialog->AutoCode = 1;
    dialog->open();
}

void TGongYingForm::FlatButton1Click() {
    if (!hasCurrentRow())
        return;
    auto* dialog = Forms::get<TLOOK_DataForm>();
    dialog->FieldList = fieldList();
    dialog->setWindowTitle(QStringLiteral("供应商详细资料"));
    dialog->TableName = listDesign().table;
    // The dialog gets the list's own query, not a copy, along with the ID of the row to show.
    dialog->CallerData = ADOQuery1;
    dialog->RecId = current("ID");
    dialog->open();
}

void TGongYingForm::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    // The ID and the log text are read before the operation starts, while the row still exists.
    // The lambdas below hold them by reference, so runOperation has to be finished with them when
    // it returns.
    const QVariant id = ADOQuery1->value(QStringLiteral("ID"));
    const QString log =
        QStringLiteral("删除供应商资料，商名：") + current("商名") + QStringLiteral("商号:") + current("商号");
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [] {
        return Prompt::current().question(QStringLiteral("真的要删除这条记录吗?"), QStringLiteral("提示"),
                                          Prompt::Icon::Question);
    };
    // Documents, products and lots that name the supplier keep its code.
    op.write = [&](db::Query& q, QString&) {
        q.ExecSQL(QStringLiteral("DELETE FROM 供应商表 WHERE ID = :id"), {{"id", id}});
        return true;
    };
    op.log = [&] { return log; };
    op.reload = Reload::KeepRow;
    runOperation(op);
}

void TGongYingForm::N1Click() {
    // With no current row or no address the text is empty, webAddress returns an invalid URL and
    // nothing opens.
    const QUrl url = webAddress(current("公司网址"));
    if (url.isValid())
        ExternalLaunch::openUrl(url); // anything but http and https is refused there
}

void TGongYingForm::FlatButton9Click() {
    if (!hasCurrentRow())
        return;
    // Sum columns count from 0 in the SELECT list: 5 is 件数, 6 is 本次总额 and 7 is 欠款余额. Inserting a
    // column before them means changing these numbers.
    int sums[3] = {5, 6, 7};
    dateRange(QStringLiteral("供应商进货记录-商号:") + current("商号"), "日期",
              QStringLiteral("SELECT 日期, 单号, 商号, 采购员, 仓库, 件数, 本次总额, 欠款余额, 付款账户, 采购员 FROM "
                             "采购明细表 WHERE 有效 <> 0 AND 商号 = :s AND "),
              QStringLiteral(" ORDER BY 日期"), current("商号"), sums);
}

void TGongYingForm::FlatButton6Click() {
    if (!hasCurrentRow())
        return;
    // Column 5, counted from 0, is 进货量; the zeros fill the unused places.
    int sums[3] = {5, 0, 0};
    dateRange(QStringLiteral("供应商进货量汇总-商号:") + current("商号"), "短日期",
              QStringLiteral("SELECT 商号, 商品编号, 品名, 规格, 单位, SUM(数量) AS 进货量 FROM 采购明细记录表 WHERE "
                             "商号 = :s AND 有效 <> 0 AND "),
              QStringLiteral(" GROUP BY 商号, 商品编号, 品名, 规格, 单位"), current("商号"), sums);
}

void TGongYingForm::FlatButton2Click() {
    if (!hasCurrentRow())
        return;
    auto* products = Forms::get<TGongYingPro>();
    const QString caption = current("商名") + QStringLiteral("的商品");
    products->setWindowTitle(caption);
    products->Label4->setText(caption);
    // Must be set before open(), because that window's initial load binds Shanghao in its query.
    products->Shanghao = current("商号");
    products->open();
}

void TGongYingForm::FlatButton3Click() {
    // On an empty list the report opens for no supplier and finds nothing.
    auto* report = Forms::get<TGongyingReport>();
    report->Panel2->setText(current("商名"));
    // The 商号 travels as the panel's tooltip; nothing else set here tells the report which supplier
    // is meant.
    report->Panel2->setToolTip(current("商号"));
    report->open();
}

void TGongYingForm::FlatButton5Click() {
    // The row is tested first, so the right is not checked when there is nothing to settle.
    if (!hasCurrentRow() || !Rights::check(main().LoginQuanxian, RightsTree::PurchaseAdmin))
        return;
    Forms::get<TGongyingJZ>()->openForSupplier(current("商号"), current("商名"));
}

void TGongYingForm::FlatButton7Click() {
    if (!hasCurrentRow())
        return;
    auto* adjust = Forms::get<TGYMoney>();
    // TGYMoney hands these two back through partyCode and partyName, so both are set before it
    // opens.
    adjust->Shanghao = current("商号");
    adjust->Shangming = current("商名");
    adjust->open();
}
