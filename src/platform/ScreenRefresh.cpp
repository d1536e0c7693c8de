#include "platform/ScreenRefresh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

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
    if (under.empty() || QGuiApplication::platformName() != QLatin1String("xcb"))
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
