#pragma once
// "库存盘点记录": the saved stocktakings (盘点记录表). A new stocktaking (right SalesUnnamed39),
// the deletion of one with its lines (right StockSummary; the stock it changed stays as counted), the
// view of one (TLook_Pandian) and a blank count sheet of every stock lot for counting
// by hand.
#include "core/frames/ListWindow.h"

class DBGridEh;
class PrintDBGridEh;
class QPushButton;

class TPandianManger : public ListWindow {
    Q_OBJECT
public:
    TPandianManger();

    QPushButton* FlatButton1; // 新建盘点单
    QPushButton* FlatButton2; // 查看盘点详情
    QPushButton* FlatButton3; // 预览盘点表
    DBGridEh* DBGridEh2;      // the count sheet over ADOQuery2, never shown
    PrintDBGridEh* PrintDBGridEh2;

    // 新增 and 新建盘点单; the main window's 新建盘点 calls it after its own right.
    void ToolButton3Click() override;
    void deleteCurrent() override;
    void viewCurrent() override { FlatButton2Click(); }
    void FlatButton2Click(); // 查看盘点详情 (also a double click)
    void FlatButton3Click(); // 预览盘点表

    // Opens the count sheet's rows on ADOQuery2: every lot, by 仓库 descending, then ID.
    void openCountSheet();

protected:
    void initialLoad() override;
};
