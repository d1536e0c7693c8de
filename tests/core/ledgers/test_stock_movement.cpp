// The stock movement: a new lot, a raised and a lowered lot, consumption across the lots
// of a product, each with the ledger row its caller asks for (or none), the fallback lot
// of a product, the refusal to run outside a transaction, and the removals of lots and
// ledger rows.
#include "core/TForm1.h"
#include "core/ledgers/StockMovement.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/ProgramFixture.h"

#include <QDateTime>
#include <functional>

namespace {

// Runs the Stock functions on a real database and judges them by what SQL reads back from the lots
// in 库存表 and the rows in 库存明细账. Lots are seeded with plain INSERTs, so ledger rows come from the
// calls under test or from a test's own INSERT. The calls go through the form's query TEMPADO, and
// those that write need an open db::Transaction on the fixture's connection; findLot and lotExists
// run without one. Expected values are rows joined with '|', so column order in a SELECT and in
// its expected text must change together.
class StockMovementTest : public ProgramFixture {
protected:
    // The clock is fixed because a new lot and a receipt stamp 入库时间 from it; the tests compare
    // that stamp as exact text, 2024-03-05 10:00:00.
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn(QStringLiteral("李四"));
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    // Seeds a lot past the Stock functions, so no ledger row appears. 'OLD', 'G0' and the January
    // date differ from what the movements write, which shows whether a movement replaced them. The
    // descriptive columns such as 品名 are not set, and the removal test relies on reading them back
    // as NULL.
    qint64 lot(const char* code, const char* warehouse, double qty, double cost) {
        execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量, 进价, 进货单号, 供应商编号, 入库时间) "
                               "VALUES (:p1, :p2, :p3, :p4, 'OLD', 'G0', '2024-01-01')"),
                {QString::fromUtf8(code), QString::fromUtf8(warehouse), qty, cost});
        // The highest ID is the row just inserted, as long as IDs grow and nothing else inserts in
        // between.
        return scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    }
    // Filled by position, so the order must match the fields of Stock::Goods. The texts all
    // differ, so two swapped columns would show up in the row comparisons.
    static Stock::Goods goods(const char* code) {
        return {QString::fromUtf8(code), QStringLiteral("苹果"), QStringLiteral("大"),
                QStringLiteral("个"),    QStringLiteral("6901"), QStringLiteral("水果"),
                QStringLiteral("PG"),    QStringLiteral("牌"),   QStringLiteral("注")};
    }
    // Leaves lot unset; the ledger row then carries the ID of the lot that was moved. The sign is
    // applied to the moved quantity: 20 with -1 is written as -20.
    static Stock::Record record(const char* kind, int sign) {
        Stock::Record r;
        r.kind = QString::fromUtf8(kind);
        r.summary = QStringLiteral("摘要");
        r.number = QStringLiteral("0007");
        r.warehouse = QStringLiteral("本仓库");
        r.operatorName = QStringLiteral("李四");
        r.sign = sign;
        return r;
    }
    QStringList quantities() { return rows(QStringLiteral("SELECT ID, 数量 FROM 库存表 ORDER BY ID")); }
    // Sorting by 编号 gives the rows in the order they were written, which the expected lists depend
    // on.
    QStringList ledger() {
        return rows(QStringLiteral("SELECT 分类, 操作数量, 商品ID, 商品编号, 仓库, 单号, 摘要, 操作员 FROM 库存明细账 "
                                   "ORDER BY 编号"));
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(StockMovementTest, NewRaisedAndLoweredLotsWithTheirLedgerRows) {
    const qint64 old = lot("P1", "本仓库", 10, 4);
    db::Transaction t(&connection());
    db::Query& q = *f->TEMPADO;

    Stock::NewLot v;
    v.goods = goods("P1");
    v.warehouse = QStringLiteral("本仓库");
    v.number = QStringLiteral("0007");
    v.supplier = QStringLiteral("G01");
    v.quantity = Currency::fromInt(5);
    // Raw units are ten-thousandths, so 65000 is the 6.5 read back below.
    v.cost = Currency::fromRaw(65000);
    v.price = Currency::fromInt(9);
    v.wholesale = Currency::fromInt(8);
    v.warranty = QStringLiteral("12个月");
    const qint64 made = Stock::insertLot(q, v, record("入库", 1));
    EXPECT_EQ(
        row(QStringLiteral("SELECT 商品编号, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注, 仓库, 进货单号, "
                           "供应商编号, 数量, 进价, 单价, 批发价, 质保期, 入库时间 FROM 库存表 WHERE ID = :p1"),
            {made}),
        QStringLiteral("P1|苹果|大|个|6901|水果|PG|牌|注|本仓库|0007|G01|5|6.5|9|8|12个月|2024-03-05 10:00:00"));

    // Without a Receipt only the quantity moves, 10 + 2 = 12. The lot keeps its number, supplier
    // and date even though the record carries the number 0007.
    Stock::addToLot(q, old, Currency::fromInt(2), goods("P1"), record("退货", 1));
    EXPECT_EQ(row(QStringLiteral("SELECT 数量, 进货单号, 供应商编号, 入库时间 FROM 库存表 WHERE ID = :p1"), {old}),
              QStringLiteral("12|OLD|G0|2024-01-01"));
    // With a Receipt the lot also takes over the number, the supplier and the current time, and
    // the quantity goes from 12 to 15.
    Stock::addToLot(q, old, Currency::fromInt(3), goods("P1"), record("入库", 1),
                    Stock::Receipt{QStringLiteral("0007"), QStringLiteral("G01")});
    EXPECT_EQ(row(QStringLiteral("SELECT 数量, 进货单号, 供应商编号, 入库时间 FROM 库存表 WHERE ID = :p1"), {old}),
              QStringLiteral("15|0007|G01|2024-03-05 10:00:00"));

    // Lowered below 0; the ledger row takes the sign and the lot its caller gives.
    EXPECT_TRUE(Stock::takeFromLot(q, old, Currency::fromInt(20), goods("P1"), record("出库", -1)));
    // A positive sign on a lowering and an explicit lot of 0 must both reach the ledger unchanged,
    // giving 调出|1|0; neither is worked out from the movement.
    Stock::Record other = record("调出", 1);
    other.lot = 0;
    EXPECT_TRUE(Stock::takeFromLot(q, made, Currency::fromInt(1), goods("P1"), other));
    // Guarded by the product: a lot of another product is left alone, the row still written.
    EXPECT_FALSE(Stock::takeFromLot(q, made, Currency::fromInt(1), goods("P2"), record("采购退货", -1), true));
    // No row at all.
    EXPECT_TRUE(Stock::takeFromLot(q, made, Currency::fromInt(1), goods("P1"), Stock::Record::none()));
    t.commit();

    // The old lot ends at 10 + 2 + 3 - 20 = -5. The new one ends at 5 - 1 - 1 = 3, since the
    // guarded call for P2 took nothing from it.
    EXPECT_EQ(quantities(), (QStringList{QStringLiteral("%1|-5").arg(old), QStringLiteral("%1|3").arg(made)}));
    // Seven movements leave six rows: the guarded refusal is recorded, under P2, while
    // Record::none() writes nothing.
    EXPECT_EQ(ledger(), (QStringList{
                            QStringLiteral("入库|5|%1|P1|本仓库|0007|摘要|李四").arg(made),
                            QStringLiteral("退货|2|%1|P1|本仓库|0007|摘要|李四").arg(old),
                            QStringLiteral("入库|3|%1|P1|本仓库|0007|摘要|李四").arg(old),
                            QStringLiteral("出库|-20|%1|P1|本仓库|0007|摘要|李四").arg(old),
                            QStringLiteral("调出|1|0|P1|本仓库|0007|摘要|李四"),
                            QStringLiteral("采购退货|-1|%1|P2|本仓库|0007|摘要|李四").arg(made),
                        }));
    // The first row belongs to insertLot and shows that the product texts are copied into the
    // ledger as well as into the lot.
    EXPECT_EQ(row(QStringLiteral("SELECT 商品品名, 商品规格, 商品单位, 条码, 商品类别, 助记码, 商品品牌, 商品备注 "
                                 "FROM 库存明细账 ORDER BY 编号 LIMIT 1")),
              QStringLiteral("苹果|大|个|6901|水果|PG|牌|注"));
}

// Consumption empties the picked lot first, then the other lots of the same product and warehouse
// by ID, and charges any remainder to the picked lot again, which may go below 0. The picked lot
// is costed at the price passed in, the others at their stored cost. Consuming 9 with 1 in the
// picked lot costs 1*5 + 2*3 + 4*4 + 2*5 = 37 and leaves the picked lot at -2.
TEST_F(StockMovementTest, ConsumptionAcrossTheLotsOfAProduct) {
    struct Case {
        const char* name;
        double picked;    // the picked lot's quantity; < -100: the lot is gone
        double quantity;  // to consume
        // A deleted lot has no row to read, so its place stays empty, as in "|0|3|9|9".
        const char* lots; // quantities after: picked, second, third, other warehouse, other product
        // The expected total over the lots used. From -3, consuming 2 first counts -3*5 = -15,
        // which leaves 5 to find: 2*3 = 6 and 3*4 = 12 bring the total to 3.
        double cost;
    };
    // Picked lot at cost 5; the other lots of P1 in 本仓库 hold 2 (cost 3) and 4 (cost 4).
    const Case cases[] = {
        {"the picked lot holds enough", 10, 6, "4|2|4|9|9", 30},
        {"exactly all of it", 6, 6, "0|2|4|9|9", 30},
        {"the others in ID order", 1, 4, "0|0|3|9|9", 5 + 6 + 4},
        {"the rest from the picked lot", 1, 9, "-2|0|0|9|9", 5 + 6 + 16 + 10},
        // S below zero is "taken" too: the lot comes to 0 and the rest grows by it.
        {"a lot below zero comes to 0 first", -3, 2, "0|0|1|9|9", -15 + 6 + 12},
        {"a gone lot reads as holding 0", -1000, 3, "|0|3|9|9", 6 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("DELETE FROM 库存表"));
        execute(QStringLiteral("DELETE FROM 库存明细账"));
        // The stored cost of 9 is a decoy: consume is given 5, and using the stored cost would
        // make the first case 54 instead of 30.
        qint64 picked = lot("P1", "本仓库", c.picked, 9);
        // The order of these inserts matters, because the checks below find the lots by their
        // offset from picked: +1 and +2 can be used, +3 is in another warehouse, +4 is another
        // product and +5 is empty.
        lot("P1", "本仓库", 2, 3);
        lot("P1", "本仓库", 4, 4);
        lot("P1", "二仓", 9, 1);
        lot("P2", "本仓库", 9, 1);
        lot("P1", "本仓库", 0, 1);
        // Deleted after the others are in, so their offsets from picked still hold.
        if (c.picked < -100)
            execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {picked});
        db::Transaction t(&connection());
        const Currency cost =
            Stock::consume(*f->TEMPADO, picked, QStringLiteral("本仓库"), Currency::fromDouble(c.quantity),
                           Currency::fromInt(5), goods("P1"), record("出库", -1));
        t.commit();
        EXPECT_EQ(cost, Currency::fromDouble(c.cost));
        QStringList after;
        for (qint64 id = picked; id < picked + 5; ++id)
            after << scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id});
        EXPECT_EQ(after.join(u'|'), QString::fromUtf8(c.lots));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {picked + 5}), "0")
            << "an empty lot gives nothing";
        // The row carries the whole quantity even when other lots supplied part of it, and it
        // names the picked ID even when that lot is gone.
        EXPECT_EQ(ledger(), QStringList{QStringLiteral("出库|%1|%2|P1|本仓库|0007|摘要|李四")
                                            .arg(Currency::fromDouble(-c.quantity).toString())
                                            .arg(picked)})
            << "one row for the line, on the picked lot";
    }
}

