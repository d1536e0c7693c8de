#pragma once
// The base of the two return entry windows ("采购退货单", "销售退货单"): a document window
// whose lines come from the stock-lot picker or the quick-entry box, whose amount (the
// refund) follows the lines and may be typed over, and whose "确定添加" asks
// "退款金额为：…，确认无误吗?" (or "不进行退款操作，确认无误吗?"), backs the database up when
// the returned document is to be deleted as well, and posts through the side's posting.
// The base holds the components both sides have, under their design names, and the
// handlers they share; a side builds its own header fields, names the boxes that play the
// shared parts (warehouses, account, staff, operator) and writes its checks, its posting
// and its report variables.
#include "core/LoginState.h"
#include "core/frames/DocumentWindow.h"

#include <QSize>
#include <vector>

class NumberBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QToolBar;
class QToolButton;
namespace ReturnPosting {
struct Design;
}

class ReturnEntryWindow : public DocumentWindow {
    Q_OBJECT
public:
    struct Design {
        DocumentWindow::Design document;
        QString objectName, caption;
        QSize size;
        const ReturnPosting::Design* posting = nullptr; // the returned document's deletion test
        QString pickerMode;                             // the LotLineMapping mode of the lines
        QString refundCaption;                          // RzCheckBox2, ticked at start
        QString deleteCaption;                          // RzCheckBox1
        QString noPickWarehouse;                        // said when the picker has no warehouse
        int deleteRight = 0;                            // deleting the returned document as well
        QString backupFailed;                           // the deletion's backup failed
        QString done;                                   // the closing message of a posting
        QString LoginState::*templateFile = nullptr;    // the template setting
        QString exportWord;                             // followed by the number and ".doc"
        bool trimsCode = false;                         // the quick-entry code is trimmed
    };
    explicit ReturnEntryWindow(const Design& design);

    QLineEdit* RzEdit1;         // 单    号
    QDateEdit* RzDateTimeEdit1; // 退货日期
    NumberBox* RzNumericEdit1;  // 金    额: the refund
    QComboBox* RzComboBox1;     // 快速录入 lookup column
    QLineEdit* RzButtonEdit2;   // quick-entry code
    QComboBox* edit1;           // 摘    要
    QComboBox* FlatComboBox4;   // 附加说明
    QCheckBox* RzCheckBox1;     // delete the returned document as well
    QCheckBox* RzCheckBox2;     // refund
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5, *ToolButton1;
    QPushButton* SpeedButton1; // 确定添加
    QPushButton* FlatButton1;  // 废弃退出
    db::Query* ADOQuery1;      // lookups

    void ToolButton2Click();         // 清空列表: a new number, no lines, the side's fields reset
    void FlatButton1Click();         // 废弃退出: 清空列表, then close
    void ToolButton6Click();         // 选择商品: the stock-lot picker on the picker's warehouse
    void ToolButton8Click();         // 删除商品, and the amount again
    void ToolButton3Click();         // 打  印
    void ToolButton5Click();         // 预  览
    void ToolButton1Click();         // 导  出
    void SpeedButton1Click();        // 确定添加
    void RzButtonEdit2ButtonClick(); // quick entry: the oldest lot of the code in the lookup warehouse
    void RzComboBox1Exit();          // the lookup column back to the settings row
    // The amount box := the side's proposed amount (its overflow said, the box emptied).
    void recalculateAmount();

protected:
    // The side's boxes that play the shared parts.
    struct Roles {
        QComboBox* pickWarehouse;           // the picker's warehouse
        QComboBox* lookupWarehouse;         // the quick entry's warehouse
        std::vector<QComboBox*> warehouses; // filled with the option list 仓库 on show
        QComboBox* account;                 // filled with the accounts
        QComboBox* staff;                   // filled with the staff, LoginName chosen
        QLabel* operatorLabel;              // LoginName
    };
    void bindRoles(const Roles& roles);
    // The window's layout: the toolbar, the side's header, the grid, its footer, then the
    // check boxes in the order given and the two buttons at the right.
    void layOut(QLayout* header, QLayout* footer, const std::vector<QWidget*>& checks);
    QToolBar* toolBar() const { return m_toolbar; }

    // The show step: the side's own first (showReturn), the grid layout, the operator, the
    // date today, the lookup column, the warehouses, staff and accounts, and the option
    // lists 退货单摘要 and 退货单附加说明 (each box showing its first value).
    bool showDocument() override;
    // A scanned or typed code goes into the code box from the first key.
    QWidget* firstField() const override;
    virtual void showReturn(db::Query& q) { Q_UNUSED(q); }
    // The stored lookup column chosen; one the box lacks leaves it as it was.
    virtual void setLookupMode(const QString& mode);
    // What the side adds to a quick entry's new line, row, from the lot q stands on.
    virtual void quickEntryLine(int row, const db::Query& q) = 0;
    // The amount the lines propose; throws CurrencyOverflow.
    virtual Currency proposedAmount() = 0;
    // The returned document's number as typed, and the return's party code.
    virtual QString returnedNumber() const = 0;
    virtual QString partyCode() const = 0;

    // Save frame pieces for the side's checks: the question when there are no lines (No:
    // false); the right and the test of deleting the returned document as well (false, and
    // said, when refused).
    bool acceptEmptyLines();
    bool deletionAllowed();
    QString postingQuestion() const override;
    // The backup when the returned document goes as well, then the side's posting.
    void postDocument() override;
    virtual void postReturn() = 0;
    void afterPosting() override;
    // The amount box emptied to 0; a side that overrides calls this.
    void resetDocumentFields() override;

    const Design& returnDesign() const { return m_design; }

private:
    void printAs(PrintMode mode);
    Design m_design;
    Roles m_roles{};
    QToolBar* m_toolbar;
    bool m_recalculating = false;
};
