#include "SaneConfig.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
void write(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((lines.join(u'\n') + u'\n').toUtf8());
}
} // namespace

QString SaneConfig::path() {
    static QTemporaryDir dir;
    return dir.path();
}

SaneConfig::SaneConfig(const QStringList& testSettings, bool withTestBackend)
    : m_previous(qgetenv("SANE_CONFIG_DIR")), m_hadPrevious(qEnvironmentVariableIsSet("SANE_CONFIG_DIR")) {
    write(path() + QStringLiteral("/dll.conf"),
          withTestBackend ? QStringList{QStringLiteral("test")} : QStringList{QStringLiteral("# none")});
    setTestSettings(testSettings);
    // Without a trailing ":" SANE reads this folder only, never /etc/sane.d.
    qputenv("SANE_CONFIG_DIR", path().toLocal8Bit());
}

SaneConfig::~SaneConfig() {
    if (m_hadPrevious)
        qputenv("SANE_CONFIG_DIR", m_previous);
    else
        qunsetenv("SANE_CONFIG_DIR");
}

void SaneConfig::setTestSettings(const QStringList& lines) {
    // Every setting a test changes, at the backend's default unless lines give it: the
    // backend keeps a value from an earlier start when the file does not name it.
    const QStringList defaults = {QStringLiteral("number_of_devices 2"), QStringLiteral("test-picture \"Solid black\""),
                                  QStringLiteral("read-status-code \"Default\"")};
    write(path() + QStringLiteral("/test.conf"), defaults + lines);
}