TEST_F(StockMovementTest, TheFallbackLotOfAProductInAWarehouse) {
    // No matching lot is reported as 0, not as an error.
    EXPECT_EQ(Stock::findLot(*f->TEMPADO, QStringLiteral("P1"), QStringLiteral("本仓库")), 0);
    const qint64 first = lot("P1", "本仓库", 1, 1);
    // The largest quantity of P1 sits in the other warehouse, so a search that ignored the
    // warehouse would return this lot.
    lot("P1", "二仓", 50, 1);
    // The next lot holds 7 as well, so Pick::Largest has to settle a tie, and the lower ID wins.
    // The default pick ignores quantity and returns the first lot, which holds 1.
    const qint64 large = lot("P1", "本仓库", 7, 1);
    lot("P1", "本仓库", 7, 1);
    EXPECT_EQ(Stock::findLot(*f->TEMPADO, QStringLiteral("P1"), QStringLiteral("本仓库")), first);
    EXPECT_EQ(Stock::findLot(*f->TEMPADO, QStringLiteral("P1"), QStringLiteral("本仓库"), Stock::Pick::Largest), large);
    EXPECT_TRUE(Stock::lotExists(*f->TEMPADO, first));
    EXPECT_FALSE(Stock::lotExists(*f->TEMPADO, large + 10));
}

