#pragma once
// The base of the two sale documents, the cash sale TSalesBox and the credit sale
// TSalesTemp: a sale to a named customer of goods from the stock lots of one warehouse.
// It builds what both windows show (number, date, customer box with the customer picker,
// warehouse, salesperson, account, discount, freight, summary, note, quick entry, the
// line grid with its toolbar, "确定添加" and "废弃退出"), fills their option lists on show,
// and does what both do with them: quick entry and the stock-lot picker, the document
// discount, the per-line discounts with the customer's last prices, the totals, the cost
// hint, the template print actions and the sale handed to SalePosting::post.
//
// The customer travels as the customer picker writes it: the name in the customer box,
// its code in the box's hint ("0": none chosen) and its points in the box's tag; address,
// contact and open debt in the hint, help keyword and tag of the label Label5.
#include "core/frames/DocumentWindow.h"
#include "core/frames/QuickEntryTarget.h"
#include "sales/SalePosting.h"

#include <QString>
#include <functional>

class DropDownBox;
class NumberBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;
namespace db {
class Query;
}

class SaleDocumentWindow : public DocumentWindow, public QuickEntryTarget {
    Q_OBJECT
public:
    struct SaleDesign {
        QString caption;     // "全款销售", "欠款销售"
        QString gridSection; // "Dingdan2", "Dingdan3"
        QString gridHint;
        QString windowName;   // the registered name, for closing the other sale windows
        QString mode;         // the pickers' mode: "全款销售", "欠款销售"
        QString totalCaption; // of the total box: "实收总额：", "本次总额："
        bool listPriceShown;  // the "单价" column
    };
    explicit SaleDocumentWindow(const SaleDesign& design);

    QLineEdit* RzEdit1;         // 单    号
    QDateEdit* RzDateTimeEdit1; // 下单日期
    QLabel* Label5;             // "下单日期：", the carrier of address, contact and open debt
    DropDownBox* RzButtonEdit1; // 客户名称; its button "选择客户" opens the customer picker
    QComboBox* FlatComboBox2;   // 发货仓库
    QComboBox* FlatComboBox5;   // 业 务 员
    QComboBox* FlatComboBox6;   // 收款账户
    NumberBox* RzNumericEdit1;  // the sale's total: 实收总额 (cash sale), 本次总额 (credit sale)
    QLineEdit* FlatEdit4;       // 折扣, a factor (0.9 is ten percent off)
    NumberBox* DBNumberEditEh2; // 运费
    QComboBox* edit1;           // 摘要
    QComboBox* FlatComboBox4;   // 附加说明
    QComboBox* RzComboBox1;     // the quick-entry lookup column
    QLineEdit* RzButtonEdit2;   // 快速录入
    QCheckBox* RzCheckBox1;     // 直接过账
    DBGridEh* DBGridEh1;        // the lines
    QToolButton* ToolButton2;   // 清空列表
    QToolButton* ToolButton6;   // 选择商品
    QToolButton* ToolButton8;   // 删除所选
    QToolButton* ToolButton3;   // 打  印
    QToolButton* ToolButton5;   // 预  览
    QToolButton* ToolButton1;   // 导  出
    QToolButton* ToolButton7;   // 销售提示
    QPushButton* SpeedButton1;  // 确定添加
    QPushButton* FlatButton1;   // 废弃退出
    db::Query* ADOQuery1;       // lookups

    // The customer as the window holds it.
    QString customerName() const;
    QString customerCode() const; // the customer box's hint
    void setCustomerCode(const QString& code);
    qint64 customerPoints() const; // the customer box's tag
    QString customerAddress() const;
    QString customerContact() const;
    qint64 customerDebt() const; // Label5's tag

