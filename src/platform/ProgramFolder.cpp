/*
 * Resolves paths against one folder shared by the whole process: the one given to set(), or else
 * the executable's, looked up at each call.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_folder; // empty: the executable's folder
}

namespace ProgramFolder {
QString path() {
    if (!g_folder.isEmpty())
        return g_folder;
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString file(const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path() + QLatin1Char('/') + rel);
}

bool isBareFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char(':'));
}

void set(const QString& folder) {
    // A relative folder is resolved against the working directory now, so a later change of
    // directory does not move it.
    g_folder = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
} // namespace ProgramFolder
