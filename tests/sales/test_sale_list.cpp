// The sales list's actions without their window: the later posting of a saved sale, the
// deletion with and without the put-back of its stock, points and money, and the paid
// switches; each re-reads the sale inside its transaction.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/db/Query.h"
#include "sales/SaleList.h"
#include "sales/SalePosting.h"
#include "support/LedgerInvariants.h"

#include <QDateTime>

namespace {

Currency cur(double v) {
    return Currency::fromDouble(v);
}

// The same day as the clock set in SetUp; it serves as the sale's date and as the day handed to
// postLater and remove.
const QString kToday = QStringLiteral("2024-05-06");

// The tests call SaleList directly on sales that saveSale wrote through SalePosting, so the
// starting books are those a real posting leaves. Most amounts follow from 100 in 现金, 10 points
// for M1, and lots 10 and 20 holding 5 and 10.
class SaleListTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
        execute(QStringLiteral(
            "INSERT INTO 客户表 (客户编号, 客户名称, 客户类型, 积分) VALUES ('M1', '张三', '会员', 10)"));
        // Both lots hold P1 in 一仓, so a sale larger than lot 10 can draw the rest from lot 20.
        // Their costs differ, 6 and 4, so the lots used show in the cost.
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 品名, 仓库, 数量, 进价, 单价) VALUES "
                               "(10, 'P1', '苹果', '一仓', 5, 6, 10), (20, 'P1', '苹果', '一仓', 10, 4, 10)"));
    }
    // A sale of qty pieces of lot 10 at 8 to 张三; received - debt goes into 现金 when posted.
    void saveSale(const QString& number, double qty, bool posted, double debt = 0) {
        // The header row must exist first: post fills a placeholder with this number and this
        // operator rather than inserting a header.
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES (:p1, :p2, :p3)"),
                {number, kToday, f->LoginName});
        SalePosting::Line l;
        l.lot = 10;
        l.code = QStringLiteral("P1");
        l.name = QStringLiteral("苹果");
        l.warehouse = QStringLiteral("一仓");
        l.quantity = cur(qty);
        l.jinjia = cur(6);
        l.shijia = cur(8);
        l.danjia = cur(10);
        l.zhekou = cur(1);
        l.ticheng = cur(0);
        SalePosting::Sale s;
        s.number = number;
        s.customerName = QStringLiteral("张三");
        s.customerCode = QStringLiteral("M1");
        s.warehouse = QStringLiteral("一仓");
        s.account = QStringLiteral("现金");
        // The full price including what is still owed; only moneyIn below leaves the debt out. For
        // 3 pieces with debt 4, received is 24 and 20 goes into 现金.
        s.received = cur(8 * qty);
        s.debt = cur(debt);
        // A sale that is not posted is never marked paid here, even without a debt, so later
        // posting has both flags to set.
        s.paid = debt == 0 && posted;
        s.posted = posted;
        s.summary = QStringLiteral("全款销售");
        s.lines = {l};
        SalePosting::Context c;
        c.operatorName = f->LoginName;
        c.moneyIn = cur(8 * qty - debt);
        c.receiptRow = posted;
        SalePosting::post(*f->TEMPADO, s, c);
    }
    double lot(qint64 id) { return scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id}).toDouble(); }
    double cash() { return scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")).toDouble(); }
    double points() { return scalar(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'M1'")).toDouble(); }
    // Quantities, balance, points and sale flags are compared by value, the ledgers and the log by
    // row count. That is enough to see a repeated action, which would add rows.
    QString snapshot() {
        return rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")).join(u',') + u'/' +
               row(QStringLiteral("SELECT (SELECT COUNT(*) FROM 库存明细账), (SELECT COUNT(*) FROM 钱流明细账), "
                                  "(SELECT COUNT(*) FROM 欠款明细记录表), (SELECT COUNT(*) FROM 日志表), "
                                  "(SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'), "
                                  "(SELECT 积分 FROM 客户表 WHERE 客户编号 = 'M1')")) +
               u'/' +
               rows(QStringLiteral("SELECT 单号, 已过账, 已清款, 欠款余额 FROM 销售记录表 ORDER BY 编号")).join(u',');
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(SaleListTest, LaterPostingPostsOnceAndKeepsTheSavedAmounts) {
    saveSale(QStringLiteral("0001"), 7, false);
    // Amounts that no calculation would give: posting 7 pieces costs 5 * 6 + 2 * 4 = 38 with
    // profit 18. If 1, 2 and 3 survive, the stored values were kept.
    execute(QStringLiteral("UPDATE 销售记录表 SET 进价总额 = 1, 利润 = 2, 欠款余额 = 3 WHERE 单号 = '0001'"));
    const LedgerInvariants ledgers(connection());
    EXPECT_EQ(SaleList::postLater(*f->TEMPADO, QStringLiteral("0001"), f->LoginName, kToday),
              SaleList::LaterResult::Posted);
    EXPECT_TRUE(ledgers.kept());

    // 5 from the picked lot, 2 from the other lot of the warehouse; one ledger row for the line.
    EXPECT_EQ(lot(10), 0);
    EXPECT_EQ(lot(20), 8);
    // The ledger row names the lot picked on the line with the whole -7, although 2 pieces came
    // from lot 20, and it has its own 摘要 instead of the sale's.
    EXPECT_EQ(rows(QStringLiteral("SELECT 分类, 操作数量, 商品ID, 仓库, 摘要, 单号, 操作员 FROM 库存明细账")),
              QStringList{QStringLiteral("出库|-7|10|一仓|销售单改为有效|0001|管理员")});
    EXPECT_EQ(cash(), 156);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 日期 FROM 钱流明细账")),
        QStringList{QStringLiteral("销售单|0001|全款销售|56|0|156|现金|2024-05-06")});
    // 10 points before plus the 56 received.
    EXPECT_EQ(points(), 66);
    EXPECT_EQ(row(QStringLiteral("SELECT 销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, 客户名称, 客户编号 "
                                 "FROM 欠款明细记录表")),
              QStringLiteral("0001|56|0|2024-05-06|现金|管理员|张三|M1"));
    // The sale is now paid, yet 欠款余额 keeps the 3 planted above: later posting sets the flags
    // without touching the saved amounts.
    EXPECT_EQ(row(QStringLiteral("SELECT 已过账, 已清款, 进价总额, 利润, 欠款余额 FROM 销售记录表")),
              QStringLiteral("-1|-1|1|2|3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 已过账 FROM 销售记录明细表")).toInt(), -1);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '确认订单已过账，单号：0001'")), 1);

    // The second press, and a placeholder or a missing number, write nothing.
    const QString before = snapshot();
    EXPECT_EQ(SaleList::postLater(*f->TEMPADO, QStringLiteral("0001"), f->LoginName, kToday),
              SaleList::LaterResult::AlreadyPosted);
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES ('0002', :p1, :p2)"),
            {kToday, f->LoginName});
    EXPECT_EQ(SaleList::postLater(*f->TEMPADO, QStringLiteral("0002"), f->LoginName, kToday),
              SaleList::LaterResult::NotFound);
    EXPECT_EQ(SaleList::postLater(*f->TEMPADO, QStringLiteral("0009"), f->LoginName, kToday),
              SaleList::LaterResult::NotFound);
    execute(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 = '0002'"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SaleListTest, DeletionMatrix) {
    struct Case {
        const char* name;
        bool posted, restore;
        double qty, debt;
        // For 3 pieces posted, lot 10 goes 5 to 2, and back to 5 only with restore. The negative
        // sale runs the other way: -2 makes it 7, and the deletion brings it down to 5.
        double lot10After;               // lot 10 holds 5 before the sale
        // Follows the money that really came in, not the sale's total: 3 * 8 - 4 = 20 is taken
        // back. For -2 pieces 16 had been paid out, so the deletion adds 16.
        double cashChange, pointsChange; // by the deletion
        // A posted sale gets this row even when nothing is put back, then with 0 on both sides; an
        // unposted one gets none.
        const char* destroyed;           // 收入总额|支出总额 of the 销毁单 row, empty: none
    };
    const Case cases[] = {
        {"posted_restored", true, true, 3, 4, 5, -20, -20, "0|20"},
        {"posted_not_restored", true, false, 3, 4, 2, 0, 0, "0|0"},
        {"unposted", false, true, 3, 0, 5, 0, 0, ""},
        {"negative_total_restored", true, true, -2, 0, 5, 16, 16, "16|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only lot 10 is reset. Cash and points carry over between cases, posted_not_restored
        // leaving its 20 in place, so those are checked as changes from the values read before
        // each deletion.
        execute(QStringLiteral("UPDATE 库存表 SET 数量 = 5 WHERE ID = 10"));
        const QString number = QStringLiteral("0001");
        saveSale(number, c.qty, c.posted, c.debt);
        // A purchase of the same number whose edit wrote an 出库 row: it stays.
        execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 摘要, 单号, 商品编号, 商品ID, 操作数量) VALUES "
                               "('出库', '修改进货单', :p1, 'P2', 99, -1)"),
                {number});
        const double cashBefore = cash(), pointsBefore = points();
        const LedgerInvariants ledgers(connection());
        const SaleList::Removal r = SaleList::remove(*f->TEMPADO, number, c.restore, f->LoginName, kToday);
        // The deletion tests pass DocumentRemoved because the sale's own rows leave the ledgers
        // along with the sale.
        EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));

        EXPECT_TRUE(r.found);
        EXPECT_EQ(lot(10), c.lot10After);
        EXPECT_EQ(lot(20), 10) << "other lots are not refilled";
        EXPECT_EQ(cash(), cashBefore + c.cashChange);
        EXPECT_EQ(points(), pointsBefore + c.pointsChange);
        EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 支出总额 FROM 钱流明细账 WHERE 类别 = '销毁单'")),
                  QString::fromUtf8(c.destroyed));
        if (c.posted) {
            EXPECT_EQ(row(QStringLiteral("SELECT 单号, 摘要, 账户余额, 操作账户, 日期 FROM 钱流明细账 WHERE 类别 = "
                                         "'销毁单'")),
                      QStringLiteral("0001|销毁销售单|%1|现金|2024-05-06").arg(cash()));
        }
        EXPECT_EQ(count(QStringLiteral("销售记录表")), 0);
        EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 0);
        EXPECT_EQ(count(QStringLiteral("欠款明细记录表")), 0);
        // The original receipt row goes with the sale; only the 销毁单 row is left to record the
        // money's way back.
        EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("类别 = '销售单'")), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT 摘要 FROM 库存明细账")), QStringList{QStringLiteral("修改进货单")});
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '删除销售单,单号:0001'")), 1);

        // A second press finds nothing and writes nothing.
        const QString before = snapshot();
        EXPECT_FALSE(SaleList::remove(*f->TEMPADO, number, c.restore, f->LoginName, kToday).found);
        EXPECT_EQ(snapshot(), before);
        // Clears what the deletion leaves on purpose: the purchase row, the 销毁单 row and the log
        // entry. The next case expects exactly one of each.
        execute(QStringLiteral("DELETE FROM 库存明细账"));
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        execute(QStringLiteral("DELETE FROM 日志表"));
    }
}

