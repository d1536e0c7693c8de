// The figures the file keeps by triggers (document rows, the low-stock count, the pinyin
// codes with their oldest lots) against a full count, after every kind of write by this
// program and by another, and in a database that keeps none until they are installed.
#include "core/LocalSettings.h"
#include "core/database/KeptCounts.h"
#include "core/frames/CodeLookup.h"
#include "core/ledgers/DocumentNumbers.h"
#include "core/ledgers/StockReminders.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/KeptCountsCheck.h"
#include "support/ProgramFixture.h"

#include <functional>

namespace {

// Checks the figures that database triggers maintain against the rows they summarise, using a
// small stock of eight lots and three sales. The helpers insert that data through the fixture's
// connection, and differences() turns each mismatch between kept and counted figures into text, so
// an empty result means they agree. One test applies a chain of writes and compares after each;
// the other strips the tables and triggers, reads the same figures from the rows, then installs
// them again. Both tests refer to lots by ID, so the stock has to go into an empty 库存表 in its
// fixed order.
class KeptCountsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
    }
    void lot(const QVariant& warehouse, const QVariant& code, const QVariant& pinyin, const QVariant& qty,
             const QVariant& price, const QVariant& minimum, const QVariant& time) {
        // :p2 fills both the code and the name, so code 'A' gives the name '品A', and a NULL code
        // gives a NULL name because || with NULL yields NULL.
        execute(
            QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 品名, 规格, 助记码, 数量, 单价, 库存下限, 入库时间) "
                           "VALUES (:p1, :p2, '品' || :p2, '标准', :p3, :p4, :p5, :p6, :p7)"),
            {warehouse, code, pinyin, qty, price, minimum, time});
    }
    void sale(const QString& number, const QVariant& warehouse) {
        execute(
            QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库) VALUES (:p1, '2024-05-06', '李四', :p2)"),
            {number, warehouse});
    }
    // A shop's lots: codes in two cases, NULL quantities, limits and codes, times that do
    // not follow the IDs, two warehouses.
    void stock() {
        // Insertion order gives the lots IDs 1 to 8, which the updates and the lookup below rely
        // on; add new lots at the end.
        lot(QStringLiteral("本仓库"), QStringLiteral("A"), QStringLiteral("SPA"), 3, 5, 10,
            QStringLiteral("2024-03-02"));
        lot(QStringLiteral("本仓库"), QStringLiteral("a"), QStringLiteral("spa"), 4, 5, 10,
            QStringLiteral("2024-03-01"));
        // The same code and pinyin in the other warehouse: it adds to A's total of 3 + 4 + 0.1 =
        // 7.1, but has its own row among the pinyin codes, which are kept per warehouse.
        lot(QStringLiteral("二仓"), QStringLiteral("A"), QStringLiteral("SPA"), 0.1, 5, 10, QVariant());
        lot(QStringLiteral("本仓库"), QStringLiteral("B"), QStringLiteral("SPB"), 0.1, 1, 0.3,
            QStringLiteral("2024-01-01"));
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, just above the limit of 0.3, so B
        // is not low. This lot is also older than the one before it despite its higher ID.
        lot(QStringLiteral("本仓库"), QStringLiteral("B"), QStringLiteral("SPB"), 0.2, 1, 0.3,
            QStringLiteral("2023-01-01"));
        // A NULL quantity here, and a NULL limit in the next lot: neither is counted as low stock,
        // which is why the tests expect 2 and not more.
        lot(QStringLiteral("本仓库"), QStringLiteral("C"), QVariant(), QVariant(), 2, 5, QStringLiteral("2024-02-01"));
        lot(QVariant(), QStringLiteral("D"), QStringLiteral("SPD"), 1, 2, QVariant(), QStringLiteral("2024-02-02"));
        lot(QStringLiteral("本仓库"), QVariant(), QStringLiteral("SPX"), 1, QVariant(), 2,
            QStringLiteral("2024-02-03"));
        for (int i = 1; i <= 3; ++i)
            sale(QStringLiteral("00000%1").arg(i), QStringLiteral("本仓库"));
    }
    // Joined into one string so that a failed comparison prints every mismatch, one to a line.
    QString differences() { return KeptCountsCheck::differences(connection()).join(u'\n'); }
};

} // namespace

