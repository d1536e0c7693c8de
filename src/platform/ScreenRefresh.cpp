#include "platform/ScreenRefresh.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace ScreenRefresh {

namespace {

// Notes whether one of the given windows was told by the desktop to draw a part it shows
// again (an expose event).
class ExposeWatch final : public QObject {
public:
    explicit ExposeWatch(std::vector<QPointer<QWindow>> windows) : m_windows(std::move(windows)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ExposeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool exposed() const { return m_exposed; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Expose && std::find(m_windows.begin(), m_windows.end(), o) != m_windows.end())
            m_exposed = true;
        return false;
    }

private:
    std::vector<QPointer<QWindow>> m_windows;
    bool m_exposed = false;
};

void handleExposes() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

// Whether a compositing manager runs on the program's X screen (it owns the selection
// _NET_WM_CM_S<screen>). It keeps every window's own image, so what a closing dialog
// uncovers needs no drawing again and no expose follows: waiting for one would only hold
// up what the answer starts.
bool compositing() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* c = x11->connection();
    // The screen of DISPLAY (":0.1" is screen 1), the first when it names none.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    const QByteArray screen = dot > colon ? display.mid(dot + 1) : QByteArray("0");
    const QByteArray name = QByteArray("_NET_WM_CM_S") + screen;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

void afterClosing(QWidget& dialog) {
    const QRect covered = dialog.frameGeometry();
    dialog.hide();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    std::vector<QPointer<QWindow>> under;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &dialog || !w->isVisible() || w->isMinimized())
            continue;
        const QRect part = QRect(w->mapFromGlobal(covered.topLeft()), covered.size()) & w->rect();
        if (part.isEmpty())
            continue;
        w->repaint(part);
        if (w->windowHandle())
            under.push_back(w->windowHandle());
    }
    // On X11 the window manager takes the dialog's frame away after this, and only then may
    // the windows under it draw there: the desktop tells them so (expose), all at once. Those
    // events are handled as they come, for a moment at most.
    if (under.empty() || QGuiApplication::platformName() != QLatin1String("xcb") || compositing())
        return;
    constexpr qint64 kWaitMs = 300;
    ExposeWatch watch(std::move(under));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        handleExposes();
        if (watch.exposed() || waited.elapsed() >= kWaitMs)
            break;
        QThread::msleep(5);
    }
    // The others follow the first closely.
    if (watch.exposed()) {
        QThread::msleep(10);
        handleExposes();
    }
}

} // namespace ScreenRefresh
