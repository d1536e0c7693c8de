// Posting a sale: the lots a line takes its quantity from, cost and profit, the header,
// line and ledger rows, member points, the money row, the line checks, and that a posting
// is all or nothing and never happens twice for one number.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "sales/SalePosting.h"
#include "support/LedgerInvariants.h"

#include <QDateTime>
#include <map>

using namespace SalePosting;

namespace {

Currency cur(double v) {
    return Currency::fromDouble(v);
}

// Each test lays out lots and a placeholder, builds a Sale from line and cashSale, posts it with a
// Context and reads the tables back. Anything a test does not set falls to the defaults of Sale
// and Context, so the cash desk rules are the base and the credit sale test switches the others
// on.
class SalePostingTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
        // M1 is inserted before the walk-in customer 0, so lists ordered by ID show M1 first.
        execute(QStringLiteral("INSERT INTO 客户表 (客户编号, 客户名称, 客户类型, 积分) VALUES "
                               "('M1', '张三', '会员', 10), ('0', '临时客户', '普通', 5)"));
    }
    // post fills an existing header that carries the same number and operator. Without op the row
    // belongs to the logged-in user; another name makes a row that this user's posting must
    // refuse.
    void placeholder(const QString& number, const QString& op = {}) {
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES (:p1, '2024-05-06', :p2)"),
                {number, op.isEmpty() ? f->LoginName : op});
    }
    void lot(qint64 id, const QString& code, const QString& warehouse, double qty, double cost) {
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 品名, 仓库, 数量, 进价, 单价) "
                               "VALUES (:p1, :p2, '苹果', :p3, :p4, :p5, 10)"),
                {id, code, warehouse, qty, cost});
    }
    // Every row, cells joined by "|", rows by ",".
    QString table(const QString& sql) { return rows(sql).join(u','); }

    // Code and warehouse are fixed to P1 and 一仓 whatever lot is named, so a test using a lot
    // elsewhere has to set the warehouse itself. The text fields all differ, which makes a swapped
    // column visible in the line row.
    static Line line(qint64 lotId, double qty, double jinjia = 6, double shijia = 8, double danjia = 10) {
        Line l;
        l.lot = lotId;
        l.code = QStringLiteral("P1");
        l.name = QStringLiteral("苹果");
        l.guige = QStringLiteral("大");
        l.unit = QStringLiteral("个");
        l.barcode = QStringLiteral("6901");
        l.category = QStringLiteral("水果");
        l.pinyin = QStringLiteral("PG");
        l.brand = QStringLiteral("红富士");
        l.remark = QStringLiteral("新货");
        l.supplier = QStringLiteral("G01");
        l.purchaseNumber = QStringLiteral("JH01");
        l.warehouse = QStringLiteral("一仓");
        l.quantity = cur(qty);
        l.jinjia = cur(jinjia);
        l.shijia = cur(shijia);
        l.danjia = cur(danjia);
        l.pifajia = cur(9);
        l.zhekou = cur(1);
        l.ticheng = cur(0);
        return l;
    }
    // Leaves debt, paid, date and logText at their defaults; the tests then expect a paid sale
    // without debt, dated by the clock, with a log text built from the summary.
    Sale cashSale(const QString& number, std::vector<Line> lines, double received) {
        Sale s;
        s.number = number;
        s.customerName = QStringLiteral("临时客户");
        s.customerCode = QStringLiteral("0");
        s.salesperson = QStringLiteral("小李");
        s.warehouse = QStringLiteral("一仓");
        s.account = QStringLiteral("现金");
        s.received = cur(received);
        s.summary = QStringLiteral("收银台销售");
        s.lines = std::move(lines);
        return s;
    }
    // Only the operator is set. With moneyIn left alone the whole received total is booked, as the
    // 37.5 in the money row test shows.
    Context context() const {
        Context c;
        c.operatorName = f->LoginName;
        return c;
    }
    // Rows of every table a posting writes, to show that nothing changed.
    QString snapshot() {
        // 仓库 is part of the header list because a placeholder has none yet, so a header that was
        // filled in shows even though the number of rows is unchanged.
        return table(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")) + u'/' +
               row(QStringLiteral("SELECT (SELECT COUNT(*) FROM 销售记录明细表), (SELECT COUNT(*) FROM 库存明细账), "
                                  "(SELECT COUNT(*) FROM 钱流明细账), (SELECT COUNT(*) FROM 日志表), "
                                  "(SELECT 金额 FROM 现金银行表)")) +
               u'/' + table(QStringLiteral("SELECT 客户编号, 积分 FROM 客户表 ORDER BY ID")) + u'/' +
               table(QStringLiteral("SELECT 单号, 仓库 FROM 销售记录表 ORDER BY 编号"));
    }
    TForm1* f = nullptr;
};

