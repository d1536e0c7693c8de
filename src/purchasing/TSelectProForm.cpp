/*
 * Lists products by the caller's statement or by a fuzzy search and passes the chosen one on in
 * one of two ways. loadList copies SqlText into the list query, while FlatButton1Click replaces
 * the list with matches from 商品表 and leaves SqlText as it is. Depending on Mode, FlatButton2Click
 * inserts the product as a component of ChengpinBianhao or writes it into TargetEdit. Callers fill
 * SqlText and these fields before opening.
 */
#include "purchasing/TSelectProForm.h"

#include "core/LoginState.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLineEdit>

namespace {
const QString addSourceMode = QStringLiteral("添加商品来源");

PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一种商品来进行查询");
    o.chooseText = QStringLiteral("选  择");
    o.closeText = QStringLiteral("关  闭");
    return o;
}
} // namespace

TSelectProForm::TSelectProForm() : PickerForm(pickerOptions()) {
    // No connection is given, because SqlText only carries a statement and its bound values;
    // ADOQuery1 is the query that runs them.
    SqlText = new db::Query(nullptr, this);
    DBGridEh1 = grid();
    Edit1 = searchEdit();
    FlatButton1 = searchButton();
    FlatButton2 = chooseButton();
    FlatButton3 = closeButton();
    ADOQuery1 = listQuery();

    const std::pair<const char*, int> columns[] = {{"商品类别", 80}, {"商品编号", 90}, {"品名", 120}, {"规格", 70},
                                                   {"单位", 50},     {"单价", 60},     {"品牌", 70}};
    for (const auto& [field, width] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
}

void TSelectProForm::loadList() {
    db::Query& q = *ADOQuery1;
    try {
        q.Close();
        q.assignStatement(*SqlText);
        q.Open();
    } catch (const db::Error&) {
        // No message here: a failing statement leaves the list closed.
        q.Close();
    }
}

void TSelectProForm::FlatButton1Click() {
    // Six columns are compared with one bound pattern, t, so the search text does not become part
    // of the SQL string.
    openList(QStringLiteral("SELECT * FROM 商品表 WHERE %1 ORDER BY ID")
                 .arg(containsCondition({QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                         QStringLiteral("条码"), QStringLiteral("品牌"), QStringLiteral("助记码")},
                                        QStringLiteral("t"))),
             {{QStringLiteral("t"), searchPattern()}});
}

void TSelectProForm::FlatButton2Click() {
    db::Query& q = *ADOQuery1;
    if (!hasRows())
        return;
    if (Mode == addSourceMode) {
        db::Query ins(&LoginState::current()->connection());
        // The quantity starts at the literal 1. 成品编号 is the caller's ChengpinBianhao, and the
        // other columns are copied from the current row.
        ins.setSql(QStringLiteral("INSERT INTO 商品来源表 (成品编号, 商品编号, 品名, 规格, 单位, 品牌, 备注, 数量) "
                                  "VALUES (:c, :k, :n, :g, :u, :b, :r, 1)"));
        ins.setParam(QStringLiteral("c"), ChengpinBianhao);
        const std::pair<const char*, const char*> values[] = {{"k", "商品编号"}, {"n", "品名"}, {"g", "规格"},
                                                              {"u", "单位"},     {"b", "品牌"}, {"r", "备注"}};
        for (const auto& [param, column] : values)
            ins.setParam(QString::fromUtf8(param), q.value(QString::fromUtf8(column)));
        try {
            ins.ExecSQL();
        } catch (const db::Error&) {
            // A failed insert leaves the picker open with Mode still set, so another row can be
            // chosen.
            return;
        }
    } else {
        if (TargetEdit) {
            // The box carries three values: the code as text, the name as hint and the 条码 as a
            // dynamic property, read back under helpKeywordProperty().
            TargetEdit->setText(q.asString(QStringLiteral("商品编号")));
            TargetEdit->setToolTip(q.asString(QStringLiteral("品名")));
            TargetEdit->setProperty(helpKeywordProperty(), q.asString(QStringLiteral("条码")));
        }
        handBack(CallerForm);
        return;
    }
    close();
}

void TSelectProForm::FlatButton3Click() {
    close();
}
