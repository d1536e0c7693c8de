// A cursor reading on demand against the same statement read whole: the rows, their
// order, the count and the sums agree; keys follow in the background and before any
// write; a title order re-runs the statement on a result field; the grid over such a
// cursor grows as rows are read and sorts by re-running it.
#include "platform/Currency.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridModel.h"
#include "support/PromptFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::Connection;
using db::Query;

namespace {

constexpr int kRows = 23;
constexpr int kPage = 4;

class OnDemandTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        conn.open(dir.filePath(QStringLiteral("t.mdb")), QStringLiteral("k"), true);
        conn.exec(QStringLiteral("CREATE TABLE 单据 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT COLLATE NOCASE, "
                                 "金额 REAL, 仓库 TEXT COLLATE NOCASE)"));
        // Amounts with ties, a text amount and an empty one; every third row unfilled.
        for (int i = 0; i < kRows; ++i) {
            const QVariant amount = i == 5   ? QVariant(QStringLiteral("2.5"))
                                    : i == 9 ? QVariant()
                                             : QVariant((i % 7) * 1.25);
            Query q(&conn);
            q.ExecSQL(QStringLiteral("INSERT INTO 单据 (单号, 金额, 仓库) VALUES (:n, :a, :w)"),
                      {{"n", QStringLiteral("D%1").arg(kRows - i, 3, 10, QChar(u'0'))},
                       {"a", amount},
                       {"w", i % 3 ? QVariant(QStringLiteral("主仓")) : QVariant()}});
        }
    }
    void TearDown() override {
        conn.close();
        PromptFixture::TearDown();
    }
    // Opens sql on q, reading on demand by 编号 with pages of kPage rows when paged.
    void open(Query& q, const QString& sql, bool paged) {
        q.setConnection(&conn);
        if (paged) {
            q.setOnDemand(QStringLiteral("编号"), kPage);
            q.setSumFields({QStringLiteral("金额")});
        }
        q.setSql(sql);
        q.Open();
    }
    // Every row's 单号 by stepping First .. Eof.
    static QStringList stepped(Query& q) {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.asString(QStringLiteral("单号"));
        return out;
    }
    static QStringList cells(Query& q) {
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r)
            for (int c = 0; c < q.fieldNames().size(); ++c)
                out << q.value(r, c).toString();
        return out;
    }
    QTemporaryDir dir;
    Connection conn;
};

const QString kListed = QStringLiteral("SELECT * FROM 单据 WHERE 仓库 IS NOT NULL ORDER BY 单号");

} // namespace

TEST_F(OnDemandTest, StepsReadsAndCountsAsTheWholeResult) {
    Query whole, paged;
    open(whole, kListed, false);
    open(paged, kListed, true);
    ASSERT_TRUE(paged.isPaged());
    EXPECT_FALSE(whole.isPaged());
    // One page and the key after it are known; the rest is not read yet.
    EXPECT_EQ(paged.knownRowCount(), kPage + 1);
    EXPECT_FALSE(paged.isCounted());
    EXPECT_FALSE(paged.Eof());
    EXPECT_EQ(paged.asString(QStringLiteral("单号")), whole.asString(QStringLiteral("单号")));

    EXPECT_EQ(stepped(paged), stepped(whole));
    EXPECT_EQ(paged.RecordCount(), 15);
    EXPECT_TRUE(paged.isCounted());
    EXPECT_EQ(cells(paged), cells(whole));

    // Past the end the last row stays current; Prior and a place beyond the rows as a whole read has them.
    for (Query* q : {&whole, &paged}) {
        q->Last();
        q->Next();
        EXPECT_TRUE(q->Eof());
        q->Prior();
        EXPECT_EQ(q->RecNo(), 13);
        q->setRecNo(1000);
        EXPECT_EQ(q->RecNo(), 14);
    }
    EXPECT_EQ(paged.findKey(whole.value(QStringLiteral("编号"))), 14);
    EXPECT_EQ(paged.findKey(qint64(999)), -1);

    // Fresh: a step far ahead reads the keys as far as it needs.
    Query ahead;
    open(ahead, kListed, true);
    ahead.setRecNo(9);
    EXPECT_EQ(ahead.RecNo(), 9);
    EXPECT_FALSE(ahead.isCounted());
    whole.setRecNo(9);
    EXPECT_EQ(ahead.asString(QStringLiteral("单号")), whole.asString(QStringLiteral("单号")));
}

