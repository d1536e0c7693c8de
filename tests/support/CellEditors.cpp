/*
 * Drives a grid's cell editors with key events, as a user at the keyboard would. An editor is
 * found again through the view's viewport each time, not remembered, and keys go to the widget at
 * the end of its focus proxies. Queued events are run after a key that may end the edit, so the
 * caller sees the settled grid.
 */
#include "support/CellEditors.h"

#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

namespace CellEditors {

QWidget* current(DBGridEh& grid) {
    auto* view = qobject_cast<GridView*>(grid.view());
    if (!view || !view->isEditing())
        return nullptr;
    // Item views make their editors direct children of the viewport; a hidden one is passed over.
    for (QWidget* w : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

QWidget* open(DBGridEh& grid, int row, int column) {
    QCoreApplication::sendPostedEvents();
    // The user's window is the active one: the editor takes the keyboard focus.
    if (!grid.window()->isActiveWindow()) {
        grid.window()->activateWindow();
        if (!QTest::qWaitForWindowActive(grid.window()))
            return nullptr;
    }
    QTableView* view = grid.view();
    view->setCurrentIndex(grid.model()->index(row, column));
    QTest::keyClick(view, Qt::Key_F2);
    return current(grid);
}

namespace {
QWidget* typingField(QWidget* editor) {
    QWidget* w = editor;
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}
} // namespace

void type(QWidget* editor, const QString& text) {
    QWidget* w = typingField(editor);
    for (const QChar c : text) {
        // The key code is 0: the character travels only as the event's text, so any script can be
        // typed without a key for it.
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &up);
    }
}

void press(QWidget* editor, int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(typingField(editor), Qt::Key(key), modifiers);
    QCoreApplication::sendPostedEvents();
}

void escape(QWidget* editor) {
    // Taken before the press, since Esc may end the edit and the editor must not be touched after
    // that.
    QWidget* window = editor->window();
    QTest::keyPress(typingField(editor), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    QWidget* focused = window->focusWidget();
    QTest::keyRelease(focused ? focused : window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
}

void close(DBGridEh& grid) {
    // Not by Esc: the windows that close on Esc would close too.
    if (QWidget* editor = current(grid))
        QMetaObject::invokeMethod(grid.view(), "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    QCoreApplication::sendPostedEvents();
}

QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

} // namespace CellEditors
