#pragma once
// Shifts and the end-of-shift settlement: an operator's shift in 上班表 (open while its
// 下班时间 is empty), the settlement of what the shift took in 结算表, the shift ticket
// for the receipt printer, and the main window's four entries 上班开始 (N26), 下班结算并存档
// (N30), 结算记录 (N35) and 上班记录 (N4). Shifts of different operators are independent.
#include "core/routines/CashDrawer.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class LoginState;
namespace db {
class Query;
}

namespace Shifts {

// The 上班时间 of the operator's open shift (the oldest when there are several); nullopt
// when none is open. Throws db::Error.
std::optional<QString> openShift(db::Query& q, const QString& operatorName);

// Starts a shift at now with its log row "登记上班时间", in one transaction, unless one is
// open: then nothing is written and the open shift's start is returned. Throws db::Error.
std::optional<QString> start(db::Query& q, const QString& operatorName, const QDateTime& now);

struct Settlement {
    QString day;          // 时间: the day settled, "yyyy-MM-dd"
    QString operatorName; // 结算员
    QString start;        // 起时: the shift's 上班时间 as stored
    QString end;          // 止时: now, "yyyy-MM-dd HH:mm:ss"
    int count = 0;        // 收费次数: posted and paid sales whose number was reserved in the shift
    Currency total;       // 总额
};

// Ends the operator's open shift at now and writes its settlement, in one transaction:
// every open shift of the operator closed, one 结算表 row and the log row "下班登记".
// Counted, strictly between the start and now, and by this operator: the posted, paid
// sales reserved in the shift (count, and 实收总额 - 欠款余额 each), and the receipts of
// 欠款明细记录表, except those on a sale counted already, so that a sale paid off during
// the shift counts once. nullopt, with nothing written, when no shift is open. Throws
// db::Error.
std::optional<Settlement> settle(db::Query& q, const QString& operatorName, const QDateTime& now);

// The shift ticket's bytes: code page 936 lines, each ended by CR LF, no control codes.
QByteArray ticketBytes(const Settlement& s);
// Sends the ticket to the port. Empty on success; "端口错误，无法打印小票!" when the port
// cannot be found or opened or the first line does not go out; the port layer's text of
// a later write failure.
QString printTicket(const Settlement& s, const QString& port, const Routines::PortMap& map);

// The main window's handlers; they test no right.
void N26Click(LoginState& f); // 上班开始
void N30Click(LoginState& f); // 下班结算并存档
void N35Click(LoginState& f); // 结算记录
void N4Click(LoginState& f);  // 上班记录
// Gives the four handlers to the main window; before it is created.
void provideCommands();

} // namespace Shifts
