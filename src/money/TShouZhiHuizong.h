#pragma once
// "其它收支汇总查询": the valid vouchers of a date range, all of them or those of one class,
// unit or user, listed in the query result viewer with the income and expense summed.
#include "platform/TForm.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

class TShouZhiHuizong : public TForm {
    Q_OBJECT
public:
    TShouZhiHuizong();

    QDateEdit* RzDateTimeEdit1;   // 开始时间
    QDateEdit* RzDateTimeEdit2;   // 结束时间
    QRadioButton* RzRadioButton1; // 按类别
    QRadioButton* RzRadioButton2; // 按单位
    QRadioButton* RzRadioButton3; // 按使用人
    QComboBox* RzComboBox1;       // the values of the chosen dimension, "全部" first
    QPushButton* FlatButton1;     //  开 始 统 计

    void FormShow() override;
    void FormClose() override;
    // Refills the values for the radio button chosen.
    void RzRadioButtonClick();
    void FlatButton1Click();
};
