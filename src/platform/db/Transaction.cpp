#include "platform/db/Transaction.h"

#include "platform/Progress.h"

#include <sqlite3.h>
#include <thread>

namespace db {

Transaction::Transaction(Connection* c) : m_conn(c ? c : Connection::shared()) {
    if (!m_conn || !m_conn->isOpen())
        throw Error(QStringLiteral("数据库未打开。"));
    if (m_conn->m_depth == 0) {
        m_conn->execUntilFree(QStringLiteral("BEGIN IMMEDIATE"));
        m_conn->m_pagesAtBegin = m_conn->pagesWritten();
        m_conn->m_savepoints = 0;
    } else {
        m_savepoint = QStringLiteral("sp%1").arg(++m_conn->m_savepoints);
        m_conn->exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++m_conn->m_depth;
}

Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
        // Nothing more can be done here; SQLite has dropped what it could not keep.
    }
}

void Transaction::leave() {
    if (m_conn->m_depth > 0)
        --m_conn->m_depth;
}

void Transaction::commit() {
    if (m_done)
        throw Error(QStringLiteral("事务已经结束。"));
    // A failed COMMIT (a busy file) leaves the transaction open: the destructor or
    // a rollback() then ends it.
    if (m_savepoint.isEmpty()) {
        m_conn->writeOutPages();
        m_conn->execUntilFree(QStringLiteral("COMMIT"));
    } else
        m_conn->exec(QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    leave();
}

void Transaction::rollback() {
    if (m_done)
        return;
    m_done = true;
    leave();
    if (!m_conn->isOpen() || sqlite3_get_autocommit(m_conn->handle()))
        return; // SQLite already rolled the whole transaction back (or it is closed)
    if (m_savepoint.isEmpty()) {
        // A long operation's rollback reads back what its journal holds, seconds for hundreds of
        // MB: its dialog says so, and it answers from the file reads (InsideSqlite).
        if (Connection::longWork()) {
            try {
                Progress::undoing();
            } catch (...) {
                // Only the dialog's pass: the rollback must run whatever it met.
            }
        }
        m_conn->exec(QStringLiteral("ROLLBACK"));
    } else
        m_conn->exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint));
}

void Transaction::runAttempts(Connection* c, const std::function<void()>& attempt) {
    Connection* conn = c ? c : Connection::shared();
    if (!conn || !conn->isOpen())
        throw Error(QStringLiteral("数据库未打开。"));
    if (conn->m_depth > 0) {
        Transaction t(conn);
        attempt();
        t.commit();
        return;
    }
    using BusyClock = Connection::BusyClock;
    const BusyClock::time_point deadline = BusyClock::now() + std::chrono::milliseconds(conn->busyLimit());
    // Every wait of the attempts ends by the same deadline.
    struct RunDeadline {
        Connection* c;
        ~RunDeadline() { c->m_runDeadline.reset(); }
    } scope{conn};
    conn->m_runDeadline = deadline;
    for (int failed = 1;; ++failed) {
        try {
            Transaction t(conn);
            attempt();
            t.commit();
            return;
        } catch (const Error& e) {
            // Anything but a busy file is the write's own failure; the attempt's
            // transaction has rolled back either way.
            if (!isBusy(e))
                throw;
            // A long operation has waited for the file where it stood, each wait from its own
            // start (Connection::untilFree): it is not run again.
            if (Connection::longWork()) {
                if (dynamic_cast<const Busy*>(&e))
                    throw;
                throw Busy(Busy::gaveUpMessage(Progress::operation()));
            }
        }
        // A busy failure that did not wait (SQLite gives up at once where waiting could
        // deadlock) waits here a little before the next attempt.
        const BusyClock::time_point now = BusyClock::now();
        if (now >= deadline)
            throw Busy();
        std::this_thread::sleep_for(
            std::min<BusyClock::duration>(std::chrono::milliseconds(std::min(5 * failed, 50)), deadline - now));
    }
}

} // namespace db