struct LotCase {
    const char* name;
    // Lot 10 is the picked one and costs 6 in every case; this is its quantity before the sale.
    double pickedHolds;
    double quantity;
    // Inserted in the listed order, which is not always ID order, so a case can tell the two
    // apart.
    std::vector<std::tuple<qint64, const char*, const char*, double, double>> others; // id, code, warehouse, qty, cost
    bool pickedExists;
    // Also names lots that must stay as they were, such as those of another warehouse or product.
    std::map<qint64, double> expected; // lot ID -> 数量 after
    double cost;                       // C2
};

const std::vector<LotCase>& lotCases() {
    // A shortage is filled from lots with the same code and warehouse, by ascending ID. In
    // short_other_lots_in_id_order 5 are sold: 1 from lot 10, 1 from lot 20, nothing from the
    // empty lot 25, 3 from lot 30, costing 6 + 3 + 12 = 21. Lot 15 in 二仓 is left alone although it
    // is cheaper. When no such lot has stock, the picked lot goes negative at its own cost, 5 * 6
    // = 30.
    static const std::vector<LotCase> cases = {
        {"enough_in_picked", 5, 3, {{20, "P1", "一仓", 10, 4}}, true, {{10, 2}, {20, 10}}, 18},
        {"short_other_lot_covers",
         2,
         5,
         {{20, "P1", "一仓", 10, 4}, {15, "P1", "二仓", 50, 1}, {16, "P2", "一仓", 50, 1}},
         true,
         {{10, 0}, {20, 7}, {15, 50}, {16, 50}},
         2 * 6 + 3 * 4},
        {"short_other_lots_in_id_order",
         1,
         5,
         {{30, "P1", "一仓", 10, 4}, {20, "P1", "一仓", 1, 3}, {25, "P1", "一仓", 0, 2}},
         true,
         {{10, 0}, {20, 0}, {25, 0}, {30, 7}},
         1 * 6 + 1 * 3 + 3 * 4},
        {"short_none_left_goes_negative",
         2,
         5,
         {{15, "P1", "二仓", 50, 1}, {20, "P1", "一仓", 0, 4}},
         true,
         {{10, -3}, {15, 50}, {20, 0}},
         30},
        {"picked_already_negative", -2, 3, {{20, "P1", "一仓", 10, 4}}, true, {{10, 0}, {20, 5}}, -2 * 6 + 5 * 4},
        {"negative_line_adds_back", 3, -2, {{20, "P1", "一仓", 10, 4}}, true, {{10, 5}, {20, 10}}, -12},
        {"picked_lot_gone", 0, 3, {{20, "P1", "一仓", 10, 4}}, false, {{20, 7}}, 12},
    };
    return cases;
}

class LotConsumption : public SalePostingTest, public testing::WithParamInterface<LotCase> {};

} // namespace

