#pragma once
// Saving a purchase document (header, lines, the paid amount out of the paying account)
// with its optional direct posting into stock lots, and the later posting of a saved
// document. Each runs in one transaction: a failure leaves the database as it was.
#include "platform/Currency.h"
#include "platform/db/Query.h"

#include <QString>
#include <vector>

namespace PurchasePosting {

struct Line {
    QString code; // 商品编号; a line without one is skipped
    QString name, guige, barcode, unit, category, pinyin, brand, remark;
    Currency quantity, jinjia, shijia, danjia, pifajia, huiyuanjia, zhekou, ticheng;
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

// The lot a direct posting uses for a product in a warehouse: the first 库存表 row by ID;
// 0 when there is none.
qint64 findLot(db::Query& q, const QString& code, const QString& warehouse);

// Saves the document into its placeholder (the operator's header row with that 单号 and
// no 仓库), posting it at once when doc.post. Throws db::Error; nothing is then written.
// A placeholder that is missing or not this operator's throws placeholderMessage().
void save(db::Query& q, const Document& doc, const Context& ctx);
QString placeholderMessage();

enum class LaterResult { Posted, AlreadyPosted, NotFound, MissingLot };
// Posts a saved document into stock later (the purchase list's "确定有效进账"), without
// questions. AlreadyPosted, NotFound and MissingLot (a negative line whose lot is gone)
// write nothing. Throws db::Error; nothing is then written.
LaterResult postLater(db::Query& q, const QString& number, const Context& ctx);
// Whether the document is saved and posted.
bool isPosted(db::Query& q, const QString& number);

} // namespace PurchasePosting
