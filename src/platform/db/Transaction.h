#pragma once
// RAII transaction. The outermost one is BEGIN IMMEDIATE ... COMMIT; inner ones are
// savepoints. Not committed when it goes out of scope: rolled back.
#include "platform/db/Connection.h"

namespace db {
class Transaction {
public:
    explicit Transaction(Connection* c = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Connection* m_conn;
    QString m_savepoint; // empty for the outermost
    bool m_done = false;
};
} // namespace db
