#pragma once
// "期初建账-供应商资料录入": the opening suppliers (供应商表), typed or pasted row by row.
#include "money/OpeningEditor.h"

class TQCGongying : public OpeningEditor {
    Q_OBJECT
public:
    TQCGongying();

    // "期初余额": where the suppliers' opening balances go.
    void ToolButton6Click() override;

protected:
    void newRowDefaults(int row) override;
    void fillIn(int row) override;
};
