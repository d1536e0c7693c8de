// The lock of the operating system on a file: shared holders side by side, an exclusive one
// alone (in one process too), gone with its holder and not passed on to the programs the
// holder starts.
#include "platform/FileLock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
using Mode = FileLock::Mode;

TEST(FileLock, SharedHoldersSideBySideAnExclusiveOneAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.lock"));
    const struct {
        Mode first, second;
        bool both;
    } cases[] = {
        {Mode::Shared, Mode::Shared, true},
        {Mode::Shared, Mode::Exclusive, false},
        {Mode::Exclusive, Mode::Shared, false},
        {Mode::Exclusive, Mode::Exclusive, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.first) * 2 + int(c.second));
        FileLock first(path), second(path);
        ASSERT_TRUE(first.tryLock(c.first));
        EXPECT_EQ(second.tryLock(c.second, 100), c.both);
        EXPECT_EQ(second.isLocked(), c.both);
        first.unlock();
        EXPECT_TRUE(second.isLocked() || second.tryLock(c.second)) << "free once the first lets go";
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 0) << "nothing written into the file";
}

TEST(FileLock, NotPassedOnToAProgramItsHolderStarts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.lock"));
    qint64 child = 0;
    {
        FileLock held(path);
        ASSERT_TRUE(held.tryLock(Mode::Shared));
        ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("30")}, {}, &child));
    }
    FileLock after(path);
    EXPECT_TRUE(after.tryLock(Mode::Exclusive));
    ::kill(pid_t(child), SIGKILL);
}
} // namespace
