/*
 * Moves the settings between data/setup.ini and a plain object, and derives usable values from the
 * raw ones. load fills the fields from the file, save writes them back, and the remaining methods
 * compute port maps, passwords and package addresses from the fields on request. Both passwords
 * stay enciphered in the object and share the same key texts, so a change of key affects both.
 * Changes to an object reach the file only through save.
 */
#include "core/LocalSettings.h"

#include "core/database/Cipher.h"
#include "core/update/UpdateFiles.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// Section names shared by load and save; a name changed in only one of them would make saved
// values unreadable at the next start.
const QString kDb = QStringLiteral("Database");
const QString kLogin = QStringLiteral("Login");
const QString kUpdate = QStringLiteral("Update");
const QString kUpdater = QStringLiteral("Updater");
const QString kPortMap = QStringLiteral("PortMap");
const QString kOdbc = QStringLiteral("Odbc");
const QString kMaker = QStringLiteral("Maker");
// A page cache of 1 TiB: more than any machine holds, and counted in KiB still an int.
constexpr int kMostPageCacheMB = 1024 * 1024;

// Sets key in map, replacing an entry whose name differs only in case.
void putPort(Routines::PortMap& map, const QString& key, const QString& path) {
    // The map's own keys are case-sensitive, so a plain insert of "lpt1" would leave "LPT1" beside
    // it. The loop goes through the whole map and removes each spelling; erase returns the next
    // iterator, which is why only the other branch advances.
    for (auto it = map.begin(); it != map.end();) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            it = map.erase(it);
        else
            ++it;
    }
    map.insert(key, path);
}
} // namespace

QString LocalSettings::filePath() {
    return ProgramFolder::file(QStringLiteral("data/setup.ini"));
}

LocalSettings LocalSettings::load() {
    IniFile ini(filePath());
    // The new object already holds the defaults of the header, and the reads below that pass a
    // field as their last argument fall back on them.
    LocalSettings s;
    s.dbPasswordEnciphered = ini.value(kDb, QStringLiteral("Password"));
    s.dbPasswordKey = ini.value(kDb, QStringLiteral("Key"));
    s.dbPasswordDefaultKey = ini.value(kDb, QStringLiteral("DefaultKey"));
    bool cacheOk = false;
    // A text that is no number, zero or a negative number leaves the default of 64. For example, "
    // 128 " gives 128, "0" gives 64, and 2000000 is cut to 1048576.
    const int cache = ini.value(kDb, QStringLiteral("CacheMB")).trimmed().toInt(&cacheOk);
    if (cacheOk && cache > 0)
        s.pageCacheMB = std::min(cache, kMostPageCacheMB);
    s.defaultLoginPassword = ini.value(kLogin, QStringLiteral("DefaultPassword"));
    s.updateServer = ini.value(kUpdate, QStringLiteral("Server"));
    s.updatePackage = ini.value(kUpdate, QStringLiteral("Package"), s.updatePackage);
    s.internetOnline = ini.value(QStringLiteral("Network"), QStringLiteral("Online"));
    s.updateMirror = ini.value(kUpdate, QStringLiteral("Mirror"));
    s.updatePublicKey = ini.value(kUpdate, QStringLiteral("PublicKey"));
    s.unpacker = ini.value(kUpdate, QStringLiteral("Unpacker"), s.unpacker);
    s.updaterSha256 = ini.value(kUpdate, QStringLiteral("UpdaterSha256"));
    // Empty parts are dropped, so "a;;b;" gives two addresses and an empty value gives an empty
    // list, which makes packageUrlList build its own.
    s.packageUrls = ini.value(kUpdater, QStringLiteral("PackageUrls")).split(u';', Qt::SkipEmptyParts);
    s.mainExeName = ini.value(kUpdater, QStringLiteral("MainExeName"), s.mainExeName);
    // Tests for the key itself because a present but empty key means an empty list, while an
    // absent key keeps the default title.
    if (ini.contains(kUpdater, QStringLiteral("CloseTitles")))
        s.closeTitles = ini.value(kUpdater, QStringLiteral("CloseTitles")).split(u';', Qt::SkipEmptyParts);
    // Only the file's own entries are kept here; portMap adds the built-in names later, so save
    // does not write them into the file.
    for (const QString& port : ini.keys(kPortMap))
        s.portMapEntries.insert(port, ini.value(kPortMap, port).trimmed());
    s.odbcDriver = ini.value(kOdbc, QStringLiteral("Driver"), s.odbcDriver);
    s.odbcServer = ini.value(kOdbc, QStringLiteral("Server"), s.odbcServer);
    s.odbcPort = ini.value(kOdbc, QStringLiteral("Port"), QString::number(s.odbcPort)).toInt();
    s.odbcLogin = ini.value(kOdbc, QStringLiteral("Login"), s.odbcLogin);
    s.odbcPasswordEnciphered = ini.value(kOdbc, QStringLiteral("Password"));
    s.odbcDatabase = ini.value(kOdbc, QStringLiteral("Database"), s.odbcDatabase);
    s.calculator = ini.value(kMaker, QStringLiteral("Calculator"));
    s.webSite = ini.value(kMaker, QStringLiteral("WebSite"));
    s.supportEmail = ini.value(kMaker, QStringLiteral("SupportEmail"));
    return s;
}

