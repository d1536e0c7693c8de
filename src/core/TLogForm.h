#pragma once
// The operation-log viewer "操作日志": the log rows of a date range, newest first,
// and their print preview.
#include "platform/TForm.h"

class QDateEdit;
class QLabel;
class QPushButton;
class DBGridEh;
class PrintDBGridEh;
namespace db {
class Query;
}

class TLogForm : public TForm {
    Q_OBJECT
public:
    TLogForm();

    QLabel* TitlePanel;
    QDateEdit* DateTimePicker3; // 开始时间
    QDateEdit* DateTimePicker4; // 结束时间
    QPushButton* SpeedButton2;  // 开始查询
    QPushButton* FlatButton89;  // 打印预览
    DBGridEh* DBGrid1;
    PrintDBGridEh* PrintDBGridEh1;
    db::Query* ADOQuery1;

    void FormShow() override;
    void SpeedButton2Click();
    void FlatButton89Click();
};
