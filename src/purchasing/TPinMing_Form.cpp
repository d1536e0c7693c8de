/*
 * Edits product names together with their category, offering the known categories as a pick list.
 * The constructor fixes the two grid columns; each show reloads the names and then reads the
 * categories through the main window's TEMPADO query, so newly added categories appear the next
 * time the window is shown.
 */
#include "purchasing/TPinMing_Form.h"

#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLabel>

TPinMing_Form::TPinMing_Form() : CatalogGridForm(QStringLiteral("品名表")) {
    setObjectName(QStringLiteral("PinMing_Form"));
    setWindowTitle(QStringLiteral("商品品名管理"));
    StatusBar1->setText(QStringLiteral("提示：类别名(商品类别)用于新建商品时按照商品类别来缩小选择范围。"));
    // The 类别名 column offers the categories and keeps any name typed.
    GridColumn category = GridColumn::make(QStringLiteral("类别名"), 120);
    category.editor = GridColumn::Editor::pickList();
    // The order matters: 类别名 is at index 1, the index FormShow gives to setPickList.
    DBGridEh1->setColumns({GridColumn::make(QStringLiteral("品名"), 120), category});
}

void TPinMing_Form::FormShow() {
    ADOQuery1->Close();
    ADOQuery1->clearParams();
    ADOQuery1->setSql(QStringLiteral("SELECT 品名, 类别名 FROM 品名表 ORDER BY 类别名"));
    load();

    TForm1* f = Forms::get<TForm1>();
    PickList.clear();
    try {
        // TEMPADO belongs to the main window and may still hold another statement, so it is closed
        // and emptied first.
        f->TEMPADO->Close();
        f->TEMPADO->clearSql();
        f->TEMPADO->clearParams();
        f->TEMPADO->setSql(QStringLiteral("SELECT 类别名 FROM 类别表 ORDER BY ID"));
        f->TEMPADO->Open();
        for (f->TEMPADO->First(); !f->TEMPADO->Eof(); f->TEMPADO->Next())
            PickList << f->TEMPADO->asString(QStringLiteral("类别名"));
        f->TEMPADO->Close();
    } catch (const db::Error& e) {
        // A failure does not block the window; the names read up to then are still offered.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    DBGridEh1->setPickList(1, PickList);
}

void TPinMing_Form::install() {
    Forms::add<TPinMing_Form>(QStringLiteral("TPinMing_Form"));
    TForm1::provideCommand(QStringLiteral("TPinMing_Form"), [](TForm1&) { Forms::get<TPinMing_Form>()->open(); });
}
