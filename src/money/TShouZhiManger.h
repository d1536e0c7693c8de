#pragma once
// "其它收支管理": the income and expense vouchers. From here a voucher is entered (新增),
// viewed, made valid ("确认为有效") and deleted with the reversal of what it booked.
#include "core/frames/ListWindow.h"

class QAction;

class TShouZhiManger : public ListWindow {
    Q_OBJECT
public:
    TShouZhiManger();

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton3; // 查询
    QPushButton* FlatButton6; // 本月收支科目
    QPushButton* FlatButton7; // 所有收支数据
    QPushButton* FlatButton5; // 确认为有效
    QPushButton* FlatButton8; // 查看收支单
    QAction* N1;              // the grid's context menu: 删除该行

    // 新增 (and the main window's 新的收支单): only opens the voucher entry.
    void ToolButton3Click() override;
    // 确认为有效 on the current voucher.
    void FlatButton5Click();
    // 查看收支单, on whatever row ADOQuery1 stands (the money ledger positions it first).
    void FlatButton8Click();

    void deleteCurrent() override; // 删除 and 删除该行
    void viewCurrent() override { FlatButton8Click(); }

protected:
    void initialLoad() override;
};
