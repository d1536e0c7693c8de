#pragma once
// "固定资产管理": the fixed assets (固定资产表), entered and viewed with the generic
// record dialogs, with each asset's repair history in the memo editor.
#include "money/RecordListWindow.h"

class TGudingForm : public RecordListWindow {
    Q_OBJECT
public:
    TGudingForm();

    QPushButton* FlatButton7; // 所有数据
    QPushButton* FlatButton6; // 本月数据
    QPushButton* FlatButton1; // 查看资产详细
    QPushButton* FlatButton2; // 查看维修记录

    void FlatButton1Click() { viewCurrent(); }
    // The memo editor on the current asset's 维修记录.
    void FlatButton2Click();
};
