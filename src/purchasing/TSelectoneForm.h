#pragma once
// "该编码存在多种，请选择一种商品": the chooser a quick-entry box opens when a typed code
// matches several lots (or, for a new purchase document, several products). It lists
// the rows of the caller's lookup (Lookup: column, code, warehouse);
// Enter or a double click writes the current row as a line of TargetList (the same
// row again raises that line's quantity by one) and closes; releasing Esc closes it
// without a choice.
#include "core/frames/CodeLookup.h"
#include "core/frames/LineTable.h"
#include "core/frames/PickerForm.h"

#include <QPointer>
#include <QString>

class DBGridEh;
namespace db {
class Query;
}

class TSelectoneForm : public PickerForm {
    Q_OBJECT
public:
    TSelectoneForm();

    CodeLookup Lookup;              // the caller's lookup
    QPointer<LineTable> TargetList; // the caller's MemTableEh1
    QString Mode;                   // "收银台", "全款销售", "欠款销售" or "新进货单"
    QPointer<TForm> CallerForm;     // the calling window

    DBGridEh* DBGridEh1;
    db::Query* ADOQuery1; // the rows of Lookup

    void DBGridEh1DblClick(); // also Enter on the grid

protected:
    void loadList() override;
    void chooseClicked() override { DBGridEh1DblClick(); }
};
