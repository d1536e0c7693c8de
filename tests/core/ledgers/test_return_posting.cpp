// The return posting shared by the purchase and the sales return: each side's design names
// tables and columns the schema has, the two designs mirror each other, and for either a
// posted return removed again leaves every lot and account as it stood, with the ledgers'
// rules kept.
#include "core/TForm1.h"
#include "core/ledgers/ReturnPosting.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseReturnPosting.h"
#include "sales/SalesReturnPosting.h"
#include "support/LedgerInvariants.h"
#include "support/ProgramFixture.h"

#include <QSet>

namespace {

// One side of the shared posting: a name for the failure trace and the function that returns its
// design. Holding the function means the design is asked for inside a running test, not while this
// table is set up.
struct Side {
    const char* name;
    const ReturnPosting::Design& (*design)();
};
// The order matters: the last test picks purchase as entry 0 and sales as entry 1.
const Side kSides[] = {{"purchase", PurchaseReturnPosting::design}, {"sales", SalesReturnPosting::design}};

// Fixture for the return tests: a logged-in main window, whose user the postings are written
// under, and a cash account with a known balance.
class ReturnPostingTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("李四"));
        // Gives the account a balance other than 0, so a refund of 30 can move it either way
        // without going below zero.
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100 WHERE 帐号名称 = '现金'"));
    }
    // Returns the column names of a table. SQLite answers table_info for an unknown table with no
    // rows, so a misspelt table name gives an empty set and the column checks that follow fail.
    QSet<QString> columnsOf(const QString& table) {
        QSet<QString> out;
        // cid|name|type|...
        for (const QString& r : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            out.insert(r.section(QLatin1Char('|'), 1, 1));
        return out;
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(ReturnPostingTest, EachDesignNamesColumnsTheSchemaHas) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.name);
        // Names that differ between the sides come from the design. The names written out in the
        // lists below must exist in both sides' tables, so renaming one of them on one side fails
        // here.
        const ReturnPosting::Design& d = s.design();
        const QSet<QString> header = columnsOf(d.header.table);
        for (const QString& c : {d.header.warehouseColumn, d.header.documentColumn, QStringLiteral("操作账户"),
                                 QStringLiteral("摘要"), QStringLiteral("件数"), QStringLiteral("金额"),
                                 QStringLiteral("退款"), QStringLiteral("日期"), QStringLiteral("操作员")})
            EXPECT_TRUE(header.contains(c)) << qPrintable(d.header.table + QStringLiteral(".") + c);
        const QSet<QString> lines = columnsOf(d.lines.table);
        for (const QString& c :
             {d.lines.lotColumn, d.lines.partyColumn, QStringLiteral("商品编号"), QStringLiteral("品名"),
              QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("条码"), QStringLiteral("商品类别"),
              QStringLiteral("助记码"), QStringLiteral("品牌"), QStringLiteral("备注"), QStringLiteral("数量"),
              QStringLiteral("短日期")})
            EXPECT_TRUE(lines.contains(c)) << qPrintable(d.lines.table + QStringLiteral(".") + c);
        const QSet<QString> document = columnsOf(d.document.table);
        EXPECT_TRUE(document.contains(QStringLiteral("件数"))) << qPrintable(d.document.table);
        // An empty name means the side has no such column, so there is nothing to look up. The
        // points table below is optional in the same way.
        if (!d.document.filledColumn.isEmpty()) {
            EXPECT_TRUE(document.contains(d.document.filledColumn)) << qPrintable(d.document.filledColumn);
        }
        EXPECT_TRUE(columnsOf(d.document.linesTable).contains(QStringLiteral("数量")))
            << qPrintable(d.document.linesTable);
        if (!d.points.table.isEmpty()) {
            const QSet<QString> party = columnsOf(d.points.table);
            EXPECT_TRUE(party.contains(d.points.codeColumn) && party.contains(d.points.column));
        }
        // These two are called through the design, so a side that leaves one unset must fail here
        // and not in the middle of a deletion.
        EXPECT_NE(d.deletionRefusal, nullptr);
        EXPECT_NE(d.deleteDocument, nullptr);
        for (const QString& text : {d.texts.word, d.texts.moneyKind, d.texts.stockKind, d.texts.reversalSummary,
                                    d.texts.removalLog, d.placeholderMessage})
            EXPECT_FALSE(text.isEmpty());
    }
}