TEST_F(OnDemandTest, SumsEqualTheWholeResultAndFollowCellsChangedInMemory) {
    Query whole, paged;
    open(whole, kListed, false);
    open(paged, kListed, true);
    EXPECT_FALSE(paged.sumsKnown());
    const std::optional<Currency> total = whole.sum(QStringLiteral("金额"));
    ASSERT_TRUE(total.has_value());
    EXPECT_EQ(paged.sum(QStringLiteral("金额")), total);
    EXPECT_TRUE(paged.sumsKnown());
    EXPECT_EQ(paged.sum(QStringLiteral("仓库")), Currency()) << "texts that are not numbers count nothing";

    // A changed cell counts with its new value, on any page.
    paged.setCachedValue(12, QStringLiteral("金额"), 100.0);
    whole.setCachedValue(12, QStringLiteral("金额"), 100.0);
    EXPECT_EQ(paged.value(12, paged.fieldIndex(QStringLiteral("金额"))).toDouble(), 100.0);
    EXPECT_EQ(paged.sum(QStringLiteral("金额")), whole.sum(QStringLiteral("金额")));

    // A sum beyond the range is reported as such, not as a wrong number.
    Query big(&conn);
    big.ExecSQL(QStringLiteral("UPDATE 单据 SET 金额 = 900000000000000 WHERE 编号 <= 2"), {});
    Query over;
    open(over, QStringLiteral("SELECT * FROM 单据"), true);
    EXPECT_EQ(over.sum(QStringLiteral("金额")), std::nullopt);
}

