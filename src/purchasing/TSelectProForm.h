#pragma once
// "请选择一种商品来进行查询": the general product picker. A caller sets TargetEdit and
// CallerForm (the code goes back into that edit) or Mode "添加商品来源" with
// ChengpinBianhao (the chosen product becomes a component in 商品来源表), fills SqlText
// with a selection over 商品表 and its bound values, and opens it. Mode holds for one
// opening only: closing clears it.
#include "core/frames/PickerForm.h"

#include <QPointer>
#include <QString>

class DBGridEh;
class QLineEdit;
class QPushButton;
namespace db {
class Query;
}

class TSelectProForm : public PickerForm {
    Q_OBJECT
public:
    TSelectProForm();

    // The statement of the list with its bound values; callers fill it before opening.
    db::Query* SqlText;
    QPointer<QLineEdit> TargetEdit;
    QPointer<TForm> CallerForm;
    QString Mode;
    QString ChengpinBianhao;

    DBGridEh* DBGridEh1;
    QLineEdit* Edit1;         // 模糊查询
    QPushButton* FlatButton1; // 查询
    QPushButton* FlatButton2; // 选  择
    QPushButton* FlatButton3; // 关  闭
    db::Query* ADOQuery1;     // the list

    // The property of an edit that holds its help keyword (the product's 条码).
    static const char* helpKeywordProperty() { return "helpKeyword"; }

    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 选  择 (also a double click on the grid)
    void FlatButton3Click(); // 关  闭

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }
    void closing() override { Mode.clear(); }
};
