// The ledger oracle the posting tests run: it passes what the postings write and names
// each rule a change breaks, a lot changed without its ledger row first of all.
#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <functional>

namespace {

// Checks LedgerInvariants itself by making small stock and cash changes, with and without matching
// ledger rows, and reading its verdict. An instance takes the state at its construction as the
// starting point, so it must be built before the change it is to judge. The helpers write lots,
// ledger rows and the cash balance separately, which lets a test put them out of step. kept()
// gives a yes or no, while broken() lists one message per broken rule.
class LedgerOracle : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
        // P1 has 5 + 3 = 8 in two lots, P2 a negative lot of -2 and P3 an empty lot. None of this
        // has ledger rows, so the rules can only be about movement since the starting point.
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 仓库, 数量) VALUES (1, 'P1', '一仓', 5), "
                               "(2, 'P1', '二仓', 3), (3, 'P2', '一仓', -2), (4, 'P3', '一仓', 0)"));
    }
    void lots(const QString& sql) { execute(sql); }
    void stockRow(const char* kind, qint64 lot, const char* code, double qty) {
        execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品ID, 商品编号, 操作数量) VALUES (:p1, :p2, :p3, :p4)"),
                {QString::fromUtf8(kind), lot, QString::fromUtf8(code), qty});
    }
    // The balance is taken as given and not worked out, so a test can record one that does not
    // follow from the amounts.
    void moneyRow(double in, double out, double balance) {
        execute(QStringLiteral("INSERT INTO 钱流明细账 (操作账户, 收入总额, 支出总额, 账户余额, 类别) "
                               "VALUES ('现金', :p1, :p2, :p3, '调整单')"),
                {in, out, balance});
    }
    void cash(double amount) {
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = :p1 WHERE 帐号名称 = '现金'"), {amount});
    }
};

} // namespace

