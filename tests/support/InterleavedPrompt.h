#pragma once
// A prompt for tests of two programs on one database: it answers as the scripted prompt
// does, and lets another writer act while one question is open, as a second program on
// the same database could.
#include "platform/Prompt.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Answers through inner; writer runs each time the question at is asked (any question when at
// is empty), before it is answered.
class InterleavedPrompt : public Prompt {
public:
    InterleavedPrompt(Prompt& inner, QString at, std::function<void()> writer)
        : m_inner(inner), m_at(std::move(at)), m_writer(std::move(writer)) {}
    void message(const QString& text, const QString& title, Icon icon) override { m_inner.message(text, title, icon); }
    bool question(const QString& text, const QString& title, Icon icon) override {
        if (m_at.isEmpty() || text == m_at)
            m_writer();
        return m_inner.question(text, title, icon);
    }
    bool okCancel(const QString& text, const QString& title, Icon icon) override {
        return m_inner.okCancel(text, title, icon);
    }
    Answer questionCancel(const QString& text, const QString& title, Icon icon) override {
        return m_inner.questionCancel(text, title, icon);
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& def) override {
        return m_inner.input(title, label, def);
    }
    QString openFile(const QString& title, const QString& dir, const QString& filter) override {
        return m_inner.openFile(title, dir, filter);
    }
    QString saveFile(const QString& title, const QString& path, const QString& filter) override {
        return m_inner.saveFile(title, path, filter);
    }
    QString chooseFolder(const QString& title, const QString& dir) override { return m_inner.chooseFolder(title, dir); }
    int exec(QDialog& dialog, const QString& what) override { return m_inner.exec(dialog, what); }

private:
    Prompt& m_inner;
    QString m_at;
    std::function<void()> m_writer;
};
