// What the owner reads of the stock, pinned row for row on the hand-made shop: the stock
// summary with and without cost over every warehouse and each one, and the rows a
// snapshot writes.
#include "support/ReportShop.h"

#include "core/ledgers/MonthEndSnapshot.h"
#include "inventory/TKuCunHuizongForm.h"
#include "platform/Clock.h"
#include "platform/db/Query.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using StockPinTest = ReportShopTest;

} // namespace

// Without cost, a product's batches fold into one row: P1 has 4 in 本仓库 and 6 in 二仓, so 所有仓库 shows
// 10 at 5, worth 50. The blank row gathers X9's 1 at 2 and the uncoded batch's 2 at 1.25, which
// makes 3 and 4.5. With cost, each batch keeps its own row, so P1 appears at 3 and again at 3.2.
TEST_F(StockPinTest, TheStockSummaryWithAndWithoutCost) {
    const struct {
        bool cost;
        const char* warehouse;
        // The column header comes first, then the rows in the statement's own order, since the
        // lists are compared in sequence. 三仓 has no batches and gives the header alone. P2 in 二仓
        // has no quantity, so its subtotal is missing too, while P3's 0 in 本仓库 stays 0.
        QStringList rows;
    } pins[] = {
        {false,
         "所有仓库",
         {
             "商品类别|商品编号|品名|规格|单位|库存数|单价|单价小计",
             "-|-|-|-|-|3|-|4.5",
             "水果|P1|苹果|大|个|10|5|50",
             "水果|P2|梨|小|个|7|4|28",
             "零食|P5|薯片|-|袋|3|6.5|19.5",
             "饮料|P3|可乐|500ml|瓶|-2|3|-6",
             "饮料|P4|雪碧|500ml|瓶|10|3|30",
         }},
        {false,
         "本仓库",
         {
             "商品类别|商品编号|品名|规格|单位|库存数|单价|单价小计",
             "-|-|-|-|-|2|-|2.5",
             "水果|P1|苹果|大|个|4|5|20",
             "水果|P2|梨|小|个|7|4|28",
             "零食|P5|薯片|-|袋|3|6.5|19.5",
             "饮料|P3|可乐|500ml|瓶|0|3|0",
             "饮料|P4|雪碧|500ml|瓶|10|3|30",
         }},
        {false,
         "二仓",
         {
             "商品类别|商品编号|品名|规格|单位|库存数|单价|单价小计",
             "-|-|-|-|-|1|-|2",
             "水果|P1|苹果|大|个|6|5|30",
             "水果|P2|梨|小|个|-|4|-",
             "饮料|P3|可乐|500ml|瓶|-2|3|-6",
         }},
        {true,
         "所有仓库",
         {
             "商品类别|商品编号|品名|规格|单位|数量|进价|进价小计|单价|单价小计",
             "水果|P1|苹果|大|个|4|3|12|5|20",
             "水果|P1|苹果|大|个|6|3.2|19.2|5|30",
             "水果|P2|梨|小|个|7|2|14|4|28",
             "饮料|P3|可乐|500ml|瓶|0|1.5|0|3|0",
             "饮料|P3|可乐|500ml|瓶|-2|1.5|-3|3|-6",
             "饮料|P4|雪碧|500ml|瓶|10|1.5|15|3|30",
             "-|X9|散货|-|-|1|1|1|2|2",
             "-|-|-|-|-|2|0.5|1|1.25|2.5",
             "零食|P5|薯片|-|袋|3|4|12|6.5|19.5",
             "水果|P2|梨|小|个|-|2.1|-|4|-",
         }},
        {true,
         "本仓库",
         {
             "商品类别|商品编号|品名|规格|单位|数量|进价|进价小计|单价|单价小计",
             "水果|P1|苹果|大|个|4|3|12|5|20",
             "水果|P2|梨|小|个|7|2|14|4|28",
             "饮料|P3|可乐|500ml|瓶|0|1.5|0|3|0",
             "饮料|P4|雪碧|500ml|瓶|10|1.5|15|3|30",
             "-|-|-|-|-|2|0.5|1|1.25|2.5",
             "零食|P5|薯片|-|袋|3|4|12|6.5|19.5",
         }},
        {true,
         "三仓",
         {
             "商品类别|商品编号|品名|规格|单位|数量|进价|进价小计|单价|单价小计",
         }},
    };
    for (const auto& p : pins) {
        // 所有仓库 and 本仓库 occur in both variants, so the trace alone does not tell which one failed;
        // the header in the message does, with 库存数 or 数量.
        SCOPED_TRACE(p.warehouse);
        const StockSummary::Statement s = StockSummary::statement(p.cost, QString::fromUtf8(p.warehouse));
        const QStringList got = rowsOf(s.sql, s.params);
        EXPECT_EQ(got, p.rows) << ReportShop::literal(got).toStdString();
    }
}

