#pragma once
// Every message box, question, input prompt, file dialog and print preview of the
// program goes through the current Prompt. The program installs QtPrompt; tests
// install a ScriptedPrompt that answers in order and records what was shown.
#include <QString>
#include <optional>

class QDialog;

class Prompt {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~Prompt() = default;

    // A message with an OK button. An empty title means the application title.
    virtual void message(const QString& text, const QString& title = {}, Icon icon = Icon::None) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const QString& text, const QString& title = {}, Icon icon = Icon::Question) = 0;
    // An OK/Cancel question; true for OK.
    virtual bool okCancel(const QString& text, const QString& title = {}, Icon icon = Icon::Question) = 0;
    // Yes/No/Cancel.
    virtual Answer questionCancel(const QString& text, const QString& title = {}, Icon icon = Icon::Question) = 0;
    // A line of input; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& label, const QString& def = {}) = 0;
    // File dialogs; the empty text when cancelled.
    virtual QString openFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) = 0;
    // A save dialog whose filters (separated by ";;") choose a format: filterIndex,
    // 1-based, is the filter selected when it opens and, on return, the one chosen.
    virtual QString saveFileAs(const QString& title, const QString& proposedPath, const QString& filter,
                               int& filterIndex);
    virtual QString chooseFolder(const QString& title, const QString& dir) = 0;
    // Runs a modal dialog (print preview, printer choice); what names it for a script.
    // Returns the dialog's result code.
    virtual int exec(QDialog& dialog, const QString& what) = 0;

    // The prompt in use; never null once the program or a test installed one.
    static Prompt& current();
    // Installs p (not owned) and returns the one it replaces.
    static Prompt* install(Prompt* p);

    // The time the program has waited for the user in prompts (ms, since it started): a long
    // operation's time bound leaves it out, for the user reading a message is not its work.
    static qint64 waitedMs();
    // An implementation holds one while a call of it waits for the user; a prompt opened
    // from within another counts once.
    class Waiting {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        qint64 m_startMs;
    };
};

// The declarations of every Prompt member an implementation overrides, written once for
// the program's prompt and the tests' scripted one.
#define QIMBARRO_PROMPT_OVERRIDES                                                                                      \
    void message(const QString& text, const QString& title, Icon icon) override;                                       \
    bool question(const QString& text, const QString& title, Icon icon) override;                                      \
    bool okCancel(const QString& text, const QString& title, Icon icon) override;                                      \
    Answer questionCancel(const QString& text, const QString& title, Icon icon) override;                              \
    std::optional<QString> input(const QString& title, const QString& label, const QString& def) override;             \
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;                        \
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;               \
    QString saveFileAs(const QString& title, const QString& proposedPath, const QString& filter, int& filterIndex)     \
        override;                                                                                                      \
    QString chooseFolder(const QString& title, const QString& dir) override;                                           \
    int exec(QDialog& dialog, const QString& what) override;

// Shorthands for the calls the windows make most.
inline void showMessage(const QString& text) {
    Prompt::current().message(text);
}
