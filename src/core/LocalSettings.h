#pragma once
// Settings kept outside the database, in one INI file: data/setup.ini under the
// program folder. The database password is stored enciphered (see Cipher.h).
#include "core/routines/CashDrawer.h"

#include <QString>
#include <QStringList>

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
    // The database connection's page cache in MB ([Database] CacheMB): pages read once
    // are not read and deciphered again while they fit. SQLite's own default is 2 MB. A
    // larger value than 1,048,576 (1 TiB) in the file is read as that.
    int pageCacheMB = 64;
    // The password the login window's password box starts with.
    QString defaultLoginPassword;
    // Shared with the update program: the download server's address and the
    // update package's name.
    QString updateServer;
    QString updatePackage = QStringLiteral("qimbarro_new.rar");
    // The download server's mirror host, the public key (Ed25519, base64 or hex) that signs the update
    // package and the update program, the outside unpacker, and the SHA-256 (hex)
    // of the current update program: another file in its place is fetched again.
    QString updateMirror;
    QString updatePublicKey;
    QString unpacker = QStringLiteral("bsdtar");
    QString updaterSha256;
    // The update program's own: the package URLs of its drop-down (empty: the
    // package on the server, then on the mirror), the main executable's file name
    // and the titles of the windows it closes before the swap.
    QStringList packageUrls;
    QString mainExeName = QStringLiteral("qimbarro");
    QStringList closeTitles = {QStringLiteral("小店进销存系统")};
    // packageUrls, or the default list when it is empty.
    QStringList packageUrlList() const;

    // The receipt port map's entries of the file (section [PortMap], port name =
    // device or FIFO path); they add to the built-in names or replace them.
    Routines::PortMap portMapEntries;
    // The map the receipt port is looked up in: the built-in names with the file's
    // entries applied.
    Routines::PortMap portMap() const;
    // The built-in names: LPT1/LPT2 the first of /dev/usb/lpN and /dev/lpN present
    // (/dev/usb/lpN when neither is), COM1-COM4 /dev/ttyS0-3, USB001-USB004 and
    // \\.\USB001-\\.\USB004 /dev/usb/lp0-3.
    static Routines::PortMap defaultPortMap();

    // Forces the internet check on or off ("是"/"否"); empty: ask the system.
    QString internetOnline;

    // The deciphered database password.
    QString databasePassword() const;

    // The SQL Server database that the menu entry "导入" copies the stock lots into,
    // reached through ODBC (unixODBC): driver name, server, port, login, password
    // (enciphered like the database password) and database name.
    QString odbcDriver = QStringLiteral("SQL Server");
    QString odbcServer = QStringLiteral("localhost");
    int odbcPort = 1433;
    QString odbcLogin = QStringLiteral("sa");
    QString odbcPasswordEnciphered;
    QString odbcDatabase = QStringLiteral("QIMBARRO");
    QString odbcPassword() const;
    void setOdbcPassword(const QString& plain);

    // The calculator program of the menu entry "计算器"; empty: the first installed
    // of gnome-calculator, galculator, kcalc and xcalc.
    QString calculator;
    // The maker's web site (scheme and server, "https://www.example.com") and the
    // support e-mail address shown by "关于本软件".
    QString webSite;
    QString supportEmail;
};
