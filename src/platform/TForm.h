#pragma once
// The base of every window of the program. Each window is one instance for the
// whole run, created by the registry (Forms) at start and never deleted before
// the end. Opening it runs its show step only when it was hidden.
#include <QWidget>
#include <functional>
#include <initializer_list>

class QComboBox;
class QPushButton;
class QToolBar;
class QToolButton;

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Opens the window: a visible window is only brought to the front; a hidden
    // one runs FormShow(), gives the focus to its first input outside the toolbars unless
    // the show step (or an earlier opening) put it somewhere, then shows inside the screen's available area, frame
    // included (see fittedGeometry): the first time centred there, later where it was.
    void open();
    // Runs the show step of a hidden window without showing it (some callers need
    // its loading only). Does nothing for a visible window.
    void runShowStep();

    // The window's show step; override to load what it shows.
    virtual void FormShow() {}
    // Called when the user brings this window forward from another window of the
    // program; never when its own message box or a picker it opened closes (unless the
    // window's activation only reads a list again: setActivatedByWindowsClosingOverIt).
    virtual void FormActivate() {}
    // Asked when the window is to close by any path, once a grid cell still open in it has handed
    // its text on (a text refused keeps the window open without asking); false keeps it open.
    virtual bool FormCloseQuery() { return true; }
    // Called when the window closes by any path (its close box, Esc, close(), the program's end).
    virtual void FormClose() {}
    // What Esc does in a window that takes it (setEscapeCloses): closes it.
    virtual void escapeKey() { close(); }

    // Closes the window as close() does, but nothing can keep it open: a cell text refused is
    // dropped once the grid has said why, and a close query's refusal does not count. For an end
    // of the program that no user is there to answer (another program asks for it).
    void closeRegardless();

    // Fires FormActivate(); the window system's activation calls this when the
    // previously active window was another window of the program.
    void activatedFromOtherWindow() { FormActivate(); }

    // Where a window of client geometry geometry and window frame frame (title bar and
    // borders, which the window manager adds) goes so that the whole frame lies inside
    // available: shrunk as far as minimum allows, then moved inside; not yet placed, it is
    // centred there. A window that cannot fit even so starts at the area's top left.
    static QRect fittedGeometry(const QRect& geometry, const QMargins& frame, const QRect& available,
                                const QSize& minimum, bool placed);

Q_SIGNALS:
    void closed();

protected:
    // A text tool button named name on toolbar, running handler when clicked.
    QToolButton* addToolButton(QToolBar* toolbar, const char* name, const char* text, std::function<void()> handler);
    // A push button named name with caption text, running handler when clicked; the window
    // lays it out.
    QPushButton* addPushButton(const char* name, const char* text, std::function<void()> handler);
    // w, named name (a component's design name).
    template <class W> static W* named(W* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // A drop-down of this window named name; an editable one keeps what is typed out of its
    // list.
    QComboBox* dropDownBox(const char* name, bool editable = true);
    // The keyboard's order through these widgets, one after another.
    void setTabChain(std::initializer_list<QWidget*> chain);
    // The keyboard's order through the window's fields as its layout shows them: a grid
    // layout row by row, each row left to right, a box layout in its order. A window whose
    // fields were made in another order (a derived window adding its own) calls it once
    // they are all laid out.
    void setTabChainInLayoutOrder();

    // The window frame this window has or, not yet framed, the frame the window manager
    // gave another window of the program (before any: an estimate of a title bar and
    // borders).
    QMargins frameEstimate() const;
    // Fits the window inside the screen's available area (fittedGeometry). open() runs it, and
    // so does a visible window that the program makes larger (a panel shown, a resize), so that
    // its bottom and buttons stay on the screen.
    void fitIntoScreen();
    // For a window whose activation only reads a list again (a picker): a window of the
    // program that closes over it (its own 新增 dialog) brings it forward too, so that what
    // that window saved is listed. A message box closing over it still does not count, and
    // windows that reserve a number on activation never set this.
    void setActivatedByWindowsClosingOverIt(bool on = true) { m_activatedByClosingOver = on; }
    // Esc released in any field of the window, whichever has the focus, runs escapeKey(). The
    // release of an Esc pressed in another window (a message box it closed, a drop-down's
    // list) does not count.
    void setEscapeCloses(bool on = true);
    // Enter (or the number pad's Enter) pressed in w runs handler, as a click on it does: a
    // tree or list that answers a click is then usable from the keyboard too.
    static void onEnterKey(QWidget* w, std::function<void()> handler);
    // Focuses the first widget of the Tab order that is not on a toolbar (startIn).
    void focusFirstField();
    // Focuses w with its text selected, as a Tab into it does.
    static void startIn(QWidget* w);

    // Closes every other shown window of the program by its own close, as the program's end
    // does; false, with that window brought before the user, when one of them stays open. Under
    // closeRegardless() each closes regardless too.
    bool closeOtherWindows();

    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private:
    friend class EscapeKeyFilter;
    friend class FieldKeyFilter;
    bool m_escapeCloses = false;
    bool m_activatedByClosingOver = false;
    bool m_closing = false;   // inside its close event
    bool m_mustClose = false; // inside closeRegardless()
};
