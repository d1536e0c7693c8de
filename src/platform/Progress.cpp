#include "platform/Progress.h"

#include "platform/PostedWork.h"
#include "platform/ScreenRefresh.h"
#include "platform/db/Connection.h"
#include "platform/db/InsideSqlite.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

// How often a running operation brings its dialog up to date and lets the windows paint.
constexpr qint64 kPaintEveryMs = 100;
// The bar's resolution when the step's total is known (a byte count does not fit an int).
constexpr int kBarSteps = 1000;

void askStop();

// The dialog of a running operation: the window's close does nothing, and neither does Esc
// but while the work can be stopped: then it asks the work to stop, as the button "停止" does.
class ProgressWindow final : public QProgressDialog {
public:
    explicit ProgressWindow(QWidget* parent) : QProgressDialog(parent) {
        // Qt's own cancel would hide the dialog and reset it: a stop only asks the work.
        QObject::disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
        QObject::connect(this, &QProgressDialog::canceled, this, [] { askStop(); });
    }
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            askStop();
            return;
        }
        QProgressDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

struct State {
    int depth = 0;
    QString title; // the outermost operation's name
    QString operation;
    QString step;
    QString unit;
    qint64 total = 0;
    qint64 done = 0;
    QString waitLine; // while it waits for another program
    std::unique_ptr<ProgressWindow> window;
    QProgressBar* bar = nullptr;       // owned by the window
    QPushButton* stopButton = nullptr; // owned by the window, while the work can be stopped
    bool stoppable = false;            // the running part, or one around it, can be stopped
    bool stopAsked = false;            // and the user asked it to stop
    QElapsedTimer sinceStart;
    QElapsedTimer sinceStep;
    QElapsedTimer sinceCount; // the step's count last changed
    QElapsedTimer sincePass;  // the windows last painted and the desktop answered
    int showAfterMs = Progress::ShowAfterMs;
    Progress::Listener listener;
    sqlite3* watched = nullptr; // the connection whose long statements answer (watch)
    std::optional<db::InsideSqlite::Watch> watch;
    bool passAsked = false;              // the next call from inside SQLite passes whatever the time
    std::unique_ptr<QObject> inputGuard; // while the dialog is up
};

State& state() {
    static State s;
    return s;
}

void askStop() {
    State& s = state();
    if (!s.stoppable || s.stopAsked)
        return;
    s.stopAsked = true;
    if (s.stopButton)
        s.stopButton->setEnabled(false);
}

// The button "停止" while the work can be stopped, none otherwise.
void showStopButton() {
    State& s = state();
    if (!s.window || s.stoppable == (s.stopButton != nullptr))
        return;
    if (s.stoppable) {
        s.stopButton = new QPushButton(QStringLiteral("停止"), s.window.get());
        s.stopButton->setObjectName(QStringLiteral("ProgressStop"));
        s.stopButton->setEnabled(!s.stopAsked);
        // Only a click or Esc stops: an Enter meant for the window behind does not.
        s.stopButton->setAutoDefault(false);
        s.window->setCancelButton(s.stopButton);
    } else {
        s.stopButton = nullptr;
        s.window->setCancelButton(nullptr);
        s.window->adjustSize();
    }
}

// The count of the step; a step that counts nothing says how long it has run instead, once
// that is long enough to wonder about, and so does a count that stands still as long (one
// long statement).
QString countText(qint64 done, qint64 total, const QString& unit, qint64 stepMs, qint64 countMs) {
    const QString after = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    const QString time = QStringLiteral("已用 %1 秒").arg(stepMs / 1000);
    const QString still = countMs >= 2000 ? QStringLiteral("，") + time : QString();
    if (total > 0)
        return QStringLiteral("（%1 / %2%3%4）").arg(std::min(done, total)).arg(total).arg(after, still);
    if (done > 0)
        return QStringLiteral("（%1%2%3）").arg(done).arg(after, still);
    if (stepMs >= 2000)
        return QStringLiteral("（%1）").arg(time);
    return {};
}

bool showsWindows() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && !QCoreApplication::closingDown();
}

// The count of the current step; the time it stands still is counted from its last change.
void setDone(qint64 done) {
    State& s = state();
    if (done != s.done)
        s.sinceCount.restart();
    s.done = done;
}

// While the dialog is up, Qt drops the mouse and keys aimed at the windows behind it, but for
// the shortcuts of the window still active in the moment the dialog has not yet taken over:
// those are dropped here.
class InputGuard final : public QObject {
public:
    InputGuard() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut)
            return false;
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        for (const QObject* o = watched; o; o = o->parent())
            if (o->isWidgetType())
                return static_cast<const QWidget*>(o)->window() != modal;
        return true;
    }
};

