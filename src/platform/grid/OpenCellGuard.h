#pragma once
// Before a button or a shortcut of a window acts, the grid cell still open in that window
// hands its text on as Enter does (DBGridEh::commitPendingEdit); a text the grid's source
// refuses (it says why) stays in the open cell and the button or shortcut does nothing. So an
// action that adds, removes, clears, saves, prints or exports a window's rows never meets a
// half-made edit.
//
// One filter for the whole program, seeing every press before the widget pressed: a tool button
// takes no focus, so its press meets the cell's editor still open. A button that takes the
// focus takes it before its press arrives; the editor losing the focus to it hands on there
// (leavingFor) and, refused, the press that follows is dropped.
#include <QObject>
#include <QPointer>

class DBGridEh;
class QAbstractButton;

class OpenCellGuard : public QObject {
    Q_OBJECT
public:
    // Installs the program's guard once (every grid asks for it).
    static void install();
    // The open cell editor of grid loses the focus to button by a click: hands the cell's text on
    // and, refused, keeps the cell open and drops the click's press. False when button is not a
    // button of grid's window outside it (the editor then ends as for any other field).
    static bool leavingFor(DBGridEh* grid, QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OpenCellGuard(QObject* parent);
    // Drops the next press of button, the one on its way now.
    void dropPress(QAbstractButton* button);
    QPointer<QAbstractButton> m_dropped;
};