TEST_F(OnDemandTest, KeysFollowInTheBackgroundAndBeforeAnyWrite) {
    Query paged;
    open(paged, kListed, true);
    QSignalSpy added(&paged, &Query::rowsAdded);
    QSignalSpy counted(&paged, &Query::counted);
    QElapsedTimer t;
    t.start();
    while (counted.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(counted.size(), 1);
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(added.first().at(0).toInt(), kPage + 1);
    EXPECT_EQ(added.last().at(1).toInt(), 14);
    EXPECT_EQ(paged.knownRowCount(), 15);

    // A write on the connection lets a pending read finish first: the count is the rows
    // the statement had when it was opened, and the write goes through.
    Query pending;
    open(pending, kListed, true);
    ASSERT_FALSE(pending.isCounted());
    Query w(&conn);
    EXPECT_EQ(w.ExecSQL(QStringLiteral("INSERT INTO 单据 (单号, 仓库) VALUES ('D000', '主仓')"), {}), 1);
    EXPECT_TRUE(pending.isCounted());
    EXPECT_EQ(pending.RecordCount(), 15);
    Query again;
    open(again, kListed, true);
    {
        db::Transaction tx(&conn);
        EXPECT_TRUE(again.isCounted());
        tx.commit();
    }
    EXPECT_EQ(again.RecordCount(), 16);
}

TEST_F(OnDemandTest, OrderRunsTheStatementAgainByAResultFieldOnly) {
    Query whole, paged;
    open(whole, QStringLiteral("SELECT * FROM 单据 WHERE 仓库 IS NOT NULL ORDER BY 金额 DESC, 编号"), false);
    open(paged, kListed, true);
    paged.Close();
    paged.setOrder(QStringLiteral("金额"), true);
    paged.Open();
    EXPECT_EQ(stepped(paged), stepped(whole)) << "ties in the order of the row key";
    EXPECT_EQ(paged.sql(), kListed) << "the statement itself stays";

    // A name that is no field of the result orders nothing and never reaches the text.
    paged.Close();
    paged.setOrder(QStringLiteral("单号\" DESC; DROP TABLE 单据; --"));
    paged.Open();
    Query plain;
    open(plain, kListed, false);
    EXPECT_EQ(stepped(paged), stepped(plain));
    EXPECT_TRUE(conn.hasTable(QStringLiteral("单据")));

    // A cursor read whole takes the order too.
    plain.Close();
    plain.setOrder(QStringLiteral("单号"), true);
    plain.Open();
    QStringList descending = stepped(whole);
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(stepped(plain), descending);
    EXPECT_EQ(plain.orderField(), QStringLiteral("单号"));

    // The order holds for the result it was set for: the next Open, of the same statement
    // or another, runs in the statement's own order.
    Query own;
    open(own, kListed, false);
    for (Query* q : {&paged, &plain}) {
        q->Close();
        q->setOrder(QStringLiteral("金额"), true);
        q->Open();
        ASSERT_NE(stepped(*q), stepped(own));
        q->Close();
        q->Open();
        EXPECT_EQ(stepped(*q), stepped(own));
        EXPECT_TRUE(q->orderField().isEmpty());
    }
}

TEST_F(OnDemandTest, ReadWholeWithoutARowKeyOrInsideATransaction) {
    struct Case {
        const char* sql;
        const char* what;
    };
    const Case cases[] = {
        {"SELECT 仓库, COUNT(*) AS 编号 FROM 单据 GROUP BY 仓库", "a count is no row key"},
        {"SELECT 单号 AS 编号, 金额 FROM 单据", "a text column is no row key"},
        {"SELECT 金额 FROM 单据", "no key field"},
    };
    for (const Case& c : cases) {
        Query q;
        open(q, QString::fromUtf8(c.sql), true);
        EXPECT_FALSE(q.isPaged()) << c.what;
        EXPECT_TRUE(q.isCounted()) << c.what;
    }
    db::Transaction tx(&conn);
    Query q;
    open(q, kListed, true);
    EXPECT_FALSE(q.isPaged());
    EXPECT_EQ(q.RecordCount(), 15);
}

TEST_F(OnDemandTest, ClosingTheConnectionEndsAPendingRead) {
    Query q;
    open(q, kListed, true);
    ASSERT_FALSE(q.isCounted());
    QSignalSpy changed(&q, &Query::changed);
    conn.close();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(q.Eof());
}

TEST_F(OnDemandTest, GridShowsKnownRowsGrowsAndSortsByRunningTheStatement) {
    Query q;
    q.setConnection(&conn);
    q.setOnDemand(QStringLiteral("编号"), kPage);
    DBGridEh grid;
    grid.setQuery(&q);
    GridColumn number = GridColumn::make(QStringLiteral("单号"), 80);
    number.footer = GridColumn::Footer::Text;
    number.footerText = QStringLiteral("合计：");
    GridColumn amount = GridColumn::make(QStringLiteral("金额"), 80);
    amount.footer = GridColumn::Footer::Sum;
    grid.setColumns({number, amount});
    q.setSql(kListed);
    q.Open();
    EXPECT_EQ(grid.rowCount(), kPage + 1);
    EXPECT_EQ(grid.model()->footerText(1), QString()) << "the sum follows when every row is read";

    Query whole;
    open(whole, kListed, false);
    const QString total = whole.sum(QStringLiteral("金额"))->toString();
    EXPECT_EQ(grid.footerValue(1), total);
    EXPECT_EQ(grid.rowCount(), 15);
    EXPECT_EQ(grid.model()->footerText(1), total);

    // A title click runs the statement in that order and stays on the record.
    q.setRecNo(3);
    const QString current = q.asString(QStringLiteral("单号"));
    grid.titleClick(1);
    EXPECT_EQ(grid.sortColumn(), 1);
    EXPECT_EQ(q.orderField(), QStringLiteral("金额"));
    EXPECT_EQ(q.asString(QStringLiteral("单号")), current);
    EXPECT_EQ(grid.sourceRow(grid.currentRow()), q.RecNo());
    grid.loadAllRows();
    for (int r = 0; r < grid.rowCount(); ++r) {
        EXPECT_EQ(grid.sourceRow(r), r) << "the rows stand in the query's order";
        if (r > 0) {
            EXPECT_LE(q.value(r - 1, 2).toDouble(), q.value(r, 2).toDouble()) << r;
        }
    }
    grid.titleClick(1);
    EXPECT_TRUE(q.orderDescending());
    grid.clearSort();
    EXPECT_TRUE(q.orderField().isEmpty());
    EXPECT_EQ(stepped(q), stepped(whole));
}

TEST_F(OnDemandTest, StartingWidthsTakeInOnlyTheRowsAlreadyRead) {
    // The first page (D001, D003, D004, D006) holds a middling name, the later rows a long one.
    const QString middling = QStringLiteral("第一仓库北区");
    const QString longName = QStringLiteral("第二仓库南区三号库房东侧货架");
    Query set(&conn);
    set.ExecSQL(QStringLiteral("UPDATE 单据 SET 仓库 = CASE WHEN 单号 < 'D007' THEN :a ELSE :b END "
                               "WHERE 仓库 IS NOT NULL"),
                {{"a", middling}, {"b", longName}});
    Query q;
    q.setConnection(&conn);
    q.setOnDemand(QStringLiteral("编号"), kPage);
    DBGridEh grid;
    grid.setQuery(&q);
    grid.setColumns({GridColumn::make(QStringLiteral("单号"), 20), GridColumn::make(QStringLiteral("仓库"), 20)});
    q.setSql(kListed);
    q.Open();
    q.countAll(); // every key, as the background reading gives them
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.rowCount(), 15);
    const QFontMetrics fm = grid.view()->fontMetrics();
    EXPECT_GE(grid.shownWidth(1), fm.horizontalAdvance(middling));
    EXPECT_LT(grid.shownWidth(1), fm.horizontalAdvance(longName)) << "rows not yet read do not count";
    EXPECT_FALSE(q.isRowRead(kPage)) << "measuring reads no further page";
    EXPECT_TRUE(q.isRowRead(0));
}

