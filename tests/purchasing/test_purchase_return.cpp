// Posting purchase returns (stock lots, the purchase document's lines, refund, the
// whole-document deletion) and deleting them with their stock and refund put back.
#include "PurchaseFixture.h"

#include "platform/db/Error.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "support/LedgerInvariants.h"

#include <QRegularExpression>

using namespace PurchaseReturnPosting;

namespace {

Currency c(int v) {
    return Currency::fromInt(v);
}

// Each test starts with return number T001 already reserved. The expected cash figures count from
// an opening balance of 1000.
class PurchaseReturn : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        returnPlaceholder(QStringLiteral("T001"));
    }
    // Writes only number, date and operator. 退货仓库 stays NULL, which the tests read as "reserved
    // but not yet posted"; post fills such a row and refuses a number whose row is already filled.
    void returnPlaceholder(const QString& number) {
        execute(QStringLiteral("INSERT INTO 采购退货表 (单号, 日期, 操作员) VALUES (:p1, '2024-03-05', :p2)"),
                {number, f->LoginName});
    }
    // Puts a lot straight into stock at cost 5 and price 8, with no purchase, ledger row or
    // payment behind it.
    qint64 addLot(const char* code, const char* warehouse, int qty) {
        execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量, 进价, 单价) VALUES (:p1, :p2, :p3, 5, 8)"),
                {QString::fromUtf8(code), QString::fromUtf8(warehouse), qty});
        return scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    }
    // The lots a posted purchase made, in line order.
    std::vector<qint64> purchaseLots(const QString& number) {
        std::vector<qint64> out;
        // The inner ORDER BY feeds group_concat in line order, so index 0 is the lot of the first
        // line. An empty text would still split into one element and give a single 0.
        const QStringList ids =
            scalar(QStringLiteral("SELECT group_concat(商品ID) FROM (SELECT 商品ID FROM 采购明细记录表 WHERE 单号 = "
                                  ":p1 ORDER BY 编号)"),
                   {number})
                .split(QLatin1Char(','));
        for (const QString& id : ids)
            out.push_back(id.toLongLong());
        return out;
    }
    QString purchaseLineQuantities(const QString& number) {
        return row(QStringLiteral("SELECT group_concat(数量, ' ') FROM (SELECT 数量 FROM 采购明细记录表 WHERE 单号 "
                                  "= :p1 ORDER BY 编号)"),
                   {number});
    }
    // Describes a return worth 12 whatever its lines cost: ten pieces at cost 5 would come to 50,
    // yet post must use the amount it is given. The refund flag keeps its default, which refunds.
    Return returnOf(std::vector<std::pair<qint64, int>> lines, const char* code = "P1") {
        Return r;
        r.number = QStringLiteral("T001");
        r.date = QStringLiteral("2024-03-05");
        r.supplier = QStringLiteral("G01");
        r.supplierName = QStringLiteral("甲商行");
        r.account = QStringLiteral("现金");
        r.warehouse = QStringLiteral("本仓库");
        r.summary = QStringLiteral("退货");
        r.amount = c(12);
        for (const auto& [lot, qty] : lines) {
            Line l;
            l.lot = lot;
            l.code = QString::fromUtf8(code);
            l.name = QStringLiteral("苹果");
            l.unit = QStringLiteral("个");
            l.warehouse = QStringLiteral("本仓库");
            l.quantity = c(qty);
            l.jinjia = c(5);
            l.danjia = c(8);
            r.lines.push_back(l);
        }
        return r;
    }
    // One row's columns joined in SQL, with whole numbers of real columns shown without ".0".
    QString row(const QString& sql, const QVariantList& params = {}) {
        // The lookahead protects real fractions: "12.0 0.0" becomes "12 0", while "1.05" stays as
        // it is.
        static const QRegularExpression wholeReal(QStringLiteral("(\\d)\\.0(?!\\d)"));
        return scalar(sql, params).replace(wholeReal, QStringLiteral("\\1"));
    }
    void postIt(const Return& r) {
        db::Query q(&connection());
        post(q, r, f->LoginName);
    }
    bool removeIt(const QString& number) {
        db::Query q(&connection());
        return remove(q, number, f->LoginName, QStringLiteral("2024-03-06"));
    }
};

} // namespace

TEST(PurchaseReturnReductions, WalkOverPurchaseLines) {
    // held is what each purchase line holds, q the quantity returned and cut the share taken from
    // each line. Lines are emptied from the first on, and the last one takes all that is left even
    // beyond what it holds: 10 against 3 and 4 cuts 3 and 7.
    struct Case {
        std::vector<int> held;
        int q;
        std::vector<int> cut;
    } cases[] = {
        {{6, 12}, 10, {6, 4}}, {{3, 4}, 10, {3, 7}}, {{5}, 10, {10}}, {{}, 10, {}}, {{0, 8, 4}, 9, {0, 8, 1}},
    };
    for (const Case& k : cases) {
        std::vector<Currency> held, want;
        for (int v : k.held)
            held.push_back(c(v));
        for (int v : k.cut)
            want.push_back(c(v));
        EXPECT_EQ(reductions(held, c(k.q)), want) << k.held.size() << " lines, q " << k.q;
    }
}