TEST_F(StockPinTest, TheRowsASnapshotWrites) {
    db::Query q(&connection());
    ASSERT_TRUE(MonthEndSnapshot::take(q, QDate(2024, 5, 31), QStringLiteral("五月结存")));
    const QStringList header = rowsOf(QStringLiteral("SELECT * FROM 结存表 ORDER BY 编号"));
    // 商品数 counts batches, not products: P1, P2 and P3 have two each among the 10. 结存金额 is not a
    // total of the lines, which come to 71.2 at 进价 and 126 at 单价.
    EXPECT_EQ(header, (QStringList{
                          "编号|结存日期|结存名称|结存金额|商品数",
                          "1|2024-03-31|2024-03-31结存|1000|4",
                          "2|2024-04-30|2024-04-30结存|1300|3",
                          "3|2024-05-31|五月结存|1335|10",
                      }))
        << ReportShop::literal(header).toStdString();
    const QStringList lines =
        rowsOf(QStringLiteral("SELECT * FROM 结存明细表 WHERE 日期 = '2024-05-31' ORDER BY 编号"));
    // Batches at 0, below 0 or without a quantity are kept, in the same order as the cost variant
    // over 所有仓库. The numbers go on from the 4 and 3 counted in the older headers, so they start at
    // 8.
    EXPECT_EQ(lines,
              (QStringList{
                  "编号|日期|仓库|商品类别|商品编号|助记码|品名|规格|单位|条码|品牌|产地|质保期|备注|数量|进价|单价",
                  "8|2024-05-31|本仓库|水果|P1|PG|苹果|大|个|6901|甲牌|-|30天|-|4|3|5",
                  "9|2024-05-31|二仓|水果|P1|PG|苹果|大|个|6901|甲牌|-|-|新货|6|3.2|5",
                  "10|2024-05-31|本仓库|水果|P2|L|梨|小|个|6902|-|-|-|-|7|2|4",
                  "11|2024-05-31|本仓库|饮料|P3|KL|可乐|500ml|瓶|6903|-|-|-|-|0|1.5|3",
                  "12|2024-05-31|二仓|饮料|P3|KL|可乐|500ml|瓶|6903|-|-|-|-|-2|1.5|3",
                  "13|2024-05-31|本仓库|饮料|P4|XB|雪碧|500ml|瓶|-|-|-|-|-|10|1.5|3",
                  "14|2024-05-31|二仓|-|X9|-|散货|-|-|-|-|-|-|-|1|1|2",
                  "15|2024-05-31|本仓库|-|-|-|-|-|-|-|-|-|-|-|2|0.5|1.25",
                  "16|2024-05-31|本仓库|零食|P5|SP|薯片|-|袋|6905|-|-|-|-|3|4|6.5",
                  "17|2024-05-31|二仓|水果|P2|L|梨|小|个|6902|-|-|-|-|-|2.1|4",
              }))
        << ReportShop::literal(lines).toStdString();
}

// Without ANALYZE, as on a shop's database: the batches are summed per product from the
// index on 商品编号, 仓库, 数量 and 单价, never from the table.
TEST_F(StockPinTest, TheStockSummaryReadsTheBatchIndex) {
    // A condition on 仓库 can lead SQLite to another plan, so both forms of the statement are
    // checked.
    for (const char* warehouse : {"所有仓库", "二仓"}) {
        const StockSummary::Statement s = StockSummary::statement(false, QString::fromUtf8(warehouse));
        const QString plan = planOf(s.sql, s.params);
        // COVERING means that SQLite takes all the columns it needs from the index; a summary
        // using one more column of 库存表 would lose this.
        EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ix_库存表_商品编号_仓库_数量_单价")))
            << plan.toStdString();
        // SQLite writes SEARCH for a lookup by key and SCAN for a full pass, so this text would
        // mean batches fetched by key.
        EXPECT_FALSE(plan.contains(QStringLiteral("SEARCH TABLE 库存表"))) << plan.toStdString();
    }
}
