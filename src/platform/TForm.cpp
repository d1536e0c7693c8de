#include "platform/TForm.h"

#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <QCloseEvent>
#include <QHideEvent>
#include <QPointer>

namespace {
// The window of the program that was activated last. Message boxes, input prompts
// and file dialogs are not TForms, so closing one leaves this unchanged and the
// window under it is not told it was activated anew.
QPointer<TForm> g_lastActivated;
} // namespace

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
    show();
    raise();
    activateWindow();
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
    if (e->type() == QEvent::WindowActivate && isWindow()) {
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
