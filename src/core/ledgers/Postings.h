#pragma once
// What the postings of the document windows share: the refusal of a posting whose reserved
// number is no longer this operator's placeholder (the header row is gone or already
// filled), so nothing was saved and the window is to be opened afresh. The purchase
// document, its return, the stocktaking, the transfer and the assembly refuse with it.
#include <QString>

namespace Postings {

QString placeholderMessage();

} // namespace Postings
