#pragma once
// The outcome of saving the edit of a posted document from its view (a purchase document,
// a sale): what PurchaseEdit::save and SaleEdit::save report, and what the view says.
#include "platform/Currency.h"

#include <QString>

namespace PostedEdit {

enum class Result {
    Saved,
    NotFound,   // no filled header of that number
    NotPosted,  // the document is not posted: it has no lots to change
    MissingLot, // a line's quantity would move into or out of a lot that is gone (missingCode)
};

struct Outcome {
    Result result = Result::NotFound;
    QString missingCode; // MissingLot: the line's 商品编号
    Currency moved;      // the difference of the total through the account (negative: put back)
};

} // namespace PostedEdit
