#pragma once
// "期初建账-期初库存数据录入": the opening stock lots (库存表), typed or pasted row by row,
// with pick lists for the warehouse, supplier, category, name and the option-list columns,
// and "自动生成期初商品", which makes the product table from the lots.
#include "money/OpeningEditor.h"

class TQCKuCun : public OpeningEditor {
    Q_OBJECT
public:
    TQCKuCun();

    // Read at each show: the first supplier's 商号 and the first category.
    QString DefaultSupplier;
    QString DefaultCategory;
    // Set by "自动生成期初商品"; stays set while the program runs.
    bool Generated = false;

    // "自动生成期初商品".
    void ToolButton6Click() override;
    bool FormCloseQuery() override;

protected:
    // Fills the pick lists and sets the cash register's warehouse PosCangku to the first
    // warehouse ("本仓库" when the list is empty).
    void afterOpen() override;
    void newRowDefaults(int row) override;
    void fillIn(int row) override;
};
