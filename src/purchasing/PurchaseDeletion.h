#pragma once
// Deleting a purchase document, with the optional reversal of its stock and money, and
// the switches of its paid state. Each runs in one transaction on the caller's query
// (a savepoint when the caller has one open): a failure leaves the database as it was.
// The reversal itself stands beside the posting it undoes (PurchasePosting::reverse).
#include "platform/Currency.h"
#include "purchasing/PurchasePosting.h"

#include <QString>

namespace db {
class Query;
}

namespace PurchaseDeletion {

// The filled header of a document (placeholders are never found).
using PurchasePosting::header;
using Header = PurchasePosting::Header;

// restored: put back into the paying account (0 without restore); balance: the account's
// balance written into the 销毁单 row.
using Result = PurchasePosting::Reversal;

// Deletes the document h. An effective one is reversed first (PurchasePosting::reverse:
// with restore its stock and the amount paid go back; either way one 销毁单 money row, and
// its 进货单 money rows, 入库 stock-ledger rows and payment rows are deleted). Every
// document loses its lines and its header. Throws db::Error.
Result remove(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today);

// Deletes the lines and the header of h and nothing else, inside the caller's transaction.
void deleteDocument(db::Query& q, const Header& h);

// 已清款 set, and with zeroOwed 欠款余额 0 in the header and in every payment row.
void setPaid(db::Query& q, const QString& number, bool zeroOwed);
// 已清款 cleared; 欠款余额 unchanged.
void setUnpaid(db::Query& q, const QString& number);

} // namespace PurchaseDeletion
