#pragma once
// The clearing-data window "清空部分数据": empties the chosen groups of tables after a
// backup, in one transaction, and then ends the program.
#include "platform/TForm.h"

#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TClearHistory : public TForm {
    Q_OBJECT
public:
    TClearHistory();

    QLabel* TitlePanel;            // " 请选中要清空的项目"
    QGroupBox* RzCheckGroup1;      // 请选择
    std::vector<QCheckBox*> Items; // the 32 items of the check group, in order
    QCheckBox* RzCheckBox1;        // 全选
    QCheckBox* RzCheckBox6;        // 设置为期初建账未完成状态。
    QPushButton* FlatButton89;     //  开 始 清 空

    // Ends the program after a clear: closes the main window. Tests replace it.
    std::function<void()> EndProgram;

    void RzCheckBox1Click();
    void FlatButton89Click();

    // The tables an item empties, in order; empty for the two items with a statement
    // of their own (员工资料, 所有客户积分清零).
    static QStringList tablesOf(int item);
    static QStringList itemCaptions();
};
