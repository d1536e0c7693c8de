// Saving purchase documents and posting them into stock lots, prices, ledgers and money,
// at once or later, and the all-or-nothing behaviour of both.
#include "PurchaseFixture.h"

#include "platform/db/Error.h"
#include "purchasing/PurchasePosting.h"
#include "support/KeptCountsCheck.h"
#include "support/LedgerInvariants.h"

#include <set>
#include <sqlite3.h>

using namespace PurchasePosting;

namespace {

Line line(const QString& code, Currency qty, Currency shijia, Currency danjia) {
    Line l;
    l.code = code;
    l.name = QStringLiteral("苹果");
    l.unit = QStringLiteral("个");
    l.quantity = qty;
    l.jinjia = Currency::fromInt(5);
    l.shijia = shijia;
    l.danjia = danjia;
    l.pifajia = Currency::fromInt(9);
    l.huiyuanjia = Currency::fromInt(8);
    l.zhekou = Currency::fromInt(1);
    return l;
}

struct PostCase {
    bool merge;
    bool lotExists;
    int qty;
    bool later;
};

std::string caseName(const testing::TestParamInfo<PostCase>& i) {
    const PostCase& c = i.param;
    return std::string(c.merge ? "merge" : "nomerge") + (c.lotExists ? "_lot" : "_nolot") + "_q" +
           (c.qty < 0 ? "minus" + std::to_string(-c.qty) : std::to_string(c.qty)) + (c.later ? "_later" : "_direct");
}

// MergeStock x lot exists x quantity x posted at once or later.
std::vector<PostCase> allCases() {
    std::vector<PostCase> out;
    for (bool merge : {false, true})
        for (bool lot : {false, true})
            for (int qty : {5, 0, -3})
                for (bool later : {false, true})
                    if (!(qty < 0 && !lot && !later)) // refused by the window's check
                        out.push_back({merge, lot, qty, later});
    return out;
}

class PostingTable : public PurchaseFixture, public testing::WithParamInterface<PostCase> {};

} // namespace

