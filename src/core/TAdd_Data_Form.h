#pragma once
// The generic record entry dialog: one labelled control per line of the caller's
// field list; saving checks the first two fields and inserts a row into TableName.
#include "core/RecordFields.h"
#include "platform/TForm.h"

#include <QStringList>

class QPushButton;

class TAdd_Data_Form : public TForm {
    Q_OBJECT
public:
    TAdd_Data_Form();

    // Set by the caller before it shows the dialog; the caption is the save's log text.
    QString TableName;
    QStringList FieldList;      // "字段=类型" lines in display order
    unsigned char AutoCode = 0; // 1: propose the first text field's code

    QWidget* ScrollBox1;      // the field area
    QPushButton* FlatButton1; // 保    存
    QPushButton* FlatButton2; // 关    闭

    RecordFields& fields() { return m_fields; }

    void FormShow() override;
    void FormClose() override;
    void FlatButton1Click();
    void FlatButton2Click();

private:
    // The first text field proposes the next code when AutoCode is 1.
    void fillCode();
    // "%.3d" of n.
    static QString code(qint64 n);
    RecordFields m_fields;
};
