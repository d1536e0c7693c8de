/*
 * Builds the paths, titles and server addresses of the update and carries out its small file
 * operations. Paths are put together at each call, and nothing is cached or checked for existence,
 * so callers must handle absent files.
 */
#include "core/update/UpdateFiles.h"

#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace UpdateFiles {

QString mainTitle() {
    return QStringLiteral("小店进销存系统");
}
QString updaterTitle() {
    return QStringLiteral("fenlock V3.0");
}

QString lockFile() {
    return ProgramFolder::file(QStringLiteral("data/qimbarro.lock"));
}
QString updateOkFile() {
    return ProgramFolder::file(QStringLiteral("data/UpdateOK.ini"));
}
QString downLoadOkFile() {
    return ProgramFolder::file(QStringLiteral("data/DownLoadOK.ini"));
}
QString localPackage() {
    return ProgramFolder::file(QStringLiteral("最新小店进销存.rar"));
}
QString signatureOf(const QString& path) {
    return path + QStringLiteral(".sig");
}
QString stagingFolder() {
    return ProgramFolder::file(QStringLiteral("update"));
}
QString stagedName() {
    return QStringLiteral("qimbarro");
}
QString stagedExecutable() {
    return stagingFolder() + u'/' + stagedName();
}
QString updaterExecutable() {
    return ProgramFolder::file(QStringLiteral("fenlock"));
}

QUrl serverFile(const QString& server, const QString& name) {
    QString host = server.trimmed();
    // Slashes at the end are dropped to avoid a double one: "s//" with name "a" gives
    // "s/soft/qimbarro/a".
    while (host.endsWith(u'/'))
        host.chop(1);
    // The empty QUrl is invalid, and HttpTransfer refuses it without sending a request.
    if (host.isEmpty())
        return {};
    return QUrl(host + QStringLiteral("/soft/qimbarro/") + name);
}

bool writeFlagOnce(const QString& path, const QString& text) {
    QFile f(path);
    // NewOnly makes the existence test and the creation one step, so an existing flag keeps its
    // first date.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray line = (QStringLiteral("更新时间：") + text).toUtf8() + "\r\n";
    return f.write(line) == line.size() && f.flush();
}

QString sha256Hex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

bool replaceFile(const QString& from, const QString& to) {
    // rename() works within one file system only; across two it fails and from stays where it was.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace UpdateFiles
