/*
 * Lists stock lots and adds the chosen one to a sales document's lines. A caller enters through
 * pickFor, which stores the target table, mode and warehouse and opens the window. The first list,
 * the category tree and the search each build their own conditions, and listLots turns them into
 * one statement. Choosing a row passes it to LotLineMapping, and the window stays open for further
 * choices.
 */
#include "purchasing/TSales_SelectPro.h"

#include "core/LoginState.h"
#include "core/frames/LotLineMapping.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace {
const QString lotOrder = QStringLiteral("仓库, 商品编号, ID");

PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一种库存商品 双击添加到销售商品列表");
    o.chooseText = QStringLiteral("添  加");
    o.closeText = QStringLiteral("关  闭");
    o.tree = true;
    o.treeHint = QStringLiteral("请在【进货管理】->右边的【商品类别】自定义中添加");
    o.firstNode = QStringLiteral("所有库存");
    o.layoutSection = QStringLiteral("Sale_Select1");
    return o;
}

bool hideLowStock() {
    return LoginState::current()->HideLowStock;
}
} // namespace

TSales_SelectPro::TSales_SelectPro() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("Sales_SelectPro"));
    // These members are shortcuts to controls the base class has already created; nothing new is
    // made here.
    RzTreeView1 = tree();
    DBGridEh1 = grid();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton3 = closeButton();
    ADOQuery1 = listQuery();

    const std::pair<const char*, int> columns[] = {{"仓库", 70}, {"商品编号", 90}, {"品名", 120}, {"规格", 70},
                                                   {"单位", 50}, {"数量", 60},     {"单价", 60},  {"进货单号", 90},
                                                   {"品牌", 70}, {"备注", 100}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    DBGridEh1->setFooterSum(DBGridEh1->columnByField(QStringLiteral("数量")));

    RzCheckBox1 = new QCheckBox(QStringLiteral("查询所选仓库的商品"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    addToBar(RzCheckBox1);
    // Uses clicked, which reports user action only, so the setChecked(false) in closing() does not
    // start a query.
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzTreeView1Click(); });
}

// Joins the conditions with AND, so "数量 > 0" and "仓库 = :ck" give WHERE 数量 > 0 AND 仓库 = :ck; with
// none, WHERE is left out. Conditions and order are program text, and user input belongs in
// params.
void TSales_SelectPro::listLots(const QStringList& conditions, const Params& params, const QString& order) {
    QString sql = QStringLiteral("SELECT * FROM 库存表");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    openList(sql + QStringLiteral(" ORDER BY ") + order, params);
}

void TSales_SelectPro::loadList() {
    QStringList conditions;
    if (hideLowStock())
        conditions << QStringLiteral("数量 > 0");
    listLots(conditions, {}, lotOrder);
}

void TSales_SelectPro::RzTreeView1Click() {
    QTreeWidgetItem* node = selectedNode();
    // With no node selected, the list stays as it is, also when the warehouse box was clicked.
    if (!node)
        return;
    const bool ticked = RzCheckBox1->isChecked();
    QStringList conditions;
    Params params;
    // The first node stands for all stock and adds no category. With the tick it lists one
    // warehouse, without it every lot.
    if (!isFirstNode(node)) {
        conditions << QStringLiteral("商品类别 = :lb");
        params.emplace_back(QStringLiteral("lb"), node->text(0));
        // Low stock is hidden only under a category without the warehouse tick.
        if (!ticked && hideLowStock())
            conditions << QStringLiteral("数量 > 0");
    }
    if (ticked) {
        conditions << QStringLiteral("仓库 = :ck");
        params.emplace_back(QStringLiteral("ck"), Cangku);
    }
    listLots(conditions, params, lotOrder);
}

void TSales_SelectPro::FlatButton1Click() {
    QStringList conditions;
    Params params;
    if (RzCheckBox1->isChecked()) {
        conditions << QStringLiteral("仓库 = :ck");
        params.emplace_back(QStringLiteral("ck"), Cangku);
    } else {
        // Without a chosen warehouse, the search still leaves out lots that have none, whether
        // null or empty.
        conditions << QStringLiteral("仓库 IS NOT NULL AND 仓库 <> ''");
    }
    if (hideLowStock())
        conditions << QStringLiteral("数量 > 0");
    // The five columns share the single value :t, so one pattern is bound for all of them.
    conditions << containsCondition({QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                     QStringLiteral("条码"), QStringLiteral("助记码")},
                                    QStringLiteral("t"));
    params.emplace_back(QStringLiteral("t"), searchPattern());
    listLots(conditions, params, QStringLiteral("仓库, ID"));
}

void TSales_SelectPro::FlatButton2Click() {
    // Without a current row or a target table there is nothing to copy, and the click does
    // nothing.
    if (!hasRows() || !TargetList)
        return;
    LotLineMapping::addLine(*TargetList, *ADOQuery1, Mode,
                            LotLineMapping::Settings::fromLoginState(*LoginState::current()));
}

// The target is set before open(), so a choice made in the window finds it. The pointer is merely
// borrowed: the line table must live as long as rows can be added to it.
void TSales_SelectPro::pickFor(LineTable* lines, const QString& mode, const QString& cangku, TForm* caller) {
    TargetList = lines;
    Mode = mode;
    Cangku = cangku;
    CallerForm = caller;
    open();
}

void TSales_SelectPro::FlatButton3Click() {
    close();
}

void TSales_SelectPro::closing() {
    // The next caller starts without the warehouse restriction.
    RzCheckBox1->setChecked(false);
}
