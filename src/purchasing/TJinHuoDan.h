#pragma once
// "新的进货单": the purchase document entry window. The user picks supplier, receiving
// warehouse, paying account and buyer, enters lines by the pickers or the quick-entry
// box, states the amount paid now and saves ("确定添加"); the save and its optional
// direct posting are PurchasePosting::save.
#include "core/frames/DocumentWindow.h"
#include "core/frames/QuickEntryTarget.h"
#include "platform/NumberBox.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/SupplierBox.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Query;
}

class TJinHuoDan : public DocumentWindow, public QuickEntryTarget {
    Q_OBJECT
public:
    TJinHuoDan();

    // Appends a line of one quantity for the product row of 商品表 at product's
    // current row, with lastPrice as the supplier's last purchase price.
    static void appendProductLine(LineTable& lines, const db::Query& product, const QVariant& lastPrice);
    // The line table's field holding the 商品表 ID of the product a line names, whose code
    // the posting takes at the save (the chooser's lines name it in ID).
    static QString productField();

    QLineEdit* RzEdit1;         // 单号
    QDateEdit* RzDateTimeEdit1; // 下单日期
    SupplierBox* FlatComboBox1; // 商号: the suppliers listed in 商号 order
    QLineEdit* FlatComboBox3;   // 商名 (read-only)
    QComboBox* FlatComboBox2;   // 收货仓库
    QComboBox* FlatComboBox6;   // 付款账户
    NumberBox* DBNumberEditEh1; // 已付金额, three decimals
    NumberBox* RzNumericEdit1;  // 本次总额, three decimals
    DBGridEh* DBGridEh1;        // lines
    QComboBox* RzComboBox1;     // 快速录入 lookup column
    QLineEdit* RzButtonEdit2;   // quick-entry code; its button runs the quick entry as Enter does
    NumberBox* DBNumberEditEh2; // 运输费用
    QComboBox* FlatComboBox5;   // 采购员
    QComboBox* FlatComboBox4;   // 附加说明
    QComboBox* edit1;           // 摘要
    QCheckBox* RzCheckBox1;     // 直接进账
    QCheckBox* RzCheckBox2;     // 已清款
    QPushButton* SpeedButton1;  // 确定添加
    QPushButton* FlatButton1;   // 废弃退出
    QPushButton* FlatButton2;   // 生成订货单
    QToolButton *ToolButton6, *ToolButton2, *ToolButton9, *ToolButton8, *ToolButton3, *ToolButton5, *ToolButton1;
    db::Query* ADOQuery1; // suppliers and lookups

    void RzDateTimeEdit1Exit() { dateBoxLeft(); }
    void ToolButton2Click(); // 清空列表
    void FlatButton1Click(); // 废弃退出
    void ToolButton6Click(); // 新建商品
    void ToolButton9Click(); // 选择商品
    void ToolButton8Click(); // 删除所选; also Ctrl+Delete in the grid
    void RzButtonEdit2ButtonClick();
    void RzComboBox1Exit();
    void FlatComboBox1Change();
    void Timer1Timer();
    void DBNumberEditEh1Change();
    void RzCheckBox1Click();
    void RzCheckBox2Click();
    void SpeedButton1Click();
    void ToolButton3Click(); // 打  印
    void ToolButton5Click(); // 预  览
    void ToolButton1Click(); // 导  出
    void FlatButton2Click(); // 生成订货单

    void quickEntry(const QString& column, const QString& code) override;
    std::optional<QString> reportVariable(const QString& name) const override;

    // A line whose 进货实价 × DanjiaRate exceeds its 销售单价 (drawn in red).
    bool isRedRow(int row) const;
    // The document as the window holds it, for the save.
    PurchasePosting::Document document() const;

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void resetDocumentFields() override;

private:
    // The sum of the lines' 进价小计 (进货实价 × 数量); throws CurrencyOverflow when a
    // line's amount or the sum does not fit.
    Currency lineTotal() const;
    bool m_recalculating = false;
};
