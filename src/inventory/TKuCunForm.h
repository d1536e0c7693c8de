#pragma once
// "库存信息": the stock list. Every stock batch (库存表 row) with its low-stock shading,
// four sort buttons, its own fuzzy search, the batch's detail view, the deletion of one
// batch with its ledger row, the merging of the listed products' batches and the removal
// of the empty ones.
#include "core/frames/ListWindow.h"

class QPushButton;

class TKuCunForm : public ListWindow {
    Q_OBJECT
public:
    TKuCunForm();

    QPushButton* FlatButton1; // 按入库时间排序
    QPushButton* FlatButton2; // 按库存数量排序
    QPushButton* FlatButton3; // 按商品类别排序
    QPushButton* FlatButton6; // 按商品编号排序
    QPushButton* FlatButton5; // 查看商品详细
    QPushButton* FlatButton7; // 列表库存重叠
    QPushButton* FlatButton9; // 删除数量<=零的库存

    void FormShow() override;
    void ToolButton3Click() override; // 新增: the new-product window
    void deleteCurrent() override;    // 删除: the batch and its 删除 ledger row
    void viewCurrent() override { DBGrideh1DblClick(); }

    void FlatButton1Click(); // sorts by 入库时间
    void FlatButton2Click(); // sorts by 数量
    void FlatButton3Click(); // sorts by 商品类别
    void FlatButton6Click(); // sorts by 商品编号
    void FlatButton8Click(); // own fuzzy search (also Enter in the box)
    void FlatButton5Click(); // 查看商品详细
    void DBGrideh1DblClick();
    void FlatButton7Click(); // 列表库存重叠
    void FlatButton9Click(); // 删除数量<=零的库存

protected:
    void initialLoad() override;
    std::optional<QColor> rowColor(int row) const override;

private:
    void sortBy(const QString& column);
};
