#pragma once
// The memo dialog: edits one long text column of one row, addressed by ID.
#include "platform/TForm.h"

class QPlainTextEdit;
class QPushButton;

class TLookMemoForm : public TForm {
    Q_OBJECT
public:
    TLookMemoForm();

    // Set by the caller, with the caption and the memo's text.
    QString TableName;
    QString FieldName;
    QString RecId;

    QPlainTextEdit* FlatDBMemo1;
    QPushButton* FlatButton1; // 保存修改
    QPushButton* FlatButton2; // 关闭

    void FlatButton1Click();
    void FlatButton2Click();
};