TEST(PurchaseReturnAmount, LinesAtCostLessFreight) {
    std::vector<Line> lines(2);
    lines[0].jinjia = c(5);
    lines[0].quantity = c(2);
    lines[1].jinjia = c(3);
    lines[1].quantity = c(1);
    lines[1].danjia = c(50); // the sale price plays no part
    EXPECT_EQ(proposedAmount(lines, c(1)), c(12));
    // Without lines the freight alone remains, so the result goes below zero instead of stopping
    // there.
    EXPECT_EQ(proposedAmount({}, c(1)), c(-1));
}

TEST_F(PurchaseReturn, RefundedReturnLowersLotPurchaseLinesAndDeletionPutsBack) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("本仓库"), true, c(180), c(180), {{"P1", 6}, {"P1", 12}});
    const std::vector<qint64> lots = purchaseLots(QStringLiteral("0001"));
    ASSERT_EQ(lots.size(), 2u);
    // Ten pieces are returned from a lot of six. The named lot bears all ten and ends at -4, while
    // the purchase document spreads them as 6 from the first line and 4 from the second, leaving 0
    // and 8.
    Return r = returnOf({{lots[0], 10}});
    r.purchaseNumber = QStringLiteral("0001");
    // The baseline has to be taken before posting, because kept() is asked afterwards whether the
    // ledgers still agree.
    const LedgerInvariants ledgers(connection());
    postIt(r);
    EXPECT_TRUE(ledgers.kept());

    EXPECT_EQ(lotQuantity(lots[0]), QStringLiteral("-4"));
    EXPECT_EQ(lotQuantity(lots[1]), QStringLiteral("12"));
    EXPECT_EQ(purchaseLineQuantities(QStringLiteral("0001")), QStringLiteral("0 8"));
    // 件数 drops by the ten pieces, 18 to 8. 本次总额 drops by the return's amount, 180 to 168, not by
    // the cost of the lines.
    EXPECT_EQ(row(QStringLiteral("SELECT 件数 || ' ' || 本次总额 FROM 采购明细表 WHERE 单号 = '0001'")),
              QStringLiteral("8 168"));
    // 退款 stores a granted refund as -1 and a declined one as 0.
    EXPECT_EQ(row(QStringLiteral("SELECT 退货仓库 || ' ' || 件数 || ' ' || 金额 || ' ' || 退款 || ' ' || 进货单号 "
                                 "FROM 采购退货表 WHERE 单号 = 'T001'")),
              QStringLiteral("本仓库 10 12 -1 0001"));
    EXPECT_EQ(row(QStringLiteral("SELECT 库存ID || ' ' || 数量 || ' ' || 供应商编号 FROM 采购退货明细表 WHERE 单号 "
                                 "= 'T001'")),
              QString::number(lots[0]) + QStringLiteral(" 10 G01"));
    EXPECT_EQ(row(QStringLiteral("SELECT 商品ID || ' ' || 操作数量 || ' ' || 摘要 FROM 库存明细账 WHERE 分类 = "
                                 "'采购退货' AND 单号 = 'T001'")),
              QString::number(lots[0]) + QStringLiteral(" -10 采购退货单"));
    EXPECT_DOUBLE_EQ(cash(), 1000 - 180 + 12);
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额 || ' ' || 支出总额 || ' ' || 账户余额 FROM 钱流明细账 WHERE 类别 = "
                                 "'采购退货单' AND 单号 = 'T001'")),
              QStringLiteral("12 0 832"));
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '采购退货单，单号：T001'")), 1);

    // A second baseline, since posting has moved stock and cash. Deletion removes the return's own
    // ledger rows, so the comparison runs in the DocumentRemoved mode.
    const LedgerInvariants beforeDeletion(connection());
    ASSERT_TRUE(removeIt(QStringLiteral("T001")));
    EXPECT_TRUE(beforeDeletion.kept(LedgerInvariants::DocumentRemoved));
    EXPECT_EQ(lotQuantity(lots[0]), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(cash(), 820);
    // The refund is not just erased: its money row is removed and a 销毁单 row under the same number
    // takes 12 out, bringing 832 back to 820.
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额 || ' ' || 支出总额 || ' ' || 账户余额 || ' ' || 摘要 FROM 钱流明细账 "
                                 "WHERE 类别 = '销毁单' AND 单号 = 'T001'")),
              QStringLiteral("0 12 820 销毁采购退货单"));
    for (const char* gone : {"采购退货表", "采购退货明细表"})
        EXPECT_EQ(count(QString::fromUtf8(gone), QStringLiteral("单号 = 'T001'")), 0) << gone;
    EXPECT_EQ(count(QStringLiteral("库存明细账"), QStringLiteral("单号 = 'T001'")), 0);
    EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("类别 = '采购退货单'")), 0);
    // What the return took off the purchase document stays taken.
    EXPECT_EQ(purchaseLineQuantities(QStringLiteral("0001")), QStringLiteral("0 8"));
    EXPECT_FALSE(removeIt(QStringLiteral("T001")));
}