TEST_F(SaleListTest, RestoreSkipsALotThatNoLongerHoldsTheProduct) {
    saveSale(QStringLiteral("0001"), 3, true);
    // The lot's ID still exists but now stands for another product, so adding the 3 pieces back
    // would raise the stock of P9.
    execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = 'P9' WHERE ID = 10"));
    const LedgerInvariants ledgers(connection());
    SaleList::remove(*f->TEMPADO, QStringLiteral("0001"), true, f->LoginName, kToday);
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
    // Only the stock step is skipped: lot 10 stays at 5 - 3 = 2, while the 24 received is still
    // taken out, 124 back to 100.
    EXPECT_EQ(lot(10), 2);
    EXPECT_EQ(cash(), 100);
}

TEST_F(SaleListTest, PaidSwitches) {
    // Starts unpaid with 4 owed, so the first setUnpaid has nothing to switch and returns false.
    saveSale(QStringLiteral("0001"), 3, true, 4);
    const QString owedRows = QStringLiteral("SELECT 欠款余额 FROM 欠款明细记录表");
    const QString header = QStringLiteral("SELECT 已清款, 欠款余额 FROM 销售记录表");
    const double cashBefore = cash();

    EXPECT_FALSE(SaleList::setUnpaid(*f->TEMPADO, QStringLiteral("0001"), f->LoginName)) << "already unpaid";
    // With false the flag changes but the debt of 4 stays, in the header and in the receipt row;
    // with true, further down, both become 0.
    EXPECT_TRUE(SaleList::setPaid(*f->TEMPADO, QStringLiteral("0001"), false, f->LoginName));
    EXPECT_EQ(row(header), QStringLiteral("-1|4"));
    EXPECT_EQ(rows(owedRows), QStringList{QStringLiteral("4")});
    // The refusal comes from the current flag, so asking to clear the debt has no effect on a sale
    // already paid. It must go back to unpaid first.
    EXPECT_FALSE(SaleList::setPaid(*f->TEMPADO, QStringLiteral("0001"), true, f->LoginName)) << "already paid";
    EXPECT_EQ(row(header), QStringLiteral("-1|4"));

    EXPECT_TRUE(SaleList::setUnpaid(*f->TEMPADO, QStringLiteral("0001"), f->LoginName));
    EXPECT_EQ(row(header), QStringLiteral("0|4"));
    EXPECT_TRUE(SaleList::setPaid(*f->TEMPADO, QStringLiteral("0001"), true, f->LoginName));
    EXPECT_EQ(row(header), QStringLiteral("-1|0"));
    EXPECT_EQ(rows(owedRows), QStringList{QStringLiteral("0")});
    EXPECT_EQ(cash(), cashBefore) << "no money moves";
    // Two successful setPaid calls and one successful setUnpaid; the two refused calls leave no
    // log entry.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '销售单改为已清款状态，单号：0001'")), 2);
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '销售单改为未清款状态，单号：0001'")), 1);
}
