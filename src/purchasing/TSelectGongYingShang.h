#pragma once
// "请选择一个供应商": the supplier picker. The caller sets TargetEdit to its supplier
// box and CallerForm to its window; a choice writes the supplier's 商号 into the box's
// text and its 商名 into the box's hint, and shows the caller again.
#include "core/frames/PickerForm.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class DBGridEh;
namespace db {
class Query;
}

class TSelectGongYingShang : public PickerForm {
    Q_OBJECT
public:
    TSelectGongYingShang();

    QPointer<QLineEdit> TargetEdit; // the caller's supplier box
    QPointer<TForm> CallerForm;     // shown again after a choice

    DBGridEh* DBGridEh1;
    QLineEdit* Edit1;         // 模糊查询：
    QPushButton* Button1;     // 查询
    QPushButton* FlatButton1; // 选  择
    QPushButton* FlatButton2; // 取消
    db::Query* ADOQuery1;

    void FlatButton1Click(); // also a double click on the grid
    void FlatButton2Click();
    void Button1Click(); // also Enter in the search box

protected:
    void loadList() override;
    void searchClicked() override { Button1Click(); }
    void chooseClicked() override { FlatButton1Click(); }
};
