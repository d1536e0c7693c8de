#pragma once
// Posting a sale: the reserved 销售记录表 header is filled, one 销售记录明细表 row per line,
// the quantities taken out of the stock lots (the picked lot first, then the product's
// other lots of the line's warehouse in ID order, the rest from the picked lot), one
// 库存明细账 row per line, cost and profit written back to the header, member points, the
// money received booked on the account with its 钱流明细账 row, and the log row. Every row
// names the code the line's lot holds at the posting (ProductCodes::current), not the one
// the line was picked with.
//
// All of it runs in one transaction (BEGIN IMMEDIATE): a failure leaves the database as it
// was. The receipt, the cash drawer, the closing message and the low-stock refresh belong
// to the caller, after post() has returned.
//
// One function serves the cash register, the cash sale, the credit sale and the sales
// list's later posting: Sale and Context default to the cash register's values; the other
// windows set the fields that differ for them. The posting of a sale saved without it and
// the reversal of a posted sale, when it is deleted, stand beside it.
#include "core/frames/LineChecks.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Currency.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class LineTable;

namespace SalePosting {

// One sale line, with the line table's fields. The checked fields are optional: an empty
// cell of the line table is nullopt (the posting reads it as 0).
struct Line : Stock::Goods {
    qint64 lot = 0;                   // ID: the picked stock lot (库存表.ID)
    QString purchaseNumber;           // jinhuodanhao (进货单号)
    QString supplier;                 // gybianhao (供应商编号)
    QString warehouse;                // cangku: the lot's warehouse; further lots are taken from it
    std::optional<Currency> quantity; // shuliang (数量)
    std::optional<Currency> shijia;   // actual price (实价)
    std::optional<Currency> zhekou;   // line discount factor (折扣)
    std::optional<Currency> ticheng;  // commission rate (提成率)
    Currency danjia;                  // list price (单价)
    Currency jinjia;                  // cost of the picked lot (进价)
    Currency pifajia;                 // wholesale price (批发价)
};

// The lines of a document window's line table (fields ID, 商品编号, pinming, guige, tiaoma,
// danwei, shuliang, jinhuodanhao, danjia, jinjia, gybianhao, zjma, leibie, shijia, cangku,
// pinpai, beizhu, pifajia, zhekou, ticheng), in table order.
std::vector<Line> linesFrom(const LineTable& table);

// The sale to post. Defaults: the cash register's sale (posted, paid, no debt, today).
struct Sale {
    QString number;                           // 单号: the reserved number
    QString customerName;                     // 客户名称 ("临时客户" for the walk-in customer)
    QString customerCode;                     // 客户编号 ("0" for the walk-in customer)
    QString customerAddress, customerContact; // 客户地址, 联系方式
    QString salesperson;                      // 业务员
    QString warehouse;                        // 仓库 (PosCangku at the cash register)
    QString account;                          // 收款账户
    Currency received;                        // 实收总额 T
    QString summary;                          // 摘要 ("收银台销售")
    bool posted = true;                       // 已过账; false saves the sale without stock, money, points
    bool paid = true;                         // 已清款
    Currency debt;                            // 欠款余额
    QString date;                             // 日期 "yyyy-MM-dd"; empty: today
    std::optional<QString> note;              // 附加说明, written when set (cash and credit sale)
    std::optional<Currency> freight;          // 运费, written when set (cash and credit sale)
    std::optional<QString> paymentDate;       // 付款日期, written when set (credit sale)
    QString logText;                          // empty: "收银台销售 单号：" + number
    std::vector<Line> lines;
};

// Who the posting is done by and the rules where the sale windows differ. Defaults: the
// cash register.
struct Context {
    QString operatorName; // LoginName: 操作员 of the placeholder, 制单, the stock ledger's 操作员

