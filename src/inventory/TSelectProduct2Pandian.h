#pragma once
// "请选择商品 添加到盘点列表": the stocktaking's lot picker. It lists the lots of every
// warehouse, or with "查询所选仓库的商品" ticked only those of the stocktaking's
// warehouse, and appends the current lot ("添  加", a double click) or every listed
// lot ("全部添加") to the stocktaking's lines. It stays open for further choices, so a
// line takes the lot as 库存表 holds it when it is picked (its 数量 is the line's 帐面数),
// not as it was listed: a posting meanwhile may have changed it.
#include "core/frames/PickerForm.h"

class LineTable;
class QCheckBox;
class QLineEdit;
class QPushButton;

class TSelectProduct2Pandian : public PickerForm {
    Q_OBJECT
public:
    TSelectProduct2Pandian();

    DBGridEh* DBGridEh1;
    db::Query* ADOQuery1;     // the lots listed
    QLineEdit* Edit1;         // 模糊查询
    QPushButton* FlatButton1; // 查询
    QPushButton* FlatButton2; // 添  加 (also a double click)
    QPushButton* FlatButton4; // 全部添加
    QPushButton* FlatButton3; // 关  闭
    QCheckBox* RzCheckBox1;   // 查询所选仓库的商品

    void RzCheckBox1Click();
    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 添  加
    void FlatButton4Click(); // 全部添加
    void FlatButton3Click(); // 关  闭

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }

private:
    // Lists the lots that meet the conditions, highest 商品编号 first.
    void listLots(QStringList conditions, Params params);
    // The stocktaking's warehouse condition while the box is ticked.
    void addWarehouse(QStringList& conditions, Params& params) const;
    // Appends the current listed lot to lines, read afresh from 库存表 (as listed when it is
    // gone); the listed row takes the fresh values too. False (and said) on a database error.
    bool appendCurrent(LineTable& lines);
};
