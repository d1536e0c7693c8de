#pragma once
// "调拨明细": the transfer list. It lists the posted transfers, opens one in the transfer
// view, starts a new transfer and deletes a transfer's rows (its stock stays where the
// posting put it).
#include "core/frames/DocumentListWindow.h"

class TDiaoboManger : public DocumentListWindow {
    Q_OBJECT
public:
    TDiaoboManger();

    // 查看此单, on whatever row ADOQuery1 stands.
    void FlatButton1Click() override;
};
