#pragma once
// "还款记录": the receipts of one sale, and "添加回款记录" to book a further amount on it (a
// negative one reverses an earlier receipt) through SaleReceipts::receive. The caller sets
// the sale and says whether adding is allowed (openFor); "刷新数据" never allows more than
// the caller did. The sales list opens it for a sale (adding unless the sale is paid), the
// money ledger view-only for a 回款单 row: openFor(number, name, code, false).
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

class TBackMoney : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString Danhao MEMBER Danhao)
    Q_PROPERTY(QString KehuMingcheng MEMBER KehuMingcheng)
    Q_PROPERTY(QString KehuBianhao MEMBER KehuBianhao)
    Q_PROPERTY(bool AddAllowed MEMBER AddAllowed)
public:
    TBackMoney();

    QString Danhao;          // the sale's 单号
    QString KehuMingcheng;   // 客户名称 written into new receipt rows
    QString KehuBianhao;     // 客户编号 written into new receipt rows
    bool AddAllowed = false; // the caller lets the window book receipts

    db::Query* ADOQuery1; // the sale's receipt rows
    DBGridEh* DBGridEh1;
    NumberBox* RzNumericEdit1;  // 回款金额：, three decimals
    QDateEdit* RzDateTimeEdit1; // 入账日期：
    QComboBox* FlatComboBox1;   // 操作账户：
    QPushButton* FlatButton1;   // 打印预览
    QPushButton* FlatButton2;   // 关  闭
    QPushButton* FlatButton89;  // 刷新数据
    QPushButton* FlatButton3;   // 添加回款记录
    PrintDBGridEh* PrintDBGridEh1;

    // Sets the sale and whether receipts may be added, then opens the window (a visible
    // one is brought forward and reloaded).
    void openFor(const QString& number, const QString& customerName, const QString& customerCode, bool adding);

    // Show and activation reload: caption, 入账日期 today, the receipt rows, the accounts
    // with the first chosen.
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void reload();

    // 添加回款记录 (also Enter in the amount box): while the button is enabled and adding is
    // allowed, the right 15, the amount and the account, then the receipt in one
    // transaction with its log row; when nothing is owed any more, the question whether
    // the sale is now paid, answered as its own update.
    void FlatButton3Click();
    void FlatButton89Click(); // 刷新数据
    void FlatButton1Click();  // 打印预览
    void FlatButton2Click();  // 关  闭

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
