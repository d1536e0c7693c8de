#pragma once
// "<商名>的商品": the products of one supplier (商品表.供应商编号), from which products are put
// into the open purchase document by its quick entry. The caller sets the caption and
// Shanghao, then opens it; a second call while it is open keeps the old list until
// "显示全部".
#include "core/frames/ListWindow.h"

class TGongYingPro : public ListWindow {
    Q_OBJECT
public:
    TGongYingPro();

    QString Shanghao; // the supplier's 商号

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton1; // 放到进货单
    QPushButton* FlatButton2; // 显示全部
    QPushButton* FlatButton3; // 显示进货单

    void FlatButton8Click(); // 查询 (also Enter in the box): the supplier's products containing the text
    void FlatButton1Click(); // 放到进货单 (also a double click): a new purchase line of the product
    void FlatButton2Click(); // 显示全部
    void FlatButton3Click(); // 显示进货单
    void viewCurrent() override { FlatButton1Click(); }

protected:
    void initialLoad() override { FlatButton2Click(); }
};
