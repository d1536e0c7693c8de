#pragma once
// "商品进货汇总查询": one of three statements over the posted purchases of a date range
// (documents, lines, quantity per product) shown in the query viewer with its sum footers.
#include "platform/TForm.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TJinhuohuizong : public TForm {
    Q_OBJECT
public:
    TJinhuohuizong();

    QDateEdit* RzDateTimeEdit1;   // 开始时间：
    QDateEdit* RzDateTimeEdit2;   // 结束时间：
    QRadioButton* RzRadioButton1; // 进货汇总
    QRadioButton* RzRadioButton2; // 进货明细
    QRadioButton* RzRadioButton3; // 进货量排名
    QCheckBox* RzCheckBox1;       // 以前的查询方式
    QPushButton* FlatButton89;    // 开 始 统 计
    QLabel* RzPanel1;             // "商 品 进 货 汇 总 查 询"

    // Show: the range from the first of this month to today.
    void FormShow() override;
    // The log row, then the chosen statement handed to TShowSQLTable, which is shown.
    void FlatButton89Click();
};
