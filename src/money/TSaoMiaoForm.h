#pragma once
// "单据扫描记录": the scanned documents (单据扫描记录表). New scans are made in the new-scan
// window, a scan's image is shown in the viewer, and a deletion removes the row and its
// own image file. Only 备注 can be edited in the grid.
#include "core/frames/ListWindow.h"

class EditableQuerySource;

class TSaoMiaoForm : public ListWindow {
    Q_OBJECT
public:
    TSaoMiaoForm();

    QPushButton* FlatButton7;   // 所有数据
    QPushButton* FlatButton6;   // 本月数据
    QPushButton* FlatButton1;   // 查看扫描原件
    EditableQuerySource* Notes; // the grid's rows, 备注 edited in place

    void FormShow() override;
    void ToolButton3Click() override; // 新增: the new-scan window
    void deleteCurrent() override;    // 删除: the row, then its image file
    void viewCurrent() override { FlatButton1Click(); }
    // 查看扫描原件: the current row's image in the viewer; "文件不存在!" without one.
    void FlatButton1Click();
};
