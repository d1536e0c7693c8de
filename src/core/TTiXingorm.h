#pragma once
// The reminder window "自动提醒": five entries (low stock, over stock, low accounts,
// unpaid sales, staff birthdays), each opening its list in the grid. An entry with
// something to report is drawn in red until it is clicked.
#include "platform/TForm.h"

class QLabel;
class QListWidget;
class QPushButton;
class DBGridEh;
namespace db {
class Query;
}

class TTiXingorm : public TForm {
    Q_OBJECT
public:
    TTiXingorm();

    QLabel* Panel1;           // title " 自动提醒"
    QListWidget* ListView1;   // the five entries
    DBGridEh* DBGridEh1;      // the selected entry's list, read-only
    QPushButton* FlatButton1; // 关 闭
    QPushButton* FlatButton3; // 导出EXCEL
    // "加入进货单" puts the current stock-list row's 商品编号 into the purchase document
    // TJinHuoDan (its lookup column box and code box, then its code button); "显示进货单"
    // runs the main window's "新建进货单" command, which shows TJinHuoDan. Both stay
    // disabled when the purchase document window is not registered.
    QPushButton* FlatButton2; // 加入进货单
    QPushButton* FlatButton4; // 显示进货单
    void FlatButton2Click();
    void FlatButton4Click();
    db::Query* ADOQuery1;

    // The entry's position in ListView1.
    enum Entry { LowStock, OverStock, LowMoney, Unpaid, Birthdays };
    bool isHighlighted(int entry) const;

    // Renews the counts of the four lists (only those above 0), logs the showing and
    // opens the low-stock list.
    void FormShow() override;
    // Opens the selected entry's list; nothing without a selection.
    void ListView1Click();
    // "导出EXCEL".
    void FlatButton3Click();
    // "关 闭" and Esc.
    void FlatButton1Click();

private:
    void setEntry(int entry, const QString& caption, bool highlighted);
};
