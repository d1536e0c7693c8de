// The database-creation tool of an installation.
//   qimbarro-mkdb create FOLDER               makes FOLDER/data/data.mdb and data/setup.ini
//   qimbarro-mkdb set-db-password FOLDER      rekeys the database with a password read from standard input
//   qimbarro-mkdb set-login-password FOLDER   stores a new default login password read from standard input
#include "core/database/DatabaseCreator.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <exception>

namespace {
int usage() {
    std::fputs("usage: qimbarro-mkdb create|set-db-password|set-login-password PROGRAM_FOLDER\n"
               "  The new passwords of set-db-password and set-login-password are read from standard input.\n",
               stderr);
    return 2;
}

QString readLine() {
    QTextStream in(stdin);
    return in.readLine();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return usage();
    const QString command = args.at(1);
    const QString folder = QDir(args.at(2)).absolutePath();
    try {
        if (command == QLatin1String("create")) {
            const DatabaseCreator::Created c = DatabaseCreator::create(folder);
            QTextStream(stdout) << "created " << DatabaseCreator::databaseFile(folder) << "\n"
                                << "first user: " << c.firstUser << "\n"
                                << "the login window starts with the default login password (data/setup.ini)\n";
            return 0;
        }
        if (command == QLatin1String("set-db-password")) {
            DatabaseCreator::setDatabasePassword(folder, readLine());
            return 0;
        }
        if (command == QLatin1String("set-login-password")) {
            DatabaseCreator::setDefaultLoginPassword(folder, readLine());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qimbarro-mkdb: %s\n", e.what());
        return 1;
    }
    return usage();
}
