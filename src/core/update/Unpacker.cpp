/*
 * Takes one executable out of an archive and puts it in a target folder, refusing the archive at
 * the first thing that does not fit. extractExecutable() runs the outside program three times, for
 * the names, for the kinds and for the unpacking, each time through runUnpacker(). checkListing()
 * judges the two listings before anything is unpacked, and the unpacked tree is then walked to
 * confirm the result. The target file is touched only by the last rename, so an earlier failure
 * leaves an existing file there as it was.
 */
#include "core/update/Unpacker.h"

#include "core/update/UpdateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace Unpacker {

namespace {

struct Run {
    bool ok = false;
    QByteArray out;
    QString error;
};

// Blocks until the program ends. timeoutMs applies to each run, so with the default of 120000 the
// three runs of one extraction may take about six minutes together.
Run runUnpacker(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs) {
    Run r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("无法启动解压缩程序：") + program;
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        // A killed process is waited for briefly, so that it is not still running when p is
        // destroyed.
        p.kill();
        p.waitForFinished(5000);
        r.error = QStringLiteral("解压缩超时");
        return r;
    }
    r.out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The unpacker's own words when it says why; its end otherwise.
        QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (why.isEmpty())
            why = p.exitStatus() == QProcess::NormalExit ? QStringLiteral("解压缩程序退出状态 %1").arg(p.exitCode())
                                                         : QStringLiteral("解压缩程序异常终止");
        r.error = QStringLiteral("解压缩失败：") + why;
        return r;
    }
    r.ok = true;
    return r;
}

// A relative path without "..", "." components or backslashes.
bool safePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0)))
        return false;
    // Empty parts are skipped because a folder's name ends in a slash: "a/" gives just "a".
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts))
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

// Checks the names and kinds of the listing; *entry is the executable's path.
bool checkListing(const QStringList& names, const QStringList& verbose, const QString& name, QString* entry,
                  QString* error) {
    // The listings are paired by position; with unequal counts a kind could be matched to the
    // wrong name.
    if (names.size() != verbose.size() || names.isEmpty()) {
        *error = QStringLiteral("压缩包内容无法识别");
        return false;
    }
    QString found;
    for (int i = 0; i < names.size(); ++i) {
        const QString& n = names[i];
        const QChar kind = verbose[i].isEmpty() ? QChar() : verbose[i].at(0);
        if (!safePath(n)) {
            *error = QStringLiteral("压缩包含有不安全的路径：") + n;
            return false;
        }
        if (kind == u'd' && n.endsWith(u'/'))
            continue;
        if (kind != u'-') {
            *error = QStringLiteral("压缩包含有链接或特殊文件：") + n;
            return false;
        }
        // With name "qimbarro", "pkg/qimbarro" is accepted at any depth; "pkg/readme.txt" is
        // refused, and so is a second "old/qimbarro".
        if (QFileInfo(n).fileName() != name || !found.isEmpty()) {
            *error = QStringLiteral("压缩包含有多余的文件：") + n;
            return false;
        }
        found = n;
    }
    if (found.isEmpty()) {
        *error = QStringLiteral("压缩包中没有") + name;
        return false;
    }
    *entry = found;
    return true;
}

// Two lines that each end in a break split into three pieces; the empty last one is dropped so
// that the count matches the entries.
QStringList lines(const QByteArray& out) {
    QStringList l = QString::fromUtf8(out).split(u'\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

bool extractExecutable(const QString& archive, const QString& targetFolder, const QString& name,
                       const QString& unpacker, QString* error, int timeoutMs) {
    QString dummy;
    // Callers may pass no error pointer; the messages then go to dummy.
    QString& why = error ? *error : dummy;
    why.clear();
    const QString program = unpacker.trimmed().isEmpty() ? QStringLiteral("bsdtar") : unpacker.trimmed();
    if (!QFileInfo(archive).isFile()) {
        why = QStringLiteral("压缩包不存在：") + archive;
        return false;
    }
    if (!QDir().mkpath(targetFolder)) {
        why = QStringLiteral("无法创建文件夹：") + targetFolder;
        return false;
    }
    // Made absolute because the unpacker runs in another working folder, where a relative path
    // would not lead to the archive.
    const QString archivePath = QFileInfo(archive).absoluteFilePath();

    // The listing: names, then the kinds (first letter of the mode: '-', 'd', 'l', 'h' ...).
    const Run names = runUnpacker(program, {QStringLiteral("-tf"), archivePath}, targetFolder, timeoutMs);
    if (!names.ok) {
        why = names.error;
        return false;
    }
    const Run verbose = runUnpacker(program, {QStringLiteral("-tvf"), archivePath}, targetFolder, timeoutMs);
    if (!verbose.ok) {
        why = verbose.error;
        return false;
    }
    QString entry;
    if (!checkListing(lines(names.out), lines(verbose.out), name, &entry, &why))
        return false;

    // A fresh staging folder beside the target, so that the final move is a rename.
    QTemporaryDir staging(QDir(targetFolder).filePath(QStringLiteral(".unpack-XXXXXX")));
    // The destructor of staging deletes the folder at every return below, with whatever is left in
    // it.
    if (!staging.isValid()) {
        why = QStringLiteral("无法创建解压缩文件夹");
        return false;
    }
    const Run x = runUnpacker(program,
                              {QStringLiteral("-x"), QStringLiteral("--no-same-owner"), QStringLiteral("-f"),
                               archivePath, QStringLiteral("-C"), staging.path()},
                              staging.path(), timeoutMs);
    if (!x.ok) {
        why = x.error;
        return false;
    }
    // The tree as unpacked: only folders and the one regular file, not linked.
    QDirIterator it(staging.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QString expected = QDir(staging.path()).filePath(entry);
    bool seen = false;
    while (it.hasNext()) {
        const QString p = it.next();
        struct stat st {};
        // lstat() describes a link itself, where stat() would follow it and report its target.
        if (lstat(QFile::encodeName(p).constData(), &st) != 0) {
            why = QStringLiteral("解压缩结果无法读取");
            return false;
        }
        if (S_ISDIR(st.st_mode))
            continue;
        // A link count above 1 means the same file has another name as well, so it is refused like
        // a symbolic link.
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || QDir::cleanPath(p) != QDir::cleanPath(expected)) {
            why = QStringLiteral("解压缩结果含有多余的文件或链接");
            return false;
        }
        seen = true;
    }
    if (!seen) {
        why = QStringLiteral("压缩包中没有") + name;
        return false;
    }
    const QString target = QDir(targetFolder).filePath(name);
    // Set before the move, so the file is already executable (mode 755) when it appears under its
    // final name.
    QFile::setPermissions(expected, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (!UpdateFiles::replaceFile(expected, target)) {
        why = QStringLiteral("无法移动解压缩的文件：") + target;
        return false;
    }
    return true;
}

} // namespace Unpacker