TEST_P(PostingTable, LotsPricesLedgersAndMoney) {
    const PostCase c = GetParam();
    const Context ctx{f->LoginName, c.merge, 100, 2};
    // A lot of P1 in another warehouse always; one in the receiving warehouse when asked.
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量, 进价, 单价) VALUES ('P1', '二仓', 4, 4, 6)"));
    qint64 existing = 0;
    if (c.lotExists) {
        execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量, 进价, 单价, 进货单号) "
                               "VALUES ('P1', '本仓库', 10, 4, 6, 'OLD')"));
        existing = scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    }
    placeholder(QStringLiteral("0001"));
    Document d;
    d.number = QStringLiteral("0001");
    d.date = QStringLiteral("2024-03-04");
    d.supplier = QStringLiteral("G01");
    d.supplierName = QStringLiteral("甲商行");
    d.warehouse = QStringLiteral("本仓库");
    d.account = QStringLiteral("现金");
    d.total = Currency::fromInt(c.qty * 6);
    d.paid = Currency::fromInt(20);
    d.post = !c.later;
    d.lines = {line(QStringLiteral("P1"), Currency::fromInt(c.qty), Currency::fromInt(6), Currency::fromInt(10))};
    const int lotsBefore = count(QStringLiteral("库存表"));
    const LedgerInvariants ledgers(connection());

    if (c.qty < 0 && !c.lotExists) {
        // Nothing to take from: the later posting refuses before writing (the window's
        // check refuses the direct one).
        ASSERT_TRUE(c.later);
        save(*f->TEMPADO, d, ctx);
        EXPECT_EQ(postLater(*f->TEMPADO, d.number, ctx), LaterResult::MissingLot);
        EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
        EXPECT_EQ(count(QStringLiteral("采购挂账记录表")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT 有效 FROM 采购明细表 WHERE 单号 = '0001'")), "0");
        EXPECT_TRUE(ledgers.kept());
        return;
    }

    save(*f->TEMPADO, d, ctx);
    // Money leaves the account at the save, posted or not.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), "980");
    EXPECT_EQ(row(QStringLiteral("SELECT 类别, 支出总额, 账户余额 FROM 钱流明细账")), "进货单|20|980");
    EXPECT_EQ(scalar(QStringLiteral("SELECT 质保期 FROM 采购明细记录表")), "12个月");
    if (c.later) {
        EXPECT_EQ(count(QStringLiteral("库存表")), lotsBefore);
        EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
        EXPECT_EQ(count(QStringLiteral("采购挂账记录表")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT 商品ID FROM 采购明细记录表")).toLongLong(), existing);
        ASSERT_EQ(postLater(*f->TEMPADO, d.number, ctx), LaterResult::Posted);
        EXPECT_EQ(postLater(*f->TEMPADO, d.number, ctx), LaterResult::AlreadyPosted);
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '进货单确认为有效，单号：0001'")), 1);
    }
    EXPECT_EQ(count(QStringLiteral("钱流明细账")), 1) << "the later posting moves no money";
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), "980");
    EXPECT_EQ(scalar(QStringLiteral("SELECT 有效 FROM 采购明细表 WHERE 单号 = '0001'")), "-1");
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), 支付金额, 欠款余额 FROM 采购挂账记录表")),
              QStringLiteral("1|20|%1").arg(c.qty * 6 - 20));

    const bool merged = c.qty < 0 || (c.merge && c.lotExists);
    const qint64 lot = scalar(QStringLiteral("SELECT 商品ID FROM 采购明细记录表")).toLongLong();
    if (merged) {
        EXPECT_EQ(lot, existing);
        EXPECT_EQ(count(QStringLiteral("库存表")), lotsBefore);
        EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {existing}).toInt(), 10 + c.qty);
    } else {
        EXPECT_EQ(count(QStringLiteral("库存表")), lotsBefore + 1);
        EXPECT_EQ(lot, scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong());
        EXPECT_EQ(row(QStringLiteral("SELECT 数量, 进价, 供应商编号, 进货单号, "
                                     "质保期, 产地 FROM 库存表 WHERE ID = :p1"),
                      {lot}),
                  QStringLiteral("%1|6|G01|0001|12个月|山东").arg(c.qty));
        EXPECT_FALSE(scalar(QStringLiteral("SELECT 入库时间 FROM 库存表 WHERE ID = :p1"), {lot}).isEmpty());
        // Direct posting fills empty limits with the defaults; the later one leaves them.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(库存上限, 'NULL') FROM 库存表 WHERE ID = :p1"), {lot}),
                  c.later ? "NULL" : "100");
    }
    if (c.qty >= 0) {
        // Prices: the product row and every lot's 单价; 进价 of every lot only when merged.
        EXPECT_EQ(row(QStringLiteral("SELECT 进价, 单价, 批发价 FROM 商品表 WHERE 商品编号 = 'P1'")), "6|10|9");
        EXPECT_EQ(row(QStringLiteral("SELECT 单价, 进价 FROM 库存表 WHERE 仓库 = '二仓'")), merged ? "10|6" : "10|4");
        if (merged) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT 进货单号 FROM 库存表 WHERE ID = :p1"), {existing}), "0001");
        }
    } else {
        EXPECT_EQ(scalar(QStringLiteral("SELECT 进价 FROM 商品表 WHERE 商品编号 = 'P1'")), "5");
    }
    EXPECT_EQ(row(QStringLiteral("SELECT 分类, 操作数量, 商品ID, 摘要, 单号 "
                                 "FROM 库存明细账")),
              QStringLiteral("入库|%1|%2|%3|0001").arg(c.qty).arg(lot).arg(c.later ? "进货单改为有效" : "新建进货单"));
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 1);
    EXPECT_TRUE(ledgers.kept());
}

