/*
 * Passes web pages and programs to the desktop through two replaceable hooks kept as globals here;
 * while a hook is empty, Qt's own call runs. The argument checks come before the hook, so a
 * recorder sees just what the desktop would have been given.
 */
#include "core/routines/ExternalLaunch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
ExternalLaunch::UrlOpener g_opener;
ExternalLaunch::ProgramStarter g_starter;

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

namespace ExternalLaunch {

bool openUrl(const QUrl& url) {
    if (!isWebAddress(url))
        return false;
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (program.isEmpty())
        return false;
    return g_starter ? g_starter(program, arguments) : QProcess::startDetached(program, arguments);
}

void setUrlOpener(UrlOpener opener) {
    g_opener = std::move(opener);
}
void setProgramStarter(ProgramStarter starter) {
    g_starter = std::move(starter);
}

QString calculatorProgram(const QString& setting) {
    if (!setting.trimmed().isEmpty())
        return setting.trimmed();
    for (const char* name : {"gnome-calculator", "galculator", "kcalc", "xcalc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QUrl makerPage(const QString& site, const QString& path) {
    QString base = site.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + path, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

} // namespace ExternalLaunch
