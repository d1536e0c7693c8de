#pragma once
// "商品品名管理": the product names of 品名表 with the category each belongs to,
// edited in place; the 类别名 column offers the category names of 类别表.
#include "purchasing/CatalogGridForm.h"

#include <QStringList>

class TPinMing_Form : public CatalogGridForm {
    Q_OBJECT
public:
    TPinMing_Form();
    // Registers the window and the main window's option-list entry 商品品名.
    static void install();

    // The pick list of the 类别名 column, read at each show.
    QStringList PickList;

    void FormShow() override;
};
