#pragma once
// "收银台": the cash register. A counter sale for cash from the cash-register warehouse
// PosCangku: the cashier scans or types codes, may enter a member card, sees the total,
// types the amount handed over and gets the change; "确认操作" posts the sale as posted
// and fully paid, prints the receipt, may open the cash drawer and clears the window
// for the next sale under a new number.
#include "core/frames/DocumentWindow.h"
#include "core/frames/QuickEntryTarget.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace db {
class Query;
}
namespace ReceiptPrinting {
struct TemplateReceipt;
}

class TSalesTable : public DocumentWindow, public QuickEntryTarget {
    Q_OBJECT
public:
    TSalesTable();

    QLineEdit* RzEdit1;         // 单号 (read-only)
    QDateEdit* RzDateTimeEdit1; // the sale date, hidden
    QComboBox* FlatEdit3;       // 业务员
    QComboBox* RzComboBox1;     // lookup column: 条码, 商品编号, 助记码
    QLineEdit* RzButtonEdit2;   // code box; its inner button opens the stock picker
    QPushButton* SpeedButton2;  // quick entry, the code box keeps its text
    QLineEdit* FlatEdit1;       // 卡  号: the customer's 客户编号; its hint is the name
    QLabel* LabelJifen;         // the customer's points
    QLineEdit* FlatEdit4;       // 折  扣: a factor as text; hint MinDiscount
    QLineEdit* FlatEdit25;      // 实收总额
    QLineEdit* RzNumericEdit1;  // 付款金额
    QLineEdit* FlatEdit27;      // 应找金额 (read-only)
    QLabel* LabelTotal;         // "共：" total "元"
    QLabel* LabelCount;         // "商品件数：" quantity " 件"
    QLabel* LabelClock;         // current date and time
    QPushButton* SpeedButton1;  // 确认操作
    QPushButton* FlatButton1;   // 清除此单
    DBGridEh* DBGridEh1;        // the lines
    QTimer* Timer1;             // the clock, every 500 ms
    db::Query* ADOQuery1;       // lookups

    // The customer's address and contact, kept for the sale header (set by the
    // customer picker only).
    QString KehuDizhi;
    QString KehuLianxi;
    // The cash-register account: 帐号名称 of the first row of 现金银行表, read at show.
    QString PosZhanghu;

    // The customer's name (the card box's hint).
    QString customerName() const;
    // Fills the customer from the customer picker, applies its discount and refreshes
    // the totals.
    void setCustomer(const QString& code, const QString& name, const QString& address, const QString& contact,
                     const QString& points, const QString& discount);

    void FormClose() override;

    void RzButtonEdit2KeyPressEnter(); // quick entry, then the code box is emptied
    void SpeedButton2Click();          // quick entry, the code box keeps its text
    void RzButtonEdit2ButtonClick();   // the stock picker, searching the typed code
    void FlatEdit1KeyPressEnter();     // card lookup
    void FlatEdit1ButtonClick();       // the customer picker
    void FlatEdit4Exit();              // the discount box
    void DBGridEh1Exit();              // totals, then the per-line discount
    // A key in the grid; true when the window used it.
    bool DBGridEh1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void RzNumericEdit1KeyUp(); // the change
    void FlatEdit25Change();    // the payment follows the total
    void RzComboBox1Exit();     // the lookup column is written back
    void SpeedButton1Click();   // 确认操作
    void FlatButton1Click();    // 清除此单
    void Timer1Timer();

    // The totals: total box, labels, payment and change.
    void RefreshTotals();
    void quickEntry(const QString& column, const QString& code) override;
    // The receipt template's values for the current sale: the payment and change boxes as
    // shown, and the total box as the sale's received total (优惠 and 大写金额 follow it).
    ReceiptPrinting::TemplateReceipt templateReceipt() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void afterPosting() override;
    void resetDocumentFields() override;

private:
    static Design design();
    void runQuickEntry(const QString& code);
    // Appends a line of one piece for the lot at the query's current row.
    void appendLotLine(const db::Query& lot);
    // The printed receipt (raw or through the template); true when it was printed.
    bool printReceipt();
    void openStockPicker(const QString& code);
    void changeQuantity(int row, Currency delta, bool deleteAtZero);
    void applyItemDiscounts();
    QLineEdit* m_selectOnRelease = nullptr; // an amount box a click has just focused
    bool m_refreshing = false;
    bool m_discounting = false;
};
