#pragma once
// "进货月报表": the posted purchase documents of a date range with their lines through the
// monthly report template, and the range's totals in one summary sentence (汇总信息).
#include "core/frames/TemplatePrint.h"
#include "platform/TForm.h"

class QDateEdit;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

class TJinhuoReport : public TForm {
    Q_OBJECT
public:
    TJinhuoReport();

    QDateEdit* RzDateTimeEdit1; // 开始时间：
    QDateEdit* RzDateTimeEdit2; // 结束时间：
    QPushButton* FlatButton89;  // 打 印 预 览
    QPushButton* FlatButton1;   // 导出文档
    QLabel* RzPanel1;           // "  请选择一个时间段"
    db::Query* ADOQuery1;       // the report's rows
    QString HuizongText;        // the summary sentence

    // Show: the range from the first of this month to today, then ZBPrint.
    void FormShow() override;
    void FormClose() override;
    // The totals and the summary sentence of the range, and the report's rows; a database
    // error is shown and false returned.
    bool ZBPrint();
    void FlatButton89Click(); // 打 印 预 览
    void FlatButton1Click();  // 导出文档

private:
    void printReport(TemplatePrint::Mode mode);
};
