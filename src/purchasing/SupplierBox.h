#pragma once
// The supplier drop-down of the purchase windows: the rows of 供应商表 with their 商号 (the
// box's value), 商名, 区域 and 联系人, twelve at a time.
#include "platform/LookupBox.h"

class SupplierBox : public LookupBox {
    Q_OBJECT
public:
    // titles: the column names stand above the list; sortedByKey: the list in 商号 order
    // rather than the table's.
    SupplierBox(bool titles, bool sortedByKey, QWidget* parent = nullptr);

    // Reads every supplier again through q and chooses the table's first (lowest ID); none
    // when the table is empty. Emits no change signal: the caller applies the choice.
    void reload(db::Query& q);
    // The chosen supplier's 商名.
    QString supplierName() const { return field(QStringLiteral("商名")); }
};
