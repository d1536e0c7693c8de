#include "platform/TForm.h"

#include "platform/Forms.h"
#include "platform/grid/DBGridEh.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace {
// The window of the program that was activated last. Message boxes, input prompts
// and file dialogs are not TForms, so closing one leaves this unchanged and the
// window under it is not told it was activated anew.
QPointer<TForm> g_lastActivated;
// The window of the program that last closed or hid while it was the active one, until the
// next window is activated: the activation then comes from it closing over that window.
QPointer<TForm> g_closedWhileActive;

// Whether w is a grid's open cell editor or a part of one.
bool inOpenCell(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (const auto* grid = qobject_cast<const DBGridEh*>(p)) {
            const QWidget* editor = grid->openEditor();
            return editor && (editor == w || editor->isAncestorOf(w));
        }
    return false;
}
} // namespace

// Esc for the windows that take it. The focused field gets the key first, and a line edit or a
// date box keeps its release, so the key is taken for the whole program before any widget sees
// it. It counts only when its press went to the same window, and not to a grid's open cell: the
// cell's editor takes that press and ends the edit without handing its text on, and the next
// Esc closes the window.
class EscapeKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(e);
        if (key->key() != Qt::Key_Escape || key->isAutoRepeat())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (type == QEvent::KeyPress) {
            m_pressSeen = true;
            m_pressedIn = window;
            // The press goes to the focused field first; a field that leaves it goes on to its
            // parents, and it is still the field's press.
            m_pressedInCell = inOpenCell(window->focusWidget());
            return false;
        }
        const bool pressedHere = !m_pressSeen || (m_pressedIn == window && !m_pressedInCell);
        m_pressSeen = false;
        m_pressedIn = nullptr;
        m_pressedInCell = false;
        auto* form = qobject_cast<TForm*>(window);
        if (!form || !form->m_escapeCloses)
            return false;
        if (pressedHere)
            form->escapeKey();
        // Taken either way: a release the field leaves goes on to its parents, where it would
        // count as one whose press was not seen.
        return true;
    }

private:
    bool m_pressSeen = false;
    QPointer<QWidget> m_pressedIn;
    bool m_pressedInCell = false;
};

// Keys that go from field to field as in the program's other windows. Enter on a focused
// push button presses it, as Space does: Qt leaves Enter to a dialog's default button, and
// the program's windows are not dialogs. Tab in a date box goes on to the next field: Qt
// would step through its year, month and day first (the arrow keys still do).
class FieldKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(e);
        auto* widget = static_cast<QWidget*>(watched);
        auto* form = qobject_cast<TForm*>(widget->window());
        if (!form || form->focusWidget() != widget || key->isAutoRepeat())
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
            button->isEnabled()) {
            button->click();
            return true;
        }
        if (qobject_cast<QDateTimeEdit*>(widget) && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            form->focusNextPrevChild(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
            return true;
        }
        return false;
    }
};

namespace {
// Runs a handler for Enter in the one widget it watches.
class EnterRuns : public QObject {
public:
    EnterRuns(QWidget* w, std::function<void()> handler) : QObject(w), m_handler(std::move(handler)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(e);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        m_handler();
        return true;
    }

private:
    std::function<void()> m_handler;
};

// Filter, once for the whole program, sees every event before the widget it goes to.
template <class Filter> void installForProgram() {
    static Filter* filter = nullptr;
    if (!filter && qApp) {
        filter = new Filter(qApp);
        qApp->installEventFilter(filter);
    }
}
} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {
    installForProgram<FieldKeyFilter>();
}

void TForm::open() {
    if (isVisible()) {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
        return;
    }
    FormShow();
    if (!focusWidget())
        focusFirstField();
    fitIntoScreen();
    show();
    raise();
    activateWindow();
}

