// The money movement: balance change, read-back and ledger row, for in, out and both, an
// unknown account, two accounts of one name, the set-and-record of an adjustment, the
// reversal, running inside a caller's transaction and refusing to run outside one, and the
// removal of ledger rows.
#include "core/TForm1.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/ProgramFixture.h"

#include <functional>

namespace {

// Checks that an account's balance and its 钱流明细账 row change together. Tests build a movement, run
// it through Money inside a transaction on the form's shared query, and compare the balances and
// ledger rows as text. The move() helper opens and commits a transaction of its own; tests about
// rollback and refusal call Money directly. Each test starts with two accounts, 现金 at 100 and 银行
// at 50, and the expected figures are worked out from these.
class MoneyMovementTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("李四"));
        // balances() lists the whole table, so accounts already in the fixture's database would
        // show up in every expected string.
        execute(QStringLiteral("DELETE FROM 现金银行表"));
        execute(
            QStringLiteral("INSERT INTO 现金银行表 (编号, 帐号名称, 金额) VALUES (1, '现金', 100), (2, '银行', 50)"));
    }
    // Both amounts are given as positive numbers, and the balance changes by in minus out. Tests
    // overwrite single fields, such as the kind or the number, where they need another document.
    MoneyMovement movement(const char* account, double in, double out) {
        MoneyMovement m;
        m.account = QString::fromUtf8(account);
        m.in = Currency::fromDouble(in);
        m.out = Currency::fromDouble(out);
        m.kind = QStringLiteral("进货单");
        m.number = QStringLiteral("J0007");
        m.summary = QStringLiteral("货款");
        m.date = QStringLiteral("2024-03-01");
        m.operatorName = f->LoginName;
        return m;
    }
    // A movement inside a transaction of its own, committed.
    Currency move(const MoneyMovement& m) {
        // Money::move throws outside a transaction, and without the commit the change would be
        // rolled back on return.
        db::Transaction t(&connection());
        const Currency after = Money::move(*f->TEMPADO, m);
        t.commit();
        return after;
    }
    // 金额 of every account, by 编号.
    QString balances() {
        // The ordering sits in the inner SELECT because group_concat joins rows in the order it
        // receives them.
        return scalar(QStringLiteral("SELECT group_concat(帐号名称 || '=' || 金额, ';') FROM "
                                     "(SELECT 帐号名称, 金额 FROM 现金银行表 ORDER BY 编号)"));
    }
    // Every ledger row, by 编号.
    QString ledger() {
        // In SQLite, joining text with a NULL gives NULL, and group_concat skips NULLs, so a
        // ledger row with one of these columns unset would be absent from the result. 时间 is left
        // out because it changes with the clock.
        return scalar(QStringLiteral(
            "SELECT group_concat(r, ';') FROM (SELECT 类别 || '|' || 单号 || '|' || 摘要 || '|' || 收入总额 || '|' || "
            "支出总额 || '|' || 账户余额 || '|' || 操作账户 || '|' || 制单 || '|' || 日期 AS r FROM 钱流明细账 "
            "ORDER BY 编号)"));
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(MoneyMovementTest, InOutAndBothChangeTheBalanceAndRecordItAfter) {
    struct Case {
        double in, out;
        const char* balances;
        const char* row;
        double after;
    };
    // An account may go below zero: 100 - 120.5 = -20.5. With both amounts set, one row carries
    // both and the balance after them, 100 + 10 - 4.25 = 105.75.
    const Case cases[] = {
        {30, 0, "现金=130.0;银行=50.0", "进货单|J0007|货款|30.0|0.0|130.0|现金|李四|2024-03-01", 130},
        {0, 120.5, "现金=-20.5;银行=50.0", "进货单|J0007|货款|0.0|120.5|-20.5|现金|李四|2024-03-01", -20.5},
        {10, 4.25, "现金=105.75;银行=50.0", "进货单|J0007|货款|10.0|4.25|105.75|现金|李四|2024-03-01", 105.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Both resets are needed for each case, since the expected balances start from 100 and
        // ledger() is expected to hold a single row.
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        const Currency after = move(movement("现金", c.in, c.out));
        EXPECT_EQ(after, Currency::fromDouble(c.after));
        EXPECT_EQ(balances(), QString::fromUtf8(c.balances));
        EXPECT_EQ(ledger(), QString::fromUtf8(c.row));
        EXPECT_FALSE(scalar(QStringLiteral("SELECT 时间 FROM 钱流明细账")).isEmpty());
    }
}

TEST_F(MoneyMovementTest, UnknownAccountChangesNothingAndRecordsZero) {
    const Currency after = move(movement("旧帐号", 0, 30));
    EXPECT_EQ(after, Currency());
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=50.0"));
    // The row is still written with its 30 paid out, but with the balance 0, because there is no
    // account to read one from.
    EXPECT_EQ(ledger(), QStringLiteral("进货单|J0007|货款|0.0|30.0|0.0|旧帐号|李四|2024-03-01"));
    EXPECT_EQ(Money::balance(*f->TEMPADO, QStringLiteral("旧帐号")), Currency());
}

TEST_F(MoneyMovementTest, TwoAccountsOfOneNameBothChangeAndTheFirstIsRecorded) {
    execute(QStringLiteral("INSERT INTO 现金银行表 (编号, 帐号名称, 金额) VALUES (3, '现金', 7)"));
    const Currency after = move(movement("现金", 5, 0));
    // Both rows of the name gain 5, giving 105 and 12. The value returned and recorded is that of
    // 编号 1, not the sum.
    EXPECT_EQ(after, Currency::fromInt(105));
    EXPECT_EQ(balances(), QStringLiteral("现金=105.0;银行=50.0;现金=12.0"));
    EXPECT_EQ(ledger(), QStringLiteral("进货单|J0007|货款|5.0|0.0|105.0|现金|李四|2024-03-01"));
}

TEST_F(MoneyMovementTest, EmptyBalanceCountsAsZero) {
    // In SQL, NULL - 8 stays NULL, so the movement has to treat the empty balance as 0 to arrive
    // at -8.
    execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = NULL WHERE 帐号名称 = '银行'"));
    EXPECT_EQ(move(movement("银行", 0, 8)), Currency::fromInt(-8));
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=-8.0"));
}

TEST_F(MoneyMovementTest, SetAndRecordSetsTheBalanceAndRecordsTheGivenDifference) {
    MoneyMovement m = movement("银行", 0, 20);
    m.kind = QStringLiteral("调整单");
    m.number = QStringLiteral("0");
    db::Transaction t(&connection());
    // The balance is set to 30 outright, while the 20 paid out goes into the row as the caller
    // gave it. The two agree here because 50 - 20 = 30; keeping them in step is up to the caller.
    const Currency after = Money::setAndRecord(*f->TEMPADO, m, Currency::fromInt(30));
    t.commit();
    EXPECT_EQ(after, Currency::fromInt(30));
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=30.0"));
    EXPECT_EQ(ledger(), QStringLiteral("调整单|0|货款|0.0|20.0|30.0|银行|李四|2024-03-01"));
}

TEST_F(MoneyMovementTest, ReversalSwapsInAndOutAndReturnsTheBalance) {
    const MoneyMovement m = movement("现金", 12, 40);
    const MoneyMovement r = Money::reversal(m, QStringLiteral("销毁进货单"));
    EXPECT_EQ(r.in, m.out);
    EXPECT_EQ(r.out, m.in);
    // The text passed to reversal becomes the summary, whereas the kind is the fixed 销毁单. The
    // number stays, so the new row can still be traced to its document.
    EXPECT_EQ(r.kind, QStringLiteral("销毁单"));
    EXPECT_EQ(r.summary, QStringLiteral("销毁进货单"));
    EXPECT_EQ(r.number, m.number);
    EXPECT_EQ(r.account, m.account);

    // 100 + 12 - 40 = 72, and the reversal adds 40 and takes 12, which leads back to 100. The
    // second row is added beside the first and does not replace it.
    EXPECT_EQ(move(m), Currency::fromInt(72));
    EXPECT_EQ(move(r), Currency::fromInt(100));
    EXPECT_EQ(ledger(), QStringLiteral("进货单|J0007|货款|12.0|40.0|72.0|现金|李四|2024-03-01;"
                                       "销毁单|J0007|销毁进货单|40.0|12.0|100.0|现金|李四|2024-03-01"));
}

TEST_F(MoneyMovementTest, UndoWritesTheDestroyedDocumentsRowTheOtherWay) {
    struct Case {
        const char* name;
        double amount;
        bool cameIn, negativeTotal;
        const char* row; // 收入总额|支出总额|账户余额
    };
    // The amount goes back in when cameIn and negativeTotal are equal, and out when they differ.
    // negativeTotal also turns the sign: -30 with cameIn false becomes 30 paid out, 100 - 30 = 70.
    // Without it the sign is kept, so -5 is written as -5 received and gives 95. An amount of 0
    // still writes a row.
    const Case cases[] = {
        {"paid out, back in", 30, false, false, "30.0|0.0|130.0"},
        {"received, out again", 30, true, false, "0.0|30.0|70.0"},
        {"negative document paid out", -30, false, true, "0.0|30.0|70.0"},
        {"negative document received", -30, true, true, "30.0|0.0|130.0"},
        {"paid more than a positive total", -5, false, false, "-5.0|0.0|95.0"},
        {"nothing restored", 0, false, false, "0.0|0.0|100.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
        db::Transaction t(&connection());
        const Currency after = Money::undo(*f->TEMPADO,
                                           {QStringLiteral("现金"), QStringLiteral("J0007"),
                                            QStringLiteral("销毁进货单"), QStringLiteral("2024-03-02"), f->LoginName},
                                           Currency::fromDouble(c.amount), c.cameIn, c.negativeTotal);
        t.commit();
        const QString row = QString::fromUtf8(c.row);
        // Checks the returned value against the stored balance, while the row below checks the
        // recorded one, so all three have to agree.
        EXPECT_EQ(after.toString(), scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")));
        EXPECT_EQ(ledger(), QStringLiteral("销毁单|J0007|销毁进货单|") + row + QStringLiteral("|现金|李四|2024-03-02"));
    }
}

TEST_F(MoneyMovementTest, RunsInsideTheCallersTransaction) {
    {
        // The caller rolls back after the movement: neither the balance nor the row stays.
        db::Transaction t(&connection());
        Money::move(*f->TEMPADO, movement("现金", 0, 30));
        // Inside the transaction the change can already be read, 100 - 30 = 70, so the later 100
        // comes from the rollback and not from a movement that never ran.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 编号 = 1")).toDouble(), 70.0);
        t.rollback();
    }
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=50.0"));
    EXPECT_EQ(ledger(), QString());

    // The ledger row fails after the balance changed: the caller's transaction undoes it.
    execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 钱流明细账 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    {
        // No commit follows the exception, so the transaction rolls back at the end of the block
        // and takes the balance change with it.
        db::Transaction t(&connection());
        EXPECT_THROW(Money::move(*f->TEMPADO, movement("现金", 0, 30)), db::Error);
    }
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=50.0"));

    // Committed by the caller, it stays.
    execute(QStringLiteral("DROP TRIGGER refuse"));
    {
        db::Transaction t(&connection());
        Money::move(*f->TEMPADO, movement("银行", 5, 0));
        t.commit();
    }
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=55.0"));
}

TEST_F(MoneyMovementTest, RefusedOutsideATransaction) {
    MoneyMovement m = movement("现金", 0, 30);
    // Both ways of changing a balance are tried, since each has to make the check for itself or
    // through code they share.
    const std::function<void()> movements[] = {
        [&] { Money::move(*f->TEMPADO, m); },
        [&] { Money::setAndRecord(*f->TEMPADO, m, Currency::fromInt(70)); },
    };
    for (const auto& run : movements) {
        try {
            run();
            ADD_FAILURE() << "ran outside a transaction";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("资金变动只能在事务中进行。"));
        }
    }
    // The refusal must come before the first write: with no transaction open, nothing would take
    // back a balance already changed.
    EXPECT_EQ(balances(), QStringLiteral("现金=100.0;银行=50.0"));
    EXPECT_EQ(ledger(), QString());
}

// A deleted document's money rows go by kind and number, one row by its 编号; no balance moves.
TEST_F(MoneyMovementTest, UnrecordDeletesTheDocumentsRowsAndLeavesTheBalances) {
    // The other two movements each differ from 进货单 J0007 in one part, this one in the number and
    // the receipt in the kind, so a removal matching on only one of them would delete too much.
    MoneyMovement other = movement("银行", 1, 0);
    other.number = QStringLiteral("J0008");
    MoneyMovement receipt = movement("现金", 2, 0);
    receipt.kind = QStringLiteral("回款单");
    // The document has two rows on two accounts, and a single unrecord call must remove both.
    move(movement("现金", 10, 0));
    move(movement("银行", 0, 3));
    move(other);
    move(receipt);
    const QString after = balances();
    {
        db::Transaction t(&connection());
        Money::unrecord(*f->TEMPADO, QStringLiteral("进货单"), QStringLiteral("J0007"));
        t.commit();
    }
    // The remaining rows keep the balances recorded when they were written: 50 - 3 + 1 = 48 and
    // 100 + 10 + 2 = 112, although the rows those sums build on are gone.
    EXPECT_EQ(ledger(), QStringLiteral("进货单|J0008|货款|1.0|0.0|48.0|银行|李四|2024-03-01;"
                                       "回款单|J0007|货款|2.0|0.0|112.0|现金|李四|2024-03-01"));
    {
        db::Transaction t(&connection());
        // The lowest 编号 left belongs to J0008, so only the receipt remains afterwards.
        Money::unrecordRow(*f->TEMPADO, scalar(QStringLiteral("SELECT MIN(编号) FROM 钱流明细账")));
        t.commit();
    }
    EXPECT_EQ(ledger(), QStringLiteral("回款单|J0007|货款|2.0|0.0|112.0|现金|李四|2024-03-01"));
    EXPECT_EQ(balances(), after);

    const std::function<void()> removals[] = {
        [&] { Money::unrecord(*f->TEMPADO, QStringLiteral("回款单"), QStringLiteral("J0007")); },
        [&] { Money::unrecordRow(*f->TEMPADO, scalar(QStringLiteral("SELECT MIN(编号) FROM 钱流明细账"))); },
    };
    // Removals need the caller's transaction just as movements do, and the count below shows that
    // the receipt's row is still there after both refusals.
    for (const auto& run : removals)
        EXPECT_THROW(run(), db::Error) << "ran outside a transaction";
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 1);
}
