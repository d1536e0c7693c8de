// Another program making a backup, for the tests that end one midway: started with the
// database file, the backup's path and "keep" or "replace"; reads the key as the first
// line of its input, opens the file as the program does and copies it with the program's
// own routine (Backup::copyDatabase). Exit code 0 when the backup was made, 1 when not.
#include "core/database/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"

#include <QString>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[3] : "";
    if (mode != "keep" && mode != "replace") {
        std::cerr << "usage: backupcopy <database file> <backup> keep|replace (the key on the first input line)\n";
        return 2;
    }
    std::string key;
    std::getline(std::cin, key);
    const QString source = QString::fromLocal8Bit(argv[1]);
    db::Connection live;
    try {
        live.open(source, QString::fromStdString(key));
    } catch (const db::Error& e) {
        std::cerr << "backupcopy: " << e.message().toStdString() << '\n';
        return 2;
    }
    const bool made = Backup::copyDatabase(source, QString::fromLocal8Bit(argv[2]), &live, QString::fromStdString(key),
                                           mode == "keep" ? Backup::Existing::Keep : Backup::Existing::Replace);
    return made ? 0 : 1;
}
