#pragma once
// "请选择一种商品  双击添加到进货商品列表": the purchase document's product picker. It lists
// the products with their total stock, filtered by category, by the document's supplier
// or by a fuzzy search, and adds the chosen products as lines of the purchase document
// (the same product again raises its quantity by one). It stays open between choices.
#include "core/frames/PickerForm.h"

#include <QString>
#include <QVariant>

class DBGridEh;
class LineTable;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace db {
class Query;
}

class TJinhuo_SelectProduct : public PickerForm {
    Q_OBJECT
public:
    TJinhuo_SelectProduct();

    // The statement of the first list with its bound values, set by the purchase
    // document; when it holds no statement the product list without a condition is used.
    db::Query* SqlText;

    QTreeWidget* RzTreeView1; // categories
    DBGridEh* DBGridEh1;      // products
    QLineEdit* Edit1;         // 模糊查询
    QPushButton* FlatButton1; // 查询
    QCheckBox* RzCheckBox1;   // 所选供应商的商品
    QPushButton* FlatButton2; // 添加所选
    QPushButton* FlatButton3; // 列表全部添加
    QPushButton* FlatButton4; // 关闭
    db::Query* ADOQuery1;     // the list
    db::Query* ADOQuery2;     // last prices

    // The product list: the products with the sum of their lots' 数量 as 库存数, with an
    // optional condition on 商品表 (program text; values bound by the caller).
    static QString productListSql(const QString& condition = {});
    // Adds the product at the current row of product to lines: the first line of the same
    // 商品编号 gets 1 more in shuliang, otherwise a new line is filled from the product
    // with lastPrice as scjinjia. The line is saved either way.
    static void addProductLine(LineTable& lines, const db::Query& product, const QVariant& lastPrice);

    void RzTreeView1Click(); // tree click (also the supplier tick)
    void FlatButton1Click(); // 查询
    void FlatButton2Click(); // 添加所选 (also a double click on the grid)
    void FlatButton3Click(); // 列表全部添加
    void FlatButton4Click(); // 关闭

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }
    void treeClicked() override { RzTreeView1Click(); }

private:
    void openProducts(const QString& condition, const Params& params);
    void addCurrent();
    QString supplier() const;
};
