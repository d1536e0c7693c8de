#pragma once
// The base of the list windows: one table's rows in a read-only grid over a shared
// cursor (ADOQuery1) that other windows position, with the toolbar (返回, 首条, 末条, 刷新,
// 查询, 保存, 新增, 还原, 删除, 打印, 预览, 导出), the data-range buttons, the fuzzy search,
// the record count, sum footers, grid print and export, and the grid layout kept under
// the window's section. A window describes itself in a Design and overrides the hooks
// it needs (initial load, deletion, row colours, view operation); its own buttons go
// into the bottom panel with addButton(). Every operation that writes runs through the
// operation frame (runOperation), and every window that shows one listed document does
// so through openDocument().
#include "core/frames/NewRecordTarget.h"
#include "platform/TForm.h"
#include "platform/grid/GridColumn.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class DBGridEh;
class FlowLayout;
class PrintDBGridEh;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class LoginState;
class QWidget;
namespace db {
class Query;
}

class ListWindow : public TForm, public NewRecordTarget {
    Q_OBJECT
public:
    // The rows a data-range button loads.
    enum class Range {
        Recent, // "最近数据": the 50 newest by key (descending), and the rows that tie with the 50th
        Month,  // "本月数据": 时间 later than the first of this month at midnight; ordered by key when given
        All,    // "所有数据": every row, ordered by key when given
    };
    struct LoadButton {
        QString name;    // component name ("FlatButton6")
        QString caption; // "最近数据"
        Range range = Range::All;
        QString key;             // order key column (Recent: required); empty: no order
        bool descending = false; // All and Month: order direction
    };
    // Standard operations a window lacks: their toolbar buttons are disabled.
    enum Lack : unsigned {
        LacksNone = 0,
        LacksNew = 1u << 0,
        LacksDelete = 1u << 1,
        LacksSearch = 1u << 2, // the toolbar's condition search
        LacksPrint = 1u << 3,  // 打印 and 预览
        LacksExport = 1u << 4,
    };
    enum class Deletion {
        Plain,     // the current row only
        WithLines, // and the rows of dependentTables whose dependentKey is the row's key
        Custom,    // deleteCurrent() is the window's own
    };
    struct Design {
        QString table;                   // the list's table, also the condition search's TableName
        QString title;                   // caption, title label (Label4) and proposed export file name
        QString printTitle;              // page header of 预览 ("进 货 单 明 细 表")
        QString layoutSection;           // section of the grid layout file ("Jinhuodan1")
        std::vector<GridColumn> columns; // design order; footers as GridColumn::footer
        std::vector<LoadButton> loads;   // in the order they stand under the grid
        int initialLoad = 0;             // index into loads run by the show step; -1: initialLoad() hook only
        QStringList searchColumns;       // up to six fuzzy-search columns; the first is required
        QString searchBoxName = QStringLiteral("FlatComboBox4");
        QString searchButtonName = QStringLiteral("FlatButton8");
        QString hint;        // status panel 1 (empty: none)
        QString openLogText; // logged by the show step (empty: none)
        // A header table's completion column: only rows where it is not NULL are listed
        // and acted on (placeholders stay out of sight). Empty: every row counts.
        QString completionColumn;
        QString keyColumn;                         // the row's key: deletion and log texts ("单号", "编号")
        QString idColumn = QStringLiteral("编号"); // the table's own row key, by which a row is deleted
        // Standard delete.
        Deletion deletion = Deletion::Plain;
        int deleteRight = 0; // rights position tested first; 0: none
        QString deleteQuestion = QStringLiteral("真的要删除这条记录吗?");
        bool deleteQuestionNamesKey = false; // the question is followed by the row's key value
        QString deleteLogText;               // followed by the row's key value
        QStringList dependentTables;         // Deletion::WithLines
        QString dependentKey;                // their column holding the key; keyColumn when empty
        // The row itself goes through this removal (the row's idColumn value given) instead
        // of a plain DELETE: a ledger's rows are removed by the ledger (core/ledgers).
        std::function<void(db::Query& q, const QVariant& id)> removeRow;
        // "新增": the main window's command that opens the entry window (its right and gate
        // apply), or else newWindow, the entry window shown as it stands with no right or gate
        // tested; both empty: disabled and without action unless ToolButton3Click is overridden.
        QString newCommand;
        QString newWindow;
        unsigned lacks = LacksNone;
        bool fitWidthOnly = false; // 预览 fits the width without stretching rows
    };

