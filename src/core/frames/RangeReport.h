#pragma once
// The base of the report windows over a date range (进货月报表, 客户交易汇总表): a title
// panel, the two dates (this month so far on show), " 打 印 预 览 " and "导出文档". The rows
// and the summary sentence (the template's variable 汇总信息) are prepared on show and
// before each preview or export; the template is loaded afresh each time. A window derives
// from it and prepares its own rows and sentence.
#include "core/frames/TemplatePrint.h"
#include "platform/TForm.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

class RangeReport : public TForm {
    Q_OBJECT
public:
    struct Design {
        QString objectName, caption;
        QString previewCaption; // " 打 印 预 览 " (the windows space it differently)
        QString exportName;     // the proposed RTF file name
    };
    explicit RangeReport(const Design& design);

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
    // The summary sentence and the report's rows of the range; a database error is shown
    // and false returned.
    bool ZBPrint();
    void FlatButton89Click(); // 打 印 预 览
    void FlatButton1Click();  // 导出文档

protected:
    // Opens ADOQuery1 (its connection set) on the range's rows and returns the sentence, the
    // dates given as dates and as the boxes show them. Throws db::Error.
    virtual QString prepare(const QDate& start, const QDate& end, const QString& startText, const QString& endText) = 0;
    // The template of the data folder.
    virtual QString templateFile() const = 0;

private:
    void printReport(TemplatePrint::Mode mode);
    QString m_exportName;
};
