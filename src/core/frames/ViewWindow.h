#pragma once
// The base of the view windows: one saved document, copied from the current header row
// of the list window that owns it and from its saved lines, shown with its header fields
// disabled and its grid read-only. "上  页" / "下  页" move the owning list's cursor one row
// and have the list fill the view again; template printing runs as in the document
// windows, with the view's own number; the grid layout is kept under the window's section.
// A view changes nothing in the database. A window derives from it, builds its own
// components, its tools (addToolbar) and its layout (layOut), and copies its header fields
// (fillHeader).
#include "core/frames/FieldGrid.h"
#include "core/frames/LineTable.h"
#include "core/frames/SavedLines.h"
#include "core/frames/TemplatePrint.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/PostedEdit.h"
#include "platform/Currency.h"
#include "platform/TForm.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class ListWindow;
class LoginState;
namespace db {
class Query;
}

class ViewWindow : public TForm {
    Q_OBJECT
public:
    struct Design {
        QString headerTable; // one of DocumentTables; its lines table holds the lines
        QString gridSection; // section of the grid layout file
        std::vector<LineTable::Field> extraFields;
        std::vector<SavedLines::Column> lineColumns; // each line field and the column it is read from
        SavedLines::Order lineOrder = SavedLines::Order::Written;
        // The template the print tools use (a file name of the login state) and the word the
        // export's proposed file name starts with.
        QString LoginState::*templateFile = nullptr;
        QString exportWord;
    };
    // What a view that edits its posted document tests and says (unlockForEdit, saveEdit).
    struct Editing {
        int right;         // tested by 编  辑
        QString notPosted; // 编  辑 of a document not posted, and the save's refusal of one
        QString notFound;  // the save found no such document
        QString logText;   // the log row of a saved edit, followed by the number
        QString done;      // said once the edit is saved
    };
    explicit ViewWindow(const Design& design, QWidget* parent = nullptr);

    LineTable* MemTableEh1;
    QToolButton* ToolButton1 = nullptr; // 上  页
    QToolButton* ToolButton2 = nullptr; // 下  页

    // The fill, run by the owning list's view operation for its cursor's current row: the
    // line table emptied, the view locked, the header fields copied (fillHeader), then the
    // lines of the document's number, in the order they were written. A view filled while
    // the list had its cursor lent (ListWindow::openDocument) holds that one document and
    // does not step. Throws db::Error.
    void fill(ListWindow& list);
    // The fill, then the view opened; a database error is shown and the view stays as it
    // was shown before. False then.
    bool showFrom(ListWindow& list);

    // "上  页" / "下  页": when the owning list's cursor is not at its first (last) row, it
    // moves one row back (forward) and the list's view operation fills the view again.
    // Nothing at either end, on a closed or empty list, or after a fill through a lent cursor.
    void stepBack();
    void stepForward();
    void ToolButton1Click() { stepBack(); }
    void ToolButton2Click() { stepForward(); }
    // Whether the view can step through its list at all.
    bool steps() const;
    ListWindow* owningList() const;

    // Locked: the header controls the window named disabled and the grid read-only.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    using PrintMode = TemplatePrint::Mode;
    // Loads the template fileName of the data folder afresh, with the lines as "SalesMainDB"
    // and the view's variables; prints, previews or exports it as RTF proposing
    // exportWord + the view's number + ".doc".
    void printTemplate(const QString& fileName, PrintMode mode, const QString& exportWord);
    // The print tools: the design's template and export word.
    void printView(PrintMode mode);
    // The base answers 单号 (the view's number) and the company fields; a window adds its
    // header fields and falls back on this.
    virtual std::optional<QString> reportVariable(const QString& name) const;

    // The show step: the grid layout of the section, then the window's own (showView).
    void FormShow() final;
    // Saves the grid layout; a window that overrides calls this.
    void FormClose() override;

    // The number of the document shown.
    virtual QString documentNumber() const = 0;

    // An amount typed into a box: nullopt, and "金额必须是数字!" (or the overflow message)
    // said, when it is no number; a blank one is 0 when blankIsZero. The amount check of
    // the edits of posted documents and of the balance adjustments (BalanceWindow).
    static std::optional<Currency> amountIn(const QString& text, bool blankIsZero = false);

protected:
    // The view's grid over the line table.
    void bindGrid(DBGridEh* grid);
    // A header control or button that the lock disables.
    void addLockedControl(QWidget* w);
    static LoginState& main();

    // The window's own show step (option lists and the like).
    virtual void showView() {}
    // Copies the header fields of the list's current row into the view.
    virtual void fillHeader(const db::Query& row) = 0;
    // After the fill has loaded the saved lines: what the view shows differently from them.
    virtual void linesLoaded() {}
    // After the lock changed: what the window shows besides the controls (label colours).
    virtual void lockChanged(bool) {}

