/*
 * Drives the new-record and view dialogs for a list of plain records: each handler takes the
 * dialog, gives it the table, caption and field list, and opens it. The table name comes from the
 * base window's design, the captions, field lists and right from m_records, so nothing here is
 * particular to one table.
 */
#include "money/RecordListWindow.h"

#include "core/LoginState.h"
#include "core/TAdd_Data_Form.h"
#include "core/TLOOK_DataForm.h"
#include "platform/Forms.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"

#include <QPushButton>
#include <QToolButton>

RecordListWindow::RecordListWindow(const Design& design, const Records& records)
    : ListWindow(design), m_records(records) {
    // "新增" is the list's own, with its own right.
    ToolButton3->setEnabled(true);
}

GridColumn RecordListWindow::column(const char* field, int width, GridColumn::Footer footer) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width);
    c.footer = footer;
    return c;
}

QPushButton* RecordListWindow::addViewButton(const char* name, const QString& caption) {
    m_viewButton = addButton(name, caption, [this] { viewCurrent(); });
    return m_viewButton;
}

void RecordListWindow::initialLoad() {
    loadRange(Range::All, QStringLiteral("ID"), true);
}

void RecordListWindow::ToolButton3Click() {
    // Tested before anything is touched, so a refusal leaves the button as it was.
    if (!Rights::check(main().LoginQuanxian, m_records.newRight))
        return;
    ToolButton3->setEnabled(false);
    auto* dialog = Forms::get<TAdd_Data_Form>();
    dialog->setWindowTitle(m_records.newCaption);
    dialog->FieldList = m_records.newFields;
    dialog->TableName = listDesign().table;
    dialog->AutoCode = 1;
    dialog->open();
    ToolButton3->setEnabled(true);
}

void RecordListWindow::viewCurrent() {
    if (!hasCurrentRow())
        return;
    // The pointer stays null until addViewButton is called, so a list without that button can
    // still open the view.
    if (m_viewButton)
        m_viewButton->setEnabled(false);
    auto* dialog = Forms::get<TLOOK_DataForm>();
    dialog->setWindowTitle(m_records.viewCaption);
    dialog->TableName = listDesign().table;
    dialog->CallerData = ADOQuery1;
    dialog->RecId = ADOQuery1->asString(QStringLiteral("ID"));
    dialog->FieldList = m_records.viewFields;
    dialog->open();
    if (m_viewButton)
        m_viewButton->setEnabled(true);
}
