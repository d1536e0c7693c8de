/*
 * Holds the filter on the application object that sees mouse presses and shortcuts before their
 * targets do. The text is handed on from two places: the filter itself, when the editor is still
 * open as the press arrives, and leavingFor, when the focus moves ahead of the press. A refusal in
 * leavingFor reaches the filter through m_dropped, which lasts until that press or the next turn
 * of the event loop.
 */
#include "platform/grid/OpenCellGuard.h"

#include "platform/grid/DBGridEh.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace {
OpenCellGuard* g_guard = nullptr;
} // namespace

OpenCellGuard::OpenCellGuard(QObject* parent) : QObject(parent) {}

void OpenCellGuard::install() {
    if (g_guard || !qApp)
        return;
    g_guard = new OpenCellGuard(qApp);
    qApp->installEventFilter(g_guard);
}

// True also when the text was refused: it tells that the button case was dealt with here, not that
// the commit worked.
bool OpenCellGuard::leavingFor(DBGridEh* grid, QAbstractButton* button) {
    if (!g_guard || !grid || !button || button->window() != grid->window() || grid->isAncestorOf(button))
        return false;
    if (!grid->commitPendingEdit())
        g_guard->dropPress(button);
    return true;
}

void OpenCellGuard::dropPress(QAbstractButton* button) {
    m_dropped = button;
    // The press comes at once, in the delivery that moved the focus; none later is dropped.
    QTimer::singleShot(0, this, [this] { m_dropped = nullptr; });
}

bool OpenCellGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click instead of a press, so both are
    // held to the same rule.
    case QEvent::MouseButtonDblClick: {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            break;
        if (button == m_dropped) {
            m_dropped = nullptr;
            return true;
        }
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        DBGridEh* grid = DBGridEh::editingIn(button->window(), button);
        return grid && !grid->commitPendingEdit();
    }
    case QEvent::Shortcut:
        // A shortcut acts on the window it was typed in.
        return !DBGridEh::commitPendingEdits(QApplication::activeWindow());
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
