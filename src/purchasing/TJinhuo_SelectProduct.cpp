/*
 * Lets the user pick products for the purchase document being entered. The tree, the supplier
 * check box and the search each build a condition, productListSql turns it into the list query,
 * and ADOQuery1 holds the rows shown. Adding goes through addCurrent, which looks up the
 * supplier's last price with ADOQuery2 and writes to the line table of TJinHuoDan. That window
 * also supplies the current supplier, so both the filter and the price follow what is selected
 * there.
 */
#include "purchasing/TJinhuo_SelectProduct.h"

#include "core/LoginState.h"
#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TJinHuoDan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString gridSection = QStringLiteral("Jinhuo_Select1");
const QString allProducts = QStringLiteral("所有商品");
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一种商品  双击添加到进货商品列表");
    o.chooseText = QStringLiteral("添加所选");
    o.closeText = QStringLiteral("关闭");
    o.tree = true;
    o.treeHint = QStringLiteral("请在【进货管理】->右边的【商品类别】自定义中添加");
    o.firstNode = allProducts;
    o.layoutSection = gridSection;
    return o;
}
// ID: the product a chosen line names.
const char* const listColumns[] = {"商品编号", "品名",       "规格",     "单位",   "条码",   "商品类别",
                                   "助记码",   "进价",       "单价",     "批发价", "会员价", "品牌",
                                   "备注",     "供应商编号", "默认折扣", "提成率", "ID"};
} // namespace

// The shared picker creates the list query, tree, grid and standard buttons; the members assigned
// first are handles to those. The columns, the stock footer, the supplier check box and the
// add-all button are added here.
TJinhuo_SelectProduct::TJinhuo_SelectProduct() : PickerForm(pickerOptions()) {
    SqlText = new db::Query(nullptr, this);
    ADOQuery1 = listQuery();
    ADOQuery2 = new db::Query(nullptr, this);
    RzTreeView1 = tree();
    DBGridEh1 = grid();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton4 = closeButton();

    const std::pair<const char*, int> columns[] = {{"商品类别", 80}, {"商品编号", 90}, {"品名", 120}, {"规格", 70},
                                                   {"单位", 50},     {"库存数", 60},   {"进价", 60},  {"单价", 60},
                                                   {"品牌", 70},     {"备注", 100}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    DBGridEh1->setFooterText(0, QStringLiteral("合计："));
    DBGridEh1->setFooterSum(DBGridEh1->columnByField(QStringLiteral("库存数")));

    RzCheckBox1 = new QCheckBox(QStringLiteral("所选供应商的商品"), this);
    addToBar(RzCheckBox1);
    FlatButton3 = new QPushButton(QStringLiteral("列表全部添加"), this);
    addBeforeClose(FlatButton3);
    // Ticking the box reruns the tree filter, so the selected category stays in force. With no
    // node selected the list does not change.
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzTreeView1Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
}

// Gives one row per product with its stock summed: lots of 3 and 5 show 库存数 8. The LEFT JOIN keeps
// products without any stock row, whose sum is null. Columns are selected under their bare names,
// which addCurrent and the grid use, while GROUP BY repeats the qualified ones. The condition goes
// in as SQL text, so values in it belong in parameters.
QString TJinhuo_SelectProduct::productListSql(const QString& condition) {
    QStringList selected, grouped;
    for (const char* name : listColumns) {
        const QString column = QStringLiteral("商品表.") + QString::fromUtf8(name);
        grouped << column;
        selected << column + QStringLiteral(" AS ") + QString::fromUtf8(name);
    }
    return QStringLiteral("SELECT %1, SUM(库存表.数量) AS 库存数 FROM 商品表 LEFT JOIN 库存表 ON 商品表.商品编号 = "
                          "库存表.商品编号%2 GROUP BY %3 ORDER BY MIN(商品表.ID)")
        .arg(selected.join(QStringLiteral(", ")),
             condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition,
             grouped.join(QStringLiteral(", ")));
}

// A product already entered gains one piece instead of a second line: a line of quantity 2 becomes
// 3, keeps its price, and lastPrice goes unused. A new code is appended as a line with lastPrice
// passed along.
void TJinhuo_SelectProduct::addProductLine(LineTable& lines, const db::Query& product, const QVariant& lastPrice) {
    const QString code = product.asString(QStringLiteral("商品编号"));
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (lines.text(row, LineFields::code) == code) {
            lines.addToQuantity(row, Currency::fromInt(1));
            return;
        }
    }
    TJinHuoDan::appendProductLine(lines, product, lastPrice);
}

