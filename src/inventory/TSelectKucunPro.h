#pragma once
// "请选择一种库存商品": the stock picker. The caller sets TableName (库存表 or 商品表),
// SqlText (the first list, a statement over that table with its bound values),
// TargetEdit and CallerForm, and opens it. The category tree and the fuzzy search list
// rows of TableName; a choice writes the row's 商品编号 into TargetEdit's text and its
// ID into TargetEdit's tag, then shows CallerForm again. The fields keep their values
// until a caller overwrites them. A table name other than the two lists nothing.
#include "core/frames/PickerForm.h"

#include <QPointer>
#include <QString>

class DBGridEh;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace db {
class Query;
}

class TSelectKucunPro : public PickerForm {
    Q_OBJECT
public:
    TSelectKucunPro();

    QPointer<TForm> CallerForm;     // shown again after a choice
    QPointer<QLineEdit> TargetEdit; // text 商品编号, tag the row's ID
    QString TableName;              // 库存表 or 商品表
    db::Query* SqlText;             // the statement the show step opens, with its bound values

    // The property of an edit that holds its tag.
    static const char* tagProperty() { return "tag"; }
    // Whether name is a table the picker lists (库存表, 商品表).
    static bool listsTable(const QString& name);

    DBGridEh* DBGridEh1;
    QTreeWidget* RzTreeView1; // 所有商品 and the categories
    QLineEdit* Edit1;         // 模糊查询
    QPushButton* FlatButton1; // 查询
    QPushButton* FlatButton2; // 选  择 (also a double click on a row)
    QPushButton* FlatButton3; // 关  闭
    db::Query* ADOQuery1;     // the list

    void RzTreeView1Click();
    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 选  择
    void FlatButton3Click(); // 关  闭

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }
    void treeClicked() override { RzTreeView1Click(); }

private:
    // Lists the rows of TableName that meet condition (none: all), by 商品编号.
    void listRows(const QString& condition, const Params& params);
};
