#pragma once
// Loading a saved document's lines into a line table, for the view windows: the lines of
// the document's lines table with its 单号 are read newest first (descending 编号) and each
// is put before the ones already loaded, so the table lists them in the order written;
// the inventory views list them as read, the last written line first.
#include "core/ledgers/DocumentNumbers.h"

#include <QString>
#include <span>
#include <utility>
#include <vector>

class LineTable;
namespace db {
class Query;
}

namespace SavedLines {

// A line field filled from a column of the lines table.
struct Column {
    QString field;  // the line table's field
    QString column; // the lines table's column
};

// Columns from (field, column) pairs.
std::vector<Column> columns(std::span<const std::pair<const char*, const char*>> pairs);

enum class Order { Written, NewestFirst };

// Empties lines, then loads the lines of document number of table's lines table, each
// line's fields from the columns given; the first line is current. Returns the count of
// lines loaded. Throws db::Error (also for a column the lines table lacks, once a line is
// read).
int load(db::Query& q, const DocumentTable& table, const QString& number, LineTable& lines,
         const std::vector<Column>& columns, Order order = Order::Written);

} // namespace SavedLines