bool LocalSettings::save() const {
    // Starts from the file as it stands, so that entries this class does not set are carried over.
    // A field added to load needs its line here too, or its changes are lost.
    IniFile ini(filePath());
    ini.setValue(kDb, QStringLiteral("Password"), dbPasswordEnciphered);
    ini.setValue(kDb, QStringLiteral("Key"), dbPasswordKey);
    ini.setValue(kDb, QStringLiteral("DefaultKey"), dbPasswordDefaultKey);
    ini.setValue(kDb, QStringLiteral("CacheMB"), QString::number(pageCacheMB));
    ini.setValue(kLogin, QStringLiteral("DefaultPassword"), defaultLoginPassword);
    ini.setValue(kUpdate, QStringLiteral("Server"), updateServer);
    ini.setValue(kUpdate, QStringLiteral("Package"), updatePackage);
    ini.setValue(QStringLiteral("Network"), QStringLiteral("Online"), internetOnline);
    ini.setValue(kUpdate, QStringLiteral("Mirror"), updateMirror);
    ini.setValue(kUpdate, QStringLiteral("PublicKey"), updatePublicKey);
    ini.setValue(kUpdate, QStringLiteral("Unpacker"), unpacker);
    ini.setValue(kUpdate, QStringLiteral("UpdaterSha256"), updaterSha256);
    ini.setValue(kUpdater, QStringLiteral("PackageUrls"), packageUrls.join(u';'));
    ini.setValue(kUpdater, QStringLiteral("MainExeName"), mainExeName);
    ini.setValue(kUpdater, QStringLiteral("CloseTitles"), closeTitles.join(u';'));
    // The section is emptied first, since setting keys only adds or replaces: a port taken out of
    // portMapEntries would otherwise remain in the file and return at the next load.
    ini.removeSection(kPortMap);
    for (auto it = portMapEntries.cbegin(); it != portMapEntries.cend(); ++it)
        ini.setValue(kPortMap, it.key(), it.value());
    ini.setValue(kOdbc, QStringLiteral("Driver"), odbcDriver);
    ini.setValue(kOdbc, QStringLiteral("Server"), odbcServer);
    ini.setValue(kOdbc, QStringLiteral("Port"), QString::number(odbcPort));
    ini.setValue(kOdbc, QStringLiteral("Login"), odbcLogin);
    ini.setValue(kOdbc, QStringLiteral("Password"), odbcPasswordEnciphered);
    ini.setValue(kOdbc, QStringLiteral("Database"), odbcDatabase);
    ini.setValue(kMaker, QStringLiteral("Calculator"), calculator);
    ini.setValue(kMaker, QStringLiteral("WebSite"), webSite);
    ini.setValue(kMaker, QStringLiteral("SupportEmail"), supportEmail);
    // Until this call the changes exist only in memory; the result tells the caller whether the
    // write succeeded.
    return ini.save(filePath());
}

Routines::PortMap LocalSettings::defaultPortMap() {
    Routines::PortMap map;
    // Windows port names count from 1 and the devices from 0: n = 0 maps COM1 to /dev/ttyS0, and
    // both USB001 and \\.\USB001 to /dev/usb/lp0.
    for (int n = 0; n < 4; ++n) {
        const QString usb = QStringLiteral("/dev/usb/lp%1").arg(n);
        map.insert(QStringLiteral("COM%1").arg(n + 1), QStringLiteral("/dev/ttyS%1").arg(n));
        map.insert(QStringLiteral("USB00%1").arg(n + 1), usb);
        map.insert(QStringLiteral("\\\\.\\USB00%1").arg(n + 1), usb);
    }
    for (int n = 0; n < 2; ++n) {
        // A parallel printer shows as /dev/usb/lpN behind a USB adapter, /dev/lpN on a real port.
        const QString usb = QStringLiteral("/dev/usb/lp%1").arg(n);
        const QString lp = QStringLiteral("/dev/lp%1").arg(n);
        // The real port wins only when the USB device is absent and /dev/lpN exists. With /dev/lp0
        // alone, LPT1 becomes /dev/lp0; with both or neither, it becomes /dev/usb/lp0. The devices
        // are checked at each call, so the result can change when a printer is plugged in.
        map.insert(QStringLiteral("LPT%1").arg(n + 1), !QFileInfo::exists(usb) && QFileInfo::exists(lp) ? lp : usb);
    }
    return map;
}

Routines::PortMap LocalSettings::portMap() const {
    // The built-in names go in first so that the file's entries, applied after them, win: an entry
    // "com1" removes the built-in "COM1" and takes its place.
    Routines::PortMap map = defaultPortMap();
    for (auto it = portMapEntries.cbegin(); it != portMapEntries.cend(); ++it)
        putPort(map, it.key(), it.value());
    return map;
}

QString LocalSettings::databasePassword() const {
    return Cipher::decipher(dbPasswordEnciphered, dbPasswordKey, dbPasswordDefaultKey);
}

QString LocalSettings::odbcPassword() const {
    // An empty stored text means that no password is set, so it is returned as empty without going
    // through the cipher.
    return odbcPasswordEnciphered.isEmpty()
               ? QString()
               : Cipher::decipher(odbcPasswordEnciphered, dbPasswordKey, dbPasswordDefaultKey);
}

void LocalSettings::setOdbcPassword(const QString& plain) {
    // The same key texts as the database password; a fixed seed is enough, the key is the secret.
    const QString key = dbPasswordKey.isEmpty() ? dbPasswordDefaultKey : dbPasswordKey;
    // An empty password is stored as an empty text, the form odbcPassword recognises. The text
    // depends on the key chosen above, so after a change of the key texts the password must be set
    // again.
    odbcPasswordEnciphered = plain.isEmpty() ? QString() : Cipher::encipher(plain, key, 71);
}

QStringList LocalSettings::packageUrlList() const {
    if (!packageUrls.isEmpty())
        return packageUrls;
    QStringList urls;
    // The order matters: the server's address comes before the mirror's. A host that yields no
    // valid URL is left out, so the list can hold two, one or no addresses.
    for (const QString& host : {updateServer, updateMirror})
        if (const QUrl url = UpdateFiles::serverFile(host, updatePackage); url.isValid())
            urls << url.toString();
    return urls;
}
