#pragma once
// "新的收支单": the income and expense voucher entry. The user states class, unit, user,
// account, summary and note, enters item lines with an income and an expense each, and
// saves ("确定添加"): Vouchers::save fills the operator's placeholder under the number the
// (editable) number box shows and, for a valid voucher, books the totals at once.
#include "core/frames/DocumentWindow.h"
#include "money/Vouchers.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class TAdd_shouzhi : public DocumentWindow {
    Q_OBJECT
public:
    TAdd_shouzhi();

    QLineEdit* RzEdit1;         // 单    号
    QDateEdit* RzDateTimeEdit1; // 日    期
    QComboBox* FlatComboBox1;   // 收支类别
    QComboBox* FlatComboBox2;   // 收支单位
    QComboBox* FlatComboBox3;   // 使 用 人
    QComboBox* FlatComboBox4;   // 操作账户 (pick only)
    QComboBox* edit1;           // 摘    要
    QComboBox* FlatComboBox5;   // 附加说明
    QLabel* Label9;             // 操作员
    QCheckBox* RzCheckBox1;     // 有效收支单
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton1, *ToolButton8, *ToolButton2, *ToolButton3, *ToolButton5, *ToolButton9;
    QPushButton* SpeedButton1; // 确定添加
    QPushButton* FlatButton1;  // 废弃退出

    void ToolButton1Click();  // 增加一行
    void ToolButton8Click();  // 删除所选
    void ToolButton2Click();  // 清空列表
    void SpeedButton1Click(); // 确定添加
    void FlatButton1Click();  // 废弃退出
    void ToolButton3Click();  // 打  印
    void ToolButton5Click();  // 预   览
    void ToolButton9Click();  // 导  出
    void edit1DblClick();     // the option-list editor on 收支摘要

    // The header fields as the window holds them (no lines).
    Vouchers::Voucher header() const;
    // The voucher as the window holds it; nullopt when an amount of a line is empty.
    std::optional<Vouchers::Voucher> voucher() const;
    std::optional<QString> reportVariable(const QString& name) const override;
    void FormClose() override;

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
};
