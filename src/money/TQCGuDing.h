#pragma once
// "期初建账-固定资产数据录入": the opening fixed assets (固定资产表), typed or pasted row
// by row.
#include "money/OpeningEditor.h"

class TQCGuDing : public OpeningEditor {
    Q_OBJECT
public:
    TQCGuDing();

protected:
    void newRowDefaults(int row) override;
    // A blank 资产编号 gets the next free code; a blank 资产名称 is refused.
    void fillIn(int row) override;
};