TEST_F(LedgerOracle, WhatThePostingsWriteKeepsTheRules) {
    const LedgerInvariants ledgers(connection());
    db::Transaction t(&connection());
    // A sale of 6 of P1 recorded on lot 1 and taken from both of its lots, and its money.
    lots(QStringLiteral("UPDATE 库存表 SET 数量 = CASE ID WHEN 1 THEN 0 ELSE 2 END WHERE ID IN (1, 2)"));
    stockRow("出库", 1, "P1", -6);
    db::Query q(&connection());
    Money::move(q, {QStringLiteral("现金"),
                    Currency::fromInt(30),
                    {},
                    QStringLiteral("销售单"),
                    QStringLiteral("0001"),
                    {},
                    QStringLiteral("2024-03-05"),
                    QStringLiteral("管理员")});
    // A lot's deletion with its 删除 row, P1 merged into lot 2, a new lot with its row.
    lots(QStringLiteral("DELETE FROM 库存表 WHERE ID = 3"));
    // A 删除 row records what the lot held, here -2, although removing a negative lot moves the
    // stock of P2 by +2.
    stockRow("删除", 3, "P2", -2);
    // The merge leaves P1 at 2 in total, as it was after the sale, so it needs no ledger row.
    lots(QStringLiteral("UPDATE 库存表 SET 数量 = 2 WHERE ID = 2"));
    lots(QStringLiteral("DELETE FROM 库存表 WHERE ID = 1"));
    lots(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 数量) VALUES (9, 'P9', 4)"));
    stockRow("入库", 9, "P9", 4);
    t.commit();
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(LedgerOracle, EachBrokenRuleIsNamed) {
    // In the third case lots 2, 3 and 4 all go, yet only P1 is reported: EmptyLotsRemoved also
    // covers the lot of -2 and the lot of 0, but not the 3 in stock. Without that flag, the next
    // case reports the loss of lot 3.
    const struct {
        const char* change;
        std::function<void()> run;
        QString broken;
        // Names what the operation may do without ordinary ledger rows; cases that leave it out
        // are held to all the rules.
        unsigned unledgered = LedgerInvariants::None;
    } cases[] = {
        {"a lot changed without its ledger row",
         [this] { lots(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 + 1 WHERE ID = 2")); },
         QStringLiteral("stock of P1 moved by 1 but its new ledger rows say 0")},
        {"a ledger row without its lot change", [this] { stockRow("入库", 1, "P1", 2); },
         QStringLiteral("stock of P1 moved by 0 but its new ledger rows say 2")},
        {"a lot with stock gone without a row, also where empty lots may go",
         [this] { lots(QStringLiteral("DELETE FROM 库存表 WHERE ID IN (2, 3, 4)")); },
         QStringLiteral("stock of P1 moved by -3 but its new ledger rows say 0"), LedgerInvariants::EmptyLotsRemoved},
        {"an empty lot gone without a row where that is not the operation's kind",
         [this] { lots(QStringLiteral("DELETE FROM 库存表 WHERE ID = 3")); },
         QStringLiteral("stock of P2 moved by 2 but its new ledger rows say 0")},
        {"a 删除 row that is not the lot's loss",
         [this] {
             lots(QStringLiteral("DELETE FROM 库存表 WHERE ID = 3"));
             stockRow("删除", 3, "P2", 2);
         },
         QStringLiteral("stock row 1 deletes lot 3 holding -2 but records 2")},
        {"an account changed without its row", [this] { cash(90); },
         QStringLiteral("account 现金 holds 90 but its money ledger says 100")},
        {"a money row whose balance does not follow",
         [this] {
             // 100 + 10 = 110, but the row and the account both say 120. Two messages are due
             // because the account is checked against the amounts and not against the balance the
             // row claims.
             moneyRow(10, 0, 120);
             cash(120);
         },
         QStringLiteral("money row 1 of 现金 records the balance 120 but 110 follows from the rows before\n"
                        "account 现金 holds 120 but its money ledger says 110")},
        {"an opening stock row that is not its lot as it stands",
         [this] {
             // The first row matches lot 1 with 5 and passes; the second says 4 while lot 2 holds
             // 3.
             execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品ID, 商品编号, 操作数量, 摘要) "
                                    "VALUES ('入库', 1, 'P1', 5, '期初库存'), ('入库', 2, 'P1', 4, '期初库存')"));
         },
         QStringLiteral("opening stock row 2 does not record lot 2 as it stands"), LedgerInvariants::OpeningRecorded},
        {"an opening money row that is not the account's balance",
         [this] {
             execute(QStringLiteral("INSERT INTO 钱流明细账 (操作账户, 收入总额, 支出总额, 账户余额, 摘要) "
                                    "VALUES ('现金', 90, 0, 90, '期初资金设定')"));
         },
         QStringLiteral("opening money row 1 of 现金 records 90 but the account holds 100"),
         LedgerInvariants::OpeningRecorded},
        {"opening rows where the operation records none",
         [this] {
             // This row would be right as an opening record, but without OpeningRecorded it counts
             // as a movement of 5 that no lot made.
             execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品ID, 商品编号, 操作数量, 摘要) "
                                    "VALUES ('入库', 1, 'P1', 5, '期初库存')"));
         },
         QStringLiteral("stock of P1 moved by 0 but its new ledger rows say 5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each change is undone before the next; the ledgers start empty every time.
        db::Transaction t(&connection());
        // Built inside the transaction and before the change, so it starts from the state that the
        // previous rollback restored.
        const LedgerInvariants ledgers(connection());
        c.run();
        EXPECT_EQ(ledgers.broken(c.unledgered).join(u'\n').toStdString(), c.broken.toStdString());
        t.rollback();
    }
    // Rows that go away are named too, unless a document's deletion takes them.
    db::Transaction t(&connection());
    // Both rows are written before the oracle is built, so it knows them and can miss them later.
    // Quantity 0 and balance 100 agree with the stock and the cash, which leaves the deletion as
    // the only breach.
    stockRow("入库", 1, "P1", 0);
    moneyRow(0, 0, 100);
    const LedgerInvariants ledgers(connection());
    execute(QStringLiteral("DELETE FROM 库存明细账"));
    execute(QStringLiteral("DELETE FROM 钱流明细账"));
    EXPECT_EQ(ledgers.broken(), (QStringList{QStringLiteral("stock row 1 (入库, P1) went away"),
                                             QStringLiteral("money row 1 of 现金 went away")}));
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
    t.rollback();
}