INSTANTIATE_TEST_SUITE_P(Purchase, PostingTable, testing::ValuesIn(allCases()), caseName);

class PurchaseSave : public PurchaseFixture {
protected:
    Document doc(bool post) {
        Document d;
        d.number = QStringLiteral("0001");
        d.date = QStringLiteral("2024-03-05");
        d.supplier = QStringLiteral("G01");
        d.warehouse = QStringLiteral("本仓库");
        d.account = QStringLiteral("现金");
        d.total = Currency::fromInt(12);
        d.paid = Currency::fromInt(12);
        d.post = post;
        d.lines = {line(QStringLiteral("P1"), Currency::fromInt(2), Currency::fromInt(6), Currency::fromInt(10)),
                   line(QStringLiteral("P1"), Currency::fromInt(1), Currency::fromInt(7), Currency::fromInt(10))};
        return d;
    }
    // Everything a save or posting writes, to compare before and after.
    QString trace() {
        QStringList parts;
        for (const char* t : {"库存表", "库存明细账", "采购挂账记录表", "钱流明细账", "采购明细记录表", "日志表"})
            parts << QString::number(count(QString::fromUtf8(t)));
        parts << scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'"))
              << scalar(QStringLiteral("SELECT COALESCE(仓库, 'NULL') || 有效 FROM 采购明细表 WHERE 单号 = '0001'"))
              << scalar(QStringLiteral("SELECT group_concat(printf('%g', 进价)) FROM 商品表"));
        return parts.join(u'|');
    }
    Context ctx() { return {f->LoginName, false, 100, 2}; }
};

TEST_F(PurchaseSave, TwoLinesOfOneProductMakeTwoLotsWithTheirOwnCost) {
    placeholder(QStringLiteral("0001"));
    const LedgerInvariants ledgers(connection());
    save(*f->TEMPADO, doc(true), ctx());
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT group_concat(printf('%g', 进价), ',') FROM (SELECT 进价 FROM 库存表 ORDER BY ID)")),
              "6,7");
    EXPECT_EQ(row(QStringLiteral("SELECT 件数, 欠款余额, 已清款 FROM 采购明细表")), "3|0|0");
}

