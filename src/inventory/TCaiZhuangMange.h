#pragma once
// "拆装记录": the list of assembly and disassembly records. It opens one in the view, the
// assembly window for a new one, and deletes a record's rows (the stock stays as the
// posting left it).
#include "core/frames/DocumentListWindow.h"

class TCaiZhuangMange : public DocumentListWindow {
    Q_OBJECT
public:
    TCaiZhuangMange();

    void FlatButton1Click() override;
};
