#pragma once
// "调拨明细": the transfer list. It lists the posted transfers, opens one in the transfer
// view, starts a new transfer and deletes a transfer's rows (its stock stays where the
// posting put it).
#include "core/frames/ListWindow.h"

class TDiaoboManger : public ListWindow {
    Q_OBJECT
public:
    TDiaoboManger();

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton6; // 最近数据
    QPushButton* FlatButton7; // 所有数据
    QPushButton* FlatButton1; // 查看此单

    // 查看此单, on whatever row ADOQuery1 stands.
    void FlatButton1Click();
    void viewCurrent() override { FlatButton1Click(); }
};
