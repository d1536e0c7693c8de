#include "platform/TForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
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
} // namespace

// Esc for the windows that take it. The focused field gets the key first, and a line edit or a
// date box keeps its release, so the key is taken for the whole program before any widget sees
// it. It counts only when its press went to the same window.
class EscapeKeyFilter : public QObject {
public:
    static void install() {
        static EscapeKeyFilter* filter = nullptr;
        if (!filter && qApp) {
            filter = new EscapeKeyFilter(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    explicit EscapeKeyFilter(QObject* parent) : QObject(parent) {}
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
            return false;
        }
        const bool pressedHere = !m_pressSeen || m_pressedIn == window;
        m_pressSeen = false;
        m_pressedIn = nullptr;
        auto* form = qobject_cast<TForm*>(window);
        if (!form || !form->m_escapeCloses || !pressedHere)
            return false;
        form->escapeKey();
        return true;
    }

private:
    bool m_pressSeen = false;
    QPointer<QWidget> m_pressedIn;
};

TForm::TForm(QWidget* parent) : QWidget(parent) {}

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
        EscapeKeyFilter::install();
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
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    Q_EMIT closed();
    e->accept();
}

void TForm::hideEvent(QHideEvent* e) {
    // A window that closes or hides while it is the active one (a picker going back to
    // its caller) hands the activation on without it counting as coming from another
    // window: the caller is not told it was activated anew.
    if (!e->spontaneous() && g_lastActivated == this)
        g_lastActivated = nullptr;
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
        g_lastActivated = this;
        if (previous && previous != this)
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

void TForm::setTabChain(std::initializer_list<QWidget*> chain) {
    QWidget* previous = nullptr;
    for (QWidget* w : chain) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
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
