/*
 * Lets the user pick a customer and writes the choice into the window that asked. The caller sets
 * the public targets first; the tree, the search and the reload then change which customers the
 * list shows, and the choose button reads the current row. With ForPos at 1 the data goes to
 * TSalesTable in one call, otherwise into the caller's edit boxes and label. closing() resets part
 * of these settings for the next caller.
 */
#include "sales/TSelectKeHuForm.h"

#include "core/LoginState.h"
#include "core/frames/GridRoutines.h"
#include "platform/Forms.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/CustomerRecords.h"
#include "sales/TSalesTable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一个客户");
    o.chooseText = QStringLiteral("选  择");
    o.closeText.clear();
    o.tree = true;
    // fillTree() adds a node with this same text in first place, so the two must be changed
    // together.
    o.firstNode = QStringLiteral("所有客户");
    o.layoutSection = QStringLiteral("SelectKeHu");
    return o;
}

const QString memberType = QStringLiteral("会员");

// A Currency column's value as the shortest number text; empty for NULL.
QString numberText(const db::Query& q, const QString& column) {
    // Keeps a missing value apart from a stored 0, which would be shown as a number.
    return q.isNull(column) ? QString() : q.asCurrency(column).toString();
}
qint64 whole(double v) {
    // Ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    return qint64(roundHalfEven(v, 0));
}
} // namespace

TSelectKeHuForm::TSelectKeHuForm() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("SelectKeHuForm"));
    // A customer saved through 新  增 is listed once that dialog closes.
    setActivatedByWindowsClosingOverIt();
    // The base creates these parts; the members are further names for them and create nothing new.
    DBGridEh1 = grid();
    ADOQuery1 = listQuery();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    RzTreeView1 = tree();
    FlatButton3 = new QPushButton(QStringLiteral("刷  新"), this);
    FlatButton4 = new QPushButton(QStringLiteral("新  增"), this);
    FlatButton3->setObjectName(QStringLiteral("FlatButton3"));
    FlatButton4->setObjectName(QStringLiteral("FlatButton4"));
    addBeforeClose(FlatButton3);
    addBeforeClose(FlatButton4);
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });

    GridColumn code = GridColumn::make(QStringLiteral("客户编号"), 80);
    code.footer = GridColumn::Footer::Text;
    code.footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns(
        {code, GridColumn::make(QStringLiteral("客户区域"), 70), GridColumn::make(QStringLiteral("客户名称"), 120),
         GridColumn::make(QStringLiteral("客户地址"), 140), GridColumn::make(QStringLiteral("联系人"), 70),
         GridColumn::make(QStringLiteral("联系方式"), 100)});
}

// COALESCE keeps customers without a type in the list, because comparing NULL with <> would leave
// them out.
void TSelectKeHuForm::loadList() {
    // Members stay out of the first list.
    openList(QStringLiteral("SELECT * FROM 客户表 WHERE COALESCE(客户类型, '') <> :t ORDER BY ID"),
             {{QStringLiteral("t"), memberType}});
}

// Clears first, so a second call does not double the nodes. It uses a query of its own and leaves
// the customer list undisturbed. If the types cannot be read, the two fixed nodes stay usable.
void TSelectKeHuForm::fillTree() {
    RzTreeView1->clear();
    RzTreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("所有客户")}));
    RzTreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{memberType}));
    db::Query q(&LoginState::current()->connection());
    try {
        q.setSql(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = '客户类型' ORDER BY 编号"));
        q.Open();
        for (; !q.Eof(); q.Next())
            RzTreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{q.asString(QStringLiteral("下拉值"))}));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TSelectKeHuForm::FormActivate() {
    // The list is read again with its current selection.
    db::Query& q = *ADOQuery1;
    if (!q.Active())
        return;
    // Remembered before closing, since the reread starts at the first row.
    const int row = q.RecNo();
    try {
        q.Close();
        q.Open();
        // Keeps the row within the new list: row 9 of a list that now has 6 rows becomes 5, and an
        // empty list gives 0.
        q.setRecNo(qMin(row, qMax(0, q.RecordCount() - 1)));
    } catch (const db::Error&) {
        // A failed reread leaves the list closed and shows no message. Later activations then stop
        // at the Active() test until another list is opened.
        q.Close();
    }
}

