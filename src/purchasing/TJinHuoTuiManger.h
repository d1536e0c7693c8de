#pragma once
// "采购退货单明细": the purchase return list. From here a return is viewed ("查看退货详细",
// also how the ledgers open a return) and deleted with its stock put back into the lots
// its lines record and its refund taken out of the account again
// (PurchaseReturnPosting::remove, after right PurchaseReturnAdmin, the question and a backup).
#include "core/frames/ListWindow.h"

class TJinHuoTuiManger : public ListWindow {
    Q_OBJECT
public:
    TJinHuoTuiManger();

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton5; // 本月退货单
    QPushButton* FlatButton2; // 所有退货单
    QPushButton* FlatButton6; // 查看退货详细

    // Loads every return, newest number first, and logs the first one's number.
    void FormShow() override;
    // 查看退货详细, on whatever row ADOQuery1 stands (other windows position it first).
    void FlatButton6Click();

    void deleteCurrent() override; // 删除, with stock and refund put back
    void viewCurrent() override { FlatButton6Click(); }

protected:
    void initialLoad() override;
};