TEST_F(StockMovementTest, RefusedOutsideATransaction) {
    const qint64 id = lot("P1", "本仓库", 10, 4);
    db::Query& q = *f->TEMPADO;
    Stock::NewLot v;
    v.goods = goods("P1");
    v.quantity = Currency::fromInt(1);
    // The lambdas capture q, v and id by reference and are run further down, so those locals must
    // outlive the array.
    const std::pair<const char*, std::function<void()>> movements[] = {
        {"insert", [&] { Stock::insertLot(q, v, record("入库", 1)); }},
        {"add", [&] { Stock::addToLot(q, id, Currency::fromInt(1), goods("P1"), record("入库", 1)); }},
        {"take", [&] { Stock::takeFromLot(q, id, Currency::fromInt(1), goods("P1"), record("出库", -1)); }},
        {"consume",
         [&] {
             Stock::consume(q, id, QStringLiteral("本仓库"), Currency::fromInt(1), Currency(), goods("P1"),
                            record("出库", -1));
         }},
    };
    for (const auto& [name, run] : movements) {
        SCOPED_TRACE(name);
        try {
            run();
            // Reached only when the call did not throw. ADD_FAILURE does not leave the test, so
            // the remaining movements are still tried.
            ADD_FAILURE() << "ran outside a transaction";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("库存变动只能在事务中进行。"));
        }
    }
    // The refusal has to come before the first write, since without a transaction nothing could be
    // rolled back.
    EXPECT_EQ(quantities(), QStringList{QStringLiteral("%1|10").arg(id)});
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
}

