#pragma once
// "客户资料管理": the customers of 客户表 (member cards are listed only on request). New
// customers through the record entry dialog ("新增", also the main window's "录入新的客户"),
// viewing and editing through the record view dialog, deletion, search, and the customer's
// returns, sales and transaction summaries, the transaction report, the settlement of its
// open sales, the balance adjustment and the reset of the listed customers' discount.
#include "core/frames/ListWindow.h"

class TKeHuForm : public ListWindow {
    Q_OBJECT
public:
    TKeHuForm();

    QComboBox* FlatComboBox4;  // 模糊查询
    QPushButton* FlatButton8;  // 查询
    QPushButton* FlatButton7;  // 显示所有客户
    QPushButton* FlatButton1;  // 查看客户资料
    QPushButton* FlatButton2;  // 客户退货记录
    QPushButton* FlatButton3;  // 客户销量汇总
    QPushButton* FlatButton5;  // 客户交易汇总
    QPushButton* FlatButton6;  // 客户交易报表
    QPushButton* FlatButton9;  // 客户结帐
    QPushButton* FlatButton10; // 客户余额调整
    QPushButton* FlatButton11; // 列表客户使用会员折扣

    void FormShow() override;
    // 新增: the record entry dialog "新建一个客户"; works while the list is hidden.
    void ToolButton3Click() override;
    void FlatButton1Click();  // 查看客户资料 (also a double click)
    void FlatButton2Click();  // 客户退货记录
    void FlatButton3Click();  // 客户销量汇总
    void FlatButton5Click();  // 客户交易汇总
    void FlatButton6Click();  // 客户交易报表
    void FlatButton9Click();  // 客户结帐
    void FlatButton10Click(); // 客户余额调整
    void FlatButton11Click(); // 列表客户使用会员折扣
    void viewCurrent() override { FlatButton1Click(); }
    void deleteCurrent() override; // 删除

protected:
    // The customers that are no member cards, by 客户编号.
    void initialLoad() override;

private:
    void enableWindowButtons();
    // The current row's 客户编号 and 客户名称.
    QString code() const;
    QString name() const;
};
