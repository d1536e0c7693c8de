#pragma once
// The copy of every stock lot (库存表) into the table 库存表 of another database
// reached through ODBC (the menu entry "导入"; the target is an SQL Server database).
#include <QString>

namespace db {
class Connection;
}

namespace OdbcCopy {

struct Target {
    QString driver; // ODBC driver name as the driver manager knows it
    QString server;
    int port = 0;
    QString login;
    QString password;
    QString database;
};

// The connection string for the driver manager; values that need it are braced.
QString connectionString(const Target& t);

// Inserts every row of 库存表 of source into 库存表 of the target, all columns by
// name, in one transaction of the target. Returns the rows copied. Throws db::Error
// with the driver's message (never the password) when anything fails; the target
// then keeps none of the rows. Shows its progress ("复制库存数据") while it runs.
int copyStockLots(db::Connection& source, const Target& target);

} // namespace OdbcCopy
