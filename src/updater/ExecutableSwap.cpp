#include "updater/ExecutableSwap.h"

#include "core/update/UpdateFiles.h"
#include "platform/FileLock.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace ExecutableSwap {

namespace {
// The exclusive lock on the main program's lock file: taken only while no main program of
// the folder holds its shared one.
std::unique_ptr<FileLock> takeLock() {
    const QString path = UpdateFiles::lockFile();
    QDir().mkpath(QFileInfo(path).path());
    auto lock = std::make_unique<FileLock>(path);
    if (!lock->tryLock(FileLock::Mode::Exclusive))
        return nullptr;
    return lock;
}
} // namespace

QString oldCopy(const QString& mainExe) {
    return mainExe + QStringLiteral(".old");
}

bool mainProgramRunning() {
    return takeLock() == nullptr;
}

Result swap(const QString& mainExe) {
    const QString staged = UpdateFiles::stagedExecutable();
    if (!QFileInfo(staged).isFile())
        return Result::NothingStaged;
    const auto lock = takeLock();
    if (!lock)
        return Result::Locked;
    // Keep the old executable under a second name (a hard link, else a copy).
    const QString old = oldCopy(mainExe);
    if (QFileInfo::exists(mainExe)) {
        QFile::remove(old);
        if (::link(QFile::encodeName(mainExe).constData(), QFile::encodeName(old).constData()) != 0 &&
            !QFile::copy(mainExe, old))
            return Result::Failed;
    }
    QFile::setPermissions(staged, QFile::permissions(staged) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    if (!UpdateFiles::replaceFile(staged, mainExe))
        return Result::Failed;
    return Result::Swapped;
}

bool startMain(const QString& mainExe) {
    if (!QProcess::startDetached(mainExe, {}, ProgramFolder::path()))
        return false;
    QFile::remove(oldCopy(mainExe));
    return true;
}

} // namespace ExecutableSwap
