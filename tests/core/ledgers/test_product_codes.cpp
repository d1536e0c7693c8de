// A product's change of code: every column of the schema that names a product by its code
// is carried, changes that pass codes between products land together (many of them a range
// of rows at a time, the windows painted between ranges), and nothing runs outside a
// transaction.
#include "core/TForm1.h"
#include "core/database/KeptCounts.h"
#include "core/ledgers/ProductCodes.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/RowRanges.h"
#include "platform/db/Transaction.h"
#include "support/PassWatcher.h"
#include "support/ProgramFixture.h"
#include "support/ProgressRecorder.h"

#include <QSet>
#include <QTest>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class ProductCodesTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("李四"));
    }
    // Each naming column's codes in row order, as "table.column=c1,c2,...".
    QStringList codes() {
        QStringList out;
        for (const ProductCodes::Naming& n : ProductCodes::namings())
            out << n.table + u'.' + n.column + u'=' +
                       scalar(QStringLiteral("SELECT group_concat(v, ',') FROM (SELECT %2 AS v FROM %1 WHERE %2 IS NOT "
                                             "NULL ORDER BY rowid)")
                                  .arg(n.table, n.column));
        return out;
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(ProductCodesTest, EveryColumnNamingAProductByCodeIsCarried) {
    // "table.column" of every column called 商品编号 or 成品编号 outside 商品表 and the sets
    // of lots that triggers keep from 库存表.
    QSet<QString> schema;
    QSet<QString> columns;
    for (const QString& table :
         rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")))
        for (const QString& r : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            const QString column = r.section(u'|', 1, 1);
            columns.insert(table + u'.' + column);
            if (table != QStringLiteral("商品表") && table != KeptCounts::lowStockGroupsTable &&
                (column == QStringLiteral("商品编号") || column == QStringLiteral("成品编号")))
                schema.insert(table + u'.' + column);
        }
    QSet<QString> carried;
    for (const ProductCodes::Naming& n : ProductCodes::namings()) {
        EXPECT_TRUE(columns.contains(n.table + u'.' + n.column)) << qPrintable(n.table + u'.' + n.column);
        carried.insert(n.table + u'.' + n.column);
    }
    EXPECT_EQ(carried, schema);
    EXPECT_EQ(carried.size(), int(ProductCodes::namings().size())) << "a column named twice";
}

TEST_F(ProductCodesTest, CodesPassingBetweenProductsLandTogether) {
    // In every naming column: rows of A, B, C, D and of a (A as the database compares codes).
    for (const ProductCodes::Naming& n : ProductCodes::namings())
        for (const char* code : {"A", "B", "C", "D", "a"})
            execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (:p1)").arg(n.table, n.column),
                    {QString::fromUtf8(code)});
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号) VALUES ('A')"));
    const QStringList before = codes();
    db::Query& q = *f->TEMPADO;
    // A cycle, and D to itself, which is no change.
    const std::vector<ProductCodes::Change> cycle = {{"A", "B"}, {"B", "C"}, {"C", "A"}, {"D", "D"}};
    try {
        ProductCodes::carry(q, cycle);
        ADD_FAILURE() << "ran outside a transaction";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("库存变动只能在事务中进行。"));
    }
    EXPECT_EQ(codes(), before);

    db::Transaction t(&connection());
    ProductCodes::carry(q, cycle);
    t.commit();
    QStringList expected;
    for (const ProductCodes::Naming& n : ProductCodes::namings())
        expected << n.table + u'.' + n.column + QStringLiteral("=B,C,A,D,B");
    EXPECT_EQ(codes(), expected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 商品编号 FROM 商品表")), QStringLiteral("A")) << "商品表 is the caller's";

    // heldCodes: a product or any naming row, compared without regard to ASCII case.
    execute(QStringLiteral("DELETE FROM 商品来源表"));
    execute(QStringLiteral("INSERT INTO 商品来源表 (成品编号) VALUES ('F')"));
    const QSet<QString> held = ProductCodes::heldCodes(q);
    for (const char* code : {"A", "F", "b"})
        EXPECT_TRUE(held.contains(ProductCodes::folded(QString::fromUtf8(code)))) << code;
    EXPECT_FALSE(held.contains(ProductCodes::folded(QStringLiteral("E"))));
}

