#pragma once
// "报表中心": the fifteen fixed reports in a tree on the left; a click runs the report once
// and shows it read-only in the grid on the right, for print preview and export.
#include "platform/TForm.h"

class DBGridEh;
class PrintDBGridEh;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
namespace db {
class Query;
}

class TBaoBiaoCenter : public TForm {
    Q_OBJECT
public:
    TBaoBiaoCenter();

    QTreeWidget* RzTreeView1; // the branches and their reports
    QStackedWidget* RzPanel1; // the prompt panel or the result panel in front
    QLabel* RzPanel2;         // prompt: "请从左侧选择一项报表名称。"
    QWidget* RzPanel3;        // result: its title and the grid
    QLabel* RzPanel4;         // the result's title (the node's text)
    DBGridEh* DBGridEh1;      // the result
    PrintDBGridEh* PrintDBGridEh1;
    QPushButton* FlatButton1; // 报表目录
    QPushButton* FlatButton2; // 打印预览
    QPushButton* FlatButton3; // 导出到EXCEL
    QPushButton* FlatButton4; // 关  闭
    db::Query* ADOQuery1;     // the report shown

    // Show: the tree expanded, the log row "查看报表中心", the prompt panel in front.
    void FormShow() override;
    void FormClose() override;
    // A click on a node: its report run once (a branch runs none), the result panel in
    // front under the node's text, every column 55 wide and sortable by its title.
    void RzTreeView1Click();
    void FlatButton1Click(); // 报表目录
    void FlatButton2Click(); // 打印预览
    void FlatButton3Click(); // 导出到EXCEL
    void FlatButton4Click(); // 关  闭
};
