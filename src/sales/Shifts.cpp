/*
 * Records when an operator's shift begins and ends, and adds up the money taken in between.
 * N26Click and N30Click read the clock once and pass that moment to start or settle, which do
 * their reading and writing in one database transaction. The Settlement that settle returns feeds
 * the ticket, so printing comes after the commit and a printer failure leaves the settlement
 * stored. What links the two halves is the row in 上班表, not anything kept in memory. The two record
 * lists just fill in a date-range dialog.
 */
#include "sales/Shifts.h"

#include "core/LocalSettings.h"
#include "core/LoginState.h"
#include "core/OperationLog.h"
#include "core/TForm1.h"
#include "core/TPubDateSearch.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Gbk.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"

#include <QLabel>
#include <QStringList>

namespace Shifts {

namespace {

// Shared by ticketBytes and printTicket: the length of the first line is worked out with the same
// ending that is sent.
const QByteArray crlf("\r\n");

// Text for the ticket; the tables receive the QDateTime itself.
QString dateTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The ticket's lines, without their CR LF.
QStringList ticketLines(const Settlement& s) {
    // Blank lines hold two spaces. printTicket measures the first entry to judge how far printing
    // got, so it has to remain the first line sent.
    return {QStringLiteral("  "),
            QStringLiteral("下班结算小票"),
            QStringLiteral("  "),
            QStringLiteral("结算时间：") + s.day,
            QStringLiteral("结算员：") + s.operatorName,
            QStringLiteral("上班时间：") + s.start,
            QStringLiteral("下班时间：") + s.end,
            QStringLiteral("收费次数：") + QString::number(s.count),
            QStringLiteral("总    额：") + s.total.toString(),
            QStringLiteral("实收总额：  "),
            QStringLiteral("签    名：  "),
            QStringLiteral("  "),
            QStringLiteral("  "),
            QStringLiteral("  ")};
}

// The sales a settlement counts: this operator's, posted and paid, reserved in the shift.
const QString kCountedSales = QStringLiteral("操作员 = :op AND 已清款 <> 0 AND 已过账 <> 0 AND 仓库 IS NOT NULL AND "
                                             "时间 > :s AND 时间 < :now");

// The date-range dialog over one table, with a sum footer on the design columns given.
void showRange(const QString& title, const QString& head, const QString& dateField, int sumColumn) {
    // Without a dialog the command does nothing.
    auto* d = Forms::get<TPubDateSearch>();
    if (!d)
        return;
    // Every field is assigned, the six unused sum columns too, so that nothing set by an earlier
    // caller stays in force.
    d->TitleText->setText(title);
    d->SqlHead = head;
    d->DateField = dateField;
    d->SqlTail = QStringLiteral(" ");
    d->SqlParams->clearParams();
    d->SumCol1 = sumColumn;
    d->SumCol2 = d->SumCol3 = d->SumCol4 = d->SumCol5 = d->SumCol6 = d->SumCol7 = 0;
    d->open();
}

} // namespace

// Leaves q closed, so callers go on to use the same query for their writes.
std::optional<QString> openShift(db::Query& q, const QString& operatorName) {
    q.Open(QStringLiteral("SELECT 上班时间 FROM 上班表 WHERE 操作员 = :op AND 下班时间 IS NULL ORDER BY 编号 LIMIT 1"),
           {{"op", operatorName}});
    std::optional<QString> start;
    if (!q.IsEmpty())
        start = q.asString(QStringLiteral("上班时间"));
    q.Close();
    return start;
}

// A returned value means that nothing was started: it is the start of the shift already open.
// Check and insert share one transaction, and the early return leaves it uncommitted.
static std::optional<QString> startOnce(db::Query& q, const QString& operatorName, const QDateTime& now) {
    db::Transaction t(q.connection());
    if (std::optional<QString> open = openShift(q, operatorName))
        return open;
    // 下班时间 is left out here; openShift recognises an open shift by its being NULL.
    q.ExecSQL(QStringLiteral("INSERT INTO 上班表 (上班时间, 操作员) VALUES (:t, :op)"),
              {{"t", now}, {"op", operatorName}});
    OperationLog::write(q, operatorName, QStringLiteral("登记上班时间"));
    t.commit();
    return std::nullopt;
}

std::optional<QString> start(db::Query& q, const QString& operatorName, const QDateTime& now) {
    return db::Transaction::run(q.connection(), [&] { return startOnce(q, operatorName, now); });
}

// The open shift has to be read before the UPDATE, because afterwards openShift would no longer
// find it.
static std::optional<Settlement> settleOnce(db::Query& q, const QString& operatorName, const QDateTime& now) {
    db::Transaction t(q.connection());
    const std::optional<QString> open = openShift(q, operatorName);
    if (!open)
        return std::nullopt;
    Settlement s;
    s.day = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    s.operatorName = operatorName;
    // With several shifts open this is the start with the lowest 编号. Shifts begun at 08:00 and
    // 13:00 and settled at 18:00 give one settlement covering 08:00 to 18:00, and the UPDATE below
    // closes both.
    s.start = *open;
    s.end = dateTimeText(now);
    q.ExecSQL(QStringLiteral("UPDATE 上班表 SET 下班时间 = :now WHERE 操作员 = :op AND 下班时间 IS NULL"),
              {{"now", now}, {"op", operatorName}});

    // Both sums take the same bounds, so sales and receipts cover the same span.
    const db::Query::Values range{{"op", operatorName}, {"s", s.start}, {"now", now}};
    // A sale with 实收总额 100 and 欠款余额 30 adds 70. COALESCE turns the NULL that SUM gives for no rows
    // into 0.
    q.Open(QStringLiteral("SELECT COUNT(*) AS n, money(COALESCE(SUM(实收总额 - 欠款余额), 0)) AS a FROM 销售记录表 "
                          "WHERE ") +
               kCountedSales,
           range);
    s.count = int(q.asInteger(QStringLiteral("n")));
    const Currency sales = q.asCurrency(QStringLiteral("a"));
    q.Close();
    // Receipts on a counted sale are in its paid part already.
    q.Open(QStringLiteral("SELECT money(COALESCE(SUM(r.回款金额), 0)) AS b FROM 欠款明细记录表 r WHERE r.操作员 = :op "
                          "AND r.时间 > :s AND r.时间 < :now AND NOT EXISTS (SELECT 1 FROM 销售记录表 WHERE 单号 = "
                          "r.销售单号 AND ") +
               kCountedSales + QStringLiteral(")"),
           range);
    const Currency receipts = q.asCurrency(QStringLiteral("b"));
    q.Close();
    // With 70 from counted sales and a receipt of 20 on a sale from an earlier shift, the total is
    // 90, while the count covers the sales alone.
    s.total = sales + receipts;

    q.ExecSQL(QStringLiteral("INSERT INTO 结算表 (时间, 结算员, 起时, 止时, 收费次数, 总额) VALUES (:day, :op, :s, :e, "
                             ":n, :total)"),
              {{"day", now.date()},
               {"op", operatorName},
               {"s", s.start},
               {"e", now},
               {"n", s.count},
               {"total", db::money(s.total)}});
    OperationLog::write(q, operatorName, QStringLiteral("下班登记"));
    // Closing the shift, the settlement row and the log row become permanent together; an
    // exception before this point keeps none of them.
    t.commit();
    return s;
}

std::optional<Settlement> settle(db::Query& q, const QString& operatorName, const QDateTime& now) {
    return db::Transaction::run(q.connection(), [&] { return settleOnce(q, operatorName, now); });
}

// The lines are encoded one at a time and the ending is appended as raw bytes.
QByteArray ticketBytes(const Settlement& s) {
    QByteArray out;
    for (const QString& line : ticketLines(s))
        out += Gbk::encode(line) + crlf;
    return out;
}

QString printTicket(const Settlement& s, const QString& port, const Routines::PortMap& map) {
    try {
        Routines::writePort(port, map, ticketBytes(s));
    } catch (const Routines::PortError& e) {
        // The first line is two spaces and CR LF, 4 bytes in all. A write that fails after 3 bytes
        // gets the general message, one that fails after 4 gets the port layer's own text.
        const qsizetype firstLine = Gbk::encode(ticketLines(s).front()).size() + crlf.size();
        if (e.stage() != Routines::PortError::Stage::Write || e.written() < firstLine)
            return QStringLiteral("端口错误，无法打印小票!");
        return e.message();
    }
    return {};
}

// An empty result from start is the success case here; a value is the start of the shift still
// open.
void N26Click(LoginState& f) {
    std::optional<QString> open;
    try {
        open = start(*f.TEMPADO, f.LoginName, Clock::now());
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (open) {
        Prompt::current().message(QStringLiteral("您上次没有执行下班操作，请先进行下班操作!,\n上班时间为：") + *open +
                                  QStringLiteral("\n注意：系统已改为上班状态。"));
        return;
    }
    Prompt::current().message(QStringLiteral("登记上班时间完成!"));
}

void N30Click(LoginState& f) {
    Prompt& p = Prompt::current();
    if (!p.question(QStringLiteral("现在下班登记吗？软件将自动算出销售总额并进行登记。"), QStringLiteral("提示")))
        return;
    // Set by settle, and still empty afterwards if no shift was open.
    std::optional<Settlement> s;
    try {
        s = settle(*f.TEMPADO, f.LoginName, Clock::now());
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    if (!s) {
        p.message(QStringLiteral("您还没有进行上班登记，无法执行下班操作。"));
        return;
    }
    // The settlement is already committed here, so answering no skips the ticket and nothing else.
    if (!p.question(QStringLiteral("下班登记完成,是否打印结算小票？"), QStringLiteral("提示")))
        return;
    const QString error = printTicket(*s, f.TicketPort, LocalSettings::load().portMap());
    if (!error.isEmpty())
        p.message(error, {}, Prompt::Icon::Error);
}

void N35Click(LoginState&) {
    // The head ends in WHERE, so the dialog's condition on the date field has to follow it
    // directly.
    showRange(QStringLiteral("下班结算记录"),
              QStringLiteral("SELECT 时间, 结算员, 起时, 止时, 收费次数, 总额 FROM 结算表 WHERE "),
              QStringLiteral("时间"), 5);
}

void N4Click(LoginState&) {
    showRange(QStringLiteral("查看上下班记录"), QStringLiteral("SELECT 操作员, 上班时间, 下班时间 FROM 上班表 WHERE "),
              QStringLiteral("上班时间"), 0);
}

// The main window calls each handler by its entry name, so these strings have to match the names
// of its entries.
void provideCommands() {
    TForm1::provideCommand(QStringLiteral("N26"), [](TForm1& f) { N26Click(f); });
    TForm1::provideCommand(QStringLiteral("N30"), [](TForm1& f) { N30Click(f); });
    TForm1::provideCommand(QStringLiteral("N35"), [](TForm1& f) { N35Click(f); });
    TForm1::provideCommand(QStringLiteral("N4"), [](TForm1& f) { N4Click(f); });
}

} // namespace Shifts
