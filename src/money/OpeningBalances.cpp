/*
 * Holds the database steps of the opening-balance phase and the two menu handlers that end it and
 * return to it. N31Click checks the right, the state and the account names, asks the user, and
 * runs complete, which fills empty cells, sets the 建账完成 setting and may book the opening ledger
 * rows in one transaction. N42Click only switches the setting back through reopen. Both change
 * JianzhangDone in memory after the database write has succeeded, so the flag does not run ahead
 * of the stored setting. The helpers share the caller's query, so each result is read out and
 * closed before the next statement.
 */
#include "money/OpeningBalances.h"

#include "core/RightsTree.h"
#include "core/TForm1.h"
#include "core/frames/ListWindow.h"
#include "core/ledgers/MoneyMovement.h"
#include "core/ledgers/MonthEndSnapshot.h"
#include "core/ledgers/StockMovement.h"
#include "core/routines/NextCode.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"

#include <utility>
#include <vector>

namespace OpeningBalances {
namespace {

using db::money;

// The opening stock row of every lot: 分类 "入库", 摘要 "期初库存", its quantity as it
// stands; the lots themselves do not change.
void recordOpeningStock(db::Query& q, const QString& operatorName) {
    Stock::Record r;
    r.kind = QStringLiteral("入库");
    r.summary = QStringLiteral("期初库存");
    r.operatorName = operatorName;
    Stock::recordLots(q, r);
}

// One opening money row per account, in the order of 编号: the balance as it stands, as
// 收入总额 and as the balance after.
void recordOpeningFunds(db::Query& q, const QString& operatorName, const QDate& today) {
    q.Open(QStringLiteral("SELECT 帐号名称, 金额 FROM 现金银行表 ORDER BY 编号"), {});
    // The accounts are collected first because Money::setAndRecord below works on the same query,
    // which would disturb a result still being stepped through.
    std::vector<std::pair<QString, Currency>> accounts;
    for (q.First(); !q.Eof(); q.Next())
        accounts.emplace_back(q.asString(QStringLiteral("帐号名称")), q.asCurrency(QStringLiteral("金额")));
    q.Close();
    for (const auto& [name, amount] : accounts) {
        MoneyMovement m;
        m.account = name;
        // The same amount serves as income and as the balance to set: an account holding 500 gets
        // a row with in = 500 and still holds 500 afterwards.
        m.in = amount;
        m.kind = QStringLiteral("调整单");
        m.number = QStringLiteral("0");
        m.summary = QStringLiteral("期初资金设定");
        m.date = today.toString(QStringLiteral("yyyy-MM-dd"));
        m.operatorName = operatorName;
        Money::setAndRecord(q, m, amount);
    }
}

bool exists(db::Query& q, const QString& table, const QString& column, const QString& value) {
    // Table and column names cannot be bound as parameters, so they are quoted into the text; the
    // value is bound.
    q.Open(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :v").arg(db::quoteName(table), db::quoteName(column)),
           {{"v", value}});
    const bool found = q.value(0, 0).toLongLong() > 0;
    q.Close();
    return found;
}

} // namespace

QString padded(qint64 n, int digits) {
    // The width is a minimum: padded(7, 3) gives "007", while padded(1234, 3) gives "1234" uncut.
    // A digits value below 1 counts as 1.
    return QStringLiteral("%1").arg(n, qMax(digits, 1), 10, QLatin1Char('0'));
}

QString firstFreeCode(db::Query& q, const QString& table, const QString& column, qint64 start, int digits) {
    q.connection()->checkName(table, column);
    QString code = padded(start, digits);
    // With start 7, digits 3 and both "007" and "008" in use, the loop returns "009". The code is
    // not reserved, so it stays free only until some row is saved with it.
    while (exists(q, table, column, code))
        code = padded(++start, digits);
    return code;
}

QString nextCode(db::Query& q, const QString& table, const QString& column) {
    // Text that is not a number converts to 0, which the qMax below raises to 1, so the search
    // starts at "001" at the lowest.
    const qint64 start = Routines::getmaxbianhao(q, QStringLiteral("ID"), table).toLongLong();
    return firstFreeCode(q, table, column, qMax<qint64>(start, 1), 3);
}

qint64 greatestId(db::Query& q, const QString& table) {
    q.connection()->checkName(table, QStringLiteral("ID"));
    q.Open(QStringLiteral("SELECT max(ID) FROM %1").arg(db::quoteName(table)), {});
    // On an empty table max(ID) still returns one row, holding NULL, which converts to 0.
    const qint64 id = q.value(0, 0).toLongLong();
    q.Close();
    return id;
}

void fillStockLimits(db::Query& q, Currency upper, Currency lower) {
    for (const char* table : {"商品表", "库存表"})
        q.ExecSQL(
            QStringLiteral("UPDATE %1 SET 库存上限 = :max, 库存下限 = :min WHERE 库存上限 IS NULL OR 库存下限 IS NULL")
                .arg(QString::fromUtf8(table)),
            {{"max", money(upper)}, {"min", money(lower)}});
}

void removeDuplicateProducts(db::Query& q) {
    // Of rows 3 and 9 with the same 商品编号, row 3 goes and row 9 stays. GROUP BY puts NULL codes
    // into one group, so of the rows without a code one is kept as well.
    q.ExecSQL(QStringLiteral("DELETE FROM 商品表 WHERE ID NOT IN (SELECT max(ID) FROM 商品表 GROUP BY 商品编号)"), {});
}

void emptyTable(db::Query& q, const QString& table, bool resetCounter) {
    q.connection()->checkName(table);
    q.ExecSQL(QStringLiteral("DELETE FROM %1").arg(db::quoteName(table)), {});
    // SQLite keeps the last AUTOINCREMENT value in sqlite_sequence. Without this delete, new rows
    // would go on counting from the old greatest ID.
    if (resetCounter)
        q.ExecSQL(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :t"), {{"t", table}});
}

static void productsFromStockOnce(db::Query& q) {
    db::Transaction t(q.connection());
    emptyTable(q, QStringLiteral("商品表"), true);
    // One list is put into both places of the statement below, since arg replaces every %1. That
    // keeps the target and source columns in the same order; a column added here must exist in
    // both tables.
    const QString columns =
        QStringLiteral("商品类别, 助记码, 商品编号, 供应商编号, 品名, 规格, 单位, 条码, 进价, 单价, "
                       "质保期, 备注, 批发价, 会员价, 品牌, 产地, 特价, 库存上限, 库存下限, 默认折扣, "
                       "提成率");
    // ORDER BY ID gives later lots the greater product IDs. removeDuplicateProducts keeps the
    // greatest ID per code, so the newest lot decides a product's prices and limits.
    q.ExecSQL(QStringLiteral("INSERT INTO 商品表 (%1) SELECT %1 FROM 库存表 ORDER BY ID").arg(columns), {});
    removeDuplicateProducts(q);
    t.commit();
}

void productsFromStock(db::Query& q) {
    return db::Transaction::run(q.connection(), [&] { return productsFromStockOnce(q); });
}

QString repeatedAccount(db::Query& q) {
    // Ordering by the smallest 编号 of each group makes the answer the same on each run when several
    // names are repeated.
    q.Open(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 GROUP BY 帐号名称 HAVING COUNT(*) > 1 ORDER BY min(编号)"),
           {});
    const QString name = q.IsEmpty() ? QString() : q.asString(QStringLiteral("帐号名称"));
    q.Close();
    return name;
}

Defaults defaultsOf(const LoginState& f) {
    // A commission text that does not parse falls back to a default-constructed Currency instead
    // of stopping the completion.
    return {Currency::fromDouble(f.KucunMaxDefault), Currency::fromDouble(f.KucunMinDefault),
            Currency::parse(f.DefaultTicheng).value_or(Currency())};
}

static bool completeOnce(db::Query& q, const Defaults& defaults, const QString& operatorName, const QDate& today) {
    db::Transaction t(q.connection());
    fillStockLimits(q, defaults.upper, defaults.lower);
    // The price and discount updates touch NULL cells only, so a price of 0 that was entered on
    // purpose stays 0.
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 批发价 = 单价 WHERE 批发价 IS NULL"), {});
    q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 批发价 = 单价 WHERE 批发价 IS NULL"), {});
    q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 会员价 = 单价 WHERE 会员价 IS NULL"), {});
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 会员价 = 单价 WHERE 会员价 IS NULL"), {});
    q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 默认折扣 = 1 WHERE 默认折扣 IS NULL"), {});
    q.ExecSQL(QStringLiteral("UPDATE 库存表 SET 默认折扣 = 1 WHERE 默认折扣 IS NULL"), {});
    // A sale line needs its lot's commission rate, and a purchased lot takes its product's.
    for (const char* table : {"商品表", "库存表"})
        q.ExecSQL(QStringLiteral("UPDATE %1 SET 提成率 = :r WHERE 提成率 IS NULL").arg(QString::fromUtf8(table)),
                  {{"r", money(defaults.commission)}});
    q.ExecSQL(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :v WHERE 类别 = :k"),
              {{"v", QStringLiteral("是")}, {"k", QStringLiteral("建账完成")}});
    // Decides whether the opening rows are booked. After a return to the opening phase, a ledger
    // that already holds rows makes a second completion fill the empty cells and set the flag
    // without booking the opening rows again.
    q.Open(QStringLiteral("SELECT COUNT(*) FROM 库存明细账"), {});
    const bool emptyLedger = q.value(0, 0).toLongLong() == 0;
    q.Close();
    if (emptyLedger) {
        recordOpeningFunds(q, operatorName, today);
        recordOpeningStock(q, operatorName);
    }
    t.commit();
    return emptyLedger;
}

bool complete(db::Query& q, const Defaults& defaults, const QString& operatorName, const QDate& today) {
    return db::Transaction::run(q.connection(), [&] { return completeOnce(q, defaults, operatorName, today); });
}

void reopen(db::Query& q) {
    q.ExecSQL(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = :v WHERE ID = 32"), {{"v", QStringLiteral("否")}});
}

void N31Click(LoginState& f) {
    Prompt& p = Prompt::current();
    if (!Rights::check(f.LoginQuanxian, RightsTree::OpeningBalancesAdmin))
        return;
    // Tests the flag in memory, not the stored setting, so the two have to be changed together.
    if (f.JianzhangDone) {
        p.message(QStringLiteral("建账已经完成，无法再更改!"));
        return;
    }
    db::Query& q = *f.TEMPADO;
    try {
        // The opening money rows name their account; two accounts of one name would take
        // each other's balance.
        if (const QString name = repeatedAccount(q); !name.isEmpty()) {
            p.message(QStringLiteral("有多个帐号名称为[") + name +
                          QStringLiteral("]的现金银行帐号，请先在[期初现金银行]中改为不同的名称。"),
                      {}, Prompt::Icon::Warning);
            return;
        }
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (!p.question(QStringLiteral("注意：期初建账完成后，将不能再打开期初建账窗体，\n以后可以更方便的逐个录入，"
                                   "现在确定已建账完成吗？"),
                    QStringLiteral("提示"), Prompt::Icon::Warning))
        return;
    try {
        complete(q, defaultsOf(f), f.LoginName, Clock::today());
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    // Reached only when the completion did not throw; a failed one has returned above with the
    // flag still false.
    f.JianzhangDone = true;
    // The conditions run from left to right: the snapshot is taken only after a yes, and the list
    // window is refreshed only if the snapshot reports success.
    if (p.question(QStringLiteral("提醒：是否保存一次期初库存数据(以便以后进行库存对比)？可在[结存记录]中查看"),
                   QStringLiteral("提示"), Prompt::Icon::Warning) &&
        MonthEndSnapshot::takeSilently(q))
        ListWindow::refreshIfOpen(QStringLiteral("TJieCunForm"));
    // The completion is already committed here, so a failing log entry is shown but undoes
    // nothing, and the closing message still follows.
    try {
        f.AddLog(QStringLiteral("期初建账完成"));
    } catch (const db::Error& e) {
        db::showError(e);
    }
    p.message(QStringLiteral("恭喜！软件已建账完成!,您可以开始第一笔业务了。"));
}

void N42Click(LoginState& f) {
    Prompt& p = Prompt::current();
    if (!Rights::check(f.LoginQuanxian, RightsTree::OpeningBalancesAdmin))
        return;
    if (!f.JianzhangDone) {
        p.message(QStringLiteral("建账尚未完成！您已经可以进行期初数据录入操作"));
        return;
    }
    if (!p.question(
            QStringLiteral("确定把系统重置为期初建账状态吗，请不要在里面随便添加数据，可能导致乱帐！此操作只是做个"
                           "标记，数据不会丢失。"),
            QStringLiteral("提示"), Prompt::Icon::Warning))
        return;
    try {
        // Only the setting is written. Ledger rows, balances and lots stay as they are, as the
        // question tells the user.
        reopen(*f.TEMPADO);
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    f.JianzhangDone = false;
    try {
        f.AddLog(QStringLiteral("返回期初建账状态"));
    } catch (const db::Error& e) {
        db::showError(e);
    }
    p.message(QStringLiteral("系统重返期初建账状态成功。"));
}

// The commands receive the TForm1, which is passed on as a LoginState, so the handlers depend on
// the login state alone and not on the window class.
void provideCommands() {
    TForm1::provideCommand(QStringLiteral("N31"), [](TForm1& f) { N31Click(f); });
    TForm1::provideCommand(QStringLiteral("N42"), [](TForm1& f) { N42Click(f); });
}

} // namespace OpeningBalances
