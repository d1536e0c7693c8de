#pragma once
// What the program hands to the desktop: web pages in the default browser and
// programs started detached. Tests replace both with recorders.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace ExternalLaunch {
using UrlOpener = std::function<bool(const QUrl&)>;
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

// Opens an http or https address; any other address is refused (false).
bool openUrl(const QUrl& url);
// Starts a program detached from this one.
bool startProgram(const QString& program, const QStringList& arguments = {});

// Replace the desktop calls (tests); an empty function restores the real one.
void setUrlOpener(UrlOpener opener);
void setProgramStarter(ProgramStarter starter);

// The calculator program: the setting when it names one, otherwise the first of
// gnome-calculator, galculator, kcalc and xcalc found on the search path; empty
// when none is.
QString calculatorProgram(const QString& setting);
// The maker's page at path under the web site of the settings ("https://host" +
// "/jianyi.asp"); an invalid address when the site is not an http or https address.
QUrl makerPage(const QString& site, const QString& path);
} // namespace ExternalLaunch
