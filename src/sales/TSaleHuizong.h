#pragma once
// "商品销量汇总查询": the posted sales of a date range summarised by warehouse, supplier,
// customer, product or salesperson, per sale or as line detail, shown in the query viewer
// with its sum footers. The filter box takes its value from a drop-down list or a picker.
#include "platform/TForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TSaleHuizong : public TForm {
    Q_OBJECT
public:
    TSaleHuizong();

    QLabel* RzPanel1;           // "商 品 销 量 汇 总 查 询"
    QDateEdit* RzDateTimeEdit1; // 开始时间：
    QDateEdit* RzDateTimeEdit2; // 结束时间：
    QComboBox* RzComboBox1;     // 查询方式：
    QComboBox* RzButtonEdit1;   // 匹配范围： (its button "选择" opens the mode's picker)
    QCheckBox* RzCheckBox1;     // 商品明细汇总
    QCheckBox* RzCheckBox2;     // 以前的查询方式
    QPushButton* FlatButton1;   //  开 始 统 计
    QLabel* Label5;             // "临时保存": the customer picker's carrier, hidden

    // Show: from the first of this month to today, the filter "全部".
    void FormShow() override;
    // Leaving the mode box: the filter "全部" and its list made again for the mode.
    void RzComboBox1Exit();
    // The filter's button: the product, customer or supplier picker by mode.
    void RzButtonEdit1EditButtons0Click();
    // The log row, then the mode's statement handed to TShowSQLTable, which is shown.
    void FlatButton1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
