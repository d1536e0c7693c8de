#pragma once
// Presses stop as the user would once the progress dialog of operation is up: the first time
// it paints (in an event pass of the work) a click on its button "停止" (or Esc) is posted,
// which the work's next event pass delivers. Before it, a click on a button of another
// window, which must take none while the dialog is up.
#include "platform/Progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

class ProgressStopper : public QObject {
public:
    enum class By { Click, Escape };
    ProgressStopper(QString operation, By by) : m_operation(std::move(operation)), m_by(by) {
        m_other.setText(QStringLiteral("别的窗口"));
        QObject::connect(&m_other, &QPushButton::clicked, [this] { ++otherClicks; });
        m_other.show();
        qApp->installEventFilter(this);
    }
    ~ProgressStopper() override { qApp->removeEventFilter(this); }

    int presses = 0;
    int otherClicks = 0;
    bool hadButton = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (presses == 0 && e->type() == QEvent::Paint && Progress::dialog() && o == Progress::dialog() &&
            Progress::operation() == m_operation) {
            ++presses;
            QMetaObject::invokeMethod(
                this, [this] { press(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void click(QWidget& w) {
        QTest::mouseClick(w.window()->windowHandle(), Qt::LeftButton, {}, w.mapTo(w.window(), w.rect().center()));
    }
    void press() {
        QProgressDialog* d = Progress::dialog();
        if (!d)
            return;
        // Through the windows, as the desktop delivers input: a window under a modal one takes none.
        click(m_other);
        auto* stop = d->findChild<QPushButton*>(QStringLiteral("ProgressStop"));
        hadButton = stop && stop->text() == QStringLiteral("停止") && stop->isVisible();
        if (m_by == By::Click && stop)
            click(*stop);
        else
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    }

    QString m_operation;
    By m_by;
    QPushButton m_other;
};
