// The stocktaking posting: the header and its totals, the counted lots and their 盘点
// ledger rows, the count lines, and what rounds to no change.
#include "inventory/StocktakingPosting.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

using StocktakingPosting::Line;

class Stocktaking : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        execute(
            QStringLiteral("INSERT INTO 盘点记录表 (单号, 盘点日期, 操作员) VALUES ('PD1', '2024-03-05', 'admin')"));
    }
    void addLot(qint64 id, const char* warehouse, const char* code, const QVariant& qty) {
        execute(
            QStringLiteral("INSERT INTO 库存表 (ID, 仓库, 商品编号, 品名, 数量, 进价) VALUES (:p1, :p2, :p3, '苹果', "
                           ":p4, 3)"),
            {id, QString::fromUtf8(warehouse), QString::fromUtf8(code), qty});
    }
    static Line line(qint64 lot, const char* code, const char* book, const char* counted,
                     const char* warehouse = "A仓") {
        Line l;
        l.lot = lot;
        l.code = QString::fromUtf8(code);
        l.name = QStringLiteral("苹果");
        l.unit = QStringLiteral("个");
        l.warehouse = QString::fromUtf8(warehouse);
        l.countNote = QStringLiteral("注");
        l.book = *Currency::parse(QString::fromUtf8(book));
        l.counted = *Currency::parse(QString::fromUtf8(counted));
        l.cost = Currency::fromInt(3);
        return l;
    }
    void post(std::vector<Line> lines) {
        StocktakingPosting::Count c;
        c.number = QStringLiteral("PD1");
        c.date = QStringLiteral("2024-03-05");
        c.counter = QStringLiteral("张三");
        c.warehouse = QStringLiteral("A仓");
        c.method = QStringLiteral("全盘");
        c.scope = QStringLiteral("全部");
        c.outcome = QStringLiteral("良好");
        c.lines = std::move(lines);
        db::Query q(&connection());
        StocktakingPosting::post(q, c, QStringLiteral("admin"));
    }
    QStringList ledger() {
        return rows(QStringLiteral("SELECT 分类, 商品ID, 商品编号, 操作数量, 仓库, 单号, 操作员, 摘要 FROM 库存明细账 "
                                   "ORDER BY 编号"));
    }
    QString header() {
        return rows(QStringLiteral(
                        "SELECT 盘点日期, 盘点人员, 盘点仓库, 盘点方法, 盘点范围, 盘点概况, 损失总量, 损失总额, "
                        "盘盈总量, 盘盈总额 FROM 盘点记录表 WHERE 单号 = 'PD1'"))
            .join(';');
    }
};

// Book 10 at cost 3 against each count: the difference, R, the lot after, the ledger row.
TEST_F(Stocktaking, EachCountMovesTheLotOnlyWhenTheRoundedDifferenceIsNotZero) {
    struct Case {
        const char* counted;
        const char* diff;   // 数量差 of the count line
        const char* value;  // 进价差
        const char* lot;    // 数量 of the lot afterwards
        const char* row;    // 操作数量 of the ledger row, nullptr: none
        const char* totals; // 损失总量|损失总额|盘盈总量|盘盈总额
    };
    const Case cases[] = {
        {"12", "2", "6", "12", "2", "0|0|2|6"},
        {"7", "-3", "-9", "7", "-3", "-3|-9|0|0"},
        {"10.3", "0.3", "0.9", "10", nullptr, "0|0|0|0"},
        {"10.5", "0.5", "1.5", "10", nullptr, "0|0|0|0"},
        {"11.5", "1.5", "4.5", "11.5", "1.5", "0|0|1.5|4.5"},
        {"9.4", "-0.6", "-1.8", "9.4", "-0.6", "-1|-1.8|0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        execute(QStringLiteral("DELETE FROM 库存表"));
        execute(QStringLiteral("DELETE FROM 库存明细账"));
        execute(QStringLiteral("DELETE FROM 盘点明细记录表"));
        execute(QStringLiteral("UPDATE 盘点记录表 SET 盘点仓库 = NULL")); // the placeholder again
        addLot(1, "A仓", "P1", 10);
        const LedgerInvariants ledgers(connection());
        post({line(1, "P1", "10", c.counted)});

        EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QString::fromUtf8(c.lot));
        EXPECT_EQ(
            ledger(),
            c.row ? QStringList{QStringLiteral("盘点|1|P1|%1|A仓|PD1|admin|新建盘点单").arg(QString::fromUtf8(c.row))}
                  : QStringList());
        EXPECT_EQ(
            rows(QStringLiteral("SELECT 帐面数, 盘点数, 数量差, 进价, 进价差, 盘点备注 FROM 盘点明细记录表")),
            QStringList{QStringLiteral("10|%1|%2|3|%3|注")
                            .arg(QString::fromUtf8(c.counted), QString::fromUtf8(c.diff), QString::fromUtf8(c.value))});
        EXPECT_EQ(header(), QStringLiteral("2024-03-05|张三|A仓|全盘|全部|良好|") + QString::fromUtf8(c.totals));
        EXPECT_TRUE(ledgers.kept());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号")).last(),
              QStringLiteral("盘点单录入，单号：PD1"));
}

