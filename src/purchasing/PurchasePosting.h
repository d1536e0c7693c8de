#pragma once
// Saving a purchase document (header, lines, the paid amount out of the paying account)
// with its optional direct posting into stock lots, the later posting of a saved
// document, and the reversal of a posted one's stock and money when it is deleted. The
// posting of a line and its put-back stand side by side in one file, so that they move
// the same lots. Saving and later posting each run in one transaction: a failure leaves
// the database as it was. A saved line takes the code of the product it names at the
// save, a posted one the code of its lot (ProductCodes::current).
#include "core/ledgers/Postings.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"
#include "platform/db/Query.h"

#include <QString>
#include <vector>

namespace PurchasePosting {

// The goods (a line without a code is skipped), the line's amounts, and the product it names
// (its 商品表 ID; 0 when the line names none): the posting writes that product's code as it
// is at the save (ProductCodes::current).
struct Line : Stock::Goods {
    Currency quantity, jinjia, shijia, danjia, pifajia, huiyuanjia, zhekou, ticheng;
    qint64 product = 0;
};

struct Document {
    QString number, date; // 单号, the date box's text "yyyy-MM-dd"
    QString supplier, supplierName, buyer, warehouse, account, summary, note;
    Currency total, paid, freight;
    bool post = true;     // 直接进账
    bool paidOff = false; // 已清款
    std::vector<Line> lines;
};

struct Context {
    QString operatorName; // LoginName
    bool mergeStock = false;
    double kucunMax = 0, kucunMin = 0; // KucunMaxDefault, KucunMinDefault
};

// Saves the document into its placeholder (the operator's header row with that 单号 and
// no 仓库), posting it at once when doc.post. Throws db::Error; nothing is then written.
// A placeholder that is missing or not this operator's throws placeholderMessage().
void save(db::Query& q, const Document& doc, const Context& ctx);
using Postings::placeholderMessage;

enum class LaterResult { Posted, AlreadyPosted, NotFound, MissingLot };
// Posts a saved document into stock later (the purchase list's "确定有效进账"), without
// questions. AlreadyPosted, NotFound and MissingLot (a negative line whose lot is gone)
// write nothing. Throws db::Error; nothing is then written.
LaterResult postLater(db::Query& q, const QString& number, const Context& ctx);
// Whether the document is saved and posted.
bool isPosted(db::Query& q, const QString& number);

// The filled header of a document (placeholders are never found).
struct Header {
    bool found = false;
    qint64 id = 0;                                                    // 编号
    QString number, warehouse, account, date, supplier, supplierName; // 单号, 仓库, 付款账户, 日期, 商号, 商名
    Currency total, owed;                                             // 本次总额, 欠款余额
    bool owedEmpty = false;                                           // 欠款余额 is NULL
    bool effective = false, paidOff = false;                          // 有效, 已清款
};
Header header(db::Query& q, const QString& number);

struct Reversal {
    Currency restored; // put back into the paying account (0 without restore)
    Currency balance;  // the account's balance written into the 销毁单 row
};
// Undoes what posting the effective document h did, inside the caller's transaction.
// With restore, each line's quantity leaves its lot (or, when that lot is gone, the
// product's lot with the largest quantity in the header's warehouse; none when the product
// has none there), and the amount paid (本次总额 - 欠款余额) goes back into the paying
// account. Either way one 销毁单 money row (amounts 0 without restore) is written and the
// document's 进货单 money rows, 入库 stock-ledger rows and payment rows are deleted; its
// lines and header stay. Throws db::Error.
Reversal reverse(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today);

// Deletes what posting the document recorded: its 进货单 money rows, 入库 stock-ledger rows
// and payment rows. Nothing else changes. Throws db::Error.
void deleteRecords(db::Query& q, const QString& number);

} // namespace PurchasePosting
