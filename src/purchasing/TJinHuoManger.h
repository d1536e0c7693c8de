#pragma once
// "进货单明细": the purchase document list. From here a document is viewed, posted into
// stock later, paid, settled with its supplier, switched between paid and unpaid, and
// deleted with the optional reversal of its stock and money.
#include "core/frames/DocumentListWindow.h"

class TJinHuoManger : public DocumentListWindow {
    Q_OBJECT
public:
    TJinHuoManger();

    QPushButton* FlatButton5;  // 确定有效进账
    QPushButton* FlatButton3;  // 付款操作
    QPushButton* FlatButton10; // 供应商结帐
    QPushButton* FlatButton2;  // 更改为已清款
    QPushButton* FlatButton9;  // 更改为未清款

    void FormShow() override;

    // 查看此单, on whatever row ADOQuery1 stands (other windows position it first).
    void FlatButton1Click() override;
    void FlatButton5Click();  // 确定有效进账
    void FlatButton3Click();  // 付款操作
    void FlatButton10Click(); // 供应商结帐
    void FlatButton2Click();  // 更改为已清款
    void FlatButton9Click();  // 更改为未清款

    // The purchase document a return names, as its 进货单号 button shows it: a blank number
    // says "请输入进货单号才能查询。"; another is shown through this list's view.
    static void showNamedDocument(const QString& number);

    void deleteCurrent() override; // 删除, with the optional reversal

private:
    void switchPaid(bool paid);
    void enableWindowButtons();
};
