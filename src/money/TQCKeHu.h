#pragma once
// "期初建账-期初客户数据录入": the opening customers and member cards (客户表), typed or
// pasted row by row.
#include "money/OpeningEditor.h"

class TQCKeHu : public OpeningEditor {
    Q_OBJECT
public:
    TQCKeHu();

    // "期初余额": where the customers' opening debts go.
    void ToolButton6Click() override;
    // Sets the empty points to 0.
    bool FormCloseQuery() override;

protected:
    void newRowDefaults(int row) override;
    void fillIn(int row) override;
};
