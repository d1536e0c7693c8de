/*
 * Holds the shared lock and answers close requests while the object lives. start() tries the lock
 * for up to 3 seconds, leaves a refused one to the one-second timer, and serves close requests
 * either way, so the program can go on after false.
 */
#include "core/update/MainProgramPresence.h"

#include "core/update/UpdateFiles.h"
#include "platform/AppExit.h"
#include "platform/Forms.h"

#include <QDir>
#include <QFileInfo>

MainProgramPresence::MainProgramPresence() {
    m_retry.setInterval(1000);
    QObject::connect(&m_retry, &QTimer::timeout, &m_retry, [this] {
        // m_lock is set by start() before the timer can start, so it is not null here.
        if (m_lock->tryLock(FileLock::Mode::Shared))
            m_retry.stop();
    });
}

MainProgramPresence::~MainProgramPresence() {
    m_server.stop();
}

bool MainProgramPresence::start(std::function<void()> onClose) {
    const QString path = UpdateFiles::lockFile();
    QDir().mkpath(QFileInfo(path).path());
    m_lock = std::make_unique<FileLock>(path);
    const bool locked = m_lock->tryLock(FileLock::Mode::Shared, kStartWaitMs);
    if (!locked)
        m_retry.start();
    if (!onClose)
        onClose = [] {
            // Nobody may be at the program to answer what a window would ask: it ends whatever
            // the windows hold.
            TForm* f = Forms::byName(QStringLiteral("TForm1"));
            if (f && f->isVisible())
                f->closeRegardless();
            else
                AppExit::request(0);
        };
    m_server.listen(UpdateFiles::mainTitle(), std::move(onClose));
    return locked;
}
