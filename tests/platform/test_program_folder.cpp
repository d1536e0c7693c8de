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