// Puts up the dialog once the operation has run long enough: modal over the window it was
// started from, with the button "停止" while the work can be stopped.
bool ensureWindow() {
    State& s = state();
    if (s.window)
        return true;
    if (s.sinceStart.elapsed() < s.showAfterMs || !showsWindows())
        return false;
    // A window of its own, over the one the operation was started from: that one may be
    // hidden or closed while the work runs (the login window at the start).
    const QWidget* over = QApplication::activeWindow();
    s.window = std::make_unique<ProgressWindow>(nullptr);
    s.window->setObjectName(QStringLiteral("ProgressDialog"));
    s.window->setWindowTitle(s.title);
    s.window->setWindowFlag(Qt::WindowCloseButtonHint, false);
    s.window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    s.window->setCancelButton(nullptr);
    // The bar is set directly: the dialog's own setValue would run every pending event.
    s.bar = new QProgressBar(s.window.get());
    s.window->setBar(s.bar);
    s.window->setAutoClose(false);
    s.window->setAutoReset(false);
    s.window->setMinimumDuration(0);
    s.window->setMinimumWidth(420);
    s.window->setWindowModality(Qt::ApplicationModal);
    s.window->setLabelText(s.operation + QLatin1Char('\n') + s.step);
    showStopButton();
    s.window->adjustSize();
    if (over) {
        QRect r = s.window->frameGeometry();
        r.moveCenter(over->frameGeometry().center());
        s.window->move(r.topLeft());
    }
    s.window->show();
    s.inputGuard = std::make_unique<InputGuard>();
    return true;
}

void showState() {
    State& s = state();
    s.window->setLabelText(s.operation + QLatin1Char('\n') + s.step +
                           countText(s.done, s.total, s.unit, s.sinceStep.elapsed(), s.sinceCount.elapsed()) +
                           (s.waitLine.isEmpty() ? QString() : QLatin1Char('\n') + s.waitLine));
    s.bar->setRange(0, kBarSteps);
    if (s.total > 0) {
        s.bar->setValue(int(std::min(s.done, s.total) * kBarSteps / s.total));
    } else {
        // Qt's busy bar moves by a timer, and no timer runs: this one sweeps with each pass.
        constexpr qint64 sweepMs = 2000;
        s.bar->setValue(int(s.sinceStep.elapsed() % sweepMs * kBarSteps / sweepMs));
    }
}

// The event pass of a long operation: timers stay out, for their work (reminders, lists
// reading on, windows made in the background) would run on the connection the operation holds.
constexpr QEventLoop::ProcessEventsFlags kPassFlags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;

// The dialog brought up to date and painted, the windows painted and the desktop answered.
// Input is handled, never held back: the dialog is modal, so what is aimed at the windows
// behind it is dropped (input held back would reach them once the dialog has gone). Between
// statements posted work (a queued call, a single shot) runs too. From inside SQLite (one long
// statement, a rollback, a commit's syncs) it waits for the next pass between statements: it
// could reach the connection SQLite is inside of, or start a loop of its own (a message) that
// runs every timer while the statement holds the file; statements on the connection are
// refused meanwhile (db::InsideSqlite).
enum class Inside { Between, Sqlite };
void passNow(Inside inside = Inside::Between) {
    State& s = state();
    if (!ensureWindow())
        return;
    s.sincePass.restart();
    showState();
    // Painted even where its text stays the same, and at once: the events that follow may
    // take their time.
    s.window->repaint();
    std::optional<PostedWork::Held> held;
    if (inside == Inside::Sqlite)
        held.emplace();
    QCoreApplication::processEvents(kPassFlags);
}

// From inside SQLite: a tenth of a second after the last event pass, or at once when asked.
void answerWithin() {
    State& s = state();
    if (s.passAsked || s.sincePass.elapsed() >= kPaintEveryMs) {
        s.passAsked = false;
        passNow(Inside::Sqlite);
    }
}

void tell() {
    State& s = state();
    if (s.listener)
        s.listener({s.operation, s.step, s.total});
}

} // namespace

Progress::Progress(const QString& operation, Stop stop) {
    State& s = state();
    m_outerStoppable = s.stoppable;
    if (stop == Stop::Stoppable && !s.stoppable) {
        s.stoppable = true;
        s.stopAsked = false;
    }
    m_outer = s.operation;
    m_outerStep = s.step;
    m_outerUnit = s.unit;
    m_outerTotal = s.total;
    m_outerDone = s.done;
    s.operation = s.depth == 0 ? operation : m_outer + QStringLiteral(" — ") + operation;
    s.step.clear();
    s.unit.clear();
    s.total = 0;
    s.done = 0;
    s.sinceStep.start();
    s.sinceCount.start();
    if (s.depth++ == 0) {
        s.title = operation;
        s.sinceStart.start();
        s.sincePass.start();
        if (db::Connection* conn = db::Connection::shared(); conn && conn->handle() && showsWindows()) {
            s.watched = conn->handle();
            s.watch.emplace(s.watched, &answerWithin);
        }
    }
    showStopButton();
    if (s.window || s.showAfterMs <= 0)
        passNow();
    tell();
}

