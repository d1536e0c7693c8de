#pragma once
// A test oracle for every posting, reversal and stock operation: the rules that hold
// between the stock and money tables and their ledgers, stated once and checked as the
// difference between a snapshot taken before the action and the database after it.
//
// Stock. A product's stock (the sum of 库存表.数量 over its lots, by 商品编号) moves by
// exactly the 操作数量 of the stock-ledger rows written since, by 商品编号 as the ledger
// records it; no ledger row goes away. The rule is kept per product, not per lot: a sale
// records one row per line on its picked lot while the quantity may come from several
// lots of the product, and merging a product's lots keeps its total without a row. A row
// of kind 删除 records a lot's deletion: that lot is gone, and the row holds minus the
// absolute value of what the lot held (which is what the product's stock lost).
//
// Money. An account's 金额 moves only through the money-ledger rows written since for it
// (操作账户): each row's 账户余额 is the balance before it plus its 收入总额 minus its
// 支出总额, the account's 金额 ends at its last row's 账户余额, and an account without new
// rows keeps its 金额. Rows naming no account are written by design and are not checked.
//
// Operations whose stock moves without ledger rows, or whose rows record what stands
// without moving it, say so with their Unledgered kind.
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace db {
class Connection;
}

class LedgerInvariants {
public:
    enum Unledgered : unsigned {
        None = 0,
        // Lots that held 0 or less go without a row (删除数量<=零的库存).
        EmptyLotsRemoved = 1u << 0,
        // A deleted document takes its ledger rows with it, and its reversal puts stock
        // back without a row: the stock of each product whose rows went is either
        // unchanged or moved back by exactly what those rows said.
        DocumentRemoved = 1u << 1,
        // The books opened: each new stock row of 摘要 期初库存 records its lot as it stands
        // (the lot does not move), each new money row of 摘要 期初资金设定 its account's
        // balance as 收入总额 and 账户余额 (the account does not move).
        OpeningRecorded = 1u << 2,
    };

    // Takes the snapshot the check compares against.
    explicit LedgerInvariants(db::Connection& c);

    // The rules broken since the snapshot, one text each; empty when all are kept.
    QStringList broken(unsigned unledgered = None) const;
    // For EXPECT_TRUE: the broken rules as the failure message.
    ::testing::AssertionResult kept(unsigned unledgered = None) const;

    struct Lot {
        QString code;
        Currency quantity;
    };
    struct StockRow {
        QString kind, code, summary;
        qint64 lot = 0;
        Currency quantity;
    };
    struct MoneyRow {
        QString account, summary;
        Currency in, out, balance;
    };
    struct State {
        std::map<qint64, Lot> lots;           // 库存表 by ID
        std::map<qint64, StockRow> stockRows; // 库存明细账 by 编号
        std::map<qint64, MoneyRow> moneyRows; // 钱流明细账 by 编号
        std::map<QString, Currency> accounts; // 现金银行表: 金额 of the first account of each name
        static State read(db::Connection& c);
    };

private:
    db::Connection& m_conn;
    State m_before;
};
