// The program folder and files below it.
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The folder is one setting shared by the whole process; a null string puts it back to the
// executable's folder, so the test starts from that default whatever ran before.
TEST(ProgramFolder, DefaultsToTheExecutablesFolderAndJoinsRelativePaths) {
    ProgramFolder::set(QString());
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());

    // The trailing slash is dropped when the path is read back.
    ProgramFolder::set(QStringLiteral("/tmp/shop/"));
    EXPECT_EQ(ProgramFolder::path(), QStringLiteral("/tmp/shop"));
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("data\\data.mdb")), QStringLiteral("/tmp/shop/data/data.mdb"));
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("data/自动备份.mdb")), QStringLiteral("/tmp/shop/data/自动备份.mdb"));
    // A leading backslash does not make the path absolute: it is still joined below the folder,
    // with a single slash between.
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("\\data\\DataPath.INI")),
              QStringLiteral("/tmp/shop/data/DataPath.INI"));

    // Later tests in this process would otherwise still see /tmp/shop.
    ProgramFolder::set(QString());
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
}

// Names read from settings or the database are opened only as bare names in their folder.
TEST(ProgramFolder, BareFileNamesHaveNoFolderPart) {
    for (const char* bare : {"2025-1-1-0.jpg", "logo.png", ".jpg", "单据.jpg"})
        EXPECT_TRUE(ProgramFolder::isBareFileName(QString::fromUtf8(bare))) << bare;
    // "..jpg" is refused though it holds no separator, while ".jpg" above passes; "c:x.jpg" has no
    // slash either, but on Windows it names a file relative to drive C.
    for (const char* not_bare :
         {"", ".", "..", "..jpg", "../data/data.mdb", "a/b.jpg", "a\\b.jpg", "/etc/passwd", "c:x.jpg"})
        EXPECT_FALSE(ProgramFolder::isBareFileName(QString::fromUtf8(not_bare))) << not_bare;
}
