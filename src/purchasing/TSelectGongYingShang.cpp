/*
 * Lists the suppliers of 供应商表 and writes the chosen one into the caller's box. The constructor
 * takes its widgets and list query from PickerForm and sets the columns. loadList fills the list,
 * Button1Click searches it, and FlatButton1Click writes the choice and hands back to CallerForm. A
 * TargetEdit that is unset or already destroyed is skipped.
 */
#include "purchasing/TSelectGongYingShang.h"

#include "core/LoginState.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLineEdit>

namespace {
PickerForm::Options pickerOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("请选择一个供应商");
    o.chooseText = QStringLiteral("选  择");
    o.closeText = QStringLiteral("取消");
    return o;
}
} // namespace

TSelectGongYingShang::TSelectGongYingShang() : PickerForm(pickerOptions()) {
    setObjectName(QStringLiteral("SelectGongYingShang"));
    DBGridEh1 = grid();
    Edit1 = searchEdit();
    Button1 = searchButton();
    FlatButton1 = chooseButton();
    FlatButton2 = closeButton();
    ADOQuery1 = listQuery();

    GridColumn first = GridColumn::make(QStringLiteral("商号"), 80);
    first.footer = GridColumn::Footer::Text;
    first.footerText = QStringLiteral("合计：");
    DBGridEh1->setColumns({first, GridColumn::make(QStringLiteral("商名"), 140),
                           GridColumn::make(QStringLiteral("区域"), 70), GridColumn::make(QStringLiteral("联系人"), 70),
                           GridColumn::make(QStringLiteral("公司地址"), 160)});
    resize(600, 420);
}

void TSelectGongYingShang::loadList() {
    // The picker shows no message: a failing list stays closed.
    openList(QStringLiteral("SELECT * FROM 供应商表 ORDER BY ID"));
}

void TSelectGongYingShang::FlatButton1Click() {
    // An empty list writes an empty code and hint.
    const bool any = hasRows();
    if (TargetEdit) {
        // The hint goes in before the text: setText emits textChanged when the text differs, and a
        // slot connected to it then already reads the new hint.
        TargetEdit->setToolTip(any ? ADOQuery1->asString(QStringLiteral("商名")) : QString());
        TargetEdit->setText(any ? ADOQuery1->asString(QStringLiteral("商号")) : QString());
    }
    handBack(CallerForm);
}

void TSelectGongYingShang::FlatButton2Click() {
    close();
}

void TSelectGongYingShang::Button1Click() {
    // The search is given the same query that loadList opens and FlatButton1Click reads, so a
    // choice works alike on both lists.
    LoginState::current()->likesearch(ADOQuery1, QStringLiteral("供应商表"), Edit1->text(), QStringLiteral("商号"),
                                     QStringLiteral("商名"), QStringLiteral("区域"), QStringLiteral("联系人"),
                                     QStringLiteral("公司地址"));
}