TEST_F(KeptCountsTest, KeptFiguresAreAFullCountAfterEveryKindOfWrite) {
    db::Connection& c = connection();
    ASSERT_TRUE(KeptCounts::kept(c, KeptCounts::Figure::LowStock));
    ASSERT_TRUE(KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes));
    db::Query q(&c);
    // Zero here is a kept count of an empty table; a count that is not kept comes back as nullopt,
    // as the next test shows.
    ASSERT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), 0);
    stock();
    // A in both warehouses with 7.1 of 10, and the lot without a code or name; B meets 0.3.
    EXPECT_EQ(KeptCounts::lowStockCount(q), 2);
    EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), 3);
    EXPECT_EQ(differences(), QString());

    // The changes are cumulative: each works on what the earlier ones left, so moving or removing
    // one alters what the later ones exercise.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a quantity sold",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 - 0.1 WHERE 商品编号 = 'B'")); }},
        {"a quantity set to NULL and back",
         [&] {
             // Lot C already holds NULL from stock(), so this rewrites NULL with NULL and the next
             // statement goes from NULL to 1. The comparison runs once, after both.
             execute(QStringLiteral("UPDATE 库存表 SET 数量 = NULL WHERE 商品编号 = 'C'"));
             execute(QStringLiteral("UPDATE 库存表 SET 数量 = 1 WHERE 商品编号 = 'C'"));
         }},
        {"a lot moved to another price", [&] { execute(QStringLiteral("UPDATE 库存表 SET 单价 = 6 WHERE ID = 1")); }},
        {"a code's case changed", [&] { execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = 'b' WHERE ID = 5")); }},
        {"a limit raised", [&] { execute(QStringLiteral("UPDATE 库存表 SET 库存下限 = 100 WHERE 商品编号 = 'D'")); }},
        {"a pinyin code changed", [&] { execute(QStringLiteral("UPDATE 库存表 SET 助记码 = 'SPB' WHERE ID = 2")); }},
        {"a lot moved to the other warehouse",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 仓库 = '二仓' WHERE ID = 4")); }},
        {"a lot's time made the oldest",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2020-01-01' WHERE ID = 1")); }},
        {"the oldest lot's time made the newest",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2030-01-01' WHERE ID = 1")); }},
        {"a pinyin code and warehouse set to NULL",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 助记码 = NULL, 仓库 = NULL WHERE ID = 5")); }},
        {"the oldest lot of a code deleted",
         [&] {
             // By now lot 2 is the only 'SPB' lot left in 本仓库, since lot 4 went to 二仓 and lot 5
             // lost its code. Deleting it therefore empties that warehouse and code pair
             // altogether.
             execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = (SELECT ID FROM 库存表 WHERE 仓库 = '本仓库' AND "
                                    "助记码 = 'SPB' ORDER BY 入库时间, ID LIMIT 1)"));
         }},
        {"lots copied at once",
         [&] {
             // One statement adds seven rows, and SQLite fires triggers once per row, so the
             // figures have to follow each copy. ID is left out of the columns so that the copies
             // get new ones.
             execute(QStringLiteral(
                 "INSERT INTO 库存表 (仓库, 商品编号, 品名, 规格, 助记码, 数量, 单价, 库存下限, 入库时间) "
                 "SELECT 仓库, 商品编号, 品名, 规格, 助记码, 数量, 单价, 库存下限, 入库时间 FROM 库存表"));
         }},
        {"a change rolled back",
         [&] {
             // No commit is made on t, so the deletes are undone with it, and the loop's
             // comparison then sees the restored rows. Trigger writes belong to the same
             // transaction and must be undone along with them.
             db::Transaction t(&c);
             execute(QStringLiteral("DELETE FROM 库存表 WHERE 商品编号 = 'A'"));
             execute(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 = '000001'"));
             EXPECT_EQ(differences(), QString()) << "inside the transaction";
         }},
        {"a number reserved, and released",
         [&] {
             db::Query tempado(&c);
             const DanhaoRequest r = DanhaoRequest::forTable(*findDocumentTable(u"销售记录表"), QStringLiteral("张三"),
                                                             QDate(2024, 5, 6), false, QStringLiteral("6"));
             // stock() used 000001 to 000003, so the next number is 000004. Reserving it writes a
             // document row, which the kept count must include until the release below.
             EXPECT_EQ(Makenewdanhao(tempado, r), QStringLiteral("000004"));
             EXPECT_EQ(differences(), QString()) << "reserved";
             ClearEmptyDan(tempado, r);
         }},
        {"another program's writes",
         [&] {
             // A second connection to the same file: triggers are stored in the database, so they
             // also fire for writes that do not go through this program's connection.
             db::Connection other;
             other.open(c.path(), LocalSettings::load().databasePassword());
             db::Query w(&other);
             w.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = 100, 助记码 = 'SPZ' WHERE 商品编号 = 'A'"), {});
             w.ExecSQL(
                 QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 助记码, 数量, 单价, 库存下限, 入库时间) VALUES "
                                "('本仓库', 'E', 'SPE', 1, 1, 5, '2019-01-01')"),
                 {});
             w.ExecSQL(
                 QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES ('000009', '2024-05-06', '王五')"),
                 {});
         }},
        {"documents deleted", [&] { execute(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 <> '000009'")); }},
        {"every lot deleted", [&] { execute(QStringLiteral("DELETE FROM 库存表")); }},
    };
    for (const auto& [what, apply] : changes) {
        apply();
        EXPECT_EQ(differences(), QString()) << what;
    }
    EXPECT_EQ(KeptCounts::lowStockCount(q), 0);
    EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), 1);
    // A group's row has to go with its last lot, not stay behind with a zero quantity.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 库存提醒组")), QStringLiteral("0"));
}

// A database of an earlier version keeps nothing: the readers count from the rows, and the
// upgrade's install counts every figure afresh; installing again changes nothing.
TEST_F(KeptCountsTest, AnOlderDatabaseCountsFromItsRowsUntilInstalled) {
    db::Connection& c = connection();
    stock();
    // The data was written while the triggers still worked; the tables go first, and the trigger
    // list is read afterwards, so triggers dropped along with a table are not named again.
    for (const char* t : {"统计数", "库存提醒组", "助记码批次"})
        execute(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(t)));
    for (const QString& name :
         rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name")))
        c.exec(QStringLiteral("DROP TRIGGER ") + db::quoteName(name));
    db::Query q(&c);
    EXPECT_FALSE(KeptCounts::kept(c, KeptCounts::Figure::LowStock));
    EXPECT_FALSE(KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes));
    EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), std::nullopt);
    EXPECT_EQ(KeptCounts::lowStockCount(q), std::nullopt);

    // What the windows read then: the counted figures.
    StockReminders::LowStockTally tally;
    EXPECT_EQ(tally.count(q), 2);
    db::Query tempado(&c);
    const DanhaoRequest r = DanhaoRequest::forTable(*findDocumentTable(u"销售记录表"), QStringLiteral("张三"),
                                                    QDate(2024, 5, 6), false, QStringLiteral("6"));
    // Not released in this test, so its row remains and the document count after the install is 4:
    // three sales and this one.
    EXPECT_EQ(Makenewdanhao(tempado, r), QStringLiteral("000004"));
    // Builds a new query on each call, so the same search can be compared before and after the
    // install.
    const auto lookup = [&] {
        db::Query l(&c);
        CodeLookup{QStringLiteral("助记码"), QStringLiteral("pa"), QStringLiteral("本仓库"), false, true}.prepare(l);
        l.Open();
        QStringList ids;
        for (l.First(); !l.Eof(); l.Next())
            ids << l.asString(QStringLiteral("ID"));
        return ids;
    };
    // 'pa' matches 'SPA' and 'spa' in 本仓库. Lot 2 of 2024-03-01 comes before lot 1 of 2024-03-02,
    // so the order follows the time and not the ID; lot 3 lies in 二仓.
    EXPECT_EQ(lookup(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));

    KeptCounts::install(c);
    EXPECT_TRUE(KeptCounts::kept(c, KeptCounts::Figure::LowStock));
    EXPECT_TRUE(KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes));
    EXPECT_EQ(KeptCounts::lowStockCount(q), 2);
    EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), 4);
    EXPECT_EQ(differences(), QString());
    EXPECT_EQ(lookup(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    const QStringList codes =
        rows(QStringLiteral("SELECT 仓库, 助记码, 批次, 最早ID FROM 助记码批次 ORDER BY 仓库, 助记码"));

    KeptCounts::install(c);
    EXPECT_EQ(differences(), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库, 助记码, 批次, 最早ID FROM 助记码批次 ORDER BY 仓库, 助记码")), codes);

    // A table rebuilt without its triggers keeps nothing until installed again.
    std::vector<db::Connection::CopyColumn> copy;
    QStringList defs;
    // Only name, type and primary key are carried over, and each column is copied from itself, so
    // the rows keep their IDs while the triggers are lost.
    for (const db::ColumnInfo& col : c.columns(QStringLiteral("库存表"))) {
        defs << db::quoteName(col.name) + u' ' + col.type +
                    (col.primaryKey ? QStringLiteral(" PRIMARY KEY") : QString());
        copy.push_back({col.name, db::quoteName(col.name)});
    }
    c.rebuildTable(QStringLiteral("库存表"), defs, copy);
    EXPECT_FALSE(KeptCounts::kept(c, KeptCounts::Figure::LowStock));
    EXPECT_FALSE(KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes));
    // Without triggers this leaves the stored figures as they were, while every lot now exceeds
    // its limit.
    execute(QStringLiteral("UPDATE 库存表 SET 数量 = 100"));
    // The same tally object returned 2 earlier; 0 shows that it counts the rows again and uses
    // neither its earlier answer nor the outdated stored figure.
    EXPECT_EQ(tally.count(q), 0);
    KeptCounts::install(c);
    EXPECT_EQ(KeptCounts::lowStockCount(q), 0);
    EXPECT_EQ(differences(), QString());
}
