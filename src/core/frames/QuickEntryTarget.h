#pragma once
// A document window that other windows add a product line to by its code, as if the
// user had typed it into its quick-entry box (the reminders' "加入进货单" reaches the
// purchase document through this, by the window's registered name).
#include <QString>

class QuickEntryTarget {
public:
    virtual ~QuickEntryTarget() = default;
    // Sets the lookup column ("条码", "商品编号", "助记码") and the code, and runs the
    // quick entry; works while the window is hidden.
    virtual void quickEntry(const QString& column, const QString& code) = 0;
};
