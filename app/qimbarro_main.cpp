// The main program: creates the main and login windows, shows the login window, creates
// the other windows from the message loop and runs it until the main window closes.
#include "app/AllForms.h"
#include "core/TForm1.h"
#include "core/TLoginForm.h"
#include "core/update/MainProgramPresence.h"
#include "platform/AppExit.h"
#include "platform/ChineseLocale.h"
#include "platform/Forms.h"
#include "platform/QtPrompt.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
    // A receipt printer port that is a FIFO whose reader went away reports a write error
    // instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    ChineseLocale::setUp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("小店进销存系统"));
    // No display name: Qt would append it to every window title ("提示 — 小店进销存系统");
    // each window's title is its own caption alone.
    // The main window stays hidden until a login; closing the login window ends
    // the program through the main window, not through the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    ChineseLocale::installTranslations(&app);

    QtPrompt prompt;
    Prompt::install(&prompt);

    registerAllForms();
    // The main window first (the application's main window, its status clock running from
    // now on) and the login window, the first two of the creation order; the rest follow
    // in that order from the event loop once the login window shows, and any one reached
    // before its turn is made then.
    Forms::get<TForm1>();
    TLoginForm* login = Forms::get<TLoginForm>();
    MainProgramPresence presence; // holds the folder's lock for its run, answers close requests
    presence.start();

    login->open();
    if (!AppExit::requested())
        login->doit();
    if (!AppExit::requested())
        Forms::createLater();
    int code = AppExit::requested() ? AppExit::code() : app.exec();
    Forms::destroyAll();
    return code;
}
