#pragma once
// "订单明细": the sales list. From here a sale is viewed (查看此单, also how the ledgers and
// the sales return open a sale), a sale saved without posting is posted later, a sale is
// deleted with the optional put-back of its stock, points and money, the paid flag is
// switched by hand, and the receipts window and the customer settlement are opened for
// the current sale.
#include "core/frames/DocumentListWindow.h"

class TDingdanManger : public DocumentListWindow {
    Q_OBJECT
public:
    TDingdanManger();

    QPushButton* FlatButton5;  // 确认有效过账
    QPushButton* FlatButton2;  // 更改为已清款
    QPushButton* FlatButton9;  // 更改为未清款
    QPushButton* FlatButton3;  // 客户回款
    QPushButton* FlatButton10; // 客户结帐

    void FormShow() override;

    // 查看此单, on whatever row ADOQuery1 stands (the ledgers position it first): fills the
    // sale view from it on every press and shows it.
    void FlatButton1Click() override;
    void FlatButton5Click();  // 确认有效过账
    void FlatButton2Click();  // 更改为已清款
    void FlatButton9Click();  // 更改为未清款
    void FlatButton3Click();  // 客户回款
    void FlatButton10Click(); // 客户结帐

    void deleteCurrent() override; // 删除, with the optional put-back

private:
    void switchPaid(bool paid);
    void enableWindowButtons();
    // The row the cursor shows (at Eof it still stands on the last row).
    int shownRow() const;
};
