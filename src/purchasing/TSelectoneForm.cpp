/*
 * Lets the user pick one row when a typed code matches several. loadList has the caller's Lookup
 * prepare the statement and then opens it; a double click or Enter reaches DBGridEh1DblClick,
 * which turns the current row into a line of TargetList through LotLineMapping and closes. Lookup
 * must be set before the form opens, TargetList and Mode before a choice.
 */
#include "purchasing/TSelectoneForm.h"

#include "core/LoginState.h"
#include "core/frames/LotLineMapping.h"
#include "platform/Forms.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

namespace {
PickerForm::Options chooserOptions() {
    PickerForm::Options o;
    o.caption = QStringLiteral("该编码存在多种，请选择一种商品");
    o.chooseText.clear();
    o.closeText.clear();
    o.search = false;
    o.enterChooses = true;
    o.escapeCloses = true;
    return o;
}
} // namespace

TSelectoneForm::TSelectoneForm() : PickerForm(chooserOptions()) {
    setObjectName(QStringLiteral("SelectoneForm"));
    DBGridEh1 = grid();
    ADOQuery1 = listQuery();

    GridColumn first = GridColumn::make(QStringLiteral("商品编号"), 90);
    first.footer = GridColumn::Footer::Text;
    first.footerText = QStringLiteral("合计：");
    GridColumn quantity = GridColumn::make(QStringLiteral("数量"), 60);
    quantity.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({first, GridColumn::make(QStringLiteral("品名"), 120),
                           GridColumn::make(QStringLiteral("规格"), 70), quantity,
                           GridColumn::make(QStringLiteral("单价"), 60), GridColumn::make(QStringLiteral("品牌"), 70),
                           GridColumn::make(QStringLiteral("备注"), 100)});
    resize(640, 300);
}

void TSelectoneForm::loadList() {
    db::Query& q = *ADOQuery1;
    try {
        q.Close();
        // When prepare returns false the query stays closed after the Close above, so no rows of
        // an earlier code remain.
        if (Lookup.prepare(q))
            q.Open();
    } catch (const db::Error&) {
        q.Close();
    }
}

void TSelectoneForm::DBGridEh1DblClick() {
    if (!hasRows())
        return;
    // TargetList is a QPointer: if the line table is gone, no line is added and the chooser just
    // closes.
    if (TargetList)
        LotLineMapping::addLine(*TargetList, *ADOQuery1, Mode,
                                LotLineMapping::Settings::fromLoginState(*LoginState::current()));
    close();
}
