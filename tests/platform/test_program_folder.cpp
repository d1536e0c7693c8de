// The program folder and files below it.
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(ProgramFolder, DefaultsToTheExecutablesFolderAndJoinsRelativePaths) {
    ProgramFolder::set(QString());
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());

    ProgramFolder::set(QStringLiteral("/tmp/shop/"));
    EXPECT_EQ(ProgramFolder::path(), QStringLiteral("/tmp/shop"));
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("data\\data.mdb")), QStringLiteral("/tmp/shop/data/data.mdb"));
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("data/自动备份.mdb")), QStringLiteral("/tmp/shop/data/自动备份.mdb"));
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("\\data\\DataPath.INI")),
              QStringLiteral("/tmp/shop/data/DataPath.INI"));

    ProgramFolder::set(QString());
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
}

// Names read from settings or the database are opened only as bare names in their folder.
TEST(ProgramFolder, BareFileNamesHaveNoFolderPart) {
    for (const char* bare : {"2025-1-1-0.jpg", "logo.png", ".jpg", "单据.jpg"})
        EXPECT_TRUE(ProgramFolder::isBareFileName(QString::fromUtf8(bare))) << bare;
    for (const char* not_bare :
         {"", ".", "..", "..jpg", "../data/data.mdb", "a/b.jpg", "a\\b.jpg", "/etc/passwd", "c:x.jpg"})
        EXPECT_FALSE(ProgramFolder::isBareFileName(QString::fromUtf8(not_bare))) << not_bare;
}

// A caption proposed as a file name loses every folder part and "..", and is then bare.
TEST(ProgramFolder, TextsMadeIntoBareFileNames) {
    const struct {
        const char* text;
        const char* bare;
    } cases[] = {{"客户结帐 客户名称：张三", "客户结帐 客户名称：张三"},
                 {"客户结帐 客户名称：A/B", "客户结帐 客户名称：A_B"},
                 {"../../etc/passwd", "____etc_passwd"},
                 {"a\\b:c", "a_b_c"},
                 {"x...y", "x_.y"},
                 {"....", "__"}};
    for (const auto& c : cases) {
        const QString made = ProgramFolder::bareFileName(QString::fromUtf8(c.text));
        EXPECT_EQ(made, QString::fromUtf8(c.bare)) << c.text;
        EXPECT_TRUE(ProgramFolder::isBareFileName(made)) << c.text;
    }
}
