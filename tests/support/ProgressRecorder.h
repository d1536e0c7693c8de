#pragma once
// Records the steps a long operation shows while it runs, with what the screen had then:
// whether the progress dialog was up and modal; and each prompt shown while a dialog was up
// (none should be: a message box over the modal dialog). The prompt in force answers as
// scripted.
#include "platform/Progress.h"
#include "platform/Prompt.h"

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
    };

    // The dialog shows as each operation starts, so that every step finds it up.
    ProgressRecorder() : m_watch(Prompt::current(), promptsDuringProgress) {
        m_showAfter = Progress::setShowAfter(0);
        m_previousPrompt = Prompt::install(&m_watch);
        m_replaced = Progress::setListener([this](const Progress::Shown& s) {
            QProgressDialog* d = Progress::dialog();
            steps.push_back({s.operation, s.step, s.total,
                             d && d->isVisible() && QApplication::activeModalWidget() == d,
                             d ? d->windowTitle() : QString()});
        });
    }
    ~ProgressRecorder() {
        Progress::setListener(m_replaced);
        Prompt::install(m_previousPrompt);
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
    // The texts of the prompts shown while an operation's dialog was up.
    QStringList promptsDuringProgress;

private:
    // Passes every call on, noting the ones made while a dialog is up.
    class Watch final : public Prompt {
    public:
        Watch(Prompt& inner, QStringList& noted) : m_inner(inner), m_noted(noted) {}
        void message(const QString& text, const QString& title, Icon icon) override {
            note(text);
            m_inner.message(text, title, icon);
        }
        bool question(const QString& text, const QString& title, Icon icon) override {
            note(text);
            return m_inner.question(text, title, icon);
        }
        bool okCancel(const QString& text, const QString& title, Icon icon) override {
            note(text);
            return m_inner.okCancel(text, title, icon);
        }
        Answer questionCancel(const QString& text, const QString& title, Icon icon) override {
            note(text);
            return m_inner.questionCancel(text, title, icon);
        }
        std::optional<QString> input(const QString& title, const QString& label, const QString& def) override {
            note(label);
            return m_inner.input(title, label, def);
        }
        QString openFile(const QString& title, const QString& dir, const QString& filter) override {
            note(title);
            return m_inner.openFile(title, dir, filter);
        }
        QString saveFile(const QString& title, const QString& path, const QString& filter) override {
            note(title);
            return m_inner.saveFile(title, path, filter);
        }
        QString saveFileAs(const QString& title, const QString& path, const QString& filter, int& index) override {
            note(title);
            return m_inner.saveFileAs(title, path, filter, index);
        }
        QString chooseFolder(const QString& title, const QString& dir) override {
            note(title);
            return m_inner.chooseFolder(title, dir);
        }
        int exec(QDialog& dialog, const QString& what) override {
            note(what);
            return m_inner.exec(dialog, what);
        }

    private:
        void note(const QString& text) {
            if (Progress::running())
                m_noted << text;
        }
        Prompt& m_inner;
        QStringList& m_noted;
    };

    Watch m_watch;
    Prompt* m_previousPrompt = nullptr;
    int m_showAfter = Progress::ShowAfterMs;
    Progress::Listener m_replaced;
};
