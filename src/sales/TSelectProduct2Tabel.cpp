/*
 * Lists stock lots from 库存表 and hands the current one to the cash register's line table. The box,
 * the search and the tree each build a condition with named parameters, and openLots turns that
 * pair into the one list query, so typed or clicked values travel as parameters and not as SQL
 * text. RzCheckBox1 is the state these three share, while loadList goes by the default warehouse
 * without reading it. FlatButton2Click works on the current row of the same query.
 */
#include "sales/TSelectProduct2Tabel.h"

#include "core/LoginState.h"
#include "core/frames/LotLineMapping.h"
#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"
#include "sales/TSalesTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择商品 添加到收银台");
    o.chooseText = QStringLiteral("添  加");
    o.tree = true;
    o.firstNode = QStringLiteral("所有库存");
    o.layoutSection = QStringLiteral("SelectProduct2");
    return o;
}

// Appended directly to the condition, so the leading space is needed. ID orders the lots that
// share a warehouse and a product code.
const QString lotOrder = QStringLiteral(" ORDER BY 仓库, 商品编号, ID");
} // namespace

TSelectProduct2Tabel::TSelectProduct2Tabel() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("SelectProduct2Tabel"));
    DBGridEh1 = grid();
    ADOQuery1 = listQuery();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton3 = closeButton();
    RzTreeView1 = tree();
    RzCheckBox1 = new QCheckBox(QStringLiteral("查询默认仓库的商品"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox1->setChecked(true);
    addToBar(RzCheckBox1);
    // Bound to clicked and not to toggled, so a setChecked from code changes the box without
    // reloading the list.
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzCheckBox1Click(); });

    GridColumn code = GridColumn::make(QStringLiteral("商品编号"), 90);
    code.footer = GridColumn::Footer::Text;
    code.footerText = QStringLiteral("合计：");
    GridColumn quantity = GridColumn::make(QStringLiteral("数量"), 60);
    quantity.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({GridColumn::make(QStringLiteral("仓库"), 70), code,
                           GridColumn::make(QStringLiteral("品名"), 120), GridColumn::make(QStringLiteral("规格"), 70),
                           GridColumn::make(QStringLiteral("单位"), 50), quantity,
                           GridColumn::make(QStringLiteral("单价"), 60), GridColumn::make(QStringLiteral("品牌"), 70),
                           GridColumn::make(QStringLiteral("备注"), 100)});
}

// The condition must not be empty, because WHERE is already written; a caller with nothing to
// filter passes "1 = 1". Each :name in the condition needs its entry in params.
void TSelectProduct2Tabel::openLots(const QString& condition, const Params& params) {
    openList(QStringLiteral("SELECT * FROM 库存表 WHERE ") + condition + lotOrder, params);
}

// Returns the text and appends the value it names, so a caller must pass both on to openLots.
// Ticked gives "仓库 = :ck" and one entry, unticked adds no entry.
QString TSelectProduct2Tabel::warehouseCondition(Params& params) const {
    if (RzCheckBox1->isChecked()) {
        params.emplace_back(QStringLiteral("ck"), LoginState::current()->PosCangku);
        return QStringLiteral("仓库 = :ck");
    }
    // COALESCE turns NULL into '', so lots with a NULL warehouse drop out together with the empty
    // ones.
    return QStringLiteral("COALESCE(仓库, '') <> ''");
}

void TSelectProduct2Tabel::loadList() {
    // Every show lists the cash-register warehouse, whatever the box shows.
    openLots(QStringLiteral("仓库 = :ck"), {{QStringLiteral("ck"), LoginState::current()->PosCangku}});
}

void TSelectProduct2Tabel::RzCheckBox1Click() {
    Params params;
    const QString condition = warehouseCondition(params);
    openLots(condition, params);
}

void TSelectProduct2Tabel::FlatButton1Click() {
    Params params;
    QString condition = warehouseCondition(params);
    if (!Edit1->text().trimmed().isEmpty()) {
        // The five columns share the parameter t, so one entry in params serves them all. Blank
        // text skips this step and lists what a click on the box would list.
        condition += QStringLiteral(" AND ") +
                     containsCondition({QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                        QStringLiteral("条码"), QStringLiteral("助记码")},
                                       QStringLiteral("t"));
        params.emplace_back(QStringLiteral("t"), searchPattern());
    }
    openLots(condition, params);
}

// Builds its own conditions and ignores the search text. A category with the box ticked gives
// "商品类别 = :lb AND 仓库 = :ck". The first node with the box unticked gives no condition at all, so
// lots without a warehouse are listed too.
void TSelectProduct2Tabel::RzTreeView1Click() {
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    const LoginState& f = *LoginState::current();
    const bool ticked = RzCheckBox1->isChecked();
    Params params;
    QStringList conditions;
    if (!isFirstNode(node)) {
        conditions << QStringLiteral("商品类别 = :lb");
        params.emplace_back(QStringLiteral("lb"), node->text(0));
        // HideLowStock counts only for a category across all warehouses; the first node and the
        // ticked box list lots of zero quantity as well.
        if (!ticked && f.HideLowStock)
            conditions << QStringLiteral("数量 > 0");
    }
    if (ticked) {
        conditions << QStringLiteral("仓库 = :ck");
        params.emplace_back(QStringLiteral("ck"), f.PosCangku);
    }
    openLots(conditions.isEmpty() ? QStringLiteral("1 = 1") : conditions.join(QStringLiteral(" AND ")), params);
}

void TSelectProduct2Tabel::FlatButton2Click() {
    if (!hasRows())
        return;
    auto* cashRegister = Forms::get<TSalesTable>();
    // The query itself is passed, standing on the chosen row, which is why an empty list must
    // return earlier.
    LotLineMapping::addLine(*cashRegister->MemTableEh1, *ADOQuery1, LotLineMapping::cashRegisterMode(),
                            LotLineMapping::Settings::fromLoginState(*LoginState::current()));
}
