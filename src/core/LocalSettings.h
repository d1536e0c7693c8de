#pragma once
// Settings kept outside the database, in one INI file: data/setup.ini under the
// program folder. The database password is stored enciphered (see Cipher.h).
#include <QString>

class LocalSettings {
public:
    static QString filePath(); // ProgramFolder::file("data/setup.ini")

    // Reads the file (missing keys read as their defaults).
    static LocalSettings load();
    bool save() const;

    // The enciphered database password (hex digit pairs), its key text and the
    // default key text used when the key text is empty.
    QString dbPasswordEnciphered;
    QString dbPasswordKey;
    QString dbPasswordDefaultKey;
    // The password the login window's password box starts with.
    QString defaultLoginPassword;
    // Shared with the update program: the download server's address and the
    // update package's name.
    QString updateServer;
    QString updatePackage = QStringLiteral("qimbarro_new.rar");

    // The deciphered database password.
    QString databasePassword() const;
};
