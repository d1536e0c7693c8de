#pragma once
// "财务概况": five current totals of the business and their sum (receivables, payables,
// fixed assets, stock at cost, money), recomputed on show and on "刷新".
#include "platform/TForm.h"

class QPushButton;
class DBGridEh;
class TableRowSource;

class TCaiWuInFo : public TForm {
    Q_OBJECT
public:
    TCaiWuInFo();

    TableRowSource* MemTableEh1; // 序号, 名称, 总值
    DBGridEh* DBGridEh1;
    QPushButton* FlatButton1; // 刷新
    QPushButton* FlatButton2; // 导出到EXCEL
    QPushButton* FlatButton3; // 关  闭

    void FormShow() override;
    void FlatButton1Click(); // 刷新
    void FlatButton2Click(); // 导出到EXCEL
};
