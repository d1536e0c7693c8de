#pragma once
// RAII transaction. The outermost one is BEGIN IMMEDIATE ... COMMIT; inner ones are
// savepoints (SAVEPOINT spN ... RELEASE spN, or ROLLBACK TO spN). Not committed when
// it goes out of scope: rolled back, without throwing. Inner ones end before outer ones.
// Without a connection it uses Connection::shared(); throws Error when none is open.
#include "platform/db/Connection.h"

namespace db {
class Transaction {
public:
    explicit Transaction(Connection* c = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Throws Error when the commit fails; the transaction is then still open.
    void commit();
    void rollback();

private:
    void leave();
    Connection* m_conn;
    QString m_savepoint; // empty for the outermost
    bool m_done = false;
};
} // namespace db
