/*
 * Connects the main window's update button, menu entry and start-up timer to the update program.
 * The button's "tag" property chooses its action: 0 checks for a package, other values hand over
 * to the updater. The window is closed only after the updater was started, so a failed start
 * leaves the program running.
 */
#include "core/update/UpdateDownloads.h"

#include "core/update/UpdateFiles.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/Reachability.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

namespace UpdateDownloads {

void WriteDownLoadOK() {
    UpdateFiles::writeFlagOnce(UpdateFiles::downLoadOkFile(), Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

bool startUpdater() {
    if (QProcess::startDetached(UpdateFiles::updaterExecutable(), {}, ProgramFolder::path()))
        return true;
    Prompt::current().message(QStringLiteral("无法启动更新程序：") + UpdateFiles::updaterExecutable(), {},
                              Prompt::Icon::Warning);
    return false;
}

void SpeedButton3Click(MainWindow& f) {
    if (f.updateStatusButton()->property("tag").toInt() != 0) {
        QFile::remove(UpdateFiles::downLoadOkFile());
        if (startUpdater())
            f.closeMainWindow();
        return;
    }
    // With no such window registered, or one that is no PackageCheck, the click does nothing.
    if (auto* check = dynamic_cast<PackageCheck*>(Forms::byName(QStringLiteral("TUpdateReport"))))
        check->checkPackage();
}

void N21Click(MainWindow& f) {
    if (startUpdater())
        f.closeMainWindow();
}

void Timer1UpdateSteps(MainWindow& f) {
    if (QFileInfo::exists(UpdateFiles::downLoadOkFile())) {
        f.updateStatusButton()->setText(QStringLiteral("更新已下载,点这里完成"));
        f.updateStatusButton()->setProperty("tag", 1);
    }
    // The tag is set above first, so an automatic click completes a waiting update instead of
    // checking again.
    if (f.autoUpdate() && Reachability::isConnected())
        SpeedButton3Click(f);
}

} // namespace UpdateDownloads