TEST_F(ReturnPostingTest, TheTwoSidesMirrorEachOther) {
    const ReturnPosting::Design& purchase = PurchaseReturnPosting::design();
    const ReturnPosting::Design& sales = SalesReturnPosting::design();
    // The direction decides whether a return takes goods out of a lot or puts them in: for a
    // quantity of 3 the last test sees 10 become 7 on the purchase side and 13 on the sales side.
    EXPECT_NE(purchase.direction, sales.direction);
    EXPECT_NE(purchase.missingLot, sales.missingLot);
    // Neither side's deletion may take the other side's rows.
    EXPECT_NE(purchase.header.table, sales.header.table);
    EXPECT_NE(purchase.lines.table, sales.lines.table);
    EXPECT_NE(purchase.texts.stockKind, sales.texts.stockKind);
    EXPECT_NE(purchase.texts.moneyKind, sales.texts.moneyKind);
}

// For either side: a refunded return of two lines, one through its own lot and one whose
// lot is gone, posted and removed again.
TEST_F(ReturnPostingTest, RemovingAPostedReturnPutsEveryLotAndAccountBack) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.name);
        const ReturnPosting::Design& d = s.design();
        // Both sides start from the same two lots, whatever the previous round left behind.
        execute(QStringLiteral("DELETE FROM 库存表"));
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 仓库, 数量, 进价, 单价) VALUES "
                               "(1, 'P1', '本仓库', 10, 5, 8), (2, 'P2', '本仓库', 4, 5, 8)"));
        // The header row stands before post is called, holding just number, date and operator.
        execute(
            QStringLiteral("INSERT INTO %1 (单号, 日期, 操作员) VALUES ('T1', '2024-03-05', :p1)").arg(d.header.table),
            {f->LoginName});
        // Snapshots of both lots and of the cash balance, taken before the posting. The removal is
        // measured against them.
        const QString lotsBefore = scalar(QStringLiteral("SELECT group_concat(ID || '=' || 数量) FROM 库存表"));
        const QString cashBefore = scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'"));

        ReturnPosting::Return r;
        r.number = QStringLiteral("T1");
        r.date = QStringLiteral("2024-03-05");
        r.warehouse = r.ledgerWarehouse = QStringLiteral("本仓库");
        r.account = QStringLiteral("现金");
        r.amount = Currency::fromInt(30);
        // The first line names lot 1, which holds P1. The second names lot 9, which does not
        // exist, although lot 2 holds the same product in the same warehouse, so the posting must
        // cope with a missing lot.
        for (auto [lot, code] : {std::pair{1, "P1"}, std::pair{9, "P2"}}) {
            ReturnPosting::Line l;
            l.lot = lot;
            l.goods.code = QString::fromUtf8(code);
            l.quantity = Currency::fromInt(3);
            // Describes the lot to make should the named one be gone: same product, warehouse and
            // quantity as the line.
            l.newLot.goods = l.goods;
            l.newLot.warehouse = r.warehouse;
            l.newLot.quantity = l.quantity;
            r.lines.push_back(l);
        }
        // Made before the step it watches and asked after it. The removal gets one of its own,
        // since its result is judged by the rule for a removed document.
        LedgerInvariants posting(connection());
        db::Query q(&connection());
        ReturnPosting::post(q, d, r, f->LoginName);
        EXPECT_TRUE(posting.kept());
        // Without this check the comparison after the removal would also pass if the refund had
        // never touched the account.
        EXPECT_NE(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), cashBefore);

        LedgerInvariants removal(connection());
        // Removed under a later date than the return's own, as a deletion on the following day
        // would be.
        ASSERT_TRUE(ReturnPosting::remove(q, d, QStringLiteral("T1"), f->LoginName, QStringLiteral("2024-03-06")));
        EXPECT_TRUE(removal.kept(LedgerInvariants::DocumentRemoved));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")), cashBefore);
        // The lots that stood are back where they were; a lot the return made keeps what it got.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID || '=' || 数量) FROM 库存表 WHERE ID <= 2")),
                  lotsBefore);
        // Header, lines and stock ledger rows of T1 must all be gone. In the money ledger rows of
        // the kind 销毁单 may remain, so the count leaves them out.
        EXPECT_EQ(count(d.header.table), 0);
        EXPECT_EQ(count(d.lines.table), 0);
        EXPECT_EQ(count(QStringLiteral("库存明细账"), QStringLiteral("单号 = 'T1'")), 0);
        EXPECT_EQ(count(QStringLiteral("钱流明细账"), QStringLiteral("单号 = 'T1' AND 类别 <> '销毁单'")), 0);
        // The next side posts under the same number T1, so rows left here would be counted against
        // it.
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        execute(QStringLiteral("DELETE FROM 日志表"));
    }
}

