#pragma once
// "请选择商品 添加到收银台": the cash register's stock picker. It lists stock lots by
// category or by a fuzzy search, of the cash-register warehouse while its box is
// ticked, and adds the current lot to the cash register's lines one click at a time
// (the same lot again raises that line's quantity). It stays open while lots are added.
#include "core/frames/PickerForm.h"

class QCheckBox;

class TSelectProduct2Tabel : public PickerForm {
    Q_OBJECT
public:
    TSelectProduct2Tabel();

    DBGridEh* DBGridEh1;
    db::Query* ADOQuery1;     // the lots listed
    QLineEdit* Edit1;         // 模糊查询
    QPushButton* FlatButton1; // 查询
    QPushButton* FlatButton2; // 添  加
    QPushButton* FlatButton3; // 关  闭
    QCheckBox* RzCheckBox1;   // 查询默认仓库的商品
    QTreeWidget* RzTreeView1; // 所有库存 and the categories

    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 添  加 (also a double click on a row)
    void RzCheckBox1Click();
    void RzTreeView1Click(); // a click on a node

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }
    void treeClicked() override { RzTreeView1Click(); }

private:
    // The warehouse condition of the box: PosCangku when ticked, else any non-empty one.
    QString warehouseCondition(Params& params) const;
    void openLots(const QString& condition, const Params& params);
};
