#include "core/frames/ViewWindow.h"

#include "core/LoginState.h"
#include "core/frames/ListWindow.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <algorithm>

ViewWindow::ViewWindow(const Design& design, QWidget* parent)
    : TForm(parent), m_table(findDocumentTable(design.headerTable)), m_gridSection(design.gridSection),
      m_lineColumns(design.lineColumns) {
    Q_ASSERT(m_table);
    MemTableEh1 = new LineTable(design.extraFields, this);
    MemTableEh1->setObjectName(QStringLiteral("MemTableEh1"));
    connect(MemTableEh1, &LineTable::editRefused, this,
            [](const QString& message) { Prompt::current().message(message); });
}

LoginState& ViewWindow::main() {
    return *LoginState::current();
}

void ViewWindow::bindGrid(DBGridEh* grid) {
    m_grid = grid;
    m_grid->setDataSource(MemTableEh1);
    m_grid->setReadOnly(m_locked);
}

void ViewWindow::addLockedControl(QWidget* w) {
    m_lockedControls.push_back(w);
    w->setEnabled(!m_locked);
}

void ViewWindow::setLocked(bool locked) {
    m_locked = locked;
    if (m_grid)
        m_grid->setReadOnly(locked);
    for (QWidget* w : m_lockedControls)
        w->setEnabled(!locked);
    lockChanged(locked);
}

void ViewWindow::fill(ListWindow& list) {
    MemTableEh1->clear();
    setLocked(true);
    m_list = &list;
    // A lent cursor goes back to the list's own rows as soon as the view is shown.
    m_steps = !list.cursorLent();
    fillHeader(*list.ADOQuery1);
    SavedLines::load(*main().TEMPADO, *m_table, documentNumber(), *MemTableEh1, m_lineColumns);
}

bool ViewWindow::showFrom(ListWindow& list) {
    try {
        fill(list);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return false;
    }
    open();
    return true;
}

ListWindow* ViewWindow::owningList() const {
    return m_list;
}

bool ViewWindow::steps() const {
    return m_list && m_steps;
}

void ViewWindow::stepBack() {
    step(-1);
}

void ViewWindow::stepForward() {
    step(1);
}

void ViewWindow::step(int by) {
    if (!steps())
        return;
    db::Query& cursor = *m_list->ADOQuery1;
    if (!cursor.Active() || cursor.IsEmpty())
        return;
    // Past the end the cursor still stands on its last row.
    const int at = std::min(cursor.RecNo(), cursor.RecordCount() - 1);
    const int to = at + by;
    if (to < 0 || to >= cursor.RecordCount())
        return;
    cursor.setRecNo(to);
    m_list->viewCurrent();
}

void ViewWindow::printTemplate(const QString& fileName, PrintMode mode, const QString& exportWord) {
    TemplatePrint::run(
        fileName, mode, *MemTableEh1, [this](const QString& name) { return reportVariable(name); },
        exportWord + documentNumber() + QStringLiteral(".doc"));
}

std::optional<QString> ViewWindow::reportVariable(const QString& name) const {
    if (name == QStringLiteral("单号"))
        return documentNumber();
    return TemplatePrint::companyVariable(name);
}

void ViewWindow::FormShow() {
    if (m_grid)
        m_grid->restoreLayout(m_gridSection);
    showView();
}

void ViewWindow::FormClose() {
    if (m_grid)
        m_grid->saveLayout(m_gridSection);
}
