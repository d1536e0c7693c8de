#pragma once
// A database in a temporary folder, the program's shared connection while it lives (the one a
// long operation's dialog watches), the one before it again after.
#include "platform/db/Connection.h"

#include <QTemporaryDir>

struct SharedConnection {
    QTemporaryDir dir;
    db::Connection conn;
    db::Connection* before = db::Connection::shared();
    SharedConnection() {
        conn.open(dir.filePath(QStringLiteral("p.db")), QStringLiteral("k"), true);
        db::Connection::setShared(&conn);
    }
    ~SharedConnection() { db::Connection::setShared(before); }
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;
};
