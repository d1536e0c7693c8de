#pragma once
// One transaction on the login state's connection around a window's writes: committed
// when the writes return true, rolled back when they return false or fail. While another
// program holds the file the writes wait, and run again from the start after a busy
// failure (db::Transaction::run), so they must show nothing and change nothing outside
// the database. A failure of any kind (an amount out of range, a database error, the
// file still busy at the limit: "数据库正忙，本单未保存，请稍后重试。", any other) is shown
// once the transaction has ended: nothing of it is written and no prompt waits while the
// database is locked. The window shows its own refusals after a false return.
#include <functional>

namespace db {
class Query;
}

namespace OneTransaction {

// True when the writes were committed.
bool run(const std::function<bool(db::Query& q)>& write);

} // namespace OneTransaction
