/*
 * Rewrites prices, costs and codes for a list of products given by their 商品表 IDs. Each product's
 * code is read afresh by ID, and an ID whose row is gone is skipped; the code then leads to the
 * lots and document lines. One query object serves all statements, so results are copied out
 * before the next statement runs. Renumbering first checks and reads all listed products, then
 * chooses every new code, and only then writes. No transaction is begun or ended here.
 */
#include "purchasing/ProductListTools.h"

#include "core/ledgers/ProductCodes.h"
#include "platform/Currency.h"
#include "platform/Progress.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "purchasing/ProductEditing.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace ProductListTools {

namespace {

const QStringList& priceColumns() {
    static const QStringList c = {QStringLiteral("单价"), QStringLiteral("批发价"), QStringLiteral("会员价")};
    return c;
}

// The product's current code, read by its ID; nullopt when the row is gone.
std::optional<QVariant> codeOf(db::Query& q, qint64 id) {
    q.Open(QStringLiteral("SELECT 商品编号 FROM 商品表 WHERE ID = :id"), {{"id", id}});
    const std::optional<QVariant> code =
        q.IsEmpty() ? std::nullopt : std::optional(q.value(QStringLiteral("商品编号")));
    q.Close();
    return code;
}

// cost × rate to four decimals; NULL for a NULL cost.
QVariant priceFrom(const QVariant& cost, Currency rate) {
    // A row without a cost gets a NULL price, not a price of zero.
    if (cost.isNull())
        return {};
    // A cost of 12.5 at rate 1.2 gives 15.
    return db::money(Currency::fromDouble(cost.toDouble()) * rate);
}

// Sets column of the rows of table whose key column is in the given rows to cost × rate.
void priceRows(db::Query& q, const QString& table, const QString& key, const QString& where, const QVariant& value,
               const QString& column, Currency rate) {
    q.Open(QStringLiteral("SELECT %1, 进价 FROM %2 WHERE %3 = :v").arg(db::quoteName(key), db::quoteName(table), where),
           {{"v", value}});
    // The rows are collected before any update because q, which holds the result, also executes
    // the updates.
    std::vector<std::pair<QVariant, QVariant>> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.emplace_back(q.value(key), priceFrom(q.value(QStringLiteral("进价")), rate));
    q.Close();
    for (const auto& [id, price] : rows)
        q.ExecSQL(QStringLiteral("UPDATE %1 SET %2 = :price WHERE %3 = :id")
                      .arg(db::quoteName(table), db::quoteName(column), db::quoteName(key)),
                  {{"price", price}, {"id", id}});
    q.Close();
}

} // namespace

void recalculatePrices(db::Query& q, const std::vector<qint64>& productIds, const QString& column, double rate) {
    // The column name becomes part of the UPDATE text, so only the three sale price columns are
    // accepted; the check comes before any write.
    if (!priceColumns().contains(column))
        throw db::Error(QStringLiteral("不是价格列：") + column);
    const Currency factor = Currency::fromDouble(rate);
    Progress::step(QStringLiteral("改写 ") + column, qint64(productIds.size()), QStringLiteral("种商品"));
    qint64 done = 0;
    for (qint64 id : productIds) {
        Progress::advance(done++);
        const std::optional<QVariant> code = codeOf(q, id);
        if (!code)
            continue;
        // Each lot is priced from its own 进价 and the product from its own, so lots of one product
        // can end with different prices.
        priceRows(q, QStringLiteral("库存表"), QStringLiteral("ID"), QStringLiteral("商品编号"), *code, column, factor);
        priceRows(q, QStringLiteral("商品表"), QStringLiteral("ID"), QStringLiteral("ID"), id, column, factor);
    }
}