    // A button of the toolbar: the window's member it is kept in, its design name, its caption
    // and its handler. A tool without a handler is offered disabled: the view shows the
    // document windows' buttons but does not add, delete or undo.
    struct Tool {
        QToolButton** member;
        const char* name;
        const char* caption;
        std::function<void()> click = {};
    };
    // The print tools: "打  印", "预  览" and "导  出", in the members given; each click prints
    // the design's template in its mode (printView), as the window's handler of that name
    // does. A view without exportTo offers no export.
    struct PrintTools {
        QToolButton** print;
        QToolButton** preview;
        QToolButton** exportTo = nullptr;
        std::array<const char*, 3> names = {"ToolButton3", "ToolButton5", "ToolButton9"};
        const char* previewCaption = "预  览";
    };
    // The toolbar the views share: "上  页" and "下  页" (ToolButton1, ToolButton2), a
    // separator, the window's own tools, a separator, the print tools and the tools after
    // them. The layout puts it on top.
    void addToolbar(std::initializer_list<Tool> own, const PrintTools& print, std::initializer_list<Tool> after = {});

    // The layout the views share: the toolbar; the header fields perRow to a row, each a label
    // and its box, then the check boxes after the last field (on a row of their own, ending at
    // the last column, when that row is full); a widget above the grid; the grid; the footer
    // fields in one row; the widgets at the left of the last row and the buttons at its right.
    using Field = FieldGrid::Field;
    struct Layout {
        std::vector<Field> header;
        int perRow = 4;
        bool evenColumns = true; // the boxes' columns share the width evenly
        std::vector<QWidget*> checks;
        QWidget* aboveGrid = nullptr;
        QWidget* grid = nullptr;
        std::vector<Field> footer;
        bool footerStretches = false; // the footer's boxes share the row's width
        std::vector<QWidget*> beforeButtons;
        std::vector<QWidget*> buttons;
    };
    void layOut(const Layout& l);
    // A label of the layout.
    static QWidget* label(const char* text);

    // --- The edit of a posted document ---
    // Fills the option lists of the edit's boxes, each keeping the text it shows: the
    // warehouses (属性设置表 类别 "仓库"), the accounts and the staff names. Errors are shown.
    static void fillOptionLists(QComboBox* warehouses, QComboBox* accounts, QComboBox* staff);
    // The parts of the views that edit their posted document, in the design's names: the
    // number panel FlatPanel2 and the date box FlatPanel1 that open the header; the two
    // flags, shown and never edited (RzCheckBox1, the document posted, captioned posted, and
    // RzCheckBox2 已清款); the buttons 保存修改 (FlatButton2, running save), 关  闭
    // (FlatButton1, closing the view) and the invisible 锁定 (Button1, locking it again).
    void addNumberAndDate(QLabel** number, QDateEdit** date);
    struct EditControls {
        QCheckBox** posted;
        QCheckBox** paidOff;
        QPushButton** save;
        QPushButton** close;
        QPushButton** lock;
    };
    void addEditControls(const char* posted, const EditControls& members, std::function<void()> save);
    // Boxes of this view that show a saved field and take no typing, in the members given with
    // their design names: read-only, or disabled (greyed) where the design shows them so.
    struct ShownBox {
        QLineEdit** member;
        const char* name;
    };
    enum class Shown { ReadOnly, Disabled };
    void addShownBoxes(std::initializer_list<ShownBox> boxes, Shown how = Shown::ReadOnly);
    // A label of the header that is grey while the view is locked (lockChanged).
    static void greyWhileLocked(QLabel* label, bool locked);
    // 编  辑: the right, then a posted document unlocks; false (and said) when refused.
    bool unlockForEdit(const Editing& e, bool posted);
    // 删除行: the current line goes, while the view is being edited.
    void deleteEditedLine();
    // 保存修改, while the view is being edited: build gives the edit as the view holds it
    // (nullopt when it refused, and said so); its account must be one of the accounts; save
    // (PurchaseEdit::save, SaleEdit::save) runs in one transaction and reports its outcome.
    // Saved: the log row in the same transaction, then done said, the view closed and the
    // low-stock count refreshed. Any other outcome rolls back and is said (a missing lot:
    // "商品…的库存批次已不存在，不能修改数量。"). False when nothing was saved.
    template <class Build, class Save> bool saveEdit(const Editing& e, Build build, Save save) {
        if (isLocked())
            return false;
        const auto edit = build();
        if (!edit)
            return false;
        const QString operatorName = loginName();
        return commitEdit(e, edit->number, edit->account, [&](db::Query& q) { return save(q, *edit, operatorName); });
    }

    DBGridEh* m_grid = nullptr;

private:
    static QString loginName();
    bool commitEdit(const Editing& e, const QString& number, const QString& account,
                    const std::function<PostedEdit::Outcome(db::Query&)>& save);
    void step(int by);
    const DocumentTable* m_table;
    QString m_gridSection;
    QString LoginState::*m_templateFile;
    QString m_exportWord;
    QToolBar* m_toolbar = nullptr;
    std::vector<SavedLines::Column> m_lineColumns;
    SavedLines::Order m_lineOrder;
    std::vector<QWidget*> m_lockedControls;
    QPointer<ListWindow> m_list;
    bool m_steps = false;
    bool m_locked = true;
};