TEST_P(LotConsumption, LotsCostProfitAndStockLedger) {
    const LotCase& c = GetParam();
    // The line still names lot 10 when the row is absent; the posting then takes everything from
    // the other lot, and the ledger row is expected to name 10 all the same.
    if (c.pickedExists)
        lot(10, QStringLiteral("P1"), QStringLiteral("一仓"), c.pickedHolds, 6);
    for (const auto& [id, code, warehouse, qty, cost] : c.others)
        lot(id, QString::fromUtf8(code), QString::fromUtf8(warehouse), qty, cost);
    placeholder(QStringLiteral("0001"));

    const LedgerInvariants ledgers(connection());
    const Result r = post(*f->TEMPADO, cashSale(QStringLiteral("0001"), {line(10, c.quantity)}, 100), context());
    EXPECT_TRUE(ledgers.kept());

    for (const auto& [id, qty] : c.expected)
        EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id}).toDouble(), qty)
            << "lot " << id;
    EXPECT_EQ(r.cost, cur(c.cost));
    // Profit is the received 100 less the cost of the lots actually used: with cost 24 the header
    // reads 24|76.
    EXPECT_EQ(row(QStringLiteral("SELECT 进价总额, 利润 FROM 销售记录表 WHERE 单号 = '0001'")),
              QStringLiteral("%1|%2").arg(c.cost).arg(100 - c.cost));
    // One ledger row for the whole line, on the picked lot, whatever lots gave the stock.
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 1);
    // The sign is turned round because a sale lowers stock: 3 sold is written as -3, and the
    // negative line of -2 as 2.
    EXPECT_EQ(row(QStringLiteral("SELECT 分类, 操作数量, 商品ID, 仓库, 摘要, 单号, 商品编号, 操作员 FROM 库存明细账")),
              QStringLiteral("出库|%1|10|一仓|收银台销售|0001|P1|管理员").arg(-c.quantity));
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, LotConsumption, testing::ValuesIn(lotCases()),
                         [](const testing::TestParamInfo<LotCase>& i) { return std::string(i.param.name); });

TEST_F(SalePostingTest, HeaderLinesLogAndTwoLinesOfOneLot) {
    lot(10, QStringLiteral("P1"), QStringLiteral("一仓"), 3, 6);
    lot(20, QStringLiteral("P1"), QStringLiteral("一仓"), 10, 4);
    placeholder(QStringLiteral("0007"));
    // Two lines of 2 share lot 10, which holds only 3. Had both read the stock at the start, each
    // would have seen enough and lot 10 would end at -1.
    Sale s = cashSale(QStringLiteral("0007"), {line(10, 2), line(10, 2, 6, 8, 10)}, 32);
    s.customerAddress = QStringLiteral("东街1号");
    s.customerContact = QStringLiteral("13800000000");
    const LedgerInvariants ledgers(connection());
    post(*f->TEMPADO, s, context());
    EXPECT_TRUE(ledgers.kept());

    // The second line sees what the first left: 1 in lot 10, then 1 from lot 20.
    EXPECT_EQ(table(QStringLiteral("SELECT 数量 FROM 库存表 ORDER BY ID")), QStringLiteral("0,9"));
    // Cost 2 * 6 + 1 * 6 + 1 * 4 = 22 and profit 32 - 22 = 10. 应收总额 is 4 * 10 = 40, at danjia, not
    // at the price charged.
    EXPECT_EQ(row(QStringLiteral(
                  "SELECT 客户名称, 客户编号, 业务员, 仓库, 收款账户, 实收总额, 摘要, 已过账, 已清款, 部门, 件数, "
                  "应收总额, 欠款余额, 客户地址, 联系方式, 日期, 进价总额, 利润, 操作员 FROM 销售记录表")),
              QStringLiteral("临时客户|0|小李|一仓|现金|32|收银台销售|-1|-1|管理部|4|40|0|东街1号|13800000000|"
                             "2024-05-06|22|10|管理员"));
    EXPECT_EQ(count(QStringLiteral("销售记录明细表")), 2);
    // The first line only. Its 利润 of 8 fits (10 - 6) * 2, from danjia; from shijia it would be 4.
    // 销售员 is the operator, not 小李, because lineSalesperson is off in this context.
    EXPECT_EQ(row(QStringLiteral(
                  "SELECT 单号, 商品编号, 品名, 规格, 单位, 条码, 单价, 实价, 进价, 数量, 利润, 已过账, 发货仓库, "
                  "供应商编号, 时间, 短日期, 商品ID, 进货单号, 商品类别, 助记码, 客户编号, 品牌, 备注, 批发价, 销售员, "
                  "折扣, 提成率 FROM 销售记录明细表 ORDER BY 编号")),
              QStringLiteral("0007|P1|苹果|大|个|6901|10|8|6|2|8|-1|一仓|G01|2024-05-06|2024-05-06|10|JH01|水果|PG|0|"
                             "红富士|新货|9|管理员|1|0"));
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 2);
    // Read from the newest row, so entries logged earlier, before the posting, do not matter.
    // Unlike the sale's date, the log time keeps the hour.
    EXPECT_EQ(row(QStringLiteral("SELECT 操作员, 操作, 时间 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("管理员|收银台销售 单号：0007|2024-05-06 09:30:00"));
}

TEST_F(SalePostingTest, PointsForAMemberNoneForTheWalkInCustomerAndTheMoneyRow) {
    struct Case {
        const char* name;
        const char* code;
        const char* pointsAfter; // M1, then 0
    };
    // Both rows expect the same points: the first sale takes M1 from 10 to 47.5, the second, to
    // customer 0, must change neither.
    const Case cases[] = {{"张三", "M1", "M1|47.5,0|5"}, {"临时客户", "0", "M1|47.5,0|5"}};
    // Carried through both sales, 137.5 and then 175, since each money row records the account's
    // balance after it.
    double balance = 100;
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("000%1").arg(++n);
        // Each sale picks a new lot holding 10, so stock never runs short and the test is about
        // points and money alone.
        lot(n, QStringLiteral("P1"), QStringLiteral("一仓"), 10, 6);
        placeholder(number);
        Sale s = cashSale(number, {line(n, 1)}, 37.5);
        s.customerName = QString::fromUtf8(c.name);
        s.customerCode = QString::fromUtf8(c.code);
        const LedgerInvariants ledgers(connection());
        const Result r = post(*f->TEMPADO, s, context());
        EXPECT_TRUE(ledgers.kept()) << c.name;
        balance += 37.5;
        EXPECT_EQ(r.balance, cur(balance));
        EXPECT_EQ(table(QStringLiteral("SELECT 客户编号, 积分 FROM 客户表 ORDER BY ID")),
                  QString::fromUtf8(c.pointsAfter))
            << c.name;
        EXPECT_EQ(row(QStringLiteral("SELECT 类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期 "
                                     "FROM 钱流明细账 WHERE 单号 = :p1"),
                      {number}),
                  QStringLiteral("销售单|%1|收银台销售|37.5|0|%2|现金|管理员|2024-05-06").arg(number).arg(balance));
    }
    // The time of the last deal is written for the member only; the walk-in customer's stays
    // empty, like the points.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 上次交易时间 FROM 客户表 WHERE 客户编号 = 'M1'")),
              QStringLiteral("2024-05-06 09:30:00"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 上次交易时间 FROM 客户表 WHERE 客户编号 = '0'")).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表")), QStringLiteral("175"));
}