    explicit ListWindow(const Design& design, QWidget* parent = nullptr);
    ~ListWindow() override;

    const Design& listDesign() const { return m_design; }

    // Components of the design.
    QLabel* Label4; // title
    QToolBar* ToolBar1;
    QToolButton *ToolButton10, *ToolButton1, *ToolButton2, *ToolButton14, *ToolButton13, *ToolButton6, *ToolButton3,
        *ToolButton12, *ToolButton5, *ToolButton7, *ToolButton8, *ToolButton16;
    DBGridEh* DBGrideh1;
    PrintDBGridEh* PrintDBGridEh1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;     // "记录总数：" n
    QLabel* StatusPanel1;     // the hint
    QPushButton* FlatButton4; // "关  闭(&C)"
    db::Query* ADOQuery1;     // the list's cursor, shared with other windows
    db::Query* ADOQuery2;     // the window's own lookups

    QComboBox* searchBox() const { return m_searchBox; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* loadButton(int i) const { return m_loadButtons[size_t(i)]; }
    int loadButtonCount() const { return int(m_loadButtons.size()); }

    // Show step: connection for both queries, the opening log row, the initial load, the
    // grid layout. Close step: queries closed, layout saved.
    void FormShow() override;
    void FormClose() override;

    // Toolbar.
    void ToolButton10Click();         // 返回 (and 关  闭)
    void ToolButton1Click();          // 首条
    void ToolButton2Click();          // 末条
    void ToolButton14Click();         // 刷新: reopens the statement in force
    void ToolButton13Click();         // 查询: the condition search on this list
    void ToolButton6Click();          // 保存 (the grid is read-only: nothing to post)
    void ToolButton3Click() override; // 新增: the entry window of the design
    void ToolButton12Click();         // 还原 (nothing pending)
    void ToolButton5Click();          // 删除: deleteCurrent()
    void ToolButton7Click();          // 打印
    void ToolButton8Click();          // 预览
    void ToolButton16Click();         // 导出

    // Loads the rows of the design's load button i.
    void load(int i);
    // The load of a range, key and direction as a button would run it.
    void loadRange(Range range, const QString& key, bool descending = false);
    // Fuzzy search of the box's text over the design's columns (button and Enter).
    void fuzzySearch();
    // Runs statement with its bound values on the list's cursor, keeping only filled rows.
    void loadStatement(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {});

    // The current row when there is one that is not a placeholder.
    bool hasCurrentRow() const;
    QString currentKey() const;
    // The count the status bar shows.
    int recordCount() const;
    // Rewrites status panel 0 from the cursor.
    void updateStatus();

    // Standard delete through the operation frame: right, question, then the log row,
    // the dependent rows and the row itself in one transaction, and the reload keeping
    // the row's place. A custom deletion overrides.
    virtual void deleteCurrent();
    // The view operation (grid double click); none by default. It shows the document of
    // the cursor's current row.
    virtual void viewCurrent() {}

    // --- The operation frame ---
    // What follows the commit on the list itself.
    enum class Reload {
        None,    // the rows stay as they are
        Refresh, // the statement in force is reopened (刷新)
        KeepRow, // reopened, standing where the current row stood (reloadKeepingRow)
    };
    // One operation of a list window, in the order the frame runs its steps. Only write
    // is required; a hook left empty is a step the operation does not have.
    struct Operation {
        // 1. The right at this position of LoginQuanxian; refused: "您没有权限!". 0: none.
        int right = 0;
        // 2. The questions, and checks that stop with their own message; false stops.
        std::function<bool()> ask;
        // 3. What the writes work on, read after the questions (the listed rows, checks over
        //    them): a long operation reads it inside its progress dialog, whose steps it tells,
        //    so that the dialog follows the answer at once. Reads only, no prompt: false stops,
        //    and refusal, when set, is shown once the dialog has ended.
        std::function<bool(QString& refusal)> prepare;
        // 4. The automatic backup "自动备份.mdb", then "已备份数据库,确定后开始操作。". A failed
        //    backup shows backupFailed and stops. Empty backupFailed: no backup; backupWanted,
        //    when given, decides after the questions whether this run backs up.
        QString backupFailed;
        std::function<bool()> backupWanted;
        // Disabled from the end of the questions until the operation's last message.
        QWidget* busy = nullptr;
        // The hourglass while the preparation, the backup and the writes run.
        bool waitCursor = false;
        // A long operation: the name its progress dialog shows while the preparation, the
        // backup and the writes run, whose steps they tell (Progress::step). Empty: no
        // dialog but the backup's own.
        QString progress;
        // 5. The writes, on a query of the list's connection inside one transaction.
        //    Returning false rolls everything back and stops; refusal, when the hook set
        //    it, is shown once the transaction has ended. Run again from the start while
        //    another program holds the file (db::Transaction::run): they change nothing
        //    outside the database.
        std::function<bool(db::Query& q, QString& refusal)> write;
        // 6. The operation-log row, written in the same transaction after the writes;
        //    an empty text writes none.
        std::function<QString()> log;
        // 7. After the commit: the reload, then committed, then the closing message.
        Reload reload = Reload::None;
        std::function<void()> committed;
        QString done;
        // The main window's low-stock count is refreshed at the very end.
        bool remindStock = false;
        // After the writes failed (rolled back) and the failure has been shown.
        std::function<void()> failed;
    };
    // Runs op. True when its writes were committed. A failure of any kind (a database
    // error, an amount's arithmetic) is shown as a message and leaves nothing written;
    // no prompt is ever shown while the transaction is open.
    bool runOperation(const Operation& op);
    // Reopens the statement in force and stands on the row at the current row's position,
    // or on the last row when the list got shorter.
    void reloadKeepingRow();
    // The field's value in every row the list holds, in the order the grid shows them
    // (rows not read in yet are read), as the running operation's step text, counted in
    // unit. Empty when the list is closed or lacks the field.
    std::vector<QVariant> listedValues(const QString& field, const QString& text, const QString& unit) const;

    // --- Opening one listed document ---
    // Shows the document whose key (the design's keyColumn) is number through this list's
    // view operation: the cursor is lent, set on that one row of the list's table,
    // viewCurrent() runs, and the cursor gets its own statement, bound values, title sort
    // and row back, so a list the user has open keeps showing what it showed (a closed one
    // stays closed).
    // A number no filled row bears shows the view on an empty cursor. Errors are shown;
    // false when the view could not run.
    bool openDocument(const QString& number);
    // The same through the list window registered under window; false when no list window
    // is registered under that name.
    static bool openDocument(const QString& window, const QString& number);
    // The list window registered under window, when it is open, shows new rows at once (its
    // "刷新"); a hidden one loads afresh when it opens.
    static void refreshIfOpen(const QString& window);
    // True while openDocument has the cursor lent to the view operation: a view filled then
    // holds a copy of that one row and has no list rows to step through.
    bool cursorLent() const { return m_lent; }

protected:
    // Fills the view window registered under window (a ViewWindow) from the current row and
    // shows it, on every call, also while it is open; nothing without a current row.
    void showInView(const QString& window);
    // Adds a button named name to the bottom panel, running handler.
    QPushButton* addButton(const char* name, const QString& caption, std::function<void()> handler);
    // The show step's load; runs the design's initial load button by default.
    virtual void initialLoad();
    // Background of a loaded row (source row index of ADOQuery1); none by default.
    virtual std::optional<QColor> rowColor(int row) const;
    static LoginState& main();

private:
    void buildLayout();
    void keepFilled();
    QString filledCondition() const;
    Design m_design;
    FlowLayout* m_bottom = nullptr;
    QComboBox* m_searchBox = nullptr;
    QPushButton* m_searchButton = nullptr;
    std::vector<QPushButton*> m_loadButtons;
    bool m_filtering = false;
    bool m_lent = false;
};
