#pragma once
// RAII transaction. The outermost one is BEGIN IMMEDIATE ... COMMIT; inner ones are
// savepoints (SAVEPOINT spN ... RELEASE spN, or ROLLBACK TO spN). Within a long operation
// BEGIN and COMMIT wait for another program outside SQLite, and the commit writes the changed
// pages out a part at a time first (Connection::untilFree, writeOutPages). Not committed when
// it goes out of scope: rolled back, without throwing. Inner ones end before outer ones.
// Without a connection it uses Connection::shared(); throws Error when none is open.
//
// Transaction::run is how the program writes: the write function in one transaction,
// run again from its start while another program holds the file.
#include "platform/db/Connection.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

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

    // Runs write() in one transaction on c and commits it when write returns; returns what
    // write returned. A failure of any kind rolls everything back and is rethrown, except
    // a busy file (isBusy(): another program's transaction, or its readers holding up the
    // commit): then write runs again from the start in a new transaction, until the
    // connection's busy limit has passed since the first attempt (every wait inside
    // included); past it Busy is thrown, with nothing written. So write must change nothing
    // outside the database before it returns: no prompt, no print, no in-memory state that
    // a second run would take as done. Within a long operation (Connection::longWork) write
    // runs once: each wait counts from its own start, and past the limit Busy is thrown with
    // the operation's give-up message (Busy::gaveUpMessage), nothing written.
    // Inside a transaction already open, write runs once, as a savepoint; a busy failure
    // goes to the outermost run, which runs the whole again.
    template <class F> static auto run(Connection* c, F&& write) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            runAttempts(c, [&] { write(); });
        } else {
            std::optional<R> result;
            runAttempts(c, [&] {
                result.reset();
                result.emplace(write());
            });
            return std::move(*result);
        }
    }

private:
    static void runAttempts(Connection* c, const std::function<void()>& attempt);
    void leave();
    Connection* m_conn;
    QString m_savepoint; // empty for the outermost
    bool m_done = false;
};
} // namespace db
