/*
 * Lets the user pick one product or stock lot and hands its code and ID to an edit of the calling
 * window. The first list comes from the statement the caller left in SqlText; tree clicks and
 * searches build their own statements in listRows(). Both ways first pass listsTable(). A choice
 * writes to TargetEdit and ends with handBack() to CallerForm, so the caller has to set these
 * fields before opening.
 */
#include "inventory/TSelectKucunPro.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一种库存商品");
    o.chooseText = QStringLiteral("选  择");
    o.closeText = QStringLiteral("关  闭");
    o.tree = true;
    o.firstNode = QStringLiteral("所有商品");
    return o;
}
} // namespace

TSelectKucunPro::TSelectKucunPro() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("SelectKucunPro"));
    // Made without a connection, as it only carries a statement and its values; loadList() copies
    // them into ADOQuery1, the query that is opened.
    SqlText = new db::Query(nullptr, this);
    DBGridEh1 = grid();
    RzTreeView1 = tree();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton3 = closeButton();
    ADOQuery1 = listQuery();

    const std::pair<const char*, int> columns[] = {{"商品类别", 80}, {"商品编号", 90}, {"品名", 120},
                                                   {"规格", 70},     {"单位", 50},     {"单价", 60},
                                                   {"进价", 60},     {"品牌", 70},     {"备注", 100}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
}

// TableName becomes part of the SQL text, where a table name cannot be a bound value, so only
// these two exact names pass.
bool TSelectKucunPro::listsTable(const QString& name) {
    return name == QStringLiteral("库存表") || name == QStringLiteral("商品表");
}

void TSelectKucunPro::loadList() {
    db::Query& q = *ADOQuery1;
    // Closed before the name is checked, so a refused table leaves no rows of an earlier caller.
    q.Close();
    if (!listsTable(TableName))
        return;
    try {
        q.assignStatement(*SqlText);
        q.Open();
    } catch (const db::Error&) {
        // No message here: a failing statement leaves the list closed.
        q.Close();
    }
}

void TSelectKucunPro::listRows(const QString& condition, const Params& params) {
    if (!listsTable(TableName)) {
        ADOQuery1->Close();
        return;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + TableName;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    openList(sql + QStringLiteral(" ORDER BY 商品编号"), params);
}

void TSelectKucunPro::RzTreeView1Click() {
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    // The first node and a category named like the stock list's own first node list everything.
    if (isFirstNode(node) || node->text(0) == QStringLiteral("所有库存"))
        listRows(QString(), {});
    else
        listRows(QStringLiteral("商品类别 = :lb"), {{QStringLiteral("lb"), node->text(0)}});
}

// The name t given to containsCondition() and the one in the parameter list must stay the same.
void TSelectKucunPro::FlatButton1Click() {
    listRows(containsCondition({QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                QStringLiteral("条码"), QStringLiteral("助记码")},
                               QStringLiteral("t")),
             {{QStringLiteral("t"), searchPattern()}});
}

void TSelectKucunPro::FlatButton2Click() {
    // An empty list hands back an empty code and the ID 0.
    const bool any = hasRows();
    // TargetEdit turns null by itself when its edit is destroyed; the choice then writes nothing
    // but still goes back to the caller.
    if (TargetEdit) {
        TargetEdit->setText(any ? ADOQuery1->asString(QStringLiteral("商品编号")) : QString());
        TargetEdit->setProperty(tagProperty(), any ? ADOQuery1->value(QStringLiteral("ID")).toLongLong() : 0);
    }
    handBack(CallerForm);
}

void TSelectKucunPro::FlatButton3Click() {
    close();
}