    // 部门 of the header: the operator's department (cash register) or the salesperson's.
    bool departmentOfSalesperson = false;
    // 发货仓库 of the line rows and 仓库 of the stock-ledger rows: the sale's warehouse
    // (cash register) or each line's lot warehouse (cash and credit sale).
    bool lineWarehouse = false;
    // 销售员 of the line rows: the operator (cash register) or the salesperson.
    bool lineSalesperson = false;
    // 时间 and 短日期 of the line rows and 日期 of the money row: today (cash register) or
    // the sale's date.
    bool datedBySale = false;
    // 摘要 of the stock-ledger rows; empty: the sale's summary ("收银台销售").
    QString stockSummary;
    // Points: the cash register adds T unchanged and gives none to "临时客户" (or code "0");
    // the cash and credit sale add the whole part of T (toward zero) for every customer.
    bool pointsWholePartForAll = false;
    // 备注 "赠送" on lines whose 实价 is 0 (ZeroPriceZengsong, cash and credit sale).
    bool zeroPriceZengsong = false;
    // Profit 0 in the header ("零利润" of the credit sale).
    bool zeroProfit = false;
    // The amount booked on the account; nullopt: T. (The credit sale books 已付金额.)
    std::optional<Currency> moneyIn;
    // A receipt row in 欠款明细记录表 after the header (credit sale): 回款金额 = moneyIn or T,
    // 欠款余额 = the sale's debt, 入账日期 = today.
    bool receiptRow = false;
};

// --- Step 1: the line checks, before the question that confirms the sale ---

// warnings: "提醒：" + 商品编号 + " 是亏本销售。", for lines up to the stopping one; stop: the
// message that stops the sale, empty when the lines pass.
using LineCheck = LineChecks::Result;
// The line check (LineChecks) with the sale's rules: line by line in order, a loss warning
// when 实价 < 进价, then a blank 商品编号, 数量, 折扣, 实价 or 提成率 stops with
// "商品编号不能为空，请选择商品。", "数量不能为空！", "折扣不能为空！", blankPriceMessage,
// "提成率不能为空！". The credit sale passes "实收单价不能为空！".
LineCheck checkLines(const std::vector<Line>& lines,
                     const QString& blankPriceMessage = QStringLiteral("实价不能为空！"));
// The same, shown through the prompt: each warning, then the stop message. True when the
// sale may go on.
bool runLineChecks(const std::vector<Line>& lines, const QString& blankPriceMessage = QStringLiteral("实价不能为空！"));

// --- The amounts of the lines ---

struct Amounts {
    Currency sale;   // the sum of 实价 × 数量: the sale's total
    Currency list;   // the sum of 单价 × 数量 (应收总额)
    Currency cost;   // the sum of 进价 × 数量
    Currency pieces; // the sum of 数量 (件数)
};
// An empty number counts as 0. Throws CurrencyOverflow when a line's amount or a sum
// does not fit; the sale windows call it before the question that confirms the sale,
// so such a sale is refused with CurrencyOverflow::message() and nothing is written.
Amounts amountsOf(const std::vector<Line>& lines);

// --- The receiving account ---

// 帐号名称 of the first 现金银行表 row by 编号; nullopt when the table has no row.
std::optional<QString> firstAccount(db::Query& q);
// "请先在【资金银行】中设置一个收款帐号。": the cash register refuses to post without an account.
QString noAccountMessage();

// --- Steps 2 to 9 ---

struct Result {
    Currency cost;    // 进价总额 written back (C2, the cost of what the lots gave)
    Currency profit;  // 利润 written back
    Currency balance; // the account's balance after the money row (0 when not posted)
};

// Posts the sale in one transaction. The header update must change exactly one row: this
// operator's placeholder with this 单号 whose 仓库 is still empty. Otherwise nothing is
// written and db::Error(placeholderMessage()) is thrown, so a sale confirmed a second time
// (its placeholder already filled) never posts twice. A database error throws db::Error
// with the database's text, an amount out of range CurrencyOverflow; nothing is then
// written either.
Result post(db::Query& q, const Sale& sale, const Context& ctx);
// "单号已失效（本单的预留记录不存在或已被保存），本单未保存，请清除此单后重新录入。"
QString placeholderMessage();

// --- A saved sale: its later posting and the reversal of its posting ---

// The filled header of a sale (placeholders, whose 仓库 is empty, are never found).
struct Header {
    bool found = false;
    QString number, customerCode, customerName, warehouse, account, summary; // 单号 ... 收款账户, 摘要
    Currency received, debt;                                                 // 实收总额, 欠款余额
    bool posted = false, paid = false;                                       // 已过账, 已清款
};
Header header(db::Query& q, const QString& number);

enum class LaterResult { Posted, AlreadyPosted, NotFound };
// Posts a sale saved without posting (the sales list's "确认过账"): a receipt row for the
// whole amount, 已过账 on the header and its lines, 已清款, the amount as points and into
// 收款账户 (a 销售单 money row), each line consumed from its lot and the sale's warehouse
// with an 出库 row "销售单改为有效", and the log row. 进价总额, 利润 and 欠款余额 stay as saved.
// AlreadyPosted and NotFound write nothing. One transaction. Throws db::Error.
LaterResult postLater(db::Query& q, const QString& number, const QString& operatorName, const QString& today);

struct Reversal {
    Currency restored; // the amount received that went back out of the account (0 without restore)
    Currency balance;  // the account's balance written into the 销毁单 row
};
// Undoes what posting the posted sale h did, inside the caller's transaction. With restore
// each line's quantity goes back into the lot it names (when that lot still holds the
// product; no ledger row) and the amount received (实收总额 - 欠款余额) comes off the
// customer's points and out of 收款账户. Either way one 销毁单 money row whose in minus out
// is the account's change (amounts 0 without restore), and what the posting recorded is
// deleted (deleteRecords); the lines and the header stay. Throws db::Error.
Reversal reverse(db::Query& q, const Header& h, bool restore, const QString& operatorName, const QString& today);

// Deletes what posting the sale recorded: its 销售单 money rows, its own 出库 stock-ledger
// rows (not those "修改进货单" that a purchase of the same number wrote) and its receipt rows.
// Nothing else changes. Throws db::Error.
void deleteRecords(db::Query& q, const QString& number);

} // namespace SalePosting
