#pragma once
// "进货单付款记录": the payment rows of one purchase document, and "添加支付记录" to pay an
// amount on it (a negative one books a reversal) through PurchasePayment::pay. The caller
// sets Danhao (and the purchase list Shanghao and Shangming) and enables or disables
// FlatButton3 before opening it; a caller that only shows the payments sets ViewOnly, and
// the window then never pays, also after "刷新数据".
#include "platform/TForm.h"

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QPushButton;
class DBGridEh;
class NumberBox;
class PrintDBGridEh;
namespace db {
class Query;
}

class TJinhuoPayMoney : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString Danhao MEMBER Danhao)
    Q_PROPERTY(QString Shanghao MEMBER Shanghao)
    Q_PROPERTY(QString Shangming MEMBER Shangming)
    Q_PROPERTY(bool ViewOnly MEMBER ViewOnly)
public:
    TJinhuoPayMoney();

    QString Danhao;        // the purchase document's 单号
    QString Shanghao;      // its 商号 as the caller had it
    QString Shangming;     // its 商名 as the caller had it
    bool ViewOnly = false; // the payments are only shown

    db::Query* ADOQuery1; // the document's payment rows
    DBGridEh* DBGridEh1;
    QComboBox* FlatComboBox1;   // 操作账户：
    QDateEdit* RzDateTimeEdit1; // 支付日期：
    NumberBox* RzNumericEdit2;  // 付款金额：, three decimals
    QPushButton* FlatButton3;   // 添加支付记录
    QPushButton* FlatButton89;  // 刷新数据
    QPushButton* FlatButton1;   // 打印预览
    QPushButton* FlatButton2;   // 关  闭
    PrintDBGridEh* PrintDBGridEh1;

    // Show and activation reload: caption, payment date today, the payment rows, the
    // accounts with the first chosen.
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void reload();

    // 添加支付记录 (also Enter in the amount box): while the button is enabled and the window
    // is not view-only, the right 2 again, the amount and the account, then the payment in one
    // transaction with its log row; when nothing is owed any more, the question whether the
    // document is now fully paid, answered as its own update.
    void FlatButton3Click();
    void FlatButton89Click(); // 刷新数据
    void FlatButton1Click();  // 打印预览
    void FlatButton2Click();  // 关  闭

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
