/*
 * Picks stock lots from 库存表 and appends them to the lines of the open stocktaking. The opening,
 * the warehouse box and the search each gather conditions with their bound values and pass them to
 * listLots(), and addWarehouse() adds the warehouse to them while the box is ticked. Both add
 * buttons go through appendCurrent(), which reads the lot again before Tpandian_add::appendLot()
 * makes a line of it. The lines live in the stocktaking window's MemTableEh1, not here.
 */
#include "inventory/TSelectProduct2Pandian.h"

#include "inventory/Tpandian_add.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择商品 添加到盘点列表");
    o.chooseText = QStringLiteral("添  加");
    o.closeText = QStringLiteral("关  闭");
    o.layoutSection = QStringLiteral("pandian5");
    return o;
}

// Looked up on each call and possibly null, so the callers test it before use.
Tpandian_add* stocktaking() {
    return Forms::get<Tpandian_add>();
}
} // namespace

TSelectProduct2Pandian::TSelectProduct2Pandian() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("SelectProduct2Pandian"));
    DBGridEh1 = grid();
    ADOQuery1 = listQuery();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton3 = closeButton();
    FlatButton4 = new QPushButton(QStringLiteral("全部添加"), this);
    FlatButton4->setObjectName(QStringLiteral("FlatButton4"));
    addBeforeClose(FlatButton4);
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
    RzCheckBox1 = new QCheckBox(QStringLiteral("查询所选仓库的商品"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    addToBar(RzCheckBox1);
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzCheckBox1Click(); });

    const std::pair<const char*, int> columns[] = {{"仓库", 70}, {"商品类别", 80}, {"商品编号", 90}, {"品名", 120},
                                                   {"规格", 70}, {"单位", 50},     {"进价", 60},     {"数量", 60},
                                                   {"品牌", 70}, {"备注", 100},    {"进货单号", 90}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    resize(760, 440);
}

// Joins the conditions with AND, for example 仓库 = :ck AND the search condition, so a condition
// that contains OR needs its own brackets. An empty list leaves WHERE out.
void TSelectProduct2Pandian::listLots(QStringList conditions, Params params) {
    QString sql = QStringLiteral("SELECT * FROM 库存表");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    openList(sql + QStringLiteral(" ORDER BY 商品编号 DESC, ID"), params);
}

void TSelectProduct2Pandian::addWarehouse(QStringList& conditions, Params& params) const {
    if (!RzCheckBox1->isChecked())
        return;
    const Tpandian_add* doc = stocktaking();
    conditions << QStringLiteral("仓库 = :ck");
    // Bound under the name ck that the condition above uses; without a stocktaking window the
    // warehouse is an empty text.
    params.emplace_back(QStringLiteral("ck"), doc ? doc->FlatComboBox1->currentText() : QString());
}

void TSelectProduct2Pandian::loadList() {
    // Lots without a warehouse are never counted; a box ticked at the last opening
    // still narrows the list to the stocktaking's warehouse.
    QStringList conditions{QStringLiteral("仓库 IS NOT NULL AND 仓库 <> ''")};
    Params params;
    addWarehouse(conditions, params);
    listLots(conditions, params);
}

// The list is rebuilt from the box alone; text in the search field is not applied until the next
// search.
void TSelectProduct2Pandian::RzCheckBox1Click() {
    QStringList conditions;
    Params params;
    addWarehouse(conditions, params);
    listLots(conditions, params);
}

void TSelectProduct2Pandian::FlatButton1Click() {
    QStringList conditions;
    Params params;
    addWarehouse(conditions, params);
    conditions << containsCondition({QStringLiteral("商品编号"), QStringLiteral("商品类别"), QStringLiteral("品名"),
                                     QStringLiteral("规格"), QStringLiteral("条码"), QStringLiteral("助记码")},
                                    QStringLiteral("t"));
    params.emplace_back(QStringLiteral("t"), searchPattern());
    listLots(conditions, params);
}

// The ID of the listed row finds the lot again. If it was listed with 数量 10 and now holds 8, the
// new line gets 8 as both book and counted quantity, and the listed row changes to 8 as well.
bool TSelectProduct2Pandian::appendCurrent(LineTable& lines) {
    db::Query& listed = *ADOQuery1;
    db::Query lot(listed.connection());
    try {
        lot.Open(QStringLiteral("SELECT * FROM 库存表 WHERE ID = :id"), {{"id", listed.value(QStringLiteral("ID"))}});
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    // A lot deleted since the list was read is counted as it was listed.
    if (lot.IsEmpty()) {
        Tpandian_add::appendLot(lines, listed);
        return true;
    }
    Tpandian_add::appendLot(lines, lot);
    // The fresh values go to the row the list stands on; fields the list lacks and fields that did
    // not change are skipped.
    const int row = listed.RecNo();
    for (const QString& field : lot.fieldNames())
        if (listed.hasField(field) && listed.value(field) != lot.value(field))
            listed.setCachedValue(row, field, lot.value(field));
    return true;
}

void TSelectProduct2Pandian::FlatButton2Click() {
    Tpandian_add* doc = stocktaking();
    if (!hasRows() || !doc)
        return;
    appendCurrent(*doc->MemTableEh1);
}

void TSelectProduct2Pandian::FlatButton4Click() {
    Tpandian_add* doc = stocktaking();
    if (!hasRows() || !doc)
        return;
    db::Query& q = *ADOQuery1;
    // The first failure ends the run, since appendCurrent() has already shown a message and could
    // show another for each further lot. Lines added before it stay.
    for (q.First(); !q.Eof(); q.Next())
        if (!appendCurrent(*doc->MemTableEh1))
            break;
    q.First();
}

void TSelectProduct2Pandian::FlatButton3Click() {
    close();
}