TEST_F(SalePostingTest, AFailureAtTheMoneyLedgerLeavesNothingAndTheRetryPostsOnce) {
    // Lot 10 holds 2 of the 5 sold, so two lots are involved and a rollback that missed one of
    // them would show.
    lot(10, QStringLiteral("P1"), QStringLiteral("一仓"), 2, 6);
    lot(20, QStringLiteral("P1"), QStringLiteral("一仓"), 10, 4);
    placeholder(QStringLiteral("0001"));
    Sale s = cashSale(QStringLiteral("0001"), {line(10, 5)}, 40);
    s.customerName = QStringLiteral("张三");
    s.customerCode = QStringLiteral("M1");
    const QString before = snapshot();
    const LedgerInvariants ledgers(connection());

    // Refuses every insert into the money ledger while it exists, which makes the posting fail
    // after valid input. It must be dropped before the retry.
    execute(QStringLiteral("CREATE TEMP TRIGGER fail_money BEFORE INSERT ON 钱流明细账 "
                           "BEGIN SELECT RAISE(ABORT, '账本写入失败'); END"));
    // Caught by hand rather than with EXPECT_THROW, to check that the text raised in the database
    // reaches the caller.
    try {
        post(*f->TEMPADO, s, context());
        ADD_FAILURE() << "the posting went through";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("账本写入失败"))) << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    // The exception must not leave a transaction open, or the retry would run nested inside it.
    EXPECT_EQ(connection().transactionDepth(), 0);

    execute(QStringLiteral("DROP TRIGGER fail_money"));
    post(*f->TEMPADO, s, context());
    const QString posted = snapshot();
    // Lot 10 gives 2 and lot 20 gives 3, leaving 0 and 7; one line, one stock row, one money row;
    // 100 + 40 = 140 in cash; 10 + 40 = 50 points. The log count is read back because earlier
    // entries are not fixed by this test.
    EXPECT_EQ(posted, QStringLiteral("10|0,20|7/1|1|1|%1|140/M1|50,0|5/0001|一仓")
                          .arg(scalar(QStringLiteral("SELECT COUNT(*) FROM 日志表"))));

    // Confirmed again: the placeholder is filled, nothing is written.
    try {
        // Same Sale and Context as before: the refusal comes from the header already being filled,
        // not from anything in the arguments.
        post(*f->TEMPADO, s, context());
        ADD_FAILURE() << "posted twice";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), placeholderMessage());
    }
    EXPECT_EQ(snapshot(), posted);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(SalePostingTest, OnlyThisOperatorsPlaceholderIsFilled) {
    lot(10, QStringLiteral("P1"), QStringLiteral("一仓"), 5, 6);
    // The placeholder for 0001 belongs to 小王 while the posting runs as the logged-in user; 0002
    // has no row at all. Both fail the same way and leave the other operator's row unfilled.
    placeholder(QStringLiteral("0001"), QStringLiteral("小王"));
    const QString before = snapshot();
    const LedgerInvariants ledgers(connection());
    EXPECT_THROW(post(*f->TEMPADO, cashSale(QStringLiteral("0001"), {line(10, 1)}, 8), context()), db::Error);
    EXPECT_THROW(post(*f->TEMPADO, cashSale(QStringLiteral("0002"), {line(10, 1)}, 8), context()), db::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ledgers.kept());
}

