#pragma once
// "盘点单": the stocktaking document. The storekeeper picks the lots of a warehouse
// (TSelectProduct2Pandian), types the counted quantity (and the cost) of each line, and
// posts: StocktakingPosting sets every lot whose difference rounds to a whole number
// other than 0 to its counted quantity with a 盘点 ledger row and keeps the count.
#include "core/frames/DocumentWindow.h"
#include "inventory/StocktakingPosting.h"
#include "platform/grid/GridColumn.h"

#include <vector>

class NumberBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class Tpandian_add : public DocumentWindow {
    Q_OBJECT
public:
    Tpandian_add();

    // Appends the lot at the query's current row as a count line, counted as booked.
    static void appendLot(LineTable& lines, const db::Query& lot);

    QLineEdit* RzEdit1;         // 单号
    QDateEdit* RzDateTimeEdit1; // 盘点日期
    QComboBox* FlatComboBox1;   // 盘点仓库
    QComboBox* FlatComboBox2;   // 盘点人员
    QComboBox* FlatComboBox3;   // 盘点范围
    QComboBox* FlatComboBox4;   // 盘点方法
    QComboBox* FlatComboBox5;   // 盘点概况
    NumberBox* DBNumberEditEh1; // 损失总额
    NumberBox* DBNumberEditEh2; // 损失总量, no decimals
    NumberBox* DBNumberEditEh3; // 盘盈总量, no decimals
    NumberBox* DBNumberEditEh4; // 盘盈总额
    QLabel* Label13;            // 操作员
    QCheckBox* RzCheckBox1;     // 自动调整账面库存 (ticked, disabled)
    DBGridEh* DBGridEh1;
    QToolButton *ToolButton9, *ToolButton8, *ToolButton2, *ToolButton3, *ToolButton5, *ToolButton1;
    QPushButton* SpeedButton1; // 确定添加
    QPushButton* FlatButton1;  // 废弃退出

    void RzDateTimeEdit1Exit() { dateBoxLeft(); }
    void ToolButton9Click(); // 选择商品 (also a double click and the ellipsis buttons)
    void ToolButton8Click(); // 删除所选
    void ToolButton2Click(); // 清空列表
    void SpeedButton1Click() { saveDocument(); }
    void FlatButton1Click(); // 废弃退出
    void ToolButton3Click(); // 打  印
    void ToolButton5Click(); // 预  览
    void ToolButton1Click(); // 导  出
    // Leaving the grid: the four totals from the lines.
    void DBGridEh1Exit();

    // The count grid's columns that the view shows as well, in their order and read-only
    // (商品编号 to 进价差, the first with the footer's "合计："), and a hidden read-only
    // column of the lines' further fields.
    static std::vector<GridColumn> countColumns();
    static GridColumn hiddenColumn(const char* field, const char* title, int width);

    // The count as the window holds it, for the posting.
    StocktakingPosting::Count count() const;
    std::optional<QString> reportVariable(const QString& name) const override;

protected:
    bool showDocument() override;
    QWidget* firstField() const override;
    bool checkDocument() override;
    QString postingQuestion() const override;
    void postDocument() override;
    void resetDocumentFields() override;
};
