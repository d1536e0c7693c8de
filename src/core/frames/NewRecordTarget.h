#pragma once
// A list window whose "新增" handler other windows call (the main window's entries
// 供应商录入, 新建盘点, 录入新的客户, 新的收支单, 固定资产录入, 成本预算录入). The window
// class derives from TForm and from this, so the caller needs only this header.
class NewRecordTarget {
public:
    virtual ~NewRecordTarget() = default;
    // The toolbar's "新增".
    virtual void ToolButton3Click() = 0;
};