TEST_F(SalePostingTest, CreditSaleRulesThroughTheContext) {
    lot(10, QStringLiteral("P1"), QStringLiteral("二仓"), 1, 6);
    lot(20, QStringLiteral("P1"), QStringLiteral("二仓"), 10, 4);
    // The cheapest lot, but in the sale's warehouse 一仓 rather than the line's 二仓. It must stay at
    // 10, which shows that stock follows the line.
    lot(30, QStringLiteral("P1"), QStringLiteral("一仓"), 10, 1);
    execute(QStringLiteral("INSERT INTO 员工资料表 (姓名, 部门) VALUES ('小李', '销售部')"));
    placeholder(QStringLiteral("0003"));
    // A price of 0 makes this line a gift; with zeroPriceZengsong its 备注 becomes 赠送 in place of
    // 新货.
    Line l = line(10, 3, 6, 0, 10);
    l.warehouse = QStringLiteral("二仓");
    // Received 99.9 is the whole total, split into 40 paid now through moneyIn and 59.9 owed.
    Sale s = cashSale(QStringLiteral("0003"), {l}, 99.9);
    s.customerName = QStringLiteral("临时客户");
    s.customerCode = QStringLiteral("0");
    s.paid = false;
    s.debt = cur(59.9);
    // Differs from the clock's 2024-05-06 so the two dates can be told apart: header, line and
    // money row take the sale's date, while the receipt row keeps the clock's.
    s.date = QStringLiteral("2024-05-01");
    s.summary = QStringLiteral("批发");
    s.note = QStringLiteral("月底结");
    s.freight = cur(5);
    s.paymentDate = QStringLiteral("2024-06-01");
    s.logText = QStringLiteral("欠款销售，单号：0003");
    Context c = context();
    // These settle where a value comes from: the department from the 小李 row in 员工资料表, warehouse
    // and salesperson of the line rows from the sale instead of the defaults, and dates from the
    // sale.
    c.departmentOfSalesperson = c.lineWarehouse = c.lineSalesperson = c.datedBySale = true;
    c.stockSummary = QStringLiteral("欠款销售");
    c.pointsWholePartForAll = c.zeroPriceZengsong = c.zeroProfit = c.receiptRow = true;
    c.moneyIn = cur(40);
    const LedgerInvariants ledgers(connection());
    post(*f->TEMPADO, s, c);
    EXPECT_TRUE(ledgers.kept());

    EXPECT_EQ(table(QStringLiteral("SELECT 数量 FROM 库存表 ORDER BY ID")), QStringLiteral("0,8,10"));
    // Cost is 1 * 6 + 2 * 4 = 14. The profit would be 99.9 - 14 = 85.9, but zeroProfit stores 0.
    EXPECT_EQ(row(QStringLiteral("SELECT 部门, 已清款, 欠款余额, 日期, 附加说明, 运费, 付款日期, 利润, 进价总额 "
                                 "FROM 销售记录表")),
              QStringLiteral("销售部|0|59.9|2024-05-01|月底结|5|2024-06-01|0|14"));
    EXPECT_EQ(row(QStringLiteral("SELECT 发货仓库, 销售员, 时间, 备注 FROM 销售记录明细表")),
              QStringLiteral("二仓|小李|2024-05-01|赠送"));
    EXPECT_EQ(row(QStringLiteral("SELECT 仓库, 摘要 FROM 库存明细账")), QStringLiteral("二仓|欠款销售"));
    // pointsWholePartForAll drops the fraction and includes customer 0, who gets nothing by
    // default: 5 + 99 = 104. Points follow the total of 99.9, not the 40 paid.
    EXPECT_EQ(row(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = '0'")), QStringLiteral("104"));
    EXPECT_EQ(row(QStringLiteral("SELECT 收入总额, 账户余额, 日期, 摘要 FROM 钱流明细账")),
              QStringLiteral("40|140|2024-05-01|批发"));
    EXPECT_EQ(row(QStringLiteral("SELECT 销售单号, 回款金额, 欠款余额, 入账日期, 操作账户, 操作员, 客户名称 "
                                 "FROM 欠款明细记录表")),
              QStringLiteral("0003|40|59.9|2024-05-06|现金|管理员|临时客户"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("欠款销售，单号：0003"));
}

TEST_F(SalePostingTest, LineChecksInOrderWithTheirExactTexts) {
    // Starts from a line that passes and lets the caller spoil one field, so the expected message
    // can come only from that field.
    auto blank = [](auto member) {
        Line l = line(1, 1);
        member(l);
        return l;
    };
    struct Case {
        std::vector<Line> lines;
        QStringList warnings;
        QString stop;
    };
    // Cost 9 against a price of 8. Selling below cost only warns; the check goes on and stop stays
    // empty.
    const Line loss = line(1, 1, 9, 8);
    const std::vector<Case> cases = {
        {{line(1, 1), line(1, 2)}, {}, {}},
        {{loss}, {QStringLiteral("提醒：P1 是亏本销售。")}, {}},
        {{blank([](Line& l) { l.code = QStringLiteral("  "); })}, {}, QStringLiteral("商品编号不能为空，请选择商品。")},
        {{blank([](Line& l) { l.quantity.reset(); })}, {}, QStringLiteral("数量不能为空！")},
        {{blank([](Line& l) { l.zhekou.reset(); })}, {}, QStringLiteral("折扣不能为空！")},
        {{blank([](Line& l) { l.ticheng.reset(); })}, {}, QStringLiteral("提成率不能为空！")},
        // A stop comes after the warnings of the lines before it and of its own line.
        {{loss, blank([](Line& l) { l.shijia.reset(); }), loss},
         {QStringLiteral("提醒：P1 是亏本销售。"), QStringLiteral("提醒：P1 是亏本销售。")},
         QStringLiteral("实价不能为空！")},
    };
    for (const Case& c : cases) {
        const LineCheck check = checkLines(c.lines);
        EXPECT_EQ(check.warnings, c.warnings) << c.stop.toStdString();
        EXPECT_EQ(check.stop, c.stop);
    }
    // The second argument replaces only the text for a missing price, for a caller whose column
    // has another caption.
    EXPECT_EQ(checkLines({blank([](Line& l) { l.shijia.reset(); })}, QStringLiteral("实收单价不能为空！")).stop,
              QStringLiteral("实收单价不能为空！"));

    // runLineChecks shows the warnings first and the stop last, and returns false because of the
    // stop. The clean line after it needs no expected message and returns true.
    prompt.expectMessage(QStringLiteral("提醒：P1 是亏本销售。")).expectMessage(QStringLiteral("数量不能为空！"));
    EXPECT_FALSE(runLineChecks({loss, blank([](Line& l) { l.quantity.reset(); })}));
    EXPECT_TRUE(runLineChecks({line(1, 1)}));
}

TEST_F(SalePostingTest, TheFirstAccountByNumberOrNone) {
    // Added after 现金, so it must not be picked. With no account left the result is nullopt, which
    // the caller can tell from an account name.
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 0)"));
    EXPECT_EQ(firstAccount(*f->TEMPADO), std::optional<QString>(QStringLiteral("现金")));
    execute(QStringLiteral("DELETE FROM 现金银行表"));
    EXPECT_EQ(firstAccount(*f->TEMPADO), std::nullopt);
}