QRect TForm::fittedGeometry(const QRect& geometry, const QMargins& frame, const QRect& available, const QSize& minimum,
                            bool placed) {
    const int roomX = available.width() - frame.left() - frame.right();
    const int roomY = available.height() - frame.top() - frame.bottom();
    const int w = std::max(std::min(geometry.width(), roomX), minimum.width());
    const int h = std::max(std::min(geometry.height(), roomY), minimum.height());
    // The client's leftmost and rightmost place along one side; a window too large for
    // the area keeps its frame's top or left edge on the area's.
    auto place = [](int at, int size, int room, int low, bool centre) {
        if (size >= room)
            return low;
        return centre ? low + (room - size) / 2 : std::clamp(at, low, low + room - size);
    };
    const int x = place(geometry.x(), w, roomX, available.left() + frame.left(), !placed);
    const int y = place(geometry.y(), h, roomY, available.top() + frame.top(), !placed);
    return {x, y, w, h};
}

QMargins TForm::frameEstimate() const {
    auto framed = [](const QWidget* w) {
        const QWindow* handle = w->windowHandle();
        return handle && w->isVisible() ? handle->frameMargins() : QMargins();
    };
    if (const QMargins own = framed(this); !own.isNull())
        return own;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (const QMargins other = framed(w); !other.isNull())
            return other;
    const int border = 4;
    return {border, fontMetrics().height() + 2 * border + 4, border, border};
}

void TForm::fitIntoScreen() {
    const QScreen* s = screen();
    if (!s || isMaximized() || isFullScreen())
        return;
    // A window shown before (or placed by its own show step) stays where it was, if it fits.
    const bool placed = testAttribute(Qt::WA_Moved);
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize());
    const QRect fitted = fittedGeometry(geometry(), frameEstimate(), s->availableGeometry(), minimum, placed);
    if (!placed || fitted != geometry())
        setGeometry(fitted); // placed from now on: the window manager does not place it again
}

void TForm::setEscapeCloses(bool on) {
    m_escapeCloses = on;
    if (on)
        installForProgram<EscapeKeyFilter>();
}

void TForm::startIn(QWidget* w) {
    w->setFocus();
    // As on a Tab into it, a text the window put there is selected: typing replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spin->selectAll();
}

void TForm::focusFirstField() {
    // A tool button is reached by Tab, but the window starts in its first input, as a
    // window whose toolbar takes no focus would.
    auto onToolbar = [this](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != this; p = p->parentWidget())
            if (qobject_cast<const QToolBar*>(p))
                return true;
        return false;
    };
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) &&
            !w->focusProxy() && !onToolbar(w)) {
            startIn(w);
            return;
        }
    }
}

void TForm::runShowStep() {
    if (!isVisible())
        FormShow();
}

void TForm::closeEvent(QCloseEvent* e) {
    m_closing = true;
    // A cell still open hands its text on first, as before a button acts, so that the window's
    // close writes it or asks about it. A text refused (the grid said why) keeps the window open
    // with the cell, as a refused close query does; a close that cannot be refused drops it.
    bool kept = true;
    if (m_mustClose) {
        for (DBGridEh* grid : findChildren<DBGridEh*>())
            if (!grid->commitPendingEdit())
                grid->cancelPendingEdit();
    } else {
        kept = DBGridEh::commitPendingEdits(this);
    }
    if (kept)
        kept = FormCloseQuery();
    if (!kept && !m_mustClose) {
        m_closing = false;
        e->ignore();
        return;
    }
    FormClose();
    m_closing = false;
    Q_EMIT closed();
    e->accept();
}

void TForm::closeRegardless() {
    m_mustClose = true;
    close();
    m_mustClose = false;
}

bool TForm::closeOtherWindows() {
    // The registry's windows in their creation order, then any other window of the program.
    std::vector<QPointer<TForm>> shown;
    const auto take = [this, &shown](TForm* f) {
        if (f && f != this && f->isWindow() && f->isVisible() && !f->m_closing &&
            std::find(shown.begin(), shown.end(), f) == shown.end())
            shown.emplace_back(f);
    };
    for (const QString& name : Forms::created())
        take(Forms::byName(name));
    for (QWidget* w : QApplication::topLevelWidgets())
        take(qobject_cast<TForm*>(w));
    for (const QPointer<TForm>& f : shown) {
        if (!f || !f->isVisible() || f->m_closing)
            continue; // closed meanwhile by another window's close
        if (m_mustClose) {
            f->closeRegardless();
        } else if (!f->close()) {
            // It stays open with what it refused, before the user.
            f->raise();
            f->activateWindow();
            return false;
        }
    }
    return true;
}

