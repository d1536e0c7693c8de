// The update program fenlock: one window that puts a new main executable in place
// and starts the main program again.
#include "core/update/UpdateFiles.h"
#include "platform/ChineseLocale.h"
#include "platform/QtPrompt.h"
#include "platform/WindowCloser.h"
#include "updater/Tform1.h"

#include <QApplication>

int main(int argc, char** argv) {
    ChineseLocale::setUp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(UpdateFiles::updaterTitle());
    // No display name: Qt would append it to every window title ("提示 — 小店进销存系统");
    // each window's title is its own caption alone.

    ChineseLocale::installTranslations(&app);

    QtPrompt prompt;
    Prompt::install(&prompt);

    Tform1 window;
    // The main program asks a running update program to close before it replaces its file.
    WindowCloseServer closer;
    closer.listen(UpdateFiles::updaterTitle(), [&window] { window.Button3Click(); });
    if (!window.start())
        return 0;
    return app.exec();
}
