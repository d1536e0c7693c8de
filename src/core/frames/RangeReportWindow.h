#pragma once
// The report windows over a date range: two date boxes, the rows of the range through a
// report template (data set "SalesMainDB") headed by one summary sentence (汇总信息), and
// "打 印 预 览" and "导出文档". Each press works the range out afresh before printing.
#include "platform/TForm.h"

#include <QString>

class QDate;
class QDateEdit;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

class RangeReportWindow : public TForm {
    Q_OBJECT
public:
    QDateEdit* RzDateTimeEdit1; // 开始时间：
    QDateEdit* RzDateTimeEdit2; // 结束时间：
    QPushButton* FlatButton89;  // 打 印 预 览
    QPushButton* FlatButton1;   // 导出文档
    QLabel* RzPanel1;           // "  请选择一个时间段"
    db::Query* ADOQuery1;       // the report's rows
    QString HuizongText;        // the summary sentence

    void FormClose() override; // the rows are closed
    // The summary sentence of the range and the report's rows; a database error is shown
    // and false returned.
    bool ZBPrint();
    void FlatButton89Click(); // 打 印 预 览
    void FlatButton1Click();  // 导出文档

protected:
    RangeReportWindow(const QString& objectName, const QString& caption);
    // The summary sentence, the dates written as the boxes show them, after rows were
    // opened on the range (scratch serves the sums). Throws db::Error.
    virtual QString summarize(db::Query& scratch, db::Query& rows, const QDate& start, const QDate& end) = 0;
    // The template of the data folder, and the name the export proposes.
    virtual QString templateFile() const = 0;
    virtual QString exportName() const = 0;
};
