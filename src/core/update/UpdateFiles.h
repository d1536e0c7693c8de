#pragma once
// The files and names through which the main program and the update program meet:
// the flag files in data/, the local update package with its signature, the staging
// folder that holds the new main executable until the update program swaps it in,
// the lock file every running main program holds, and the window titles.
#include <QString>
#include <QUrl>

class LocalSettings;

namespace UpdateFiles {
// Window titles by which each program asks the other to close.
QString mainTitle();    // "小店进销存系统"
QString updaterTitle(); // "fenlock V3.0"

// Paths under the program folder.
QString lockFile();                       // data/qimbarro.lock, held by the running main programs
QString updateOkFile();                   // data/UpdateOK.ini: the update program swapped the executable
QString downLoadOkFile();                 // data/DownLoadOK.ini: an update is downloaded and unpacked
QString localPackage();                   // 最新小店进销存.rar
QString signatureOf(const QString& path); // path + ".sig"
QString stagingFolder();                  // update/
QString stagedExecutable();               // update/qimbarro: the new main executable as the package holds it
QString updaterExecutable();              // fenlock
QString stagedName();                     // "qimbarro"

// A file of the download server's folder "/soft/qimbarro/".
QUrl serverFile(const QString& server, const QString& name);

// Writes "更新时间：" + text + CR LF to path unless the file exists; false when it
// existed already or could not be written.
bool writeFlagOnce(const QString& path, const QString& text);

// The SHA-256 of a file in hex; empty when it cannot be read.
QString sha256Hex(const QString& path);

// Moves from over to atomically (rename(2)); false on failure.
bool replaceFile(const QString& from, const QString& to);
} // namespace UpdateFiles
