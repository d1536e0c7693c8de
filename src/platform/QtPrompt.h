#pragma once
// The Prompt of the running program: Qt message boxes and dialogs over the active window.
#include "platform/Prompt.h"

class QtPrompt : public Prompt {
public:
    void message(const QString& text, const QString& title, Icon icon) override;
    bool question(const QString& text, const QString& title, Icon icon) override;
    bool okCancel(const QString& text, const QString& title, Icon icon) override;
    Answer questionCancel(const QString& text, const QString& title, Icon icon) override;
    std::optional<QString> input(const QString& title, const QString& label, const QString& def) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString saveFileAs(const QString& title, const QString& proposedPath, const QString& filter,
                       int& filterIndex) override;
    QString chooseFolder(const QString& title, const QString& dir) override;
    int exec(QDialog& dialog, const QString& what) override;
};
