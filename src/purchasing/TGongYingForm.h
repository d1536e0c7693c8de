#pragma once
// "供应商管理": the supplier list. New suppliers and their details go through the record
// dialogs; from a row the user opens the supplier's purchase history and purchase totals
// over a date range, its products, its transaction report, its settlement and its balance
// adjustment, and visits its web address.
#include "core/frames/ListWindow.h"

#include <QStringList>
#include <QUrl>

class QAction;
class QMenu;

class TGongYingForm : public ListWindow {
    Q_OBJECT
public:
    TGongYingForm();

    // The record dialogs' fields of a supplier, "字段=类型" in their order.
    static const QStringList& fieldList();
    // The address "访问供应商网址" opens: "http://" added when the text names no scheme; an
    // invalid address (nothing opens) for an empty text.
    static QUrl webAddress(const QString& text);

    QComboBox* FlatComboBox4; // 模糊查询
    QPushButton* FlatButton8; // 查询
    QPushButton* FlatButton1; // 查看详细资料
    QPushButton* FlatButton2; // 查看供应商品
    QPushButton* FlatButton3; // 查看交易报表
    QPushButton* FlatButton5; // 供应商结帐
    QPushButton* FlatButton6; // 进货量汇总
    QPushButton* FlatButton7; // 调整供应商余额
    QPushButton* FlatButton9; // 供应商进货记录
    QMenu* PopupMenu1;        // the grid's context menu
    QAction *N1, *N2, *N3;    // 访问供应商网址, 删除该行, 取消

    // 新增: the new-record dialog for a supplier (also the main window's 供应商录入).
    void ToolButton3Click() override;
    void FlatButton1Click(); // 查看详细资料 (also a double click)
    void FlatButton2Click(); // 查看供应商品
    void FlatButton3Click(); // 查看交易报表
    void FlatButton5Click(); // 供应商结帐
    void FlatButton6Click(); // 进货量汇总
    void FlatButton7Click(); // 调整供应商余额
    void FlatButton9Click(); // 供应商进货记录
    void N1Click();          // 访问供应商网址

    void deleteCurrent() override; // 删除 and 删除该行
    void viewCurrent() override { FlatButton1Click(); }

protected:
    void initialLoad() override;

private:
    QString current(const char* column) const;
};
