/*
 * Creates the encrypted database of a program folder and later changes its passwords. create and
 * both setters first point ProgramFolder at the given folder, since LocalSettings::load and save
 * take no folder themselves. The settings hold the enciphered password the database is opened
 * with, so the two have to stay in step: create saves the settings before it makes the file, while
 * setDatabasePassword rekeys the file first and takes that back when saving fails.
 */
#include "core/database/DatabaseCreator.h"

#include "core/LocalSettings.h"
#include "core/database/Cipher.h"
#include "core/database/Schema.h"
#include "core/routines/Md5.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <stdexcept>

namespace {

// bounded(n) yields an index from 0 to n - 1, so the terminating zero is never picked; alphabet
// must not be empty.
QString randomText(int length, const char* alphabet) {
    const int n = int(qstrlen(alphabet));
    QString s;
    for (int i = 0; i < length; ++i)
        s.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]));
    return s;
}

// Leaves out I, O, l, 0 and 1, which are easily misread for one another; 57 characters remain.
const char* const kAlnum = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

// Enciphers password with a fresh key text (12 characters) and default key text
// (15 lower-case letters), the shape setup.ini gives these two keys.
void storePassword(LocalSettings& s, const QString& password) {
    s.dbPasswordKey = randomText(12, kAlnum);
    s.dbPasswordDefaultKey = randomText(15, "abcdefghijklmnopqrstuvwxyz");
    // Reads the key text set above, so the key has to be assigned first.
    s.dbPasswordEnciphered = Cipher::encipher(password, s.dbPasswordKey, QRandomGenerator::system()->bounded(256));
}

// Points the program folder at folder for the duration of a call.
struct FolderScope {
    // The old path is read in the initialiser, before the body replaces it; the destructor
    // restores it on a throw as well.
    explicit FolderScope(const QString& folder) : previous(ProgramFolder::path()) { ProgramFolder::set(folder); }
    ~FolderScope() { ProgramFolder::set(previous); }
    QString previous;
};

} // namespace

namespace DatabaseCreator {

QString databaseFile(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("data/data.mdb"));
}

Created create(const QString& programFolder) {
    FolderScope scope(programFolder);
    const QString file = databaseFile(programFolder);
    if (QFileInfo::exists(file))
        throw std::runtime_error("the database file exists already: " + file.toStdString());
    QDir().mkpath(QFileInfo(file).absolutePath());

    LocalSettings s = LocalSettings::load();
    // A stored text that deciphers to nothing counts as no password; a usable one is kept.
    if (s.dbPasswordEnciphered.isEmpty() || s.databasePassword().isEmpty())
        storePassword(s, randomText(10, kAlnum));
    // The upper bound is exclusive, so the number lies between 100 and 999.
    if (s.defaultLoginPassword.isEmpty())
        s.defaultLoginPassword = QString::number(QRandomGenerator::system()->bounded(100, 1000));
    // Saved before the database exists: a file encrypted with an unrecorded password could not be
    // opened again.
    if (!s.save())
        throw std::runtime_error("cannot write " + LocalSettings::filePath().toStdString());

    Created result;
    result.loginPassword = s.defaultLoginPassword;
    try {
        db::Connection c;
        c.open(file, s.databasePassword(), true);
        db::Transaction t(&c);
        Schema::create(c);
        Schema::insertDeliveredRows(c, Md5Hex(s.defaultLoginPassword));
        t.commit();
        db::Query q(&c);
        q.setSql(QStringLiteral("SELECT \"姓名\" FROM \"员工资料表\" WHERE \"ID\" = 1"));
        q.Open();
        result.firstUser = q.asString(QStringLiteral("姓名"));
        q.Close();
        c.close();
    } catch (...) {
        // The connection is local to the try block and so destroyed before this runs. The saved
        // settings stay, and another attempt reuses their passwords.
        QFile::remove(file); // never leave a half-made database behind
        throw;
    }
    return result;
}

void setDatabasePassword(const QString& programFolder, const QString& newPassword) {
    if (newPassword.isEmpty())
        throw std::runtime_error("the database password must not be empty");
    for (QChar ch : newPassword)
        if (ch.unicode() < 1 || ch.unicode() > 254)
            throw std::runtime_error("the database password may hold only characters of codes 1 to 254");
    FolderScope scope(programFolder);
    LocalSettings s = LocalSettings::load();
    db::Connection c;
    c.open(databaseFile(programFolder), s.databasePassword());
    // Taken before storePassword overwrites the enciphered form, for the way back below.
    const QString oldPassword = s.databasePassword();
    c.rekey(newPassword);
    storePassword(s, newPassword);
    if (!s.save()) {
        c.rekey(oldPassword); // keep the file readable with the key still on record
        throw std::runtime_error("cannot write " + LocalSettings::filePath().toStdString());
    }
    c.close();
}

void setDefaultLoginPassword(const QString& programFolder, const QString& newPassword) {
    FolderScope scope(programFolder);
    LocalSettings s = LocalSettings::load();
    s.defaultLoginPassword = newPassword;
    if (!s.save())
        throw std::runtime_error("cannot write " + LocalSettings::filePath().toStdString());
}

} // namespace DatabaseCreator
