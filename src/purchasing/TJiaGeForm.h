#pragma once
// "商品管理": the list of all products. A product opens in the product editor; one
// without stock can be deleted; the listed products' sale prices are recalculated from
// their cost, their cost set to the average purchase price, or they are renumbered
// (ProductListTools), each after its question and a backup, in one transaction.
#include "core/frames/ListWindow.h"

#include <vector>

class TJiaGeForm : public ListWindow {
    Q_OBJECT
public:
    TJiaGeForm();

    QPushButton* FlatButton2; // 修改商品资料
    QPushButton* FlatButton1; // 全部重新编号
    QPushButton* FlatButton3; // 列表单价默认计算
    QPushButton* FlatButton5; // 列表批发价默认计算
    QPushButton* FlatButton6; // 列表会员价默认计算
    QPushButton* FlatButton7; // 列表进价改为进货均价

    // 修改商品资料: the product editor filled from the current row (also a double click,
    // and the editor's 上个/下个 after moving the row).
    void FlatButton2Click();
    void FlatButton1Click(); // 全部重新编号
    void FlatButton3Click(); // 列表单价默认计算
    void FlatButton5Click(); // 列表批发价默认计算
    void FlatButton6Click(); // 列表会员价默认计算
    void FlatButton7Click(); // 列表进价改为进货均价

    void deleteCurrent() override; // 删除: refused while the product has a lot
    void viewCurrent() override { FlatButton2Click(); }

    // Drawn in red: 进价 × DanjiaRate above 单价 (source row of ADOQuery1).
    bool isRedRow(int row) const;
    // The IDs of the listed products in the order the grid shows them.
    std::vector<qint64> listedIds() const;

protected:
    void initialLoad() override;

private:
    void recalculate(const QString& column, const char* question, const char* log, double rate);
};
