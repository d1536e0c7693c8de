#pragma once
// The snapshot window "新建结存": keeps, for today, a copy of every stock lot and the
// total of all accounts, for month-by-month comparison (MonthEndSnapshot, which also takes
// the silent snapshot of the month end without this window). With the tag of FlatButton6
// at 1 it takes the snapshot silently.
#include "platform/TForm.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
namespace db {
class Query;
}

class TJieCun_Add : public TForm {
    Q_OBJECT
public:
    TJieCun_Add();

    QLineEdit* Edit1; // 结存名称：
    QProgressBar* ProgressBar1;
    QTextEdit* Memo1;         // the note, read-only
    QPushButton* FlatButton6; // 开始处理
    QPushButton* FlatButton1; // 关  闭
    db::Query* ADOQuery1;

    // 1: silent (no closing message), 0: normal.
    int FlatButton6Tag = 0;

    // Connects the query and proposes today's date followed by "结存" as the name.
    void FormShow() override;
    // "开始处理": refuses a second snapshot of today; otherwise writes the 结存表 row and
    // one 结存明细表 row per stock lot in one transaction, says so unless silent, and
    // refreshes the snapshot list.
    bool FlatButton6Click();
    // "关  闭".
    void FlatButton1Click();
    // Closes the query and clears the silent flag.
    void FormClose() override;
};