// Counted 8 and then 9 on two lines of the same lot: the lot ends at 9, and its two rows
// record what it moved (-2, then +1), so the ledger still adds up to the stock.
TEST_F(Stocktaking, TheSameLotTwicePostsBothLinesInOrder) {
    addLot(1, "A仓", "P1", 10);
    const LedgerInvariants ledgers(connection());
    post({line(1, "P1", "10", "8"), line(1, "P1", "10", "9")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QStringLiteral("9"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 操作数量 FROM 库存明细账 ORDER BY 编号")),
              (QStringList{QStringLiteral("1|-2"), QStringLiteral("1|1")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量差 FROM 盘点明细记录表 ORDER BY 编号")),
              (QStringList{QStringLiteral("-2"), QStringLiteral("-1")}));
    EXPECT_EQ(header(), QStringLiteral("2024-03-05|张三|A仓|全盘|全部|良好|-3|-9|0|0"));
    EXPECT_TRUE(ledgers.kept());
}

// A lot of another warehouse: its ledger row carries the stocktaking's warehouse, its
// count line the lot's own. A lot deleted meanwhile moves nothing and gets no row.
TEST_F(Stocktaking, AnotherWarehousesLotAndAVanishedLot) {
    addLot(1, "B仓", "P1", 10);
    // The vanished lot's product is still there: its line keeps its code.
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号) VALUES ('P9')"));
    const LedgerInvariants ledgers(connection());
    post({line(1, "P1", "10", "12", "B仓"), line(99, "P9", "5", "4")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 操作数量, 仓库 FROM 库存明细账")),
              QStringList{QStringLiteral("1|2|A仓")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 仓库 FROM 盘点明细记录表 ORDER BY 编号")),
              (QStringList{QStringLiteral("1|B仓"), QStringLiteral("99|A仓")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 库存表")), QStringLiteral("1"));
    EXPECT_TRUE(ledgers.kept());
}

// Only the operator's unfilled placeholder takes the count: a number posted already, or
// another operator's, writes nothing a second time.
TEST_F(Stocktaking, ANumberThatIsNoOpenPlaceholderTakesNothing) {
    addLot(1, "A仓", "P1", 10);
    post({line(1, "P1", "10", "12")});
    const LedgerInvariants ledgers(connection());
    EXPECT_ANY_THROW(post({line(1, "P1", "12", "15")}));
    execute(QStringLiteral("UPDATE 盘点记录表 SET 盘点仓库 = NULL, 操作员 = '张三'"));
    EXPECT_ANY_THROW(post({line(1, "P1", "12", "15")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QStringLiteral("12"));
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 1);
    EXPECT_EQ(count(QStringLiteral("盘点明细记录表")), 1);
    EXPECT_TRUE(ledgers.kept());
}

// A count that is empty or below 0 is refused with its message before anything is written,
// whichever line holds it; a count of 0 posts.
TEST_F(Stocktaking, AnEmptyOrNegativeCountIsRefusedBeforeAnyWrite) {
    addLot(1, "A仓", "P1", 10);
    addLot(2, "A仓", "P2", 4);
    const LedgerInvariants ledgers(connection());
    Line empty = line(2, "P2", "4", "0");
    empty.counted.reset();
    const struct {
        std::vector<Line> lines;
        const char* message;
    } cases[] = {{{line(1, "P1", "10", "12"), line(2, "P2", "4", "-5")}, "盘点数不能小于0。"},
                 {{line(1, "P1", "10", "-0.0001")}, "盘点数不能小于0。"},
                 {{line(1, "P1", "10", "12"), empty}, "数量必须为数字。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            post(c.lines);
            ADD_FAILURE() << "posted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 库存表 ORDER BY ID")), (QStringList{"10", "4"}));
        EXPECT_EQ(ledger(), QStringList());
        EXPECT_EQ(count(QStringLiteral("盘点明细记录表")), 0);
        EXPECT_EQ(header(), QStringLiteral("2024-03-05|||||||||"));
    }
    post({line(1, "P1", "10", "0")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QStringLiteral("0"));
    EXPECT_EQ(ledger(), QStringList{QStringLiteral("盘点|1|P1|-10|A仓|PD1|admin|新建盘点单")});
    EXPECT_TRUE(ledgers.kept());
}

// A failure halfway leaves nothing: not the header, not the lot, not a row.
TEST_F(Stocktaking, AFailedPostingWritesNothing) {
    addLot(1, "A仓", "P1", 10);
    execute(QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON 盘点明细记录表 BEGIN SELECT RAISE(ABORT, 'x'); END"));
    EXPECT_ANY_THROW(post({line(1, "P1", "10", "12")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QStringLiteral("10"));
    EXPECT_EQ(ledger(), QStringList());
    EXPECT_EQ(header(), QStringLiteral("2024-03-05|||||||||"));
}