// Reading on demand in order, for grouped results without a row key: a table of 300 rows
// in pages of two, so that most pages are let go and read again by running the statement.
class InOrderTest : public OnDemandTest {
protected:
    void SetUp() override {
        OnDemandTest::SetUp();
        Query q(&conn);
        q.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                 "INSERT INTO 单据 (单号, 金额, 仓库) SELECT printf('G%03d', i % 150), i * 0.25, "
                                 "CASE WHEN i % 7 THEN '主仓' END FROM n"),
                  {});
    }
    void openInOrder(Query& q, const QString& sql) {
        q.setConnection(&conn);
        q.setOnDemandInOrder(2);
        q.setSql(sql);
        q.Open();
    }
    // Every cell of rows, read in the order given.
    static QStringList rowsAt(Query& q, const std::vector<int>& rows) {
        QStringList out;
        for (const int r : rows) {
            QStringList cells;
            for (int c = 0; c < q.fieldNames().size(); ++c)
                cells << q.value(r, c).toString();
            out << cells.join(u'|');
        }
        return out;
    }
};

const QString kGrouped = QStringLiteral(
    "SELECT 单号, 仓库, SUM(金额) AS 金额, COUNT(*) AS 件数 FROM 单据 GROUP BY 单号, 仓库 ORDER BY 单号, 仓库");

