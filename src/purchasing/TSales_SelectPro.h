#pragma once
// "请选择一种库存商品 双击添加到销售商品列表": the stock-lot picker. It lists the lots of
// 库存表, filtered by category, by the calling document's warehouse or by a fuzzy
// search, and adds the current lot as a line of the caller's line table (the same lot
// again raises that line's quantity by one). It stays open between additions. A caller
// sets TargetList, Mode, Cangku and CallerForm, then opens it; a caller that sets them
// while the picker is still open redirects the next addition without a reload.
#include "core/frames/LineTable.h"
#include "core/frames/LotPicker.h"
#include "core/frames/PickerForm.h"

#include <QPointer>
#include <QString>

class DBGridEh;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace db {
class Query;
}

class TSales_SelectPro : public PickerForm, public LotPicker {
    Q_OBJECT
public:
    TSales_SelectPro();

    QPointer<LineTable> TargetList; // the caller's MemTableEh1
    QString Mode;                   // "全款销售", "欠款销售", "销售退货" or "采购退货"
    QString Cangku;                 // the caller's warehouse, for "查询所选仓库的商品"
    QPointer<TForm> CallerForm;     // the calling window

    QTreeWidget* RzTreeView1; // categories
    DBGridEh* DBGridEh1;      // lots
    QLineEdit* Edit1;         // 模糊查询：
    QPushButton* FlatButton1; // 查询
    QCheckBox* RzCheckBox1;   // 查询所选仓库的商品
    QPushButton* FlatButton2; // 添  加
    QPushButton* FlatButton3; // 关  闭
    db::Query* ADOQuery1;     // the list

    // A caller's whole hand-over: its lines, mode, warehouse and window, then the picker opened.
    void pickFor(LineTable* lines, const QString& mode, const QString& cangku, TForm* caller) override;

    void RzTreeView1Click(); // tree click (also a click on the check box)
    void FlatButton1Click(); // 查询 (also Enter in the search box)
    void FlatButton2Click(); // 添  加 (also a double click on the grid)
    void FlatButton3Click(); // 关  闭

protected:
    void loadList() override;
    void searchClicked() override { FlatButton1Click(); }
    void chooseClicked() override { FlatButton2Click(); }
    void treeClicked() override { RzTreeView1Click(); }
    void closing() override;

private:
    // Lists the lots of 库存表 meeting condition, ordered as given.
    void listLots(const QStringList& conditions, const Params& params, const QString& order);
};
