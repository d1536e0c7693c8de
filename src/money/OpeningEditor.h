#pragma once
// The design the five opening-balance table editors share (suppliers, stock, products,
// customers, fixed assets): one table edited row by row in a grid that a spreadsheet can
// be pasted into, with "新增", "删除", "清空", "保存", "刷新", the window's own button and
// the box that copies the last row into a new one. Each editor gives its table, columns
// and texts (Design) and its new-row defaults and fill-in.
#include "platform/TForm.h"
#include "platform/grid/GridColumn.h"

#include <QStringList>
#include <vector>

class DBGridEh;
class EditableTable;
class GridEditing;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class LoginState;
namespace db {
class Error;
class Query;
} // namespace db

class OpeningEditor : public TForm {
    Q_OBJECT
public:
    struct Column {
        const char* field;
        int width;
        bool required = false; // shown on light blue, must not be blank when a row is saved
        GridColumn::Editor editor = {};
    };
    struct Design {
        const char* objectName;
        const char* caption;
        const char* table;
        std::vector<Column> columns;   // the grid's columns, in order
        QStringList hiddenFields;      // further columns the fill-in writes
        QStringList unique;            // codes no two rows may share
        const char* totalField;        // footer "合计："; null: none
        const char* sumField;          // footer sum; null: none
        const char* countText;         // "记录总数：" or "记录数："
        bool countOnToolbar;           // else in the status bar
        const char* clearQuestion;     // "清空"
        bool resetCounter;             // "清空" restarts the ID counter
        const char* ownButton;         // null: none
        QStringList copyColumns;       // copied into a new row with the copy box ticked
        QStringList copyZeroWhenEmpty; // of those, copied as 0 when empty
        QStringList tips;              // the lines under the grid
        const char* gridHint;          // the grid's hint, also the refusal of a blank required cell
        const char* statusText;        // null: none
    };

    explicit OpeningEditor(const Design& design);

    EditableTable* ADOQuery1; // the table's rows
    DBGridEh* DBGridEh1;
    GridEditing* Editing;
    QToolButton* ToolButton1; // 新增
    QToolButton* ToolButton2; // 删除
    QToolButton* ToolButton3; // 清空
    QToolButton* ToolButton4; // 保存
    QToolButton* ToolButton5; // 刷新
    QToolButton* ToolButton6; // the window's own button; null when it has none
    QCheckBox* CheckBox1;     // 新增时自动复制最后一行数据到新增的行
    QLabel* RecordCount;      // 记录总数： / 记录数：
    QLabel* Tips;
    QStatusBar* StatusBar1;
    QMenu* PopupMenu1;
    QAction* N1; // 复制数据(&C)
    QAction* N2; // 粘贴数据(&V)
    QAction* N3; // 查找(&F)
    QAction* N4; // 取消.

    // Opens every row of the table (the columns are checked against the schema first).
    void FormShow() override;
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    virtual void ToolButton6Click() {}
    void N1Click();
    void N2Click();
    void N3Click();
    // The closing steps: the row being edited is saved first. False keeps the window open.
    bool FormCloseQuery() override;

    // The grid column of a field; -1 when none.
    int columnOf(const QString& field) const;

protected:
    static LoginState& main();
    static db::Query& scratch(); // the main window's TEMPADO
    // After the rows are opened at show.
    virtual void afterOpen() {}
    // The defaults of a new row (before the copy box's columns).
    virtual void newRowDefaults(int row) = 0;
    // The fill-in before a row is saved; may throw db::Error.
    virtual void fillIn(int row) = 0;
    // Fills a blank column of row with value.
    void fillBlank(int row, const QString& field, const QVariant& value);

    QToolBar* ToolBar1;

private:
    void updateCount();
    Design m_design;
};
