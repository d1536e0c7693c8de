#include "core/update/UpdateDownloads.h"

#include "core/TForm1.h"
#include "core/TUpdateReport.h"
#include "core/database/SchemaUpgradeSteps.h"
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

void SpeedButton3Click(TForm1& f) {
    if (f.SpeedButton3->property("tag").toInt() != 0) {
        QFile::remove(UpdateFiles::downLoadOkFile());
        if (startUpdater())
            f.close();
        return;
    }
    Forms::get<TUpdateReport>()->FlatButton4Click();
}

void N21Click(TForm1& f) {
    if (startUpdater())
        f.close();
}

void Timer1UpdateSteps(TForm1& f) {
    if (QFileInfo::exists(UpdateFiles::downLoadOkFile())) {
        f.SpeedButton3->setText(QStringLiteral("更新已下载,点这里完成"));
        f.SpeedButton3->setProperty("tag", 1);
    }
    if (f.AutoUpdate && Reachability::isConnected())
        SpeedButton3Click(f);
}

void N37Click() {
    Forms::get<TUpdateReport>()->open();
}

void provideCommands() {
    TForm1::provideCommand(QStringLiteral("N21"), &N21Click);
    TForm1::provideCommand(QStringLiteral("N401"), &SchemaUpgradeSteps::N401Click);
    TForm1::provideCommand(QStringLiteral("SpeedButton3"), &SpeedButton3Click);
}

} // namespace UpdateDownloads
