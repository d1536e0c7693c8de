#pragma once
// "调拨单": the transfer document entry window. The user chooses the target warehouse,
// picks stock lots of the other warehouses through TDiaobo_SelectPro (which locks the
// target until the next clearing), edits the quantities to move and posts
// ("确定添加"); the posting is TransferPosting::post.
#include "core/frames/DocumentWindow.h"
#include "inventory/TransferPosting.h"
#include "platform/grid/GridColumn.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TDiaobo_ADD : public DocumentWindow {
    Q_OBJECT
public:
    TDiaobo_ADD();

    QLineEdit* RzEdit1;         // 单   号
    QDateEdit* RzDateTimeEdit1; // 调拨日期
    QLineEdit* FlatEdit1;       // 操 作 员 (disabled)
    QComboBox* FlatComboBox1;   // 调拨原因
    QComboBox* FlatComboBox2;   // 目标仓库
    QLabel* Label6;             // the hint
    QCheckBox* RzCheckBox1;     // 直接生效 (ticked, fixed)
    DBGridEh* DBGridEh1;        // lines
    QPushButton* SpeedButton1;  // 确定添加
    QPushButton* FlatButton1;   // 废弃退出
    QToolButton *ToolButton2, *ToolButton9, *ToolButton8, *ToolButton3, *ToolButton5;

    void RzDateTimeEdit1Exit() { dateBoxLeft(); }
    void ToolButton2Click();  // 清空列表
    void ToolButton9Click();  // 选择商品 (also a double click and the code and name buttons)
    void ToolButton8Click();  // 删除所选
    void ToolButton3Click();  // 打  印
    void ToolButton5Click();  // 预  览
    void SpeedButton1Click(); // 确定添加
    void FlatButton1Click();  // 废弃退出

    // The target warehouse as the window holds it, and whether the picker has locked it.
    QString targetWarehouse() const;
    bool targetLocked() const { return m_locked; }

    std::optional<QString> reportVariable(const QString& name) const override;
    TransferPosting::Transfer transfer() const;

    // The transfer grid's columns, shared with the view (read-only here), and the footer's
    // count of lines under 商品编号, following every change of the lines.
    static std::vector<GridColumn> lineColumns(const char* categoryTitle, const char* movedTitle);
    static void countLines(DBGridEh* grid, LineTable* lines);

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void resetDocumentFields() override;

private:
    void setTargetLocked(bool locked);
    bool m_locked = false;
    QString m_lockedTarget; // the target chosen when the picker locked it
};
