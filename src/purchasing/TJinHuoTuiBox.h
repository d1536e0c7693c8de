#pragma once
// "采购退货单": the purchase return entry window. The user picks the supplier, the return
// warehouse and the account, enters the returned lots by the stock-lot picker or the
// quick-entry box, names the purchase document they came with and posts at once
// ("确定添加": PurchaseReturnPosting::post). The purchase view's "退  货" fills the window
// from one purchase document (startFromPurchase).
#include "core/frames/DocumentWindow.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "purchasing/PurchaseReturnStart.h"

class NumberBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Query;
}

class TJinHuoTuiBox : public DocumentWindow, public PurchaseReturnStart {
    Q_OBJECT
public:
    TJinHuoTuiBox();

    QLineEdit* RzEdit1;             // 单    号
    QDateEdit* RzDateTimeEdit1;     // 退货日期
    QComboBox* DBLookupComboboxEh1; // 商    号; each entry's data is its 商名
    QLineEdit* FlatDBEdit1;         // 商    名 (read-only)
    QComboBox* FlatComboBox5;       // 退货仓库
    QComboBox* FlatComboBox1;       // 操作账户
    QComboBox* FlatComboBox3;       // 采 购 员
    QComboBox* FlatComboBox6;       // 进货单号
    QPushButton* SpeedButton2;      // opens the purchase document of 进货单号
    NumberBox* DBNumberEditEh1;     // 运输费用
    NumberBox* RzNumericEdit1;      // 金    额: the refund
    QComboBox* edit1;               // 摘    要
    QComboBox* FlatComboBox4;       // 附加说明
    QComboBox* RzComboBox1;         // 快速录入 lookup column
    QLineEdit* RzButtonEdit2;       // quick-entry code
    QLabel* Label2;                 // 操作员
    QCheckBox* RzCheckBox2;         // 供应商退款
    QCheckBox* RzCheckBox1;         // 删除整个进货单
    DBGridEh* DBGridEh1;            // lines
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5, *ToolButton1;
    QComboBox* ComboBox1;      // 标准样式 (no effect)
    QPushButton* SpeedButton1; // 确定添加
    QPushButton* FlatButton1;  // 废弃退出
    db::Query* ADOQuery1;      // lookups

    void RzDateTimeEdit1Exit() { dateBoxLeft(); }
    void ToolButton2Click();         // 清空列表: a new number, no lines, amount and freight 0
    void ToolButton6Click();         // 选择商品 (also a double click on the grid)
    void ToolButton8Click();         // 删除商品
    void ToolButton3Click();         // 打  印
    void ToolButton5Click();         // 预  览
    void ToolButton1Click();         // 导  出
    void SpeedButton1Click();        // 确定添加
    void FlatButton1Click();         // 废弃退出
    void SpeedButton2Click();        // the purchase document named in 进货单号
    void RzButtonEdit2ButtonClick(); // quick entry (also Enter in the code box)
    void RzComboBox1Exit();
    void DBLookupComboboxEh1Change();
    // The amount: every line's 进价 × 数量, less the freight.
    void RecalculateAmount();

    void startFromPurchase(const PurchaseReturnSource& source) override;
    std::optional<QString> reportVariable(const QString& name) const override;

    // The return as the window holds it, for the posting.
    PurchaseReturnPosting::Return document() const;

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void afterPosting() override;
    void resetDocumentFields() override;

private:
    void printAs(PrintMode mode);
    bool m_recalculating = false;
};
