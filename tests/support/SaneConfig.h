#pragma once
// The SANE configuration for one test: dll.conf naming only the "test" backend (or no
// backend at all: no scanner), and the test backend's own settings in test.conf. It is
// in force (SANE_CONFIG_DIR) while the object lives.
//
// A backend keeps the configuration folder it first read for the rest of the process,
// while it reads the files in it again at every start of SANE; so every test of a process
// writes its files into the one folder of the process.
#include <QByteArray>
#include <QStringList>

class SaneConfig {
public:
    // testSettings: lines of test.conf ("number_of_devices 2", "test-picture \"Solid white\"").
    explicit SaneConfig(const QStringList& testSettings = {}, bool withTestBackend = true);
    ~SaneConfig();
    SaneConfig(const SaneConfig&) = delete;
    SaneConfig& operator=(const SaneConfig&) = delete;

    // Rewrites test.conf with lines; SANE reads it at its next start.
    void setTestSettings(const QStringList& lines);
    static QString path();

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};
