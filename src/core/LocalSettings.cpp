#include "core/LocalSettings.h"

#include "core/Cipher.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

namespace {
const QString kDb = QStringLiteral("Database");
const QString kLogin = QStringLiteral("Login");
const QString kUpdate = QStringLiteral("Update");
} // namespace

QString LocalSettings::filePath() { return ProgramFolder::file(QStringLiteral("data/setup.ini")); }

LocalSettings LocalSettings::load() {
    IniFile ini(filePath());
    LocalSettings s;
    s.dbPasswordEnciphered = ini.value(kDb, QStringLiteral("Password"));
    s.dbPasswordKey = ini.value(kDb, QStringLiteral("Key"));
    s.dbPasswordDefaultKey = ini.value(kDb, QStringLiteral("DefaultKey"));
    s.defaultLoginPassword = ini.value(kLogin, QStringLiteral("DefaultPassword"));
    s.updateServer = ini.value(kUpdate, QStringLiteral("Server"));
    s.updatePackage = ini.value(kUpdate, QStringLiteral("Package"), s.updatePackage);
    return s;
}

bool LocalSettings::save() const {
    IniFile ini(filePath());
    ini.setValue(kDb, QStringLiteral("Password"), dbPasswordEnciphered);
    ini.setValue(kDb, QStringLiteral("Key"), dbPasswordKey);
    ini.setValue(kDb, QStringLiteral("DefaultKey"), dbPasswordDefaultKey);
    ini.setValue(kLogin, QStringLiteral("DefaultPassword"), defaultLoginPassword);
    ini.setValue(kUpdate, QStringLiteral("Server"), updateServer);
    ini.setValue(kUpdate, QStringLiteral("Package"), updatePackage);
    return ini.save(filePath());
}

QString LocalSettings::databasePassword() const {
    return Cipher::decipher(dbPasswordEnciphered, dbPasswordKey, dbPasswordDefaultKey);
}
