#pragma once
// "成本预算明细": the cost budget items (成本预算表), entered and viewed with the generic
// record dialogs. Its fuzzy search finds amounts as the grid shows them.
#include "money/RecordListWindow.h"

class TChengBenForm : public RecordListWindow {
    Q_OBJECT
public:
    TChengBenForm();

    QPushButton* FlatButton7; // 所有数据
    QPushButton* FlatButton6; // 本月数据
    QPushButton* FlatButton1; // 查看预算详细

    void FlatButton1Click() { viewCurrent(); }
    // 所有数据: the list's rows read again under the selection in force (as 刷新).
    void FlatButton7Click() { ToolButton14Click(); }
    // The fuzzy search (its button and Enter): the box's text in 预算编号, 预算名称,
    // 预算备注, or in 支出金额 or 收入金额 as they are shown ("12.5", "25").
    void FlatButton8Click();
};
