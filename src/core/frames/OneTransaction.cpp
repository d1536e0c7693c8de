/*
 * Wraps the caller's writes in two nested transactions on the login connection: an outer one that
 * may repeat the whole lambda, and an inner one that is committed only when the writes return
 * true. Exceptions leave the lambda before they are caught here, so a message appears after both
 * levels have ended.
 */
#include "core/frames/OneTransaction.h"

#include "core/LoginState.h"
#include "platform/Currency.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace OneTransaction {

bool run(const std::function<bool(db::Query& q)>& write) {
    db::Connection& conn = LoginState::current()->connection();
    Prompt& p = Prompt::current();
    try {
        return db::Transaction::run(&conn, [&] {
            db::Transaction refusable(&conn); // a savepoint: a refusal undoes what the writes did
            db::Query q(&conn);
            if (!write(q))
                return false;
            refusable.commit();
            return true;
        });
    } catch (const CurrencyOverflow&) {
        p.message(CurrencyOverflow::message());
    } catch (const db::Error& e) {
        p.message(e.message(), {}, Prompt::Icon::Error);
    } catch (const std::exception& e) {
        p.message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
    }
    // Reached only after a caught failure; a refusal has already returned false above, without a
    // message.
    return false;
}

} // namespace OneTransaction
