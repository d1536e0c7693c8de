#pragma once
// "采购退货单明细": the purchase return list. From here a return is viewed ("查看退货详细",
// also how the ledgers open a return) and deleted with its stock put back into the lots
// its lines record and its refund taken out of the account again (after right
// PurchaseReturnAdmin, the question and a backup). What it shares with the sales return list stands in
// ReturnListWindow.
#include "core/frames/ReturnListWindow.h"

class TJinHuoTuiManger : public ReturnListWindow {
    Q_OBJECT
public:
    TJinHuoTuiManger();

    QPushButton* FlatButton5; // 本月退货单
    QPushButton* FlatButton2; // 所有退货单

private:
    static Design design();
};
