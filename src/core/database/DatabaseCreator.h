#pragma once
// Makes the delivered database of an installation and changes its passwords. Used
// by the creation tool and by the tests' fixtures; the program itself never creates
// a database.
#include <QString>

namespace DatabaseCreator {

struct Created {
    QString firstUser;     // 姓名 of the first user
    QString loginPassword; // the default login password the login window starts with
};

// Under the program folder: writes data/setup.ini with a new random database
// password (enciphered) and a random default login password of three digits, unless
// the file already holds them; then creates data/data.mdb, encrypted, with every
// table and the delivered rows. Throws std::runtime_error (or db::Error) when the
// database file exists already or cannot be made.
Created create(const QString& programFolder);

// Rekeys data/data.mdb with newPassword and stores its enciphered form.
void setDatabasePassword(const QString& programFolder, const QString& newPassword);
// Stores a new default login password (the text the login window starts with).
void setDefaultLoginPassword(const QString& programFolder, const QString& newPassword);

// The database file of a program folder.
QString databaseFile(const QString& programFolder);

} // namespace DatabaseCreator
