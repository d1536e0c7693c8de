#pragma once
// A fresh program folder per test: data/data.mdb made by the same creation code as
// the delivered database (made once per test program, copied per test), its
// data/setup.ini, a scripted prompt and a set clock. Windows are created on demand
// through the registry and deleted after the test.
#include "PromptFixture.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TForm1;
namespace db {
class Connection;
}

class ProgramFixture : public PromptFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the database on the main window's connection, as a login does, and
    // sets an operator (for tests that start after the login).
    TForm1& openAsLoggedIn(const QString& operatorName = QStringLiteral("管理员"));

    // The main window's connection, opened on the test's database when not yet open.
    db::Connection& connection();

    QString folder() const { return m_dir->path(); }
    QString dataFile(const QString& name) const { return m_dir->path() + QStringLiteral("/data/") + name; }
    // The delivered default login password and first user.
    static QString defaultPassword();
    static QString firstUser();

    // Runs a statement on the fixture's own connection (the main window's) and
    // returns the first column of the first row as text.
    QString scalar(const QString& sql, const QVariantList& params = {});
    // Executes a statement with positional parameters :p1, :p2 ...
    void execute(const QString& sql, const QVariantList& params = {});
    // The first row's columns joined by "|" (numbers in their shortest form); empty when none.
    QString row(const QString& sql, const QVariantList& params = {});
    // Every row of a statement as "cell|cell|..." (numbers in their shortest form), on c
    // or the fixture's own connection.
    QStringList rows(const QString& sql, db::Connection* c = nullptr);
    // The number of rows of table that meet where.
    int count(const QString& table, const QString& where = QStringLiteral("1"));

    // Rebuilds a table, its rows kept, to the layout an earlier version made: the columns of
    // its current layout declared by their bare types (texts without their collation, flags
    // and stamps without their defaults), without drop, with extra columns (name and type)
    // and table constraints added and types changed.
    void oldLayout(const QString& table, const QStringList& drop = {}, const QList<QPair<QString, QString>>& extra = {},
                   const QList<QPair<QString, QString>>& retype = {}, const QStringList& constraints = {});

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
