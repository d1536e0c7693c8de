#pragma once
// The date-range dialog of the reports: completes the caller's statement with a
// range on one date column, both dates bound, and shows it in the result viewer.
#include "platform/TForm.h"

class QDateEdit;
class QLabel;
class QPushButton;
namespace db {
class Query;
}

class TPubDateSearch : public TForm {
    Q_OBJECT
public:
    TPubDateSearch();

    // Start of the statement, up to "where " or the caller's filter and " and ".
    QString SqlHead;
    // The column compared with the two dates (a program-chosen name).
    QString DateField;
    // The rest after the date condition (group by, order by, or blanks).
    QString SqlTail;
    // Values bound to parameters that head and tail name; the dates take :PubDate1
    // and :PubDate2.
    db::Query* SqlParams;
    int SumCol1 = 0, SumCol2 = 0, SumCol3 = 0, SumCol4 = 0, SumCol5 = 0, SumCol6 = 0, SumCol7 = 0;
    unsigned char NoTitleButton = 0;

    QLabel* TitleText;
    QDateEdit* RzDateTimeEdit1; // 开始时间：
    QDateEdit* RzDateTimeEdit2; // 结束时间：
    QPushButton* FlatButton89;  //  开 始 统 计

    void FormShow() override;
    void FlatButton89Click();
};
