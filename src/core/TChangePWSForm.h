#pragma once
// The password change dialog of the logged-in operator.
#include "platform/TForm.h"

class QLineEdit;
class QPushButton;

class TChangePWSForm : public TForm {
    Q_OBJECT
public:
    TChangePWSForm();

    QLineEdit* Edit1;         // 原密码
    QLineEdit* Edit2;         // 新密码
    QLineEdit* Edit3;         // 新密码, again
    QPushButton* FlatButton1; // 保存修改
    QPushButton* FlatButton2; // 取    消

    void FlatButton1Click();
    void SpeedButton1Click();
};
