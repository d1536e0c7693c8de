/*
 * Rewrites a product together with its copies in the lots and document lines, and computes the
 * sums and averages shown for it. A save runs in a fixed order: refuse a taken code, update the
 * product row, update the copies through their old code, and only then carry the new code
 * everywhere. The figures are read by small helpers that each open, walk and close the same query
 * object, so q must not hold a result the caller still needs.
 */
#include "purchasing/ProductEditing.h"

#include "core/ledgers/ProductCodes.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace ProductEditing {

namespace {

// The descriptive columns the document lines take from the product; the code itself is
// carried into every row naming the product (ProductCodes).
const QStringList& lineColumns() {
    static const QStringList c = {QStringLiteral("商品类别"), QStringLiteral("品名"), QStringLiteral("助记码"),
                                  QStringLiteral("规格"),     QStringLiteral("单位"), QStringLiteral("质保期"),
                                  QStringLiteral("备注"),     QStringLiteral("条码"), QStringLiteral("品牌")};
    return c;
}

// UPDATE table SET column = value, ... WHERE 商品编号 = oldCode; the rows changed.
int update(db::Query& q, const QString& table, const QStringList& columns, const QVariantMap& values,
           const QString& oldCode) {
    // Leftover parameters of an earlier statement are dropped first, since the number of :vN
    // placeholders differs from call to call.
    QStringList sets;
    q.Close();
    q.clearParams();
    for (int i = 0; i < columns.size(); ++i) {
        // Values are bound by position: the column at index 1 becomes "column = :v1". A column
        // absent from values binds an invalid QVariant instead of being left out of the statement.
        sets << QStringLiteral("%1 = :v%2").arg(db::quoteName(columns[i])).arg(i);
        q.setParam(QStringLiteral("v%1").arg(i), values.value(columns[i]));
    }
    q.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE 商品编号 = :old")
                 .arg(db::quoteName(table), sets.join(QStringLiteral(", "))));
    // The old code has a parameter of its own, so one statement can find the row by it and also
    // write a new 商品编号.
    q.setParam(QStringLiteral("old"), oldCode);
    return q.ExecSQL();
}

// The sum stays nullopt until a row with a value is met, which keeps "no values" apart from a
// total of zero. The walk starts at the first row, so a query already read to its end can be
// passed.
std::optional<Currency> sumOf(db::Query& q, const QString& column) {
    std::optional<Currency> sum;
    for (q.First(); !q.Eof(); q.Next())
        if (!q.isNull(column))
            sum = sum.value_or(Currency()) + q.asCurrency(column);
    return sum;
}

// NULL prices count neither in the sum nor in the divisor: prices 10, NULL and 20 average to 15,
// not 10.
std::optional<Currency> averageOf(db::Query& q, const QString& column) {
    Currency sum;
    int n = 0;
    for (q.First(); !q.Eof(); q.Next())
        if (!q.isNull(column)) {
            sum += q.asCurrency(column);
            ++n;
        }
    if (n == 0)
        return std::nullopt;
    return sum / Currency::fromInt(n);
}

// The quantities and prices of the lines of code in table that meet the flag.
SumAndAverage linesOf(db::Query& q, const QString& table, const QString& flag, const QString& code) {
    // A line whose flag is NULL is left out too, because NULL <> 0 is not true in SQL.
    q.Open(QStringLiteral("SELECT 数量, 实价 FROM %1 WHERE 商品编号 = :code AND %2 <> 0")
               .arg(db::quoteName(table), db::quoteName(flag)),
           {{"code", code}});
    // Both figures come from one open result, which is walked twice; the query may be closed only
    // after the second walk.
    SumAndAverage out{sumOf(q, QStringLiteral("数量")), averageOf(q, QStringLiteral("实价"))};
    q.Close();
    return out;
}

// No flag is tested here, so every row of the code counts, unlike in linesOf.
std::optional<Currency> quantityOf(db::Query& q, const QString& table, const QString& code) {
    q.Open(QStringLiteral("SELECT 数量 FROM %1 WHERE 商品编号 = :code").arg(db::quoteName(table)), {{"code", code}});
    const std::optional<Currency> sum = sumOf(q, QStringLiteral("数量"));
    q.Close();
    return sum;
}

} // namespace

