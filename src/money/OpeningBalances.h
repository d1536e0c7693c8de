#pragma once
// The opening-balance phase: the codes the opening editors give new rows, the table-wide
// steps they run on closing and after "自动生成期初商品", and its end and return, the
// main window's "期初建账完成" (N31) and "返回期初建账" (N42). Everything here runs on the
// caller's query; the completion is one transaction.
#include "platform/Currency.h"

#include <QDate>
#include <QString>

class LoginState;
namespace db {
class Query;
}

namespace OpeningBalances {

// --- Codes ---
// n written with at least digits digits, zero-padded ("007").
QString padded(qint64 n, int digits);
// The first of start, start + 1, ... (each padded to digits) that no row of table holds in
// column. Throws db::Error.
QString firstFreeCode(db::Query& q, const QString& table, const QString& column, qint64 start, int digits);
// A new row's code: getmaxbianhao of ID in table (the greatest ID plus one, at least three
// digits), "001" when the table is empty; moved on past codes already in use. Throws.
QString nextCode(db::Query& q, const QString& table, const QString& column);
// The greatest ID of table; 0 when it is empty. Throws db::Error.
qint64 greatestId(db::Query& q, const QString& table);

// --- Table-wide steps ---
// In 商品表 and then 库存表: both stock limits set to the defaults on every row where
// either of them is empty.
void fillStockLimits(db::Query& q, Currency upper, Currency lower);
// Deletes every 商品表 row whose ID is not the greatest among the rows of its 商品编号.
void removeDuplicateProducts(db::Query& q);
// Every row of table deleted; with resetCounter its ID counter starts again at 1.
void emptyTable(db::Query& q, const QString& table, bool resetCounter);
// 商品表 made again from 库存表, in one transaction: every product deleted and the ID
// counter reset, one product per stock lot (its product columns and prices, limits,
// discount and commission rate), then one row per product code kept, the one made last.
void productsFromStock(db::Query& q);

// --- Completion and return ---
// What the completion fills into empty cells: the stock limits (存货提醒上限, 下限) and the
// sales commission rate (默认提成率), which the sales refuse to be empty.
struct Defaults {
    Currency upper, lower, commission;
};
// The login state's defaults.
Defaults defaultsOf(const LoginState& f);

// The first account name that two 现金银行表 rows share; empty when none.
QString repeatedAccount(db::Query& q);
// The books-opened writes, in one transaction: empty stock limits, wholesale and member
// prices, default discounts and commission rates filled in 商品表 and 库存表, 建账完成 =
// "是", and, only while the stock ledger holds no row, one opening money row per account
// and one opening stock row per lot (balances and lots unchanged). True when the ledger
// rows were written. Throws db::Error; nothing is written then.
bool complete(db::Query& q, const Defaults& defaults, const QString& operatorName, const QDate& today);
// 建账完成 (settings row ID 32) back to "否". Throws db::Error.
void reopen(db::Query& q);

// The main window's handlers: the right OpeningBalancesAdmin, the state, the question, the writes;
// then the login state's JianzhangDone, the snapshot (completion, when agreed), the log
// and the closing message.
void N31Click(LoginState& f);
void N42Click(LoginState& f);
// Gives the two handlers to the main window; before it is created.
void provideCommands();

} // namespace OpeningBalances
