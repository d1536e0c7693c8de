// A product's change of code: every column of the schema that names a product by its code
// is carried, changes that pass codes between products land together, and nothing runs
// outside a transaction.
#include "core/TForm1.h"
#include "core/database/KeptCounts.h"
#include "core/ledgers/ProductCodes.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/ProgramFixture.h"

#include <QSet>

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
