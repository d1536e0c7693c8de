#pragma once
// "营业分析": the business of a date range, for all warehouses or one: purchases, sales and
// their returns, transfers, stocktaking, other income and expense, open receivables and
// payables, the stock, and the cost and profit of sales (FinanceFigures::analyse), each
// shown in a label; "打印预览" puts the same figures on a page of text.
#include "money/FinanceFigures.h"
#include "platform/TForm.h"

#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class PrintDBGridEh;

class TJYForm : public TForm {
    Q_OBJECT
public:
    TJYForm();

    QDateEdit* RzDateTimeEdit1; // 开始时间
    QDateEdit* RzDateTimeEdit2; // 结束时间
    QComboBox* RzComboBox1;     // 所有仓库, then the warehouses
    QLabel* Label1;             // "开始时间：" ... " -- " ...
    QLabel* Label2;             // "所选时间：" now and the weekday
    QPushButton* FlatButton1;   // 统 计
    QPushButton* FlatButton2;   // 今 天
    QPushButton* FlatButton3;   // 本 月
    QPushButton* FlatButton4;   // 上 月
    QPushButton* FlatButton5;   // 打印预览
    PrintDBGridEh* PrintDBGridEh1;
    // One label per figure, in the order of FinanceFigures::Figure.
    std::array<QLabel*, FinanceFigures::FigureCount> figures{};

    void FormShow() override;
    void FormClose() override;
    void FlatButton1Click(); // the analysis over the dates as they stand
    void FlatButton2Click(); // today
    void FlatButton3Click(); // this month
    void FlatButton4Click(); // last month and the first of this one
    void FlatButton5Click(); // print preview

    // The texts of the figure labels.
    std::array<QString, FinanceFigures::FigureCount> figureTexts() const;
    // What the print preview prints: the page header and the text lines.
    QString printHeader() const;

private:
    // Runs the analysis with the button disabled while it runs.
    void analyse(QPushButton* busy);
};
