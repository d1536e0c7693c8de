#pragma once
// "供应商交易表": one supplier's transaction report over a date range, its effective
// purchase documents with their lines and a summary sentence, previewed through the
// template of the setting 供应商交易表文件 or exported as an RTF document. The caller sets
// the title panel's caption (the supplier's name) and its hint (the code the report reads).
#include "core/frames/TemplatePrint.h"
#include "platform/TForm.h"

class QDateEdit;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

class TGongyingReport : public TForm {
    Q_OBJECT
public:
    TGongyingReport();

    QLabel* Panel2;             // title: caption the supplier's name, hint its 商号
    QDateEdit* RzDateTimeEdit1; // 开始时间：
    QDateEdit* RzDateTimeEdit2; // 结束时间：
    QPushButton* FlatButton1;   //  打 印 预 览
    QPushButton* FlatButton2;   // 导出文档
    db::Query* ADOQuery1;       // the documents with their lines
    QString HuizongText;        // the report's 汇总信息

    // Show: the range from the first of this month to today, then the data prepared.
    void FormShow() override;
    void FormClose() override;
    // HuizongText and ADOQuery1 for the supplier and the range; false (and said) on a
    // database error.
    bool prepareData();
    void FlatButton1Click();
    void FlatButton2Click();

private:
    void printReport(TemplatePrint::Mode mode);
};
