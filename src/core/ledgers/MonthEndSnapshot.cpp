/*
 * Copies the current stock and the total of the money accounts into snapshot tables, at most once
 * per date. take does the work in one transaction, takeOrSay turns its failures into messages, and
 * takeSilently supplies today's date and default name. run is the month-end entry: it checks due,
 * takes the snapshot, calls the caller's step and then informs the operator.
 */
#include "core/ledgers/MonthEndSnapshot.h"

#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Prompt.h"
#include "platform/db/Transaction.h"

namespace MonthEndSnapshot {

bool isMonthEnd(const QDate& date) {
    // The validity test is needed because an invalid QDate reports 0 for both day and daysInMonth,
    // which would compare equal. 28 February is a month end in 2023 but not in 2024.
    return date.isValid() && date.day() == date.daysInMonth();
}

bool snapshotExists(db::Query& q, const QDate& date) {
    q.Close();
    q.clearSql();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM 结存表 WHERE 结存日期 = :str1"));
    q.setParam(QStringLiteral("str1"), date);
    q.Open();
    // COUNT(*) yields one row even when nothing matches, so the value can be read without testing
    // for an empty result.
    const bool exists = q.value(0, 0).toLongLong() > 0;
    q.Close();
    return exists;
}

bool due(db::Query& q, const QDate& date) {
    // The date test comes first, so on other days the database is not queried.
    return isMonthEnd(date) && !snapshotExists(q, date);
}

static bool takeOnce(db::Query& q, const QDate& date, const QString& name, const std::function<void(int)>& progress) {
    db::Transaction t(q.connection());
    // Checked again inside the transaction that inserts, because take can be called without due
    // and must not write a second snapshot for the date.
    if (snapshotExists(q, date))
        return false;
    q.setStatement(QStringLiteral("SELECT 金额 FROM 现金银行表 ORDER BY 编号"));
    q.Open();
    // Summed before the first insert, so an overflow leaves nothing to undo. The sum keeps its
    // fractions and is rounded once at the end: 1234.56 is stored as 1235.
    Currency total;
    for (q.First(); !q.Eof(); q.Next())
        total += q.asCurrency(QStringLiteral("金额"));
    q.Close();

    if (progress)
        progress(0);
    // An aggregate without GROUP BY returns one row even from an empty stock table, so the header
    // row is still written, with 商品数 0. Sharing the transaction with the copy below keeps that
    // count equal to the number of detail rows.
    q.ExecSQL(QStringLiteral("INSERT INTO 结存表 (结存日期, 结存名称, 结存金额, 商品数) SELECT :str1, :str2, :str3, "
                             "COUNT(*) FROM 库存表"),
              {{"str1", date}, {"str2", name}, {"str3", QVariant::fromValue(total.roundedTo(0))}});
    // Every lot copied by the database itself in one statement, in table order, so every
    // value keeps its stored form.
    q.ExecSQL(QStringLiteral(
                  "INSERT INTO 结存明细表 (日期, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, 助记码, 备注, "
                  "质保期, 条码, 品牌, 单价, 进价) SELECT :str1, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, "
                  "助记码, 备注, 质保期, 条码, 品牌, 单价, 进价 FROM 库存表 ORDER BY ID"),
              {{"str1", date}});
    q.Close();
    // Reported before the commit, so 100 does not yet mean the snapshot is kept; only the return
    // value of take tells that.
    if (progress)
        progress(100);
    t.commit();
    return true;
}

bool take(db::Query& q, const QDate& date, const QString& name, const std::function<void(int)>& progress) {
    return db::Transaction::run(q.connection(), [&] { return takeOnce(q, date, name, progress); });
}

QString defaultName(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("结存");
}

QString existsMessage() {
    return QStringLiteral("结存列表中已存在今天的记录，请先删除今天的结存记录。");
}

bool takeOrSay(db::Query& q, const QDate& date, const QString& name, const std::function<void(int)>& progress) {
    bool exists = false;
    try {
        // take has left its transaction by the time a message is shown, so no transaction of its
        // own stays open while the operator reads.
        exists = !take(q, date, name, progress);
    } catch (const CurrencyOverflow&) {
        // The accounts' sum does not fit: nothing was written.
        q.Close();
        Prompt::current().message(CurrencyOverflow::message());
        return false;
    } catch (const std::exception& e) {
        q.Close();
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
        return false;
    }
    if (exists) {
        // Also when silent: the caller learns why nothing was written.
        Prompt::current().message(existsMessage());
        return false;
    }
    return true;
}

bool takeSilently(db::Query& q) {
    const QDate today = Clock::today();
    return takeOrSay(q, today, defaultName(today));
}

bool run(db::Query& q, const std::function<void()>& taken) {
    if (!due(q, Clock::today()))
        return false;
    // takeSilently has already shown the reason for a failure, so run adds no message and skips
    // the caller's step.
    if (!takeSilently(q))
        return false;
    if (taken)
        taken();
    Prompt::current().message(QStringLiteral("提醒：月底库存数据自动保存完毕，您可以在[库存管理]->[结存记录]中查看。"));
    return true;
}

} // namespace MonthEndSnapshot
