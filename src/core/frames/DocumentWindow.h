#pragma once
// The base of the document entry windows: a header with the reserved document number
// and the date, the line table MemTableEh1 and its grid, number reservation and
// release, line deletion, the grid layout kept under the window's section, the save
// frame behind "确定添加", clearing for the next document and template printing through
// the report engine. A document window derives from it, builds its own components and
// fills the frame's steps with its show step, checks, question, posting and fields.
#include "core/frames/FieldGrid.h"
#include "core/frames/LineTable.h"
#include "core/frames/TemplatePrint.h"
#include "core/ledgers/DocumentNumbers.h"
#include "platform/TForm.h"

#include <QString>
#include <optional>
#include <vector>

class QDateEdit;
class QLayout;
class QLineEdit;
class QToolBar;
class DBGridEh;
class LoginState;
namespace db {
class Query;
}

class DocumentWindow : public TForm {
    Q_OBJECT
public:
    // Besides clearing, number reservation runs on the occasions the window's design names.
    enum Reservation { OnShow = 1, OnActivation = 2, OnDateLeft = 4 };
    struct Design {
        QString headerTable; // one of DocumentTables
        QString gridSection; // section of the grid layout file
        std::vector<LineTable::Field> extraFields;
        int reserveOn = OnShow | OnActivation | OnDateLeft;
        // The low-stock refresh right after the posting, before the completion step (a
        // sale refreshes it as the last step of its posting), instead of after clearing.
        bool refreshWithPosting = false;
        // The document's date is the day it is made on, not the user's choice (the date box is
        // hidden): every reservation dates the number by today, and a save whose number was
        // reserved on an earlier day (the window open across midnight) reserves again.
        bool datedToday = false;
    };
    explicit DocumentWindow(const Design& design, QWidget* parent = nullptr);

    LineTable* MemTableEh1;

    // The show step: the window's own (showDocument), then number reservation when the
    // design reserves on show and the window's step succeeded; the window then starts in
    // its first field (firstField).
    void FormShow() final;
    // Activation: number reservation when the design reserves on activation.
    void FormActivate() override;
    // The date box was left: number reservation when the design reserves there.
    void dateBoxLeft();

    // The save frame ("确定添加"), always in this order: the window's checks
    // (checkDocument; false stops, nothing written); one yes/no question, caption "提示",
    // question icon (postingQuestion; No stops, nothing written); the posting in one
    // transaction (postDocument); the completion step (afterPosting, "操作完成!" unless the
    // window says otherwise); clearing for the next document; the low-stock refresh
    // UpdateKucunTixing. A posting that fails in any way, a database error or another
    // (an amount that cannot be computed; the file still busy at the limit:
    // "数据库正忙，本单未保存，请稍后重试。"), shows its message with nothing written and
    // leaves the lines and the number as they were. A window whose reservation failed holds
    // no number: the save reserves one after the checks and shows it in the number box before
    // the question, and a failure there is its one message (a busy file:
    // "数据库正忙，本单未保存，请稍后重试。"). A window dated today whose number is of an
    // earlier day takes today's number the same way.
    // Once the posting has committed the document counts as saved: a step after it that
    // fails shows its own message ("本单已保存。" and the failure; the next number:
    // "本单已保存，但下一单的单号未能取得：" and the cause) and the other steps still run, the
    // clearing included. True when the document was posted.
    bool saveDocument();
    // Clearing for the next document: number reservation, the line table emptied, then
    // the window's own fields (resetDocumentFields); the window goes back to its first field.
    void clearForNextDocument();

    // Number reservation: replaces this operator's placeholder of the header table by a
    // new one dated by the date box (set to today first in a window dated today); the
    // number goes into the number box. A database error leaves the window without a number
    // and its number box empty; it is shown ("未能取得单号：" and the cause,
    // "数据库正忙，请稍后重试。" for a busy file) unless the reservation before it failed too
    // and said so.
    void reserveNumber();
    // Releases this operator's placeholders of the header table (errors ignored); the number
    // box is emptied.
    void releaseNumber();
    // "删除所选": deletes the current line when there is one; true when one was deleted.
    bool deleteCurrentLine();

