/*
 * Process-wide state for the targets lives in function-local statics, so the application and the
 * scratch folder are made on first use and last until the process exits.
 */
#include "FuzzSupport.h"

#include "platform/ChineseLocale.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace Fuzz {

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChineseLocale::setUp();
    // QApplication keeps references to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("小店进销存系统"));
}

QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString scratchFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

} // namespace Fuzz
