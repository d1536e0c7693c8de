#pragma once
// Records the steps a long operation shows while it runs, with what the screen had then:
// whether the progress dialog was up and modal. (The scripted prompt notes the prompts shown
// while one was up.)
#include "platform/Progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStringList>
#include <vector>

class ProgressRecorder {
public:
    struct Step {
        QString operation;
        QString step;
        qint64 total = 0;
        bool dialogShown = false; // the dialog was visible and the modal widget
        QString title;            // the dialog's window title
        QString label;            // what the dialog says: the operation, the step and its count
    };

    // The dialog shows as each operation starts, so that every step finds it up.
    ProgressRecorder() {
        m_showAfter = Progress::setShowAfter(0);
        m_replaced = Progress::setListener([this](const Progress::Shown& s) {
            QProgressDialog* d = Progress::dialog();
            steps.push_back({s.operation, s.step, s.total,
                             d && d->isVisible() && QApplication::activeModalWidget() == d,
                             d ? d->windowTitle() : QString(), d ? d->labelText() : QString()});
        });
    }
    ~ProgressRecorder() {
        Progress::setListener(m_replaced);
        Progress::setShowAfter(m_showAfter);
    }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    // The step texts in order, without the operation's own start (an empty step).
    QStringList stepTexts() const {
        QStringList out;
        for (const Step& s : steps)
            if (!s.step.isEmpty())
                out << s.step;
        return out;
    }
    // The distinct operation names, in the order they came up.
    QStringList operations() const {
        QStringList out;
        for (const Step& s : steps)
            if (!out.contains(s.operation))
                out << s.operation;
        return out;
    }
    // Whether every step was shown in a visible modal dialog.
    bool allShown() const {
        for (const Step& s : steps)
            if (!s.dialogShown)
                return false;
        return !steps.empty();
    }

    std::vector<Step> steps;

private:
    int m_showAfter = Progress::ShowAfterMs;
    Progress::Listener m_replaced;
};