void costToAveragePurchase(db::Query& q, const std::vector<qint64>& productIds) {
    Progress::step(QStringLiteral("改写 进价"), qint64(productIds.size()), QStringLiteral("种商品"));
    qint64 done = 0;
    for (qint64 id : productIds) {
        Progress::advance(done++);
        const std::optional<QVariant> code = codeOf(q, id);
        if (!code)
            continue;
        // A product without an effective purchase price keeps its cost, in the product row as well
        // as in its lots.
        const std::optional<Currency> average = ProductEditing::averagePurchasePrice(q, code->toString());
        if (!average)
            continue;
        q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 进价 = :a WHERE 商品编号 = :code"),
                  {{"a", db::money(*average)}, {"code", *code}});
        q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 进价 = :a WHERE ID = :id"),
                  {{"a", db::money(*average)}, {"id", id}});
        q.Close();
    }
}

// The width is a minimum: 7 with three digits gives "007", while 1234 stays "1234". Negative
// digits give no padding.
QString renumberedCode(int n, int digits) {
    return QString::number(n).rightJustified(std::clamp(digits, 0, 20), u'0');
}

bool hasSharedCodes(db::Query& q, const std::vector<qint64>& productIds) {
    Progress::step(QStringLiteral("检查 商品编号是否重复"), qint64(productIds.size()), QStringLiteral("种商品"));
    qint64 done = 0;
    for (qint64 id : productIds) {
        Progress::advance(done++);
        const std::optional<QVariant> code = codeOf(q, id);
        // Products without a code cannot clash, so several of them may be in the list.
        if (!code || code->isNull())
            continue;
        q.Open(QStringLiteral("SELECT COUNT(*) AS n FROM 商品表 WHERE 商品编号 = :code AND ID <> :id"),
               {{"code", *code}, {"id", id}});
        const bool shared = q.asInteger(QStringLiteral("n")) > 0;
        q.Close();
        if (shared)
            return true;
    }
    return false;
}

bool renumber(db::Query& q, const std::vector<qint64>& productIds, int digits) {
    // A code on two products would leave it open which of them the rows naming it belong to, so
    // renumbering stops before anything is written.
    if (hasSharedCodes(q, productIds))
        return false;
    struct Product {
        qint64 id;
        std::optional<QString> code; // none: the product had no code
    };
    std::vector<Product> listed;
    QSet<QString> leaving; // the codes the listed products give up, folded
    Progress::step(QStringLiteral("读取 商品表"), qint64(productIds.size()), QStringLiteral("种商品"));
    for (qint64 id : productIds) {
        Progress::advance(qint64(listed.size()));
        const std::optional<QVariant> code = codeOf(q, id);
        if (!code)
            continue;
        listed.push_back({id, code->isNull() ? std::nullopt : std::optional(code->toString())});
        // These codes become free for reuse within the list, although heldCodes still reports
        // them.
        if (!code->isNull())
            leaving.insert(ProductCodes::folded(code->toString()));
    }
    // Each takes the next code that nothing outside the list names: no other product, lot,
    // document line or ledger row, so no product takes another's history.
    Progress::step(QStringLiteral("查找已用的商品编号"));
    const QSet<QString> held = ProductCodes::heldCodes(q);
    std::vector<ProductCodes::Change> changes;
    std::vector<QString> given;
    int n = 0;
    for (const Product& p : listed) {
        QString code;
        do {
            // A number is passed over only when its code is held and no listed product gives it
            // up. If an unlisted product holds "001", the first listed one gets "002". As n only
            // grows, no two products receive the same code.
            code = renumberedCode(++n, digits);
        } while (!leaving.contains(ProductCodes::folded(code)) && held.contains(ProductCodes::folded(code)));
        // Changes are gathered and handed over together because codes may swap: with 2 becoming 1
        // and 1 becoming 2, separate passes would rename the first product's rows twice. A product
        // that had no code adds no change.
        if (p.code)
            changes.push_back({*p.code, code});
        given.push_back(code);
    }
    // The products' rows by ID; everything naming them by their old codes at once.
    ProductCodes::carry(q, changes);
    Progress::step(QStringLiteral("改写 商品表"), qint64(listed.size()), QStringLiteral("种商品"));
    // given has one entry per listed product, including those without an old code, so index i
    // pairs the two lists; changes may be shorter.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        Progress::advance(qint64(i));
        q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 商品编号 = :code WHERE ID = :id"),
                  {{"code", given[i]}, {"id", listed[i].id}});
    }
    q.Close();
    return true;
}

} // namespace ProductListTools