QString TJinhuo_SelectProduct::supplier() const {
    return Forms::get<TJinHuoDan>()->FlatComboBox1->currentText();
}

// An empty SqlText means the full product list; otherwise its statement is run as it stands.
// ADOQuery2 gets the list's connection here, before addCurrent can need it. If the statement fails
// the query is left closed, and the add buttons then do nothing.
void TJinhuo_SelectProduct::loadList() {
    ADOQuery2->setConnection(ADOQuery1->connection());
    if (SqlText->sql().trimmed().isEmpty()) {
        openList(productListSql());
        return;
    }
    try {
        ADOQuery1->Close();
        ADOQuery1->assignStatement(*SqlText);
        ADOQuery1->Open();
    } catch (const db::Error&) {
        ADOQuery1->Close();
    }
}

void TJinhuo_SelectProduct::openProducts(const QString& condition, const Params& params) {
    openList(productListSql(condition), params);
}

// Joins up to two filters. A category with the box ticked gives 商品类别 = :lb AND 供应商编号 = :gy; the
// first node with the box clear gives an empty condition, hence all products. Each condition is
// added together with its parameter, so the two stay matched.
void TJinhuo_SelectProduct::RzTreeView1Click() {
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    QStringList conditions;
    Params params;
    if (!isFirstNode(node)) { // a category, not "所有商品"
        conditions << QStringLiteral("商品表.商品类别 = :lb");
        params.emplace_back(QStringLiteral("lb"), node->text(0));
    }
    if (RzCheckBox1->isChecked()) {
        conditions << QStringLiteral("商品表.供应商编号 = :gy");
        params.emplace_back(QStringLiteral("gy"), supplier());
    }
    openProducts(conditions.join(QStringLiteral(" AND ")), params);
}

// Searches the whole product table, leaving the selected category and the supplier box out of
// account. One bound pattern, t, serves the four columns.
void TJinhuo_SelectProduct::FlatButton1Click() {
    openProducts(containsCondition({QStringLiteral("商品表.商品编号"), QStringLiteral("商品表.品名"),
                                    QStringLiteral("商品表.规格"), QStringLiteral("商品表.助记码")},
                                   QStringLiteral("t")),
                 {{QStringLiteral("t"), searchPattern()}});
}

// Finds what this supplier last charged for the current product, taking the row with the highest
// 编号: of rows 5 and 9, the 进价 of row 9. With no earlier purchase lastPrice is an invalid QVariant.
// A second query is needed because ADOQuery1 must keep its place in the list.
void TJinhuo_SelectProduct::addCurrent() {
    db::Query& q = *ADOQuery2;
    q.Close();
    q.clearParams();
    q.setSql(
        QStringLiteral("SELECT 进价 FROM 采购明细记录表 WHERE 商号 = :s AND 商品编号 = :k ORDER BY 编号 DESC LIMIT 1"));
    q.setParam(QStringLiteral("s"), supplier());
    q.setParam(QStringLiteral("k"), ADOQuery1->value(QStringLiteral("商品编号")));
    q.Open();
    const QVariant lastPrice = q.IsEmpty() ? QVariant() : q.value(QStringLiteral("进价"));
    q.Close();
    addProductLine(*Forms::get<TJinHuoDan>()->MemTableEh1, *ADOQuery1, lastPrice);
}

void TJinhuo_SelectProduct::FlatButton2Click() {
    // The list may be closed or empty, and addCurrent needs a current row to read.
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
        return;
    try {
        addCurrent();
    } catch (const db::Error&) {
    }
}

void TJinhuo_SelectProduct::FlatButton3Click() {
    db::Query& q = *ADOQuery1;
    if (!q.Active() || q.IsEmpty())
        return;
    try {
        // Moves the list's own cursor, since addCurrent works on the current row of ADOQuery1.
        for (q.First(); !q.Eof(); q.Next())
            addCurrent();
    } catch (const db::Error&) {
    }
    // The loop leaves the cursor past the last row; going back to the first gives FlatButton2Click
    // a current row again.
    q.First();
}

void TJinhuo_SelectProduct::FlatButton4Click() {
    close();
}
