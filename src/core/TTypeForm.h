#pragma once
// The option-list editor "下拉选项设定": the values of one list of 属性设置表, named
// by the caller in Leibie, to add, edit in place and delete.
#include "platform/TForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class DBGridEh;
class TableRowSource;
namespace db {
class Query;
}

class TTypeForm : public TForm {
    Q_OBJECT
public:
    TTypeForm();

    QString Leibie; // the list name, set by the caller

    QLabel* Panel2;           // title panel
    QLabel* Label1;           // 可双击下拉值直接编辑
    DBGridEh* DBGridEh1;      // the values, editable in place
    QLineEdit* FlatEdit6;     // 添加:
    QPushButton* FlatButton7; // 添  加
    QPushButton* FlatButton1; // 删  除
    db::Query* ADOQuery1;

    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void FlatButton7Click();
    void FlatButton1Click();
    // Writes a value edited in the grid to its row; the grid calls it when the
    // current row moves on, and close, add, delete and reload call it first.
    void PostEdit();

private:
    void reload();
    TableRowSource* m_rows; // 编号 and 下拉值 of ADOQuery1's rows, as the grid edits them
    int m_pendingRow = -1;  // the row whose edit is not yet written
};
