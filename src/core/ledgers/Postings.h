#pragma once
// What the postings of the document windows share: the refusal of a posting whose reserved
// number is no longer this operator's placeholder (the header row is gone or already
// filled), so nothing was saved and the window is to be opened afresh. The purchase
// document, its return, the stocktaking, the transfer and the assembly refuse with it.
// And the saved lines a deleted document puts back into stock.
#include "platform/Currency.h"

#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace Postings {

QString placeholderMessage();

// A saved line as a deletion puts it back: the lot it records, its product and quantity.
struct SavedLine {
    qint64 lot = 0;
    QString code;      // 商品编号
    Currency quantity; // 数量
};
// The lines of number in a document's line table, in 编号 order; lotColumn holds the lot.
// The table and column are the caller's own names, never outside input. Throws db::Error.
std::vector<SavedLine> savedLines(db::Query& q, const QString& table, const QString& lotColumn, const QString& number);

} // namespace Postings
