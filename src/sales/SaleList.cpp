#include "sales/SaleList.h"

#include "core/OperationLog.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/StockMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace SaleList {
namespace {

using db::money;

struct Line {
    qint64 lot = 0;
    Stock::Goods goods;
    Currency quantity, jinjia;
};

std::vector<Line> linesOf(db::Query& q, const QString& number) {
    std::vector<Line> lines;
    q.Open(QStringLiteral("SELECT 商品ID, 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, 数量, 进价 "
                          "FROM 销售记录明细表 WHERE 单号 = :n ORDER BY 编号"),
           {{"n", number}});
    for (q.First(); !q.Eof(); q.Next()) {
        Line l;
        l.lot = q.asInteger(QStringLiteral("商品ID"));
        l.goods = {q.asString(QStringLiteral("商品编号")), q.asString(QStringLiteral("品名")),
                   q.asString(QStringLiteral("规格")),     q.asString(QStringLiteral("单位")),
                   q.asString(QStringLiteral("条码")),     q.asString(QStringLiteral("商品类别")),
                   q.asString(QStringLiteral("助记码")),   q.asString(QStringLiteral("品牌")),
                   q.asString(QStringLiteral("备注"))};
        l.quantity = q.asCurrency(QStringLiteral("数量"));
        l.jinjia = q.asCurrency(QStringLiteral("进价"));
        lines.push_back(std::move(l));
    }
    q.Close();
    return lines;
}

} // namespace

Header header(db::Query& q, const QString& number) {
    q.Open(QStringLiteral("SELECT 单号, 客户编号, 客户名称, 仓库, 收款账户, 摘要, 实收总额, 欠款余额, 已过账, 已清款 "
                          "FROM 销售记录表 WHERE 单号 = :n AND 仓库 IS NOT NULL AND 仓库 <> '' LIMIT 1"),
           {{"n", number}});
    Header h;
    if (!q.IsEmpty()) {
        h.found = true;
        h.number = q.asString(QStringLiteral("单号"));
        h.customerCode = q.asString(QStringLiteral("客户编号"));
        h.customerName = q.asString(QStringLiteral("客户名称"));
        h.warehouse = q.asString(QStringLiteral("仓库"));
        h.account = q.asString(QStringLiteral("收款账户"));
        h.summary = q.asString(QStringLiteral("摘要"));
        h.received = q.asCurrency(QStringLiteral("实收总额"));
        h.debt = q.asCurrency(QStringLiteral("欠款余额"));
        h.posted = q.asFlag(QStringLiteral("已过账"));
        h.paid = q.asFlag(QStringLiteral("已清款"));
    }
    q.Close();
    return h;
}

static LaterResult postLaterOnce(db::Query& q, const QString& number, const QString& operatorName,
                                 const QString& today) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found)
        return LaterResult::NotFound;
    if (h.posted)
        return LaterResult::AlreadyPosted;

    q.ExecSQL(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, "
                             "客户名称, 客户编号) VALUES (:n, :in, 0, :d, :a, :op, :name, :code)"),
              {{"n", number},
               {"in", money(h.received)},
               {"d", today},
               {"a", h.account},
               {"op", operatorName},
               {"name", h.customerName},
               {"code", h.customerCode}});
    q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 已过账 = :on, 已清款 = :on WHERE 单号 = :n AND 仓库 IS NOT NULL"),
              {{"on", true}, {"n", number}});
    q.ExecSQL(QStringLiteral("UPDATE 销售记录明细表 SET 已过账 = :on WHERE 单号 = :n"), {{"on", true}, {"n", number}});
    q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = money(COALESCE(积分, 0) + :p), 上次交易时间 = now() "
                             "WHERE 客户编号 = :code"),
              {{"p", money(h.received)}, {"code", h.customerCode}});

    MoneyMovement m;
    m.account = h.account;
    m.in = h.received;
    m.kind = QStringLiteral("销售单");
    m.number = number;
    m.summary = h.summary;
    m.date = today;
    m.operatorName = operatorName;
    Money::move(q, m);

    Stock::Record out;
    out.kind = QStringLiteral("出库");
    out.summary = QStringLiteral("销售单改为有效");
    out.number = number;
    out.warehouse = h.warehouse;
    out.operatorName = operatorName;
    out.sign = -1;
    for (const Line& l : linesOf(q, number))
        Stock::consume(q, l.lot, h.warehouse, l.quantity, l.jinjia, l.goods, out);

    OperationLog::write(q, operatorName, QStringLiteral("确认订单已过账，单号：") + number);
    t.commit();
    return LaterResult::Posted;
}

