#include "core/update/MainProgramPresence.h"

#include "core/update/UpdateFiles.h"
#include "platform/AppExit.h"
#include "platform/Forms.h"

#include <QDir>
#include <QFileInfo>

MainProgramPresence::MainProgramPresence() = default;

MainProgramPresence::~MainProgramPresence() {
    m_server.stop();
    if (m_lock)
        m_lock->unlock();
}

bool MainProgramPresence::start(std::function<void()> onClose) {
    const QString path = UpdateFiles::lockFile();
    QDir().mkpath(QFileInfo(path).path());
    m_lock = std::make_unique<QLockFile>(path);
    m_lock->setStaleLockTime(0); // held for the whole run: only a dead owner makes it stale
    const bool locked = m_lock->tryLock(0);
    if (!onClose)
        onClose = [] {
            TForm* f = Forms::byName(QStringLiteral("TForm1"));
            if (f && f->isVisible())
                f->close();
            else
                AppExit::request(0);
        };
    m_server.listen(UpdateFiles::mainTitle(), std::move(onClose));
    return locked;
}
