#pragma once
// The mapping of a picked row onto a document line: a stock lot of 库存表 (or, for a
// new purchase document, a product of 商品表) becomes a new line of the caller's line
// table, or raises the quantity of the line that already holds it. Which columns are
// written, and which price column fills danjia and shijia, depends on the kind of the
// calling document (its mode).
#include <QString>
#include <QVariant>
#include <functional>

class LineTable;
class LoginState;
namespace db {
class Query;
}

namespace LotLineMapping {

// The modes, one per kind of calling document.
QString cashSaleMode();       // "全款销售"
QString creditSaleMode();     // "欠款销售"
QString salesReturnMode();    // "销售退货"
QString purchaseReturnMode(); // "采购退货"
QString cashRegisterMode();   // "收银台"
QString purchaseMode();       // "新进货单"

struct Settings {
    QString dingdanPriceCol;  // price column of cash sales and sales returns
    QString qiankuanPriceCol; // of credit sales
    QString posPriceCol;      // of the cash register
    bool mergeStock = false;  // the cash register's lines then carry its own warehouse
    QString posCangku;        // the cash register's warehouse

    // The login state's price columns, stock merging and cash register warehouse.
    static Settings fromLoginState(const LoginState& f);
};

// A price column setting as a column of 库存表: "单价", "会员价" or "批发价"; anything
// else reads as "单价".
QString priceColumn(const QString& setting);

// A source row read by column name; an absent column reads as null.
using SourceRow = std::function<QVariant(const QString& column)>;

struct Result {
    int row = -1;       // the line written; -1 when the mode is unknown
    bool added = false; // a new line (otherwise an existing line grew by one)
};

// The first line whose ID equals the source's ID (compared as text) gets 1 more in
// shuliang; otherwise a new line is appended and filled as the mode says, writing only
// those columns (and only where the table has them). The line is saved either way.
Result addLine(LineTable& lines, const SourceRow& source, const QString& mode, const Settings& settings);
// The same with the current row of a query as the source.
Result addLine(LineTable& lines, const db::Query& source, const QString& mode, const Settings& settings);

// Whether a new line takes the lot's special-price flag (特价) into tejia.
enum class SpecialPrice { Copied, NotCopied };
// Always a new line, filled as addLine fills one, even when a line holds the same lot:
// the quick entry of the cash and credit sale, which leaves tejia empty (NotCopied).
Result appendLine(LineTable& lines, const db::Query& source, const QString& mode, const Settings& settings,
                  SpecialPrice special);

} // namespace LotLineMapping