TEST_F(PurchaseReturn, LotPresentGoneWithFallbackOrNone) {
    // Present keeps the named lot. Fallback removes it but leaves another lot of the same product
    // and warehouse, which is lowered instead. None leaves no such lot; the return is still
    // recorded.
    enum class Lot { Present, Fallback, None };
    for (Lot kind : {Lot::Present, Lot::Fallback, Lot::None}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Each round needs its own lots and one fresh T001. In the first round the row from SetUp
        // would otherwise stand beside the new one.
        execute(QStringLiteral("DELETE FROM 库存表"));
        execute(QStringLiteral("DELETE FROM 采购退货表"));
        returnPlaceholder(QStringLiteral("T001"));
        addLot("P2", "二仓", 9); // another warehouse's lot is never a fallback
        const qint64 own = addLot("P2", "本仓库", 7);
        const qint64 fallback = kind == Lot::Fallback ? addLot("P2", "本仓库", 5) : 0;
        if (kind != Lot::Present)
            execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {own});
        // lowered is the lot whose quantity must change, or 0 if there is none. recorded is the ID
        // expected in the return line and the stock ledger; with nothing lowered it is the missing
        // lot's own.
        const qint64 lowered = kind == Lot::Present ? own : fallback;
        const qint64 recorded = lowered ? lowered : own;
        const int lotsBefore = count(QStringLiteral("库存表"));
        const LedgerInvariants ledgers(connection());
        postIt(returnOf({{own, 3}}, "P2"));
        // With no lot to lower, the ledger still gets its -3 row and has no stock change to match
        // it, so agreement is not asserted for None.
        if (kind != Lot::None) {
            EXPECT_TRUE(ledgers.kept());
        }
        EXPECT_EQ(count(QStringLiteral("库存表")), lotsBefore); // no lot is invented
        EXPECT_EQ(row(QStringLiteral("SELECT 库存ID FROM 采购退货明细表 WHERE 单号 = 'T001'")),
                  QString::number(recorded));
        EXPECT_EQ(row(QStringLiteral("SELECT 商品ID || ' ' || 操作数量 FROM 库存明细账 WHERE 单号 = 'T001'")),
                  QString::number(recorded) + QStringLiteral(" -3"));
        if (lowered) {
            EXPECT_EQ(lotQuantity(lowered), QString::number(kind == Lot::Present ? 4 : 2));
        }
        EXPECT_EQ(row(QStringLiteral("SELECT SUM(数量) FROM 库存表 WHERE 仓库 = '二仓'")), QStringLiteral("9"));

        ASSERT_TRUE(removeIt(QStringLiteral("T001")));
        if (lowered) {
            EXPECT_EQ(lotQuantity(lowered), QString::number(kind == Lot::Present ? 7 : 5));
        }
        EXPECT_EQ(count(QStringLiteral("库存表")), lotsBefore);
        // The 销毁单 row outlives the return, so the money ledger is emptied before the next round.
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
    }
}

TEST_F(PurchaseReturn, WithoutRefundTheMoneyRowIsStillWritten) {
    const qint64 lot = addLot("P1", "本仓库", 10);
    Return r = returnOf({{lot, 2}});
    r.refund = false;
    const LedgerInvariants ledgers(connection());
    postIt(r);
    EXPECT_TRUE(ledgers.kept());
    EXPECT_DOUBLE_EQ(cash(), 1000);
    EXPECT_EQ(row(QStringLiteral("SELECT 退款 || ' ' || 金额 FROM 采购退货表 WHERE 单号 = 'T001'")),
              QStringLiteral("0 12"));
    // The row records no movement and repeats the balance, although the return itself keeps its
    // amount of 12.
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额 || ' ' || 支出总额 || ' ' || 账户余额 FROM 钱流明细账 WHERE 类别 = "
                                 "'采购退货单'")),
              QStringLiteral("0 0 1000"));
    // Deleting it changes no account and writes no 销毁单 row.
    ASSERT_TRUE(removeIt(QStringLiteral("T001")));
    EXPECT_DOUBLE_EQ(cash(), 1000);
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 0);
    EXPECT_EQ(lotQuantity(lot), QStringLiteral("10"));
}