LaterResult postLater(db::Query& q, const QString& number, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return postLaterOnce(q, number, operatorName, today); });
}

static Removal removeOnce(db::Query& q, const QString& number, bool restore, const QString& operatorName,
                          const QString& today) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    Removal r;
    if (!h.found)
        return r;
    r.found = true;
    if (h.posted) {
        const Currency received = h.received - h.debt;
        if (restore) {
            // Back into the lot the line names, only while it still holds the product; the
            // other lots the sale drew from are not refilled.
            for (const Line& l : linesOf(q, number))
                Stock::takeFromLot(q, l.lot, Currency() - l.quantity, l.goods, Stock::Record::none(), true);
            q.ExecSQL(QStringLiteral("UPDATE 客户表 SET 积分 = money(COALESCE(积分, 0) - :p) WHERE 客户编号 = :code"),
                      {{"p", money(received)}, {"code", h.customerCode}});
            r.restored = received;
        }
        // The 销毁单 row records the opposite of what the sale received: in minus out is
        // the account's change, also for a negative total.
        MoneyMovement m;
        m.account = h.account;
        m.kind = QStringLiteral("销毁单");
        m.number = number;
        m.summary = QStringLiteral("销毁销售单");
        m.date = today;
        m.operatorName = operatorName;
        if (restore) {
            if (h.received < Currency())
                m.in = Currency() - received;
            else
                m.out = received;
        }
        r.balance = Money::move(q, m);
        deletePostedRecords(q, number);
    }
    deleteDocument(q, number);
    OperationLog::write(q, operatorName, QStringLiteral("删除销售单,单号:") + number);
    t.commit();
    return r;
}

Removal remove(db::Query& q, const QString& number, bool restore, const QString& operatorName, const QString& today) {
    return db::Transaction::run(q.connection(), [&] { return removeOnce(q, number, restore, operatorName, today); });
}

void deletePostedRecords(db::Query& q, const QString& number) {
    q.ExecSQL(QStringLiteral("DELETE FROM 钱流明细账 WHERE 类别 = '销售单' AND 单号 = :n"), {{"n", number}});
    // Only the sale's own rows: a purchase of the same number may have written 出库
    // rows when it was edited.
    q.ExecSQL(QStringLiteral("DELETE FROM 库存明细账 WHERE 分类 = '出库' AND 单号 = :n AND "
                             "COALESCE(摘要, '') <> '修改进货单'"),
              {{"n", number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 欠款明细记录表 WHERE 销售单号 = :n"), {{"n", number}});
}

void deleteDocument(db::Query& q, const QString& number) {
    q.ExecSQL(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 = :n"), {{"n", number}});
    q.ExecSQL(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 = :n"), {{"n", number}});
}

static bool setPaidOnce(db::Query& q, const QString& number, bool zeroOwed, const QString& operatorName) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found || h.paid)
        return false;
    if (zeroOwed) {
        q.ExecSQL(
            QStringLiteral("UPDATE 销售记录表 SET 已清款 = :on, 欠款余额 = 0 WHERE 单号 = :n AND 仓库 IS NOT NULL"),
            {{"on", true}, {"n", number}});
        q.ExecSQL(QStringLiteral("UPDATE 欠款明细记录表 SET 欠款余额 = 0 WHERE 销售单号 = :n"), {{"n", number}});
    } else {
        q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 已清款 = :on WHERE 单号 = :n AND 仓库 IS NOT NULL"),
                  {{"on", true}, {"n", number}});
    }
    OperationLog::write(q, operatorName, QStringLiteral("销售单改为已清款状态，单号：") + number);
    t.commit();
    return true;
}

bool setPaid(db::Query& q, const QString& number, bool zeroOwed, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return setPaidOnce(q, number, zeroOwed, operatorName); });
}

static bool setUnpaidOnce(db::Query& q, const QString& number, const QString& operatorName) {
    db::Transaction t(q.connection());
    const Header h = header(q, number);
    if (!h.found || !h.paid)
        return false;
    q.ExecSQL(QStringLiteral("UPDATE 销售记录表 SET 已清款 = :off WHERE 单号 = :n AND 仓库 IS NOT NULL"),
              {{"off", false}, {"n", number}});
    OperationLog::write(q, operatorName, QStringLiteral("销售单改为未清款状态，单号：") + number);
    t.commit();
    return true;
}

bool setUnpaid(db::Query& q, const QString& number, const QString& operatorName) {
    return db::Transaction::run(q.connection(), [&] { return setUnpaidOnce(q, number, operatorName); });
}

} // namespace SaleList