TEST_F(InOrderTest, RowsCountsAndSumsAsTheWholeResultInAnyOrderOfReading) {
    Query whole, inOrder;
    open(whole, kGrouped, false);
    openInOrder(inOrder, kGrouped);
    ASSERT_TRUE(inOrder.isPaged());
    EXPECT_EQ(inOrder.knownRowCount(), 3) << "the first page and one row more";
    EXPECT_FALSE(inOrder.isCounted());
    inOrder.setSumFields({QStringLiteral("金额")}); // as a grid does after the open

    const int n = whole.RecordCount();
    ASSERT_GT(n, 200);
    // Forward, then from the end back, then jumping about: pages let go are read again.
    std::vector<int> order;
    for (int r = 0; r < n; ++r)
        order.push_back(r);
    for (int r = n - 1; r >= 0; --r)
        order.push_back(r);
    for (const int r : {7, n - 1, 0, n / 2, 3, n - 2, 150, 1})
        order.push_back(r);
    EXPECT_EQ(rowsAt(inOrder, order), rowsAt(whole, order));
    EXPECT_EQ(inOrder.RecordCount(), n);
    EXPECT_TRUE(inOrder.isCounted());
    EXPECT_EQ(inOrder.sum(QStringLiteral("金额")), whole.sum(QStringLiteral("金额")));
    EXPECT_EQ(inOrder.sum(QStringLiteral("件数")), whole.sum(QStringLiteral("件数"))) << "a field not asked for";
    EXPECT_EQ(stepped(inOrder), stepped(whole));

    // Fresh: "末条" first, then the first row again.
    Query last;
    openInOrder(last, kGrouped);
    last.Last();
    whole.Last();
    EXPECT_EQ(last.RecNo(), n - 1);
    EXPECT_EQ(last.asString(QStringLiteral("单号")), whole.asString(QStringLiteral("单号")));
    EXPECT_EQ(rowsAt(last, {0, 1, n - 1}), rowsAt(whole, {0, 1, n - 1}));

    // A title order runs the statement under it.
    Query sorted, sortedWhole;
    open(sortedWhole, QStringLiteral("SELECT * FROM (") + kGrouped + QStringLiteral(") ORDER BY 金额 DESC"), false);
    sorted.setOrder(QStringLiteral("金额"), true);
    openInOrder(sorted, kGrouped);
    EXPECT_EQ(rowsAt(sorted, {0, 1, 2, n - 1}), rowsAt(sortedWhole, {0, 1, 2, n - 1}));
}

TEST_F(InOrderTest, TheRestFollowsInTheBackgroundAndEveryRowIsReadBeforeAWrite) {
    Query whole;
    open(whole, kGrouped, false);
    const int n = whole.RecordCount();
    Query q;
    openInOrder(q, kGrouped);
    q.setSumFields({QStringLiteral("金额")});
    QSignalSpy added(&q, &Query::rowsAdded);
    QSignalSpy counted(&q, &Query::counted);
    QElapsedTimer t;
    t.start();
    while (counted.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(added.last().at(1).toInt(), n - 1);
    EXPECT_TRUE(q.sumsKnown());
    EXPECT_EQ(q.sum(QStringLiteral("金额")), whole.sum(QStringLiteral("金额")));

    // Opened, then a write: the pass is read to its end first, and the write goes through.
    Query pending;
    openInOrder(pending, kGrouped);
    ASSERT_FALSE(pending.isCounted());
    Query w(&conn);
    EXPECT_EQ(w.ExecSQL(QStringLiteral("INSERT INTO 单据 (单号, 金额, 仓库) VALUES ('A000', 1, '主仓')"), {}), 1);
    EXPECT_TRUE(pending.isCounted());
    EXPECT_EQ(pending.RecordCount(), n) << "the rows the statement had when it was opened";
    EXPECT_EQ(rowsAt(pending, {0}), rowsAt(whole, {0})) << "the first page is kept";

    // Inside a transaction, or a statement that is not a select: read whole.
    db::Transaction tx(&conn);
    Query inside;
    openInOrder(inside, kGrouped);
    EXPECT_FALSE(inside.isPaged());
    EXPECT_EQ(inside.RecordCount(), n + 1);
}

TEST_F(InOrderTest, AGridOverItShowsTheRowsAndTheirSum) {
    Query whole, q;
    open(whole, kGrouped, false);
    q.setConnection(&conn);
    q.setOnDemandInOrder(2);
    DBGridEh grid;
    grid.setQuery(&q);
    GridColumn amount = GridColumn::make(QStringLiteral("金额"), 80);
    amount.footer = GridColumn::Footer::Sum;
    grid.setColumns({GridColumn::make(QStringLiteral("单号"), 80), amount});
    q.setSql(kGrouped);
    q.Open();
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_TRUE(q.isRowRead(1)) << "the first page is kept";
    EXPECT_FALSE(q.isRowRead(2)) << "the row after it is still in the pass's page";
    grid.loadAllRows();
    EXPECT_EQ(grid.rowCount(), whole.RecordCount());
    EXPECT_EQ(grid.cellText(grid.rowCount() - 1, 0), whole.value(whole.RecordCount() - 1, 0).toString());
    EXPECT_EQ(grid.model()->footerText(1), whole.sum(QStringLiteral("金额"))->toString());
}
