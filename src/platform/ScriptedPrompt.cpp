/*
 * Plays a prepared script in place of real dialogs. The expect and answer methods append steps to
 * a queue; each prompt call goes through take(), which logs it, compares it with the front step
 * and either consumes that step or notes a mismatch. Only the front step is looked at, so steps
 * must be queued in the order the calls will come. On a mismatch take() returns null, which the
 * callers turn into a refusal, a cancel or an empty result.
 */
#include "platform/ScriptedPrompt.h"

#include "platform/Progress.h"

#include <QDialog>

namespace {
QString kindName(ScriptedPrompt::Kind kind) {
    using K = ScriptedPrompt::Kind;
    switch (kind) {
    case K::Message:
        return QStringLiteral("message");
    case K::Question:
        return QStringLiteral("question");
    case K::OkCancel:
        return QStringLiteral("OK/Cancel question");
    case K::QuestionCancel:
        return QStringLiteral("question with cancel");
    case K::Input:
        return QStringLiteral("input");
    case K::OpenFile:
        return QStringLiteral("open file");
    case K::SaveFile:
        return QStringLiteral("save file");
    case K::ChooseFolder:
        return QStringLiteral("choose folder");
    case K::Exec:
        return QStringLiteral("dialog");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QStringLiteral("?");
}
} // namespace

ScriptedPrompt& ScriptedPrompt::expectMessage(const QString& text) {
    m_steps.push_back({Kind::Message, text});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerQuestion(bool yes, const QString& text) {
    Step s{Kind::Question, text};
    s.yes = yes;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerOkCancel(bool ok, const QString& text) {
    Step s{Kind::OkCancel, text};
    s.yes = ok;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerQuestionCancel(Answer a, const QString& text) {
    Step s{Kind::QuestionCancel, text};
    s.answer = a;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerInput(std::optional<QString> value, const QString& label) {
    Step s{Kind::Input, label};
    // No value plays a cancelled input, which differs from an empty string entered and accepted.
    s.text = std::move(value);
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerOpenFile(const QString& path, const QString& title) {
    Step s{Kind::OpenFile, title};
    s.text = path;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerSaveFile(const QString& path, const QString& title) {
    Step s{Kind::SaveFile, title};
    s.text = path;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerSaveFileAs(const QString& path, int filterIndex, const QString& title) {
    Step s{Kind::SaveFile, title};
    s.text = path;
    // result carries the filter index here. answerSaveFile() leaves it at 0, which saveFileAs()
    // takes as no choice of filter.
    s.result = filterIndex;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerChooseFolder(const QString& path, const QString& title) {
    Step s{Kind::ChooseFolder, title};
    s.text = path;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerExec(int result, const QString& what) {
    Step s{Kind::Exec, what};
    s.result = result;
    m_steps.push_back(s);
    return *this;
}

QStringList ScriptedPrompt::messages() const {
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Kind::Message)
            out << s.text;
    return out;
}

QStringList ScriptedPrompt::shownDuringProgress() const {
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.duringProgress)
            out << s.text;
    return out;
}

void ScriptedPrompt::clear() {
    m_steps.clear();
    m_shown.clear();
    m_unexpected.clear();
}

const ScriptedPrompt::Step* ScriptedPrompt::take(Kind kind, const QString& title, const QString& text,
                                                 const QString& match) {
    // Logged before the step is checked, so a call that matches nothing still appears in shown(),
    // and exec() can rely on the last entry being its own.
    m_shown.push_back({kind, title, text, {}, Progress::running()});
    // Nothing is asked or said over a long operation's dialog: it would stand behind the
    // modal dialog while the operation's transaction is open.
    if (Progress::running())
        m_unexpected << QStringLiteral("%1 shown while a progress dialog is up: %2").arg(kindName(kind), match);
    // A call made during progress is still matched against the script: it can consume a step and
    // get its answer although it was already noted as unexpected, or add a second entry when it
    // also mismatches.
    const QString call = QStringLiteral("unexpected %1: %2").arg(kindName(kind), match);
    if (m_steps.empty()) {
        m_unexpected << call + QStringLiteral("; no step left");
        return nullptr;
    }
    const Step& next = m_steps.front();
    // A mismatch leaves the step in the queue for the next call. With question "A" then message
    // "B" queued, an early message "B" is noted, question "A" then still matches, and the step for
    // "B" stays in remaining() until another such message comes.
    if (next.kind != kind || (!next.expect.isEmpty() && next.expect != match)) {
        const QString expected = next.expect.isEmpty() ? QStringLiteral("(any)") : next.expect;
        m_unexpected << call + QStringLiteral("; next step: %1: %2").arg(kindName(next.kind), expected);
        return nullptr;
    }
    // Copied before the pop, because next refers to the element that pop_front() destroys. The
    // returned pointer leads to m_current, so its contents last only until the next matching call
    // overwrites them.
    m_current = next;
    m_steps.pop_front();
    return &m_current;
}

void ScriptedPrompt::message(const QString& text, const QString& title, Icon) {
    take(Kind::Message, title, text, text);
}

bool ScriptedPrompt::question(const QString& text, const QString& title, Icon) {
    const Step* s = take(Kind::Question, title, text, text);
    return s && s->yes;
}

bool ScriptedPrompt::okCancel(const QString& text, const QString& title, Icon) {
    const Step* s = take(Kind::OkCancel, title, text, text);
    return s && s->yes;
}

Prompt::Answer ScriptedPrompt::questionCancel(const QString& text, const QString& title, Icon) {
    const Step* s = take(Kind::QuestionCancel, title, text, text);
    // An unexpected call answers Cancel, while a step's own default answer is No.
    return s ? s->answer : Answer::Cancel;
}

std::optional<QString> ScriptedPrompt::input(const QString& title, const QString& label, const QString&) {
    const Step* s = take(Kind::Input, title, label, label);
    // A scripted cancel and an unexpected call both return nullopt; unexpected() tells them apart.
    return s ? s->text : std::nullopt;
}

QString ScriptedPrompt::openFile(const QString& title, const QString& dir, const QString&) {
    // The title is what the step is matched with; dir goes only into the log.
    const Step* s = take(Kind::OpenFile, title, dir, title);
    return s ? s->text.value_or(QString()) : QString();
}

QString ScriptedPrompt::saveFile(const QString& title, const QString& proposedPath, const QString&) {
    const Step* s = take(Kind::SaveFile, title, proposedPath, title);
    return s ? s->text.value_or(QString()) : QString();
}

QString ScriptedPrompt::saveFileAs(const QString& title, const QString& proposedPath, const QString&,
                                   int& filterIndex) {
    // Uses the same kind as saveFile(), so a step from answerSaveFile() or answerSaveFileAs() can
    // serve either call.
    const Step* s = take(Kind::SaveFile, title, proposedPath, title);
    // Without a positive index the caller's filterIndex keeps the value it came in with.
    if (s && s->result > 0)
        filterIndex = s->result;
    return s ? s->text.value_or(QString()) : QString();
}

QString ScriptedPrompt::chooseFolder(const QString& title, const QString& dir) {
    const Step* s = take(Kind::ChooseFolder, title, dir, title);
    return s ? s->text.value_or(QString()) : QString();
}

int ScriptedPrompt::exec(QDialog& dialog, const QString& what) {
    const Step* s = take(Kind::Exec, dialog.windowTitle(), what, what);
    // Fills in the entry that take() has just added, which exists even when the call was
    // unexpected.
    m_shown.back().windowState = dialog.windowState();
    // An unexpected dialog returns 0, the value of QDialog::Rejected.
    return s ? s->result : 0;
}