TEST_F(PurchaseSave, FaultAtTheMoneyLedgerLeavesNoTraceAndASecondSavePostsOnce) {
    placeholder(QStringLiteral("0001"));
    const QString before = trace();
    const LedgerInvariants ledgers(connection());
    execute(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON 钱流明细账 BEGIN SELECT RAISE(ABORT, 'boom'); END"));
    EXPECT_THROW(save(*f->TEMPADO, doc(true), ctx()), db::Error);
    EXPECT_EQ(trace(), before);
    execute(QStringLiteral("DROP TRIGGER boom"));
    save(*f->TEMPADO, doc(true), ctx());
    EXPECT_EQ(trace(), QStringLiteral("2|2|1|1|2|0|988|本仓库-1|7,5,5"));
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PurchaseSave, FaultAtTheLogLeavesTheLaterPostingUndone) {
    placeholder(QStringLiteral("0001"));
    const LedgerInvariants ledgers(connection());
    save(*f->TEMPADO, doc(false), ctx());
    const QString before = trace();
    execute(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON 日志表 BEGIN SELECT RAISE(ABORT, 'boom'); END"));
    EXPECT_THROW(postLater(*f->TEMPADO, QStringLiteral("0001"), ctx()), db::Error);
    EXPECT_EQ(trace(), before);
    execute(QStringLiteral("DROP TRIGGER boom"));
    EXPECT_EQ(postLater(*f->TEMPADO, QStringLiteral("0001"), ctx()), LaterResult::Posted);
    EXPECT_EQ(count(QStringLiteral("库存表")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 已清款 FROM 采购明细表")), "-1") << "nothing owed";
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PurchaseSave, OnlyThisOperatorsOpenPlaceholderIsFilled) {
    // Another operator's placeholder with the number, then a document already saved.
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 操作员) VALUES ('0001', '2024-03-05', '别人')"));
    const QString before = trace();
    const LedgerInvariants ledgers(connection());
    try {
        save(*f->TEMPADO, doc(true), ctx());
        FAIL() << "saved without a placeholder";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), placeholderMessage());
    }
    EXPECT_EQ(trace(), before);
    EXPECT_EQ(count(QStringLiteral("采购明细表"), QStringLiteral("仓库 IS NOT NULL")), 0);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(PurchaseSave, LaterPostingPaysOffOnlyWhenNothingIsOwed) {
    for (const auto& [paid, paidOff] : {std::pair{12, "-1"}, std::pair{11, "0"}}) {
        execute(QStringLiteral("DELETE FROM 采购明细表"));
        placeholder(QStringLiteral("0001"));
        Document d = doc(false);
        d.paid = Currency::fromInt(paid) - (paid == 11 ? Currency::fromRaw(-9900) : Currency());
        d.number = QStringLiteral("0001");
        const LedgerInvariants ledgers(connection());
        save(*f->TEMPADO, d, ctx());
        ASSERT_EQ(postLater(*f->TEMPADO, d.number, ctx()), LaterResult::Posted);
        EXPECT_EQ(scalar(QStringLiteral("SELECT 已清款 FROM 采购明细表")), paidOff) << paid;
        EXPECT_TRUE(ledgers.kept()) << paid;
    }
}

// The statements a posted line runs on the lots read ranges of their indexes, never the
// product's lots one by one, so that a purchase takes no longer as they pile up: the lot of
// the product in the warehouse comes in ID order from an index (nothing sorted), the lots
// holding other prices from ranges of the price index. Without ANALYZE, as on a shop's file.
TEST_F(PurchaseSave, APostedLineReadsOnlyTheLotsItWrites) {
    std::set<QString> statements;
    sqlite3* db = connection().handle();
    const auto collect = [](unsigned, void* out, void*, void* sql) {
        const QString s = QString::fromUtf8(static_cast<const char*>(sql));
        // Statements of triggers come as "-- TRIGGER name"; inserts read nothing.
        if (s.contains(QStringLiteral("库存表")) && !s.startsWith(QStringLiteral("--")) &&
            !s.startsWith(QStringLiteral("INSERT")))
            static_cast<std::set<QString>*>(out)->insert(s);
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, collect, &statements);
    for (bool merge : {false, true}) {
        const QString number = merge ? QStringLiteral("0002") : QStringLiteral("0001");
        placeholder(number);
        Document d = doc(true);
        d.number = number;
        save(*f->TEMPADO, d, {f->LoginName, merge, 100, 2});
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    ASSERT_GE(statements.size(), 3u) << "the lot looked up, the prices with and without 进价";
    for (const QString& sql : statements) {
        const QStringList plan = rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        for (const char* whole : {"SCAN TABLE 库存表", "TEMP B-TREE", "(商品编号=?)"})
            EXPECT_TRUE(plan.filter(QString::fromUtf8(whole)).isEmpty()) << sql.toStdString() << "\n"
                                                                         << plan.join(u'\n').toStdString();
    }
}

namespace {

struct PriceCase {
    bool merge, later;
    QStringList rewritten; // the lots (by 备注) the posting wrote prices into
};

class PriceTable : public PurchaseSave, public testing::WithParamInterface<PriceCase> {};

std::string priceCaseName(const testing::TestParamInfo<PriceCase>& i) {
    return std::string(i.param.merge ? "merge" : "newlot") + (i.param.later ? "_later" : "_direct");
}

} // namespace

// A posted line's prices go only to the lots of its product that hold others, so that a
// purchase at the prices its lots already hold writes none of them however many there are;
// every lot of the product still ends with the line's 单价 and 批发价, and its 进价 when the
// line merges into a lot. The lots are told apart by 备注, which no posting writes.
TEST_P(PriceTable, PricesAreWrittenOnlyToLotsHoldingOthers) {
    const PriceCase c = GetParam();
    // 单价, 进价, 批发价 against the line's 10, 6, 9: A holds them (the lot a merge goes into),
    // B a lower 进价, C a lower 单价, D no 批发价, E a 单价 finer than four decimals, F none,
    // G a higher 批发价, H no 进价; X is another product's.
    execute(QStringLiteral("INSERT INTO 库存表 (备注, 商品编号, 仓库, 数量, 单价, 进价, 批发价, 库存下限) VALUES "
                           "('A', 'P1', '本仓库', 10, 10, 6, 9, 2), ('B', 'P1', '二仓', 1, 10, 4, 9, 2), "
                           "('C', 'P1', '二仓', 1, 8, 6, 9, 2), ('D', 'P1', '二仓', 1, 10, 6, NULL, 2), "
                           "('E', 'P1', '二仓', 1, 10.00001, 6, 9, 2), ('F', 'P1', '二仓', 1, NULL, NULL, NULL, 2), "
                           "('G', 'P1', '二仓', 1, 10, 7, 9.5, 2), ('H', 'P1', '二仓', 1, 10, NULL, 9, 2), "
                           "('X', 'P2', '本仓库', 1, 1, 1, 1, 2)"));
    execute(QStringLiteral("CREATE TEMP TABLE 改价 (备注 TEXT)"));
    execute(QStringLiteral("CREATE TEMP TRIGGER 记改价 AFTER UPDATE OF 单价, 进价, 批发价 ON 库存表 "
                           "BEGIN INSERT INTO 改价 VALUES (old.备注); END"));
    placeholder(QStringLiteral("0001"));
    Document d = doc(!c.later);
    d.lines = {line(QStringLiteral("P1"), Currency::fromInt(5), Currency::fromInt(6), Currency::fromInt(10))};
    d.lines[0].remark = QStringLiteral("新");
    Context ctx = this->ctx();
    ctx.mergeStock = c.merge;
    const LedgerInvariants ledgers(connection());

    save(*f->TEMPADO, d, ctx);
    if (c.later) {
        ASSERT_EQ(postLater(*f->TEMPADO, d.number, ctx), LaterResult::Posted);
    }

    EXPECT_EQ(rows(QStringLiteral("SELECT 备注 FROM 改价 ORDER BY 备注")), c.rewritten);
    QStringList lots = {QStringLiteral("A|10|6|9"), QStringLiteral("B|10|4|9"), QStringLiteral("C|10|6|9"),
                        QStringLiteral("D|10|6|9"), QStringLiteral("E|10|6|9"), QStringLiteral("F|10||9"),
                        QStringLiteral("G|10|7|9"), QStringLiteral("H|10||9"),  QStringLiteral("X|1|1|1")};
    if (c.merge) {
        for (int i : {1, 5, 6, 7})
            lots[i] = lots[i].left(1) + QStringLiteral("|10|6|9");
    } else {
        lots << QStringLiteral("新|10|6|9");
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT 备注, 单价, 进价, 批发价 FROM 库存表 ORDER BY ID")), lots);
    EXPECT_EQ(row(QStringLiteral("SELECT 进价, 单价, 批发价 FROM 商品表 WHERE 商品编号 = 'P1'")), "6|10|9");
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Purchase, PriceTable,
                         testing::Values(PriceCase{false, false, {"C", "D", "E", "F", "G"}},
                                         PriceCase{false, true, {"C", "D", "E", "F", "G"}},
                                         PriceCase{true, false, {"B", "C", "D", "E", "F", "G", "H"}},
                                         PriceCase{true, true, {"B", "C", "D", "E", "F", "G", "H"}}),
                         priceCaseName);
