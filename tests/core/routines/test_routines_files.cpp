// File lists and sizes, and the cash-drawer pulse on the receipt port.
#include "core/routines/CashDrawer.h"
#include "core/routines/FileList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Routines;

namespace {
// ASSERT_TRUE returns from the function it stands in, so this helper must return void, and a
// failure here does not by itself end the calling test. The QFile closes at the end of the scope,
// which flushes the bytes before the caller looks at the file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
} // namespace

// The extension must end the name, so d.fr3.bak does not match .fr3. Hidden files are listed; the
// folder sub.fr3 is neither listed nor entered, although its name matches.
TEST(FileList, ByExtensionTopFolderOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    for (const char* name : {"销售单.fr3", "B.FR3", "c.mdb", "d.fr3.bak", "noext", ".hidden.fr3"})
        writeFile(folder + QString::fromUtf8(name), "x");
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub.fr3")));
    writeFile(folder + QStringLiteral("sub.fr3/inner.fr3"), "x");

    // This list is compared unsorted, so the order of the result is checked as well as its
    // content.
    const QStringList fr3 = {folder + QStringLiteral(".hidden.fr3"), folder + QStringLiteral("B.FR3"),
                             folder + QStringLiteral("销售单.fr3")};
    EXPECT_EQ(GetFileList(folder, QStringLiteral(".fr3")), fr3);
    EXPECT_EQ(GetFileList(folder, QStringLiteral(".FR3")), fr3);
    EXPECT_EQ(GetFileList(dir.path(), QStringLiteral(".fr3")), fr3); // no trailing slash given
    EXPECT_EQ(GetFileList(folder, QStringLiteral(".mdb")), QStringList{folder + QStringLiteral("c.mdb")});

    // The pattern *.* also takes names without a dot, such as noext. Both lists are sorted because
    // order is not checked here.
    QStringList all = GetFileList(folder, QStringLiteral("*.*"));
    all.sort();
    QStringList expected = fr3 + QStringList{folder + QStringLiteral("c.mdb"), folder + QStringLiteral("d.fr3.bak"),
                                             folder + QStringLiteral("noext")};
    expected.sort();
    EXPECT_EQ(all, expected);
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(GetFileList(folder + QStringLiteral("missing/"), QStringLiteral("*.*")).isEmpty());
}

TEST(FileList, FileSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("a.mdb")), QByteArray(2500, 'z'));
    writeFile(dir.filePath(QStringLiteral("empty")), {});
    EXPECT_EQ(GetFileSize(dir.filePath(QStringLiteral("a.mdb"))), 2500);
    EXPECT_EQ(GetFileSize(dir.filePath(QStringLiteral("empty"))), 0);
    // -1 tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(GetFileSize(dir.filePath(QStringLiteral("missing.exe"))), -1);
}

class CashDrawerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString makeFifo(const char* name) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        // EXPECT_EQ is needed here because the ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CashDrawerTest, PulseBytesReachTheFifo) {
    const QString fifo = makeFifo("lpt1");
    // The reading end is open before the pulse, as a printer's device would be.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading end open while there is no writer yet; a blocking open would
    // hang the test. The bytes then wait in the pipe until the read below.
    ASSERT_GE(reader, 0);
    OpenQianxiang(QStringLiteral("lpt1"), {{QStringLiteral("LPT1"), fifo}}); // port names without regard to case

    // The buffer is larger than the 14 bytes expected, so surplus output would show in the
    // comparison.
    QByteArray got(64, '\0');
    const ssize_t n = ::read(reader, got.data(), size_t(got.size()));
    ::close(reader);
    ASSERT_GE(n, 0);
    // Without this cut, the unused zero bytes of the buffer would appear in the hex text.
    got.resize(n);
    EXPECT_EQ(got.toHex(' '), QByteArray("1b 70 00 3c ff 0d 0a 1b 70 00 11 08 0d 0a"));
}

TEST_F(CashDrawerTest, OnlyDevicesAndFifosAreWritten) {
    const QString file = dir.filePath(QStringLiteral("receipt.txt"));
    writeFile(file, "已有内容");
    // Each entry leads to a different kind of target, so each refusal below has its own cause.
    const PortMap map = {{QStringLiteral("LPT1"), file},
                         {QStringLiteral("COM1"), dir.filePath(QStringLiteral("missing"))},
                         {QStringLiteral("USB001"), makeFifo("unread")},
                         {QStringLiteral("NUL"), QStringLiteral("/dev/null")}};

    EXPECT_THROW(OpenQianxiang(QStringLiteral("LPT1"), map), PortError);   // a regular file
    EXPECT_THROW(OpenQianxiang(QStringLiteral("COM1"), map), PortError);   // a missing path
    // A plain blocking open for writing would wait here until a reader came, and the test would
    // never end.
    EXPECT_THROW(OpenQianxiang(QStringLiteral("USB001"), map), PortError); // a FIFO nobody reads: no wait
    EXPECT_THROW(OpenQianxiang(QStringLiteral("LPT2"), map), PortError);   // not in the map
    EXPECT_NO_THROW(OpenQianxiang(QStringLiteral("NUL"), map));            // a character device

    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The refusal must come before the file is truncated or written to.
    EXPECT_EQ(kept.readAll(), QByteArray("已有内容"));
    // The refused port must not have created its missing path as a new file.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}
