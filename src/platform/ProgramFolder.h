#pragma once
// The program folder: the folder of the running executable, unless a test set another.
#include <QString>

namespace ProgramFolder {
// Absolute path without a trailing slash.
QString path();
// path() + "/" + relative; backslashes in relative paths ("data\data.mdb") become slashes.
QString file(const QString& relative);
void set(const QString& folder); // tests; the empty text returns to the executable's folder
// A file name without any folder part and without ".." ("logo.png"; not "", ".", "..",
// "a..b", "a/b", "a\\b", "c:x"): what a name read from a setting or the database must be
// before it is opened in a folder.
bool isBareFileName(const QString& name);
} // namespace ProgramFolder
