#pragma once
// A Prompt for tests: each call takes the next scripted step, checks its kind (and
// its text, when the step names one) and answers with the step's answer. Every call
// is recorded. A call with no step left, or of the wrong kind or text, is recorded
// as unexpected and answered No / cancelled; the test fixture fails on it. So is a call
// made while a long operation's progress dialog is up.
#include "platform/Prompt.h"

#include <QStringList>
#include <deque>

class ScriptedPrompt : public Prompt {
public:
    enum class Kind { Message, Question, OkCancel, QuestionCancel, Input, OpenFile, SaveFile, ChooseFolder, Exec };
    // What a call showed. text: the message or question; the label of an input; the
    // directory or proposed path of a file dialog; the what of a modal dialog (whose
    // title is the dialog's window title).
    struct Shown {
        Kind kind;
        QString title, text;
        Qt::WindowStates windowState = {}; // a modal dialog's, as it would have opened
        bool duringProgress = false;       // a long operation's progress dialog was up
    };

    // Script steps. An empty expected text accepts any text. The expected text is
    // compared with the message or question, the label of an input, the title of a
    // file dialog and the what of a modal dialog.
    ScriptedPrompt& expectMessage(const QString& text = {});
    ScriptedPrompt& answerQuestion(bool yes, const QString& text = {});
    // An OK/Cancel question: ok answers OK.
    ScriptedPrompt& answerOkCancel(bool ok, const QString& text = {});
    ScriptedPrompt& answerQuestionCancel(Answer a, const QString& text = {});
    ScriptedPrompt& answerInput(std::optional<QString> value, const QString& label = {});
    ScriptedPrompt& answerOpenFile(const QString& path, const QString& title = {});
    ScriptedPrompt& answerSaveFile(const QString& path, const QString& title = {});
    // A save dialog with filters: answers path and chooses the 1-based filterIndex.
    ScriptedPrompt& answerSaveFileAs(const QString& path, int filterIndex, const QString& title = {});
    ScriptedPrompt& answerChooseFolder(const QString& path, const QString& title = {});
    // A modal dialog named what: the dialog is not shown; exec returns result.
    ScriptedPrompt& answerExec(int result, const QString& what = {});

    const std::vector<Shown>& shown() const { return m_shown; }
    // The texts of every message shown, in order.
    QStringList messages() const;
    // The texts of every call made while a long operation's progress dialog was up (none
    // should be: a prompt over the modal dialog, or while its transaction is open).
    QStringList shownDuringProgress() const;
    // Descriptions of unexpected calls; empty when every call matched a step.
    const QStringList& unexpected() const { return m_unexpected; }
    // Steps not yet used.
    int remaining() const { return int(m_steps.size()); }
    void clear();

    QIMBARRO_PROMPT_OVERRIDES

private:
    struct Step {
        Kind kind;
        QString expect;
        bool yes = false;
        Answer answer = Answer::No;
        std::optional<QString> text = {};
        int result = 0;
    };
    // Records the call (title, text) and takes the next step if it is of this kind and
    // its expected text is empty or equals match; null when the call was unexpected.
    const Step* take(Kind kind, const QString& title, const QString& text, const QString& match);
    std::deque<Step> m_steps;
    Step m_current;
    std::vector<Shown> m_shown;
    QStringList m_unexpected;
};
