#pragma once
// "拆装记录": the list of assembly and disassembly records. It opens one in the view, the
// assembly window for a new one, and deletes a record's rows (the stock stays as the
// posting left it).
#include "core/frames/ListWindow.h"

class TCaiZhuangMange : public ListWindow {
    Q_OBJECT
public:
    TCaiZhuangMange();

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton6; // 本月数据
    QPushButton* FlatButton7; // 所有数据
    QPushButton* FlatButton1; // 查看拆装详细

    void FlatButton1Click();
    void viewCurrent() override { FlatButton1Click(); }
};
