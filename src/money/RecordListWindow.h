#pragma once
// A list window over a table of plain records (fixed assets, budget items) that are
// entered with the generic new-record dialog and viewed and changed with the generic
// record view dialog, each driven with the list's field lists. The rows carry an
// autonumber ID; nothing is posted anywhere else.
#include "core/frames/ListWindow.h"

#include <QStringList>

class QPushButton;

class RecordListWindow : public ListWindow {
    Q_OBJECT
public:
    struct Records {
        int newRight = 0;       // tested by "新增" itself
        QString newCaption;     // the new-record dialog's caption, also its log text
        QString viewCaption;    // the record view dialog's caption
        QStringList newFields;  // the new-record dialog's field list, in order
        QStringList viewFields; // the record view dialog's field list, in order
    };
    RecordListWindow(const Design& design, const Records& records);

    const Records& records() const { return m_records; }
    // A grid column of field, width pixels wide, with footer.
    static GridColumn column(const char* field, int width, GridColumn::Footer footer = GridColumn::Footer::None);

    // 新增: the right, then the new-record dialog with the list's fields and proposed
    // codes, the button disabled while it is being driven.
    void ToolButton3Click() override;
    // The view button and the grid's double click: the record view dialog on the current
    // row, the view button disabled while it is being driven.
    void viewCurrent() override;

protected:
    // Adds the bottom panel's view button.
    QPushButton* addViewButton(const char* name, const QString& caption);
    // The show step's rows: all of them, newest first.
    void initialLoad() override;

private:
    Records m_records;
    QPushButton* m_viewButton = nullptr;
};