// The lot a line names holds another code by the time its return is deleted (as an earlier
// renumbering of the lots alone left it): the sales return takes its goods back out of that
// lot by ID alone, the purchase return gives them back only to a lot holding the product.
TEST_F(ReturnPostingTest, RemovalFindsTheLineLotByIdOnTheSalesSideOnly) {
    // One side with the quantities expected in lot 1 after each of the two steps.
    struct Case {
        const Side& side;
        const char* posted;  // lot 1 after the posting
        const char* removed; // lot 1 after the deletion
    };
    // Purchase: 10 - 3 = 7, and it stays 7, because the lot no longer holds P1 when the goods
    // should come back. Sales: 10 + 3 = 13, then 13 - 3 = 10, because the lot is found by its ID
    // whatever code it holds.
    const Case cases[] = {{kSides[0], "7", "7"}, {kSides[1], "13", "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side.name);
        const ReturnPosting::Design& d = c.side.design();
        execute(QStringLiteral("DELETE FROM 库存表"));
        execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 仓库, 数量, 进价, 单价) VALUES "
                               "(1, 'P1', '本仓库', 10, 5, 8)"));
        execute(
            QStringLiteral("INSERT INTO %1 (单号, 日期, 操作员) VALUES ('T1', '2024-03-05', :p1)").arg(d.header.table),
            {f->LoginName});
        ReturnPosting::Return r;
        r.number = QStringLiteral("T1");
        r.date = QStringLiteral("2024-03-05");
        r.warehouse = r.ledgerWarehouse = QStringLiteral("本仓库");
        r.account = QStringLiteral("现金");
        // No refund, so the case turns on the stock alone and no amount is set.
        r.refund = false;
        ReturnPosting::Line l;
        l.lot = 1;
        l.goods.code = QStringLiteral("P1");
        l.quantity = Currency::fromInt(3);
        r.lines.push_back(l);
        db::Query q(&connection());
        ReturnPosting::post(q, d, r, f->LoginName);
        // Checked before the code is changed. If the posting had not gone through lot 1, the
        // quantity after the removal would say nothing about how the lot is found.
        ASSERT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = 1")), QString::fromUtf8(c.posted));

        // Changes the lot's code with a plain update, after the line was posted under P1, so lot
        // and line now disagree.
        execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = '001' WHERE ID = 1"));
        ASSERT_TRUE(ReturnPosting::remove(q, d, QStringLiteral("T1"), f->LoginName, QStringLiteral("2024-03-06")));
        // Reads the whole table, so it also shows that the removal made no new lot for P1 and left
        // the code 001 alone.
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号, 数量 FROM 库存表")),
                  QStringList{QStringLiteral("1|001|") + QString::fromUtf8(c.removed)});
        EXPECT_EQ(count(QStringLiteral("库存明细账")), 0) << "the deletion writes no ledger row";
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        execute(QStringLiteral("DELETE FROM 日志表"));
    }
}
