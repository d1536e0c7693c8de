#pragma once
// What the running main program shows the update program: it holds a shared lock of the
// OS on data/qimbarro.lock for its whole run (the update program swaps the executable only
// once it can take that lock exclusively, so only while no main program of the folder
// runs), and it answers close requests for its window title "小店进销存系统" (the main
// window closes, which ends the program). Every main program of the folder holds the lock
// and answers, however many run.
#include "platform/FileLock.h"
#include "platform/WindowCloser.h"

#include <QTimer>
#include <memory>

class MainProgramPresence {
public:
    MainProgramPresence();
    ~MainProgramPresence();
    // Takes the lock and serves close requests. onClose replaces the default (closing the
    // main window). False when the lock is not held: an update program is swapping the
    // executable (waited for a few seconds) or an older main program holds the file; it is
    // then tried again every second.
    bool start(std::function<void()> onClose = {});
    bool holdsLock() const { return m_lock && m_lock->isLocked(); }

    static constexpr int kStartWaitMs = 3000;

private:
    std::unique_ptr<FileLock> m_lock;
    WindowCloseServer m_server;
    QTimer m_retry;
};