TEST_F(PurchaseReturn, NegativeRefundDeletedRaisesTheAccount) {
    // post accepts a return without lines. An amount of -5 is paid out, 1000 to 995, and deleting
    // the return books the 5 as income rather than as a negative expense.
    Return r = returnOf({});
    r.amount = c(-5);
    postIt(r);
    EXPECT_DOUBLE_EQ(cash(), 995);
    const LedgerInvariants ledgers(connection());
    ASSERT_TRUE(removeIt(QStringLiteral("T001")));
    EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
    EXPECT_DOUBLE_EQ(cash(), 1000);
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额 || ' ' || 支出总额 FROM 钱流明细账 WHERE 类别 = '销毁单'")),
              QStringLiteral("5 0"));
}

TEST_F(PurchaseReturn, WholePurchaseDeletionRefusalsAndSuccess) {
    saveDocument(QStringLiteral("0001"), QStringLiteral("本仓库"), true, c(40), c(40), {{"P1", 4}});
    saveDocument(QStringLiteral("0002"), QStringLiteral("本仓库"), false, c(40), c(0), {{"P1", 4}});
    saveDocument(QStringLiteral("0003"), QStringLiteral("本仓库"), true, c(40), c(0), {{"P1", 4}},
                 [](PurchasePosting::Document& d) { d.supplier = QStringLiteral("G02"); });
    const qint64 lot = purchaseLots(QStringLiteral("0001"))[0];
    // 0009 does not exist, 0002 was saved but not posted and 0003 belongs to supplier G02. All
    // three get the same message.
    for (const char* refused : {"0009", "0002", "0003"}) {
        Return r = returnOf({{lot, 1}});
        r.purchaseNumber = QString::fromUtf8(refused);
        r.deletePurchase = true;
        const LedgerInvariants ledgers(connection());
        try {
            postIt(r);
            ADD_FAILURE() << refused << " was deleted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), notSupplierPurchaseMessage(QString::fromUtf8(refused)));
        }
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(lotQuantity(lot), QStringLiteral("4"));
        EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 0);
        // A refusal must leave the T001 row unfilled, since the next round and the final success
        // post into the same number.
        EXPECT_EQ(count(QStringLiteral("采购退货表"), QStringLiteral("退货仓库 IS NULL")), 1);
    }
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 IN ('0001', '0002', '0003')")), 3);

    Return r = returnOf({{lot, 1}});
    // The blanks around the number must not keep purchase 0001 from being found.
    r.purchaseNumber = QStringLiteral(" 0001 ");
    r.deletePurchase = true;
    const double cashBefore = cash();
    postIt(r);
    EXPECT_EQ(lotQuantity(lot), QStringLiteral("3")); // the lots stay
    // Only the refund of 12 moves the account. The 40 paid for the purchase is not put back, so no
    // 销毁单 row appears for it although its own money row is deleted.
    EXPECT_DOUBLE_EQ(cash(), cashBefore + 12);
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 = '0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("采购明细记录表"), QStringLiteral("单号 = '0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("采购挂账记录表"), QStringLiteral("进货单号 = '0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("库存明细账"), QStringLiteral("分类 = '入库' AND 单号 = '0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("单号 = '0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("类别 = '销毁单'")), 0);
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("单号 IN ('0002', '0003')")), 2);
}

TEST_F(PurchaseReturn, PostsOnceIntoItsPlaceholderAndAllOrNothing) {
    const qint64 lot = addLot("P1", "本仓库", 10);
    // A failure late in the posting leaves nothing behind.
    execute(
        QStringLiteral("CREATE TRIGGER fail_money BEFORE INSERT ON 钱流明细账 BEGIN SELECT RAISE(FAIL, '写入失败'); "
                       "END"));
    // RAISE(FAIL) ends only the failing statement and keeps the changes made before it, so the
    // untouched lot and the empty tables below depend on the posting being rolled back as a whole.
    EXPECT_THROW(postIt(returnOf({{lot, 2}})), db::Error);
    EXPECT_EQ(lotQuantity(lot), QStringLiteral("10"));
    EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 0);
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
    EXPECT_EQ(count(QStringLiteral("采购退货表"), QStringLiteral("退货仓库 IS NULL")), 1);
    execute(QStringLiteral("DROP TRIGGER fail_money"));

    postIt(returnOf({{lot, 2}}));
    const LedgerInvariants ledgers(connection());
    try {
        postIt(returnOf({{lot, 2}}));
        ADD_FAILURE() << "posted twice";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), placeholderMessage());
    }
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(lotQuantity(lot), QStringLiteral("8"));
    EXPECT_EQ(count(QStringLiteral("采购退货明细表")), 1);
}