// The stock list's deletion: one 删除 row of the lot as it is stored (an empty column stays
// empty), then the lot goes; a lot that is gone writes nothing.
TEST_F(StockMovementTest, RemovedLotLeavesItsLedgerRow) {
    // Seeded without product texts, to show that NULL columns reach the ledger as NULL. Its
    // quantity of -3 is recorded as -3, while the 5 of the full lot is recorded as -5.
    const qint64 bare = lot("P2", "二仓", -3, 1);
    execute(QStringLiteral(
        "INSERT INTO 库存表 (商品编号, 仓库, 数量, 品名, 规格, 单位, 条码, 商品类别, 助记码, 品牌, 备注) "
        "VALUES ('P1', '本仓库', 5, '苹果', '大', '个', '6901', '水果', 'PG', '牌', '注')"));
    const qint64 full = scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    db::Transaction t(&connection());
    db::Query& q = *f->TEMPADO;
    const std::optional<Stock::RemovedLot> removed =
        Stock::removeLot(q, full, QStringLiteral("删除库存商品"), f->LoginName);
    // ASSERT rather than EXPECT, because the optional is dereferenced right after.
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->code, QStringLiteral("P1"));
    EXPECT_EQ(removed->warehouse, QStringLiteral("本仓库"));
    ASSERT_TRUE(Stock::removeLot(q, bare, QStringLiteral("删除库存商品"), f->LoginName));
    // The lot is already gone within the same transaction, so the result is empty and no third
    // ledger row follows.
    EXPECT_FALSE(Stock::removeLot(q, full, QStringLiteral("删除库存商品"), f->LoginName));
    t.commit();
    EXPECT_TRUE(quantities().isEmpty());
    // 单号 IS NULL reads 1 because a removal has no document number. COALESCE keeps a NULL column
    // distinguishable from an empty text.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 分类, 操作数量, 商品ID, 商品编号, 仓库, 单号 IS NULL, 摘要, 操作员, "
                            "COALESCE(商品品名, 'NULL'), COALESCE(商品规格, 'NULL'), COALESCE(商品单位, 'NULL'), "
                            "COALESCE(条码, 'NULL'), COALESCE(商品类别, 'NULL'), COALESCE(助记码, 'NULL'), "
                            "COALESCE(商品品牌, 'NULL'), COALESCE(商品备注, 'NULL') FROM 库存明细账 ORDER BY 编号")),
        (QStringList{QStringLiteral("删除|-5|%1|P1|本仓库|1|删除库存商品|李四|苹果|大|个|6901|水果|PG|牌|注").arg(full),
                     QStringLiteral("删除|-3|%1|P2|二仓|1|删除库存商品|李四|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL")
                         .arg(bare)}));
}

