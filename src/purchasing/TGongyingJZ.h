#pragma once
// "供应商结帐": the effective, not fully paid purchase documents of one supplier. The user
// selects some with the mouse and pays what each owes from one account in one go
// ("所选记录结帐": PurchasePayment::settle after the question and the automatic backup);
// the list prints and exports, and a detailed report of the supplier's open documents
// with their lines previews and exports. The caller sets the caption, SqlText (the
// statement with its bound 商号), Shanghao and Shangming, then opens it.
#include "core/frames/TemplatePrint.h"
#include "platform/TForm.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class DBGridEh;
class PrintDBGridEh;
class SettlementSelection;
namespace db {
class Query;
}

class TGongyingJZ : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString Shanghao MEMBER Shanghao)
    Q_PROPERTY(QString Shangming MEMBER Shangming)
public:
    TGongyingJZ();

    db::Query* SqlText;  // the list's statement and bound values, set by the caller
    QString Shanghao;    // the supplier's 商号
    QString Shangming;   // the supplier's 商名
    QString HuizongText; // the detailed report's 汇总信息

    db::Query* ADOQuery1; // the open documents
    db::Query* ADOQuery2; // the detailed report's rows
    DBGridEh* DBGrideh1;
    PrintDBGridEh* PrintDBGridEh1;
    QPushButton* FlatButton3;  // 全  选
    QPushButton* FlatButton4;  // 清 除
    QLineEdit* FlatEdit4;      // 所选应付总额：
    QComboBox* FlatComboBox6;  // 付款账户：
    QPushButton* FlatButton6;  // 所选记录结帐
    QPushButton* FlatButton1;  // 刷  新
    QPushButton* SpeedButton1; // 打印预览
    QPushButton* FlatButton89; // 导出EXCEL
    QPushButton* FlatButton5;  // 预览明细
    QPushButton* FlatButton2;  // 明细导出
    QStatusBar* StatusBar1;

    // Show: the list opened from SqlText, the caption written as a log row, the accounts
    // with the first chosen. Close: both queries closed, "所选记录结帐" enabled again.
    void FormShow() override;
    void FormClose() override;

    // A click on a row selects it or takes the selection back.
    void DBGrideh1CellClick(int row);
    // The selected rows of ADOQuery1 in the order they were selected.
    const std::vector<int>& selectedRows() const { return m_selected; }
    bool isSelected(int row) const;

    void FlatButton3Click();  // 全  选
    void FlatButton4Click();  // 清 除
    void FlatButton6Click();  // 所选记录结帐
    void FlatButton1Click();  // 刷  新
    void SpeedButton1Click(); // 打印预览
    void FlatButton89Click(); // 导出EXCEL
    void FlatButton5Click();  // 预览明细
    void FlatButton2Click();  // 明细导出

private:
    void openList();
    void selectionChanged(int row);
    // HuizongText and ADOQuery2 for the current row's supplier; false when there is none.
    bool prepareDetail();
    void printDetail(TemplatePrint::Mode mode);
    std::vector<int> m_selected;
    SettlementSelection* m_source;
};
