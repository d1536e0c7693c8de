#pragma once
// One transaction on the login state's connection around a window's writes: committed
// when the writes return true, rolled back when they return false or fail. A failure of
// any kind (an amount out of range, a database error, any other) is shown once the
// transaction has ended: nothing of it is written and no prompt waits while the database
// is locked. The window shows its own refusals after a false return.
#include <functional>

namespace db {
class Query;
}

namespace OneTransaction {

// True when the writes were committed.
bool run(const std::function<bool(db::Query& q)>& write);

} // namespace OneTransaction