// Merging keeps the highest lot with the total and the plain average of the costs there
// are; the empty lots go; neither writes a ledger row.
TEST_F(StockMovementTest, MergedAndEmptyLotsWithoutLedgerRows) {
    lot("P1", "本仓库", 4, 2);
    lot("P1", "二仓", -1, 6);
    // This lot has no cost, so it adds to the total, 4 - 1 + 2 = 5, but not to the average, (2 +
    // 6) / 2 = 4. It has the highest ID, so it is the one kept, with its own warehouse.
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量) VALUES ('P1', '二仓', 2)"));
    const qint64 last = scalar(QStringLiteral("SELECT MAX(ID) FROM 库存表")).toLongLong();
    // A single lot leaves nothing to merge, so mergeLots returns false for it; its quantity of 0
    // makes it the one lot that removeEmptyLots deletes later.
    const qint64 single = lot("P3", "本仓库", 0, 1);
    db::Transaction t(&connection());
    db::Query& q = *f->TEMPADO;
    EXPECT_TRUE(Stock::mergeLots(q, QStringLiteral("p1"))); // as the database compares text
    EXPECT_FALSE(Stock::mergeLots(q, QStringLiteral("P3")));
    EXPECT_FALSE(Stock::mergeLots(q, QVariant()));
    t.commit();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ID, 商品编号, 仓库, 数量, 进价 FROM 库存表 ORDER BY ID")),
        (QStringList{QStringLiteral("%1|P1|二仓|5|4").arg(last), QStringLiteral("%1|P3|本仓库|0|1").arg(single)}));
    db::Transaction purge(&connection());
    EXPECT_EQ(Stock::removeEmptyLots(q), 1);
    purge.commit();
    EXPECT_EQ(quantities(), QStringList{QStringLiteral("%1|5").arg(last)});
    EXPECT_EQ(count(QStringLiteral("库存明细账")), 0);
}

// A deleted document's ledger rows go by kind and number (those of a kept 摘要 stay), one
// row by its 编号; no lot changes, and none of it runs outside a transaction.
TEST_F(StockMovementTest, UnrecordDeletesTheDocumentsRowsOfItsKind) {
    const qint64 id = lot("P1", "本仓库", 10, 4);
    // The NULL 摘要 matters: in SQL a plain inequality with the kept text is not true for NULL, yet
    // this row must be deleted too.
    execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 单号, 摘要, 商品ID) VALUES ('出库', '0007', NULL, :p1), "
                           "('出库', '0007', '修改进货单', :p1), ('出库', '0007', '收银台销售', :p1), "
                           "('入库', '0007', '新进货单', :p1), ('出库', '0008', '收银台销售', :p1), "
                           "('入库', '0008', '新进货单', :p1)"),
            {id});
    const auto left = [&] {
        return rows(QStringLiteral("SELECT 分类, 单号, COALESCE(摘要, 'NULL') FROM 库存明细账 ORDER BY 编号"));
    };
    db::Query& q = *f->TEMPADO;
    // Run in order, the first removes the NULL and 收银台销售 rows of 出库 0007, the second the 入库 row of
    // 0007, and the third the last row, 入库 0008. The third looks up MAX(编号) when it runs, not when
    // the array is built.
    const std::function<void()> removals[] = {
        [&] { Stock::unrecord(q, QStringLiteral("出库"), QStringLiteral("0007"), QStringLiteral("修改进货单")); },
        [&] { Stock::unrecord(q, QStringLiteral("入库"), QStringLiteral("0007")); },
        [&] { Stock::unrecordRow(q, scalar(QStringLiteral("SELECT MAX(编号) FROM 库存明细账"))); },
    };
    const QStringList before = left();
    for (const auto& run : removals) {
        try {
            run();
            ADD_FAILURE() << "ran outside a transaction";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("库存变动只能在事务中进行。"));
        }
    }
    EXPECT_EQ(left(), before);
    db::Transaction t(&connection());
    // The same calls that were refused above now succeed, so the transaction is the only
    // difference between the two passes.
    for (const auto& run : removals)
        run();
    t.commit();
    EXPECT_EQ(left(), (QStringList{QStringLiteral("出库|0007|修改进货单"), QStringLiteral("出库|0008|收银台销售")}));
    EXPECT_EQ(quantities(), QStringList{QStringLiteral("%1|10").arg(id)});
}
