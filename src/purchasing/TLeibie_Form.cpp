/*
 * Edits the category table in a grid whose statement is supplied from outside. The command
 * registered by install() sets SqlText and the texts and then opens the window, and FormShow runs
 * that statement, so SqlText must be set before open().
 */
#include "purchasing/TLeibie_Form.h"

#include "core/TForm1.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QLabel>

TLeibie_Form::TLeibie_Form() : CatalogGridForm(QStringLiteral("类别表")) {
    setObjectName(QStringLiteral("Leibie_Form"));
    setWindowTitle(QStringLiteral("商品类别管理"));
}

void TLeibie_Form::setWidths() {
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->setColumnWidth(c, 66);
}

void TLeibie_Form::FormShow() {
    ADOQuery1->Close();
    ADOQuery1->clearParams();
    ADOQuery1->setSql(SqlText);
    load();
    // The columns come from the loaded result, so load() has to precede this and the widths have
    // to follow it.
    DBGridEh1->createColumnsFromSource();
    setWidths();
}

void TLeibie_Form::ToolButton4Click() {
    CatalogGridForm::ToolButton4Click();
    setWidths();
}

void TLeibie_Form::install() {
    Forms::add<TLeibie_Form>(QStringLiteral("TLeibie_Form"));
    TForm1::provideCommand(QStringLiteral("TLeibie_Form"), [](TForm1&) {
        auto* w = Forms::get<TLeibie_Form>();
        w->SqlText = QStringLiteral("select 类别名,类别码 from 类别表 ");
        w->setWindowTitle(QStringLiteral("商品类别管理"));
        w->StatusBar1->setText(
            QStringLiteral("提示：类别码长度为2个字符，建议使用一个英文字母，自动生成商品条码时使用"));
        w->open();
    });
}
