#pragma once
// "结存列表": the snapshots of 结存表. A new snapshot, the deletion of one with its lines,
// the refresh and a snapshot's lines in the query result viewer.
#include "core/frames/ListWindow.h"

class QPushButton;

class TJieCunForm : public ListWindow {
    Q_OBJECT
public:
    TJieCunForm();

    QPushButton* FlatButton1; // 新建结存
    QPushButton* FlatButton2; // 删除记录
    QPushButton* FlatButton3; // 刷新数据
    QPushButton* FlatButton5; // 查看明细

    void FlatButton1Click(); // the snapshot window (right SnapshotNew)
    void FlatButton5Click(); // the lines of the current snapshot (right SnapshotDetails)
    void viewCurrent() override { FlatButton5Click(); }

protected:
    void initialLoad() override;
};
