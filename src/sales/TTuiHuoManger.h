#pragma once
// "销售退货单明细": the sales returns. From here a return is viewed (the stock and money
// ledgers open one through the same view operation) and deleted with its stock and money.
// What it shares with the purchase return list stands in ReturnListWindow.
#include "core/frames/ReturnListWindow.h"

class TTuiHuoManger : public ReturnListWindow {
    Q_OBJECT
public:
    TTuiHuoManger();

    QPushButton* FlatButton7; // 所有退货单
    QPushButton* FlatButton5; // 本月退货单

private:
    static Design design();
};
