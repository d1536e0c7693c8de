#pragma once
// The staff window "人员资料管理": every row of 员工资料表 in an editable grid, with
// the protections of the reserved first user (ID 1), the password reset, export,
// print preview and the way into the rights window.
#include "platform/TForm.h"

class QLabel;
class QPushButton;
class QStatusBar;
class DBGridEh;
class PrintDBGridEh;
class TableRowSource;

class THumanManger : public TForm {
    Q_OBJECT
public:
    THumanManger();

    QPushButton* ToolButton3;  // 新增
    QPushButton* ToolButton4;  // 保存
    QPushButton* ToolButton5;  // 刷新
    QPushButton* ToolButton6;  // 删除
    QPushButton* ToolButton7;  // 重置密码
    QPushButton* ToolButton8;  // 权限设置
    QPushButton* ToolButton9;  // 导出
    QPushButton* ToolButton10; // 打印预览
    QLabel* Label1;            // 记录总数：
    DBGridEh* DBGridEh1;
    PrintDBGridEh* PrintDBGridEh1;
    QStatusBar* StatusBar1;
    // The rows as the grid edits them: ID, then the grid's columns.
    TableRowSource* Rows;

    void FormShow() override;
    void FormClose() override;
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();

    // Writes the row being edited or added; the grid calls it when the current row
    // moves on. False when the row has no 姓名 or the database refused it.
    bool PostEdit();
    // The grid's row (source index) that is shown as current; -1 when none.
    int currentRow() const;

private:
    void reload();
    bool writeRow(int row);
    int m_pendingRow = -1;
};
