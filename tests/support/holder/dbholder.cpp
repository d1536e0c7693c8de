// A second program on a test's database file, for the tests of two programs on one file.
// Started with the file's path; reads the key as the first line of its input, then one
// command a line, and answers each on its own line:
//   write <ms>  takes the file for writing (BEGIN IMMEDIATE and one change), answers "held",
//               keeps it ms milliseconds, commits, answers "released";
//   read <ms>   keeps a read open (a statement stepping), which a commit has to wait for,
//               the same way;
//   without <ms> either keeps it until the next input line (or the end of input).
// End of input ends it.
#include "platform/db/Connection.h"
#include "platform/db/Error.h"

#include <chrono>
#include <iostream>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: dbholder <database file> (the key on the first input line)\n";
        return 2;
    }
    std::string key;
    std::getline(std::cin, key);
    db::Connection c;
    try {
        c.open(QString::fromLocal8Bit(argv[1]), QString::fromStdString(key));
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream in(line);
            std::string what;
            int ms = 0;
            in >> what;
            const bool timed = bool(in >> ms);
            sqlite3_stmt* reading = nullptr;
            if (what == "write") {
                c.exec(QStringLiteral("BEGIN IMMEDIATE"));
                c.exec(QStringLiteral(
                    "UPDATE 缺省值设定表 SET 默认值 = 默认值 WHERE ID = (SELECT min(ID) FROM 缺省值设定表)"));
            } else if (what == "read") {
                sqlite3_prepare_v2(c.handle(), "SELECT name FROM sqlite_master", -1, &reading, nullptr);
                if (sqlite3_step(reading) != SQLITE_ROW)
                    throw db::Error(QStringLiteral("nothing to read"));
            } else {
                std::cerr << "dbholder: unknown command " << line << '\n';
                return 2;
            }
            std::cout << "held" << std::endl;
            if (timed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            } else {
                std::string letGo;
                std::getline(std::cin, letGo);
            }
            if (reading)
                sqlite3_finalize(reading);
            else
                c.exec(QStringLiteral("COMMIT"));
            std::cout << "released" << std::endl;
        }
    } catch (const db::Error& e) {
        std::cerr << "dbholder: " << e.message().toStdString() << '\n';
        return 1;
    }
    return 0;
}