void TSelectKeHuForm::RzTreeView1Click() {
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    // The first node drops the type filter, so members appear here as well. The other nodes use
    // their own text as the type, which is why that text must equal the stored value.
    if (isFirstNode(node))
        openList(QStringLiteral("SELECT * FROM 客户表 ORDER BY 客户区域, ID"));
    else
        openList(QStringLiteral("SELECT * FROM 客户表 WHERE 客户类型 = :t ORDER BY 客户区域, ID"),
                 {{QStringLiteral("t"), node->text(0)}});
}

void TSelectKeHuForm::FlatButton1Click() {
    // No type condition is passed, so the search is not tied to the node selected in the tree.
    GridRoutines::likesearch(ADOQuery1, QStringLiteral("客户表"), Edit1->text(), QStringLiteral("客户编号"),
                             QStringLiteral("客户名称"), QStringLiteral("客户区域"), QStringLiteral("联系人"));
}

void TSelectKeHuForm::FlatButton3Click() {
    FormActivate();
}

void TSelectKeHuForm::FlatButton4Click() {
    CustomerRecords::openNewCustomerDialog(FlatButton4);
}

void TSelectKeHuForm::FlatButton2Click() {
    if (!hasRows())
        return;
    const db::Query& q = *ADOQuery1;
    const QString code = q.asString(QStringLiteral("客户编号"));
    // TSalesTable takes the data through its own method and needs no debt, so this path ends
    // before the debt query.
    if (ForPos == 1) {
        auto* cashRegister = Forms::get<TSalesTable>();
        cashRegister->setCustomer(code, q.asString(QStringLiteral("客户名称")), q.asString(QStringLiteral("客户地址")),
                                  q.asString(QStringLiteral("联系方式")), numberText(q, QStringLiteral("积分")),
                                  numberText(q, QStringLiteral("会员折扣")));
        handBack(cashRegister);
        return;
    }
    // The debt is read before any target is written. If the query fails, the caller's fields stay
    // unchanged and the picker is not handed back, so the user can try again.
    Currency debt;
    try {
        db::Query d(&LoginState::current()->connection());
        // Counts the open balances of posted, uncleared sales under this customer code. The sum
        // gives a row even when there are none.
        d.setSql(QStringLiteral("SELECT COALESCE(SUM(欠款余额), 0) AS 欠款 FROM 销售记录表 WHERE 客户编号 = :code "
                                "AND 已过账 <> 0 AND 已清款 = 0"));
        d.setParam(QStringLiteral("code"), code);
        d.Open();
        debt = d.asCurrency(QStringLiteral("欠款"));
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    if (TargetEdit) {
        // The code and points first: a caller that follows the name's changes reads them.
        TargetEdit->setToolTip(code);
        TargetEdit->setProperty(tagProperty(), whole(q.asCurrency(QStringLiteral("积分")).toDouble()));
        TargetEdit->setText(q.asString(QStringLiteral("客户名称")));
    }
    // The targets are optional, and a null pointer means the caller has no such field.
    if (ZhekouEdit)
        ZhekouEdit->setText(numberText(q, QStringLiteral("会员折扣")));
    if (InfoLabel) {
        InfoLabel->setToolTip(q.asString(QStringLiteral("客户地址")));
        InfoLabel->setProperty(helpKeywordProperty(), q.asString(QStringLiteral("联系方式")));
        // A debt of 1234.50 is stored as 1234. A window that filters property changes on this
        // label, as TSalesTemp does, updates its debt text from here.
        InfoLabel->setProperty(tagProperty(), whole(debt.toDouble()));
    }
    handBack(CallerForm);
}

void TSelectKeHuForm::closing() {
    // Callers such as TSalesTuiBox set neither ForPos nor ZhekouEdit. Left in place, these would
    // send their choice to TSalesTable or write a discount into another window's box.
    ForPos = 0;
    ZhekouEdit = nullptr;
}
