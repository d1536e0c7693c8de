#pragma once
// "销售退货单明细": the sales returns. From here a return is viewed (the stock and money
// ledgers open one through the same view operation) and deleted with its stock and money.
#include "core/frames/ListWindow.h"

class TTuiHuoManger : public ListWindow {
    Q_OBJECT
public:
    TTuiHuoManger();

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton7; // 所有退货单
    QPushButton* FlatButton5; // 本月退货单
    QPushButton* FlatButton6; // 查看退货详细

    // Show, then the log row naming the first listed return.
    void FormShow() override;
    // 查看退货详细, on whatever row ADOQuery1 stands (other windows position it first).
    void FlatButton6Click();
    void viewCurrent() override { FlatButton6Click(); }
    void deleteCurrent() override; // 删除: the return with its stock and money

protected:
    // All returns, the newest number first.
    void initialLoad() override;
};
