#pragma once
// "请选择一种商品 添加到调拨列表": the transfer's stock-lot picker. It lists the lots of every
// warehouse but the transfer's target (or of one source warehouse, with a fuzzy search)
// and adds the current lot, or every listed lot, to the transfer's lines, each lot once.
// It stays open while lots are added.
#include "core/frames/PickerForm.h"

class QComboBox;

class TDiaobo_SelectPro : public PickerForm {
    Q_OBJECT
public:
    TDiaobo_SelectPro();

    DBGridEh* DBGridEh1;
    db::Query* ADOQuery1;     // the lots listed
    QLineEdit* Edit1;         // 模糊查询
    QComboBox* FlatComboBox1; // 来源仓库
    QPushButton* FlatButton1; // 查询
    QPushButton* FlatButton2; // 添  加
    QPushButton* FlatButton4; // 全部添加
    QPushButton* FlatButton3; // 关  闭

    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 添  加 (also a double click on a row)
    void FlatButton4Click(); // 全部添加

    static QString allWarehouses(); // "所有仓库"

    // Show step: the source warehouses ("所有仓库" chosen), then the picker's own.
    void FormShow() override;

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }

private:
    // Adds the current lot; says so when the lot is listed already.
    void addCurrent();
};
