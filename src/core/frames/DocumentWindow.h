#pragma once
// The base of the document entry windows: a header with the reserved document number
// and the date, the line table MemTableEh1 and its grid, number reservation and
// release, line deletion, the grid layout kept under the window's section, the
// posting question and template printing through the report engine. A document
// window derives from it, builds its own components and adds its checks and posting.
#include "core/frames/DocumentNumbers.h"
#include "core/frames/LineTable.h"
#include "platform/TForm.h"

#include <QString>
#include <optional>

class QDateEdit;
class QLineEdit;
class DBGridEh;
class LoginState;
namespace db {
class Query;
}

class DocumentWindow : public TForm {
    Q_OBJECT
public:
    struct Design {
        QString headerTable; // one of DocumentTables
        QString gridSection; // section of the grid layout file
        std::vector<LineTable::Field> extraFields;
    };
    explicit DocumentWindow(const Design& design, QWidget* parent = nullptr);

    LineTable* MemTableEh1;

    // Number reservation: replaces this operator's placeholder of the header table by a
    // new one dated by the date box; the number goes into the number box. A database
    // error is shown and leaves the number box as it was.
    void reserveNumber();
    // Releases this operator's placeholders of the header table (errors ignored).
    void releaseNumber();
    // "删除所选": deletes the current line when there is one; true when one was deleted.
    bool deleteCurrentLine();

    // The number box's and the date box's texts.
    QString documentNumber() const;
    QString documentDate() const;

    enum class PrintMode { Print, Preview, Export };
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
    void bindHeader(QLineEdit* numberBox, QDateEdit* dateBox, DBGridEh* grid);
    // Restores the grid layout of the window's section (the show step).
    void restoreGridLayout();
    // The posting frame's question (caption "提示", question icon).
    static bool askPosting(const QString& text);
    static LoginState& main();
    DanhaoRequest danhaoRequest() const;

    const DocumentTable* m_table;
    QString m_gridSection;
    QLineEdit* m_numberBox = nullptr;
    QDateEdit* m_dateBox = nullptr;
    DBGridEh* m_grid = nullptr;
};