const QStringList& productColumns() {
    static const QStringList c = {QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("品名"),
                                  QStringLiteral("助记码"),   QStringLiteral("规格"),     QStringLiteral("单位"),
                                  QStringLiteral("质保期"),   QStringLiteral("单价"),     QStringLiteral("进价"),
                                  QStringLiteral("备注"),     QStringLiteral("条码"),     QStringLiteral("供应商编号"),
                                  QStringLiteral("批发价"),   QStringLiteral("品牌"),     QStringLiteral("产地"),
                                  QStringLiteral("特价"),     QStringLiteral("库存上限"), QStringLiteral("库存下限"),
                                  QStringLiteral("会员价"),   QStringLiteral("默认折扣"), QStringLiteral("提成率")};
    return c;
}

bool codeTaken(db::Query& q, const QString& code, const QString& oldCode) {
    // Another product's code, or one that still names a deleted product's lines and ledger
    // rows: the product would take over that past.
    return code != oldCode && ProductCodes::held(q, code.trimmed());
}

// Every update finds its rows by oldCode, so the copies must still hold that code until carry runs
// at the end. The product row itself receives the new code in the first update.
SaveResult save(db::Query& q, const QString& oldCode, const QVariantMap& values, bool syncCost) {
    if (codeTaken(q, values.value(QStringLiteral("商品编号")).toString(), oldCode))
        return SaveResult::CodeTaken;
    // Zero changed rows means no product has the old code; stopping here keeps copies from being
    // rewritten for a product that does not exist.
    if (update(q, QStringLiteral("商品表"), productColumns(), values, oldCode) == 0)
        return SaveResult::NoSuchProduct;

    // The copies take the product's other columns where they hold its old code, then the
    // new code goes into every row naming the product, its bill of materials included.
    QStringList lotColumns = productColumns();
    // The lots keep their old code for now; carry replaces it below together with the other rows
    // naming the product.
    lotColumns.removeAll(QStringLiteral("商品编号"));
    // Without syncCost each lot keeps the purchase price it already has.
    if (!syncCost)
        lotColumns.removeAll(QStringLiteral("进价"));
    update(q, QStringLiteral("库存表"), lotColumns, values, oldCode);
    update(q, QStringLiteral("采购明细记录表"), lineColumns(), values, oldCode);
    // The rows where the product is a component.
    update(q, QStringLiteral("商品来源表"),
           {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("备注"),
            QStringLiteral("品牌")},
           values, oldCode);
    // The shared column list is copied before 提成率 is appended, so the other document tables do not
    // get that column.
    update(q, QStringLiteral("销售记录明细表"), QStringList(lineColumns()) << QStringLiteral("提成率"), values,
           oldCode);
    update(q, QStringLiteral("采购退货明细表"), lineColumns(), values, oldCode);
    update(q, QStringLiteral("退货明细记录表"), lineColumns(), values, oldCode);
    update(q, QStringLiteral("盘点明细记录表"),
           {QStringLiteral("商品类别"), QStringLiteral("品名"), QStringLiteral("助记码"), QStringLiteral("规格"),
            QStringLiteral("单位"), QStringLiteral("条码"), QStringLiteral("品牌")},
           values, oldCode);
    // Must stay last: once the code has changed, the updates above would no longer find their rows
    // by oldCode.
    ProductCodes::carry(q, {{oldCode, values.value(QStringLiteral("商品编号")).toString()}});
    return SaveResult::Saved;
}

void setSpecialPrice(db::Query& q, const QString& code, bool on) {
    q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 特价 = :on WHERE 商品编号 = :code"), {{"on", on}, {"code", code}});
    q.Close();
}

Figures figures(db::Query& q, const QString& code) {
    Figures f;
    f.stock = quantityOf(q, QStringLiteral("库存表"), code);
    f.sold = linesOf(q, QStringLiteral("销售记录明细表"), QStringLiteral("已过账"), code);
    f.bought = linesOf(q, QStringLiteral("采购明细记录表"), QStringLiteral("有效"), code);
    f.returned = quantityOf(q, QStringLiteral("退货明细记录表"), code);
    return f;
}

std::optional<Currency> averagePurchasePrice(db::Query& q, const QString& code) {
    return linesOf(q, QStringLiteral("采购明细记录表"), QStringLiteral("有效"), code).average;
}

} // namespace ProductEditing