Progress::~Progress() {
    State& s = state();
    s.operation = m_outer;
    s.stoppable = m_outerStoppable;
    if (!s.stoppable)
        s.stopAsked = false;
    if (--s.depth > 0) {
        // The operation goes on at the step it was at when the part began.
        s.step = m_outerStep;
        s.unit = m_outerUnit;
        s.total = m_outerTotal;
        s.done = m_outerDone;
        showStopButton();
        if (s.window)
            showState();
        return;
    }
    // Left alone when the connection was closed meanwhile.
    if (s.watch) {
        if (db::Connection* conn = db::Connection::shared(); !conn || conn->handle() != s.watched)
            s.watch->closed();
        s.watch.reset();
    }
    s.watched = nullptr;
    if (s.window) {
        // What came since the last pass is handled while the dialog still stands over the
        // windows; the posted work waits for the event loop the operation returns to.
        try {
            const PostedWork::Held held;
            QCoreApplication::processEvents(kPassFlags);
        } catch (...) {
            // A failure of the event handled is its own: the operation has ended either way.
        }
        s.inputGuard.reset();
        ScreenRefresh::afterClosing(*s.window);
    }
    s.window.reset();
    s.bar = nullptr;
    s.stopButton = nullptr;
    s.waitLine.clear();
    s.step.clear();
    s.unit.clear();
    s.total = 0;
    s.done = 0;
}

void Progress::step(const QString& text, qint64 total, const QString& unit) {
    State& s = state();
    if (s.depth == 0)
        return;
    s.step = text;
    s.unit = unit;
    s.sinceStep.restart();
    s.sinceCount.restart();
    s.total = std::max<qint64>(total, 0);
    s.done = 0;
    // A step is shown as it starts: one long statement may follow.
    passNow();
    tell();
}

void Progress::advance(qint64 done) {
    State& s = state();
    if (s.depth == 0)
        return;
    setDone(done);
    if (s.sincePass.elapsed() >= kPaintEveryMs)
        passNow();
}

void Progress::pass(qint64 done) {
    State& s = state();
    if (s.depth == 0)
        return;
    setDone(done);
    passNow();
}

void Progress::pass() {
    if (state().depth > 0)
        passNow();
}

void Progress::waiting(qint64 waitedMs, bool inStatement) {
    State& s = state();
    if (s.depth == 0)
        return;
    s.waitLine = QStringLiteral("正在等待另一个使用此数据文件的程序（已等待 %1 秒）").arg(waitedMs / 1000);
    if (inStatement)
        db::InsideSqlite::callNow();
    else
        passNow();
}

void Progress::waitOver() {
    State& s = state();
    if (s.waitLine.isEmpty())
        return;
    s.waitLine.clear();
    if (s.window)
        showState();
}

void Progress::keepShowing() {
    const State& s = state();
    if (s.depth > 0 && s.sincePass.elapsed() >= kPaintEveryMs)
        passNow();
}

bool Progress::stopRequested() {
    const State& s = state();
    return s.depth > 0 && s.stoppable && s.stopAsked;
}

void Progress::undoing() {
    State& s = state();
    if (s.depth == 0)
        return;
    s.step = undoingStep();
    s.unit.clear();
    s.total = 0;
    s.done = 0;
    s.waitLine.clear();
    s.sinceStep.restart();
    s.sinceCount.restart();
    tell();
    // Shown now, without waiting the tenth of a second since the last pass, and as from inside
    // SQLite: the transaction has failed, so nothing may run on its connection before the
    // rollback (statements on it are refused, posted work waits). The rollback that follows
    // answers from its file reads.
    s.passAsked = true;
    db::InsideSqlite::callNow();
    if (s.passAsked) {
        // No watch (the connection was opened after the operation began): painted alone.
        s.passAsked = false;
        if (s.window) {
            showState();
            s.window->repaint();
        }
    }
}

bool Progress::running() {
    return state().depth > 0;
}

QString Progress::operation() {
    const State& s = state();
    return s.depth > 0 ? s.title : QString();
}

QProgressDialog* Progress::dialog() {
    return state().window.get();
}

int Progress::setShowAfter(int ms) {
    return std::exchange(state().showAfterMs, ms);
}

Progress::Listener Progress::setListener(Listener listener) {
    return std::exchange(state().listener, std::move(listener));
}