// Many changes at once (a renumbering) are carried a range at a time, the windows painted
// between ranges with the dialog up and no timer run, and land as the one statement a
// column would leave them: codes passing between products (a cycle) a range of each
// table's rows at a time, new codes that no product gives up a range of the changes at a
// time (by each column's index, where it has one).
TEST_F(ProductCodesTest, ManyChangesAreCarriedInRangesWithTheWindowsPaintedBetween) {
    constexpr int codeCount = 80, rowCount = 240;
    struct Case {
        const char* to;    // the new codes' prefix; "C": each code takes the next one's
        bool rangesOfRows; // a range of the stock ledger's rows at a time
    };
    for (const Case& c : {Case{"C", true}, Case{"N", false}}) {
        SCOPED_TRACE(c.to);
        const auto code = [](const char* prefix, int i) {
            return QString::fromLatin1(prefix) + QString::number(i % codeCount);
        };
        // Each column's rows name the codes in another order than theirs; the stock ledger's
        // rows note the pass they were written after.
        execute(QStringLiteral("DROP TABLE IF EXISTS temp.改写"));
        for (const ProductCodes::Naming& n : ProductCodes::namings())
            execute(QStringLiteral("DELETE FROM %1").arg(n.table));
        for (const ProductCodes::Naming& n : ProductCodes::namings()) {
            execute(
                QStringLiteral("WITH RECURSIVE k(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM k WHERE x < %3) INSERT "
                               "INTO %1 (%2) SELECT 'C' || (x * 7 % %4) FROM k")
                    .arg(n.table, n.column)
                    .arg(rowCount - 1)
                    .arg(codeCount));
        }
        PassWatcher behind(connection());
        behind.show();
        execute(QStringLiteral("CREATE TEMP TABLE 改写 (编号 INTEGER, 轮 INTEGER)"));
        execute(
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS 记下改写 AFTER UPDATE OF 商品编号 ON 库存明细账 BEGIN "
                           "INSERT INTO 改写 VALUES (new.编号, passes()); END"));
        std::vector<ProductCodes::Change> changes;
        for (int i = 0; i < codeCount; ++i)
            changes.push_back({code("C", i), code(c.to, c.rangesOfRows ? i + 1 : i)});
        const int rowsBefore = db::RowRanges::setRows(20);
        {
            ProgressRecorder recorder;
            Progress p(QStringLiteral("全部重新编号"));
            behind.timer.start(0);
            db::Transaction t(&connection());
            ProductCodes::carry(*f->TEMPADO, changes);
            t.commit();
            EXPECT_TRUE(recorder.stepTexts().contains(QStringLiteral("改写 库存明细账")));
        }
        db::RowRanges::setRows(rowsBefore);
        QStringList carried;
        for (int k = 0; k < rowCount; ++k)
            carried << code(c.to, k * 7 % codeCount + (c.rangesOfRows ? 1 : 0));
        QStringList expected;
        for (const ProductCodes::Naming& n : ProductCodes::namings())
            expected << n.table + u'.' + n.column + u'=' + carried.join(u',');
        EXPECT_EQ(codes(), expected);
        // Every row once, after more than one pass.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) || '/' || COUNT(*) FROM 改写")),
                  QStringLiteral("%1/%1").arg(rowCount));
        EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(DISTINCT 轮) FROM 改写")).toInt(), 2);
        if (c.rangesOfRows) {
            // Each range of 20 rows after one pass, the later ranges after later ones.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT (编号 - 1) / 20 AS r FROM 改写 GROUP BY r "
                                            "HAVING MIN(轮) <> MAX(轮))")),
                      QStringLiteral("0"));
            EXPECT_EQ(scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM (SELECT (编号 - 1) / 20 AS r, MIN(轮) AS p FROM 改写 GROUP BY r) AS a "
                          "JOIN (SELECT (编号 - 1) / 20 AS r, MIN(轮) AS p FROM 改写 GROUP BY r) AS b ON b.r > a.r "
                          "AND b.p < a.p")),
                      QStringLiteral("0"));
            EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(DISTINCT 轮) FROM 改写")).toInt(), rowCount / 20 / 3);
        }
        EXPECT_TRUE(behind.blockedAtEveryPaint);
        EXPECT_FALSE(behind.timerRanDuringWork);
        QTRY_COMPARE(behind.fired, 1);
    }
}

// The code a posting writes for a line: the row it names, by ID, as it is then; a gone lot
// leaves the picked code while a product or a lot holds it, a line naming no product the
// picked code while a product holds it; a gone product, or a code that nothing holds,
// refuses.
TEST_F(ProductCodesTest, APostingTakesTheCodeOfTheRowTheLineNames) {
    execute(QStringLiteral("INSERT INTO 商品表 (ID, 商品编号) VALUES (1, 'A')"));
    execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号) VALUES (1, 'A'), (2, 'L')"));
    using Source = ProductCodes::Source;
    struct Case {
        Source source;
        qint64 id;
        const char* picked;
        const char* code; // nullptr: refused
        bool found;
    };
    const Case cases[] = {
        {Source::Lot, 1, "X", "A", true},          // the lot's code, whatever the line was picked with
        {Source::Lot, 9, "A", "A", false},         // the lot gone: the picked code a product holds
        {Source::Lot, 9, "L", "L", false},         // ... or a lot (opening stock before its product)
        {Source::Lot, 9, "Z", nullptr, false},     // nothing holds it
        {Source::Lot, 0, "a", "a", false},         // no lot named; codes compare as the database does
        {Source::Product, 1, "X", "A", true},      // the product's code
        {Source::Product, 9, "A", nullptr, false}, // the product gone: whoever holds its code is another
        {Source::Product, 0, "A", "A", false},     // no product named: the picked code a product holds
        {Source::Product, 0, "L", nullptr, false}, // a lot's code alone names no product to buy
        {Source::Product, 0, "Z", nullptr, false},
    };
    db::Query& q = *f->TEMPADO;
    try {
        ProductCodes::current(q, Source::Lot, 1, QStringLiteral("A"));
        ADD_FAILURE() << "ran outside a transaction";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("库存变动只能在事务中进行。"));
    }
    db::Transaction t(&connection());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source == Source::Lot ? "lot " : "product ") + std::to_string(c.id) + " " +
                     c.picked);
        const QString picked = QString::fromUtf8(c.picked);
        try {
            const ProductCodes::Current now = ProductCodes::current(q, c.source, c.id, picked);
            ASSERT_TRUE(c.code) << "not refused: " << now.code.toStdString();
            EXPECT_EQ(now.code, QString::fromUtf8(c.code));
            EXPECT_EQ(now.found, c.found);
        } catch (const db::Error& e) {
            EXPECT_FALSE(c.code) << e.message().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("商品编号“") + picked +
                                       QStringLiteral("”的商品已不存在（已被删除或改了编号），本单没有写入。"));
        }
    }
}