    // The number box's and the date box's texts. The number box shows the window's number
    // while it holds one and is empty otherwise (before the first reservation, after a failed
    // one, after the release).
    QString documentNumber() const;
    QString documentDate() const;

    using PrintMode = TemplatePrint::Mode;
    // Loads the template fileName of the data folder afresh, with the line table as
    // "SalesMainDB" and the window's variables, and prints, previews or exports it as
    // RTF proposing exportWord + number + ".doc".
    void printTemplate(const QString& fileName, PrintMode mode, const QString& exportWord);
    // Answers a template variable; the base answers 单号, 日期, 操作员 and the company
    // fields. A window adds its header fields and falls back on this.
    virtual std::optional<QString> reportVariable(const QString& name) const;

    // The quick-entry lookup mode ("条码", "商品编号", "助记码") that the sale and purchase
    // windows share in the settings row 收银台查询方式: read on show (throws db::Error;
    // empty when the row is missing), written back when the mode box is left (errors shown).
    static QString storedLookupMode(db::Query& q);
    static void storeLookupMode(const QString& mode);

    // Release and layout saving; a window that overrides calls this.
    void FormClose() override;

protected:
    // The window's own number box, date box and grid (the design names them per window).
    // Leaving the date box runs dateBoxLeft(). The number box is read-only and out of the
    // Tab order (a click still selects its text).
    void bindHeader(QLineEdit* numberBox, QDateEdit* dateBox, DBGridEh* grid);
    // The entry windows' layout: the toolbar on top, the header, the grid taking the height,
    // the footer when there is one, and a last row of the widgets left at its left and the
    // buttons at its right. Tab follows that order.
    void layOutEntry(QToolBar* toolbar, QLayout* header, QLayout* footer, const std::vector<QWidget*>& left,
                     const std::vector<QWidget*>& buttons);
    // A label of the header or the footer (FieldGrid::put lays them out).
    static QWidget* label(const char* text);
    // Restores the grid layout of the window's section (the show step).
    void restoreGridLayout();
    // Hands the text of a cell editor still open in the window's grids on to its line, as
    // Enter does (DBGridEh::commitPendingEdits); false when the line table refused it and said
    // why, the cell staying open with it. The frame's steps on the lines (the save, clearing,
    // deletion, printing) start so, as every button and shortcut of the window does through
    // OpenCellGuard.
    bool commitLineEditor();
    static LoginState& main();

    // The window's own show step (layout, option lists, operator, date); false when it
    // failed and said so: no number is reserved then.
    virtual bool showDocument() = 0;
    // Where the window starts after its show step: the field a user types into first (the
    // quick-entry code box where there is one, so that a first scanned code is not lost).
    virtual QWidget* firstField() const = 0;
    // The save frame's steps.
    virtual bool checkDocument() = 0;
    virtual QString postingQuestion() const = 0;
    // Posts in one transaction; throws on failure (db::Error or any other std::exception).
    virtual void postDocument() = 0;
    virtual void afterPosting();
    // The window's own fields at clearing (the number and the lines are the base's).
    virtual void resetDocumentFields() {}
    DanhaoRequest danhaoRequest() const;
    // Whether the window holds a number of its own; one that holds none gets one from the
    // save after its checks.
    bool holdsNumber() const { return m_numberHeld; }

    const DocumentTable* m_table;
    QString m_gridSection;
    int m_reserveOn;
    bool m_refreshWithPosting;
    bool m_datedToday;
    QLineEdit* m_numberBox = nullptr;
    QDateEdit* m_dateBox = nullptr;
    DBGridEh* m_grid = nullptr;

private:
    // Why a number is reserved, which decides what a failure says: the window's own occasions
    // (show, activation, the date, clearing), the next document after a save, or a save
    // whose window holds none. True when the number box holds a new placeholder's number.
    enum class Occasion { Window, NextDocument, Save };
    bool reserve(Occasion occasion);
    // The window holds number (none when empty) and its number box shows it; the frame writes
    // neither anywhere else.
    void holdNumber(const QString& number);
    // Clearing; afterSave: a document was just saved, and a failed reservation says so.
    void clearForNext(bool afterSave);
    bool m_numberHeld = false;        // the number box holds this window's placeholder
    bool m_reservationFailed = false; // the last reservation failed and was shown
};
