#pragma once
// What the running main program shows the update program: it holds the lock file
// data/qimbarro.lock for its whole run (the update program swaps the executable only
// once it can take that lock) and answers close requests for its window title
// "小店进销存系统" (the main window closes, which ends the program).
#include "platform/WindowCloser.h"

#include <QLockFile>
#include <memory>

class MainProgramPresence {
public:
    MainProgramPresence();
    ~MainProgramPresence();
    // Takes the lock (false when another main program holds it) and serves close
    // requests. onClose replaces the default (closing the main window).
    bool start(std::function<void()> onClose = {});
    bool holdsLock() const { return m_lock && m_lock->isLocked(); }

private:
    std::unique_ptr<QLockFile> m_lock;
    WindowCloseServer m_server;
};