    void RzDateTimeEdit1Exit() { dateBoxLeft(); }
    void ToolButton2Click(); // 清空列表
    void FlatButton1Click(); // 废弃退出: clear, then close
    // 选择商品 (also a double click on the grid and the buttons of its first two columns):
    // the stock-lot picker on this window's lines and warehouse.
    void ToolButton6Click();
    void ToolButton8Click();  // 删除所选, then the totals
    void ToolButton7Click();  // 销售提示: the cost of the lines
    void ToolButton3Click();  // 打  印: totals, then the template printed
    void ToolButton5Click();  // 预  览: totals, then the template previewed
    void ToolButton1Click();  // 导  出: SalesFile exported as RTF
    void SpeedButton1Click(); // 确定添加
    // Quick entry of the code box (Enter or its button), then the document discount.
    void RzButtonEdit2ButtonClick();
    void RzComboBox1Exit();          // the lookup column is written back to the settings row
    void FlatComboBox2Exit();        // the warehouse goes to the stock-lot picker
    void RzButtonEdit1ButtonClick(); // 选择客户
    // The customer box's list is opened.
    virtual void RzButtonEdit1DropDown() = 0;
    // The customer box is left.
    virtual void RzButtonEdit1Exit() {}
    // The document discount (the box is left, changed while not focused, after a quick
    // entry): raised to MinDiscount when below it, then every line without 特价 takes
    // 单价 × discount as its actual price.
    void FlatEdit4Exit();
    // The total box is entered: with ItemZhekou on, every line gets the customer's last
    // price of its product (上次单价), its discount raised to MinDiscount and, when its
    // list price is above 0, the actual price 单价 × its discount.
    void RzNumericEdit1Enter();
    void DBGridEh1Exit();       // totals
    void DBNumberEditEh2Exit(); // totals

    // The totals: the sum of the lines' 实收单价 × 数量 less the freight (its whole part
    // with TruncSaleTotal) into the total box, the sum of 单价 × 数量 as the list total.
    void RefreshTotals();
    // The list total of the last recalculation (应收总额 of the cash sale).
    Currency listTotal() const { return m_listTotal; }

    void quickEntry(const QString& column, const QString& code) override;
    std::optional<QString> reportVariable(const QString& name) const override;

    // The sale the window holds, for SalePosting::post: the fields both windows share.
    SalePosting::Sale sale() const;
    SalePosting::Context context() const;

protected:
    // The layout the windows fill: the toolbar, the header grid (label, box pairs), the
    // grid, a row under the grid and the button row.
    QToolBar* toolbar() const { return m_toolbar; }
    QGridLayout* header() const { return m_header; }
    QHBoxLayout* footer() const { return m_footer; }
    QHBoxLayout* buttons() const { return m_buttons; }
    // Puts a caption and a box into the header grid.
    void put(int row, int column, const QString& caption, QWidget* box);
    // Runs handler when w is left for another control of this window (not for another
    // window, a message box or the control's own list).
    void onLeave(QWidget* w, std::function<void()> handler);
    void onEnter(QWidget* w, std::function<void()> handler);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The show step both windows share, in this order: the 折扣 column by ItemZhekou, the
    // other sale windows closed, the date today, the grid layout restored.
    void showCommon();
    QWidget* firstField() const override;
    // The option lists both windows fill on show (throws db::Error): warehouse, lookup
    // column, accounts, salesperson, summary and note.
    void fillHeaderLists(db::Query& q);
    // The options of 属性设置表 of one kind, in table order.
    static QStringList optionList(db::Query& q, const QString& kind);

    // The checks both windows make before the question: every amount box a number within
    // the range ("金额必须是数字!"), and an account to book on.
    bool checkAmounts(std::initializer_list<const NumberBox*> boxes) const;
    bool checkAccount() const;

    // The template of "打  印" and "预  览".
    virtual QString printFile() const;
    // The totals are shown: total as the sale's total, list as its list total.
    virtual void totalsShown() {}

    void resetDocumentFields() override;

private:
    void runQuickEntry(const QString& code);
    QString m_windowName;
    QString m_mode;
    Currency m_listTotal;
    bool m_refreshing = false;
    bool m_discounting = false;
    QToolBar* m_toolbar;
    QGridLayout* m_header;
    QHBoxLayout* m_footer;
    QHBoxLayout* m_buttons;
    std::vector<std::pair<QWidget*, std::function<void()>>> m_leave, m_enter;
};
