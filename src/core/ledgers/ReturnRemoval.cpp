/*
 * Undoes a posted return as one unit: it reads the header and lines, carries each quantity back
 * through its lot, reverses a refund, then deletes the return's rows and logs the deletion. Header
 * and lines are copied into locals first, because the same q then runs every later statement. The
 * early return for an unknown number comes before anything is written.
 */
#include "core/ledgers/ReturnRemoval.h"

#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace ReturnRemoval {

static bool removeOnce(db::Query& q, const Design& d, const QString& number, const QString& operatorName,
                       const QString& today) {
    db::Transaction t(q.connection());
    // Table and column names are inserted as text because SQL cannot bind identifiers; the number
    // itself is bound.
    q.Open(QStringLiteral("SELECT 编号, 操作账户, 金额, 退款 FROM %1 WHERE 单号 = :n AND %2 IS NOT NULL "
                          "ORDER BY 编号 LIMIT 1")
               .arg(d.headerTable, d.completionColumn),
           {{"n", number}});
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    const qint64 id = q.asInteger(QStringLiteral("编号"));
    const QString account = q.asString(QStringLiteral("操作账户"));
    const Currency amount = q.asCurrency(QStringLiteral("金额"));
    const bool refunded = q.asFlag(QStringLiteral("退款"));
    q.Close();

    struct Back {
        qint64 lot;
        QString code;
        Currency quantity;
    };
    std::vector<Back> lines;
    q.Open(QStringLiteral("SELECT %1, 商品编号, 数量 FROM %2 WHERE 单号 = :n ORDER BY 编号")
               .arg(d.lotColumn, d.linesTable),
           {{"n", number}});
    for (q.First(); !q.Eof(); q.Next())
        lines.push_back(
            {q.asInteger(d.lotColumn), q.asString(QStringLiteral("商品编号")), q.asCurrency(QStringLiteral("数量"))});
    q.Close();
    // Each line back through the lot it records while that lot holds the product; no
    // ledger row: the return's own stock-ledger rows go with it.
    for (const Back& b : lines) {
        // Only code is filled: the lot update compares it, and Record::none() skips the ledger row
        // that would use the rest.
        Stock::Goods g;
        g.code = b.code;
        // takeFromLot subtracts, so a purchase return of 3 passes -3 and raises the lot by 3,
        // while a sales return passes 3 and lowers it. The result is ignored: a lot that is gone
        // or holds another product is left alone and the deletion goes on.
        Stock::takeFromLot(q, b.lot, d.goodsLeftStock ? -b.quantity : b.quantity, g, Stock::Record::none(), true);
    }
    if (refunded) {
        MoneyMovement m;
        m.account = account;
        m.kind = QStringLiteral("销毁单");
        m.number = number;
        m.summary = d.reversalSummary;
        m.date = today;
        m.operatorName = operatorName;
        // The refund came in (purchase return) or went out (sales return); its reversal
        // goes the other way, a negative total the other way again.
        const bool reversalGoesOut = d.goodsLeftStock == (amount >= Currency());
        // For a purchase return, 100 gives out = 100 and -100 gives in = 100; for a sales return
        // the sides swap. Zero is treated like a positive total.
        const Currency size = amount < Currency() ? -amount : amount;
        (reversalGoesOut ? m.out : m.in) = size;
        Money::move(q, m);
    }
    // The reversal carries the same 单号, so it survives this only because its 类别 differs from
    // moneyKind.
    q.ExecSQL(QStringLiteral("DELETE FROM 钱流明细账 WHERE 类别 = :k AND 单号 = :n"),
              {{"k", d.moneyKind}, {"n", number}});
    q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE 单号 = :n").arg(d.linesTable), {{"n", number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 库存明细账 WHERE 分类 = :k AND 单号 = :n"),
              {{"k", d.stockKind}, {"n", number}});
    q.ExecSQL(QStringLiteral("INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:op, :text, :time)"),
              {{"op", operatorName}, {"text", d.logText + number}, {"time", Clock::now()}});
    q.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE 编号 = :id").arg(d.headerTable), {{"id", id}});
    t.commit();
    return true;
}

bool remove(db::Query& q, const Design& d, const QString& number, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return removeOnce(q, d, number, operatorName, today); });
}

} // namespace ReturnRemoval