void TForm::hideEvent(QHideEvent* e) {
    // A window that closes or hides while it is the active one (a picker going back to
    // its caller) hands the activation on without it counting as coming from another
    // window: the caller is not told it was activated anew.
    if (!e->spontaneous() && g_lastActivated == this) {
        g_lastActivated = nullptr;
        g_closedWhileActive = this;
    }
    QWidget::hideEvent(e);
}

bool TForm::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // The program made the shown window larger (its layout grew with a panel shown, or a
    // resize): it stays inside the screen, moved up or left, or shrunk. The window manager's
    // resizes, the user's among them, arrive spontaneously and are left alone.
    if (e->type() == QEvent::Resize && !e->spontaneous() && isWindow() && isVisible()) {
        const auto* r = static_cast<const QResizeEvent*>(e);
        if (r->size().width() > r->oldSize().width() || r->size().height() > r->oldSize().height())
            fitIntoScreen();
    }
    if (e->type() == QEvent::WindowActivate && isWindow()) {
        // The focus is drawn as after a Tab, so the user sees where typing goes, in a
        // drop-down too (Qt marks it only once a key has moved the focus, and forgets that
        // when the window is shown).
        setAttribute(Qt::WA_KeyboardFocusChange);
        const TForm* previous = g_lastActivated.data();
        const TForm* closedOver = g_closedWhileActive.data();
        g_lastActivated = this;
        g_closedWhileActive = nullptr;
        if (previous && previous != this)
            activatedFromOtherWindow();
        else if (!previous && closedOver && closedOver != this && m_activatedByClosingOver)
            activatedFromOtherWindow();
    }
    return handled;
}

QPushButton* TForm::addPushButton(const char* name, const char* text, std::function<void()> handler) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
    return b;
}

void TForm::onEnterKey(QWidget* w, std::function<void()> handler) {
    new EnterRuns(w, std::move(handler));
}

void TForm::setTabChain(std::initializer_list<QWidget*> chain) {
    QWidget* previous = nullptr;
    for (QWidget* w : chain) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

namespace {
void collectFields(const QLayout* layout, std::vector<QWidget*>& out);

// w when Tab stops at it, else the fields its own layout holds (a grid's table, a toolbar's
// buttons).
void collectFields(QWidget* w, std::vector<QWidget*>& out) {
    if (w->focusPolicy() & Qt::TabFocus)
        out.push_back(w);
    else if (const QLayout* own = w->layout())
        collectFields(own, out);
}

void collectFields(const QLayout* layout, std::vector<QWidget*>& out) {
    std::vector<std::pair<std::pair<int, int>, QLayoutItem*>> items;
    const auto* grid = qobject_cast<const QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = i, rowSpan = 1, columnSpan = 1;
        if (grid)
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        items.push_back({{row, column}, layout->itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, item] : items) {
        if (QWidget* w = item->widget())
            collectFields(w, out);
        else if (const QLayout* inner = item->layout())
            collectFields(inner, out);
    }
}
} // namespace

void TForm::setTabChainInLayoutOrder() {
    if (!layout())
        return;
    std::vector<QWidget*> fields;
    collectFields(layout(), fields);
    for (size_t i = 1; i < fields.size(); ++i)
        setTabOrder(fields[i - 1], fields[i]);
}

QComboBox* TForm::dropDownBox(const char* name, bool editable) {
    auto* b = named(new QComboBox(this), name);
    b->setEditable(editable);
    if (editable)
        b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

QToolButton* TForm::addToolButton(QToolBar* toolbar, const char* name, const char* text,
                                  std::function<void()> handler) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addWidget(b);
    connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { handler(); });
    return b;
}
