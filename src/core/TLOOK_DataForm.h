#pragma once
// The generic record view dialog: the caller's current row in one labelled control
// per field, stepping through the caller's rows, saving changes by ID, and a printout
// of the record.
#include "core/RecordFields.h"
#include "platform/TForm.h"

#include <QStringList>

class QPushButton;
class DBGridEh;
class PrintDBGridEh;
class TableRowSource;
namespace db {
class Query;
}

class TLOOK_DataForm : public TForm {
    Q_OBJECT
public:
    TLOOK_DataForm();

    // Set by the caller before it shows the dialog.
    db::Query* CallerData = nullptr; // positioned on the row to show
    QString TableName;
    QString RecId; // the ID of the row shown
    QStringList FieldList;

    QWidget* ScrollBox1;
    QPushButton* FlatButton1; // 上个
    QPushButton* FlatButton2; // 下个
    QPushButton* FlatButton3; // 保存修改
    QPushButton* FlatButton4; // 打印预览
    // The printout: one line per field over an otherwise empty grid.
    DBGridEh* PrintGrid;
    PrintDBGridEh* PrintDBGridEh1;

    RecordFields& fields() { return m_fields; }

    void FormShow() override;
    void FormClose() override;
    void FlatButton1Click();
    void FlatButton2Click();
    // 保存修改: the second field must not be blank and the first must not change to a code
    // another row holds; then every field is written to the row of RecId.
    void FlatButton3Click();
    void FlatButton4Click();
    // The lines the printout shows: "<field>: <value>" padded to 80 characters.
    QStringList printLines() const;

private:
    // Whether another row holds the code typed into the first field, which this row
    // does not hold yet. Throws db::Error.
    bool taken(const RecordFields::Field& code, const QVariant& id) const;
    // Every control gets the caller's current row's value; RecId its ID.
    void loadRow();
    RecordFields m_fields;
    TableRowSource* m_printRows;
};
