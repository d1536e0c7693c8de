// The delivered database of an installation and the tool's password commands.
#include "core/LocalSettings.h"
#include "core/database/DatabaseCreator.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Turns the outcome of an open into a yes or no for the checks below. Only db::Error counts as a
// refusal; another exception ends the test as a failure. The connection is a local, gone again on
// return.
bool opens(const QString& file, const QString& key) {
    try {
        db::Connection c;
        c.open(file, key);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}
} // namespace

TEST(DeliveredDatabase, IsEncryptedWithAPasswordKeptOnlyEnciphered) {
    QTemporaryDir dir;
    const DatabaseCreator::Created created = DatabaseCreator::create(dir.path());
    const QString file = DatabaseCreator::databaseFile(dir.path());
    // load() takes no folder, so the program folder has to point at the new installation first.
    ProgramFolder::set(dir.path());
    const LocalSettings s = LocalSettings::load();
    const QString password = s.databasePassword();
    EXPECT_EQ(password.size(), 10);
    EXPECT_EQ(s.defaultLoginPassword.size(), 3);
    EXPECT_EQ(created.loginPassword, s.defaultLoginPassword);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The header of a plain SQLite file is 15 characters and a zero byte; the explicit 16 keeps
    // that zero in the comparison.
    EXPECT_FALSE(bytes.startsWith(QByteArray("SQLite format 3\0", 16)));
    // A table name in clear would show that the schema is readable even where the header is not.
    EXPECT_FALSE(bytes.contains(QStringLiteral("缺省值设定表").toUtf8()));

    QFile ini(LocalSettings::filePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(password.toUtf8()));

    EXPECT_FALSE(opens(file, QString()));
    EXPECT_FALSE(opens(file, QStringLiteral("wrong")));
    // The right key comes last: it shows that the two refusals above were due to the key and not
    // to an unreadable file.
    EXPECT_TRUE(opens(file, password));

    // A second installation gets another password; a second create refuses the existing file.
    QTemporaryDir other;
    DatabaseCreator::create(other.path());
    ProgramFolder::set(other.path());
    EXPECT_NE(LocalSettings::load().databasePassword(), password);
    EXPECT_THROW(DatabaseCreator::create(dir.path()), std::runtime_error);
    // The refused create left the file and its key as they were.
    EXPECT_TRUE(opens(file, password));
}

TEST(DeliveredDatabase, NewDatabasePasswordRekeysTheFile) {
    QTemporaryDir dir;
    DatabaseCreator::create(dir.path());
    const QString file = DatabaseCreator::databaseFile(dir.path());
    ProgramFolder::set(dir.path());
    // Read before the change, as the settings give the new password afterwards.
    const QString old = LocalSettings::load().databasePassword();

    DatabaseCreator::setDatabasePassword(dir.path(), QStringLiteral("N3w-Passw0rd"));
    ProgramFolder::set(dir.path());
    EXPECT_EQ(LocalSettings::load().databasePassword(), QStringLiteral("N3w-Passw0rd"));
    // Shows that the file itself was rekeyed, not just the stored setting.
    EXPECT_FALSE(opens(file, old));
    db::Connection c;
    c.open(file, QStringLiteral("N3w-Passw0rd"));
    db::Query q(&c);
    q.setSql(QStringLiteral("SELECT count(*) AS n FROM 员工资料表"));
    q.Open();
    // The one employee row is still readable after the rekeying.
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 1);

    DatabaseCreator::setDefaultLoginPassword(dir.path(), QStringLiteral("246"));
    ProgramFolder::set(dir.path());
    EXPECT_EQ(LocalSettings::load().defaultLoginPassword, QStringLiteral("246"));
    EXPECT_THROW(DatabaseCreator::setDatabasePassword(dir.path(), QString()), std::runtime_error);
}
