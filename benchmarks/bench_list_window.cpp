// A list window over a shop's table: the purchase list's "所有数据" over 100,000 and
// 1,000,000 documents, and the stock list's first page over 100,000, 600,000 and
// 1,000,000 lots, each to the first painted page, then until the record count and the
// footer sums have arrived (read after the first page, from the same statement), then
// "末条" and its page; beside the floors measured in the same run: the first page's rows
// and the pass over the statement that counts and sums, straight through SQLite.
//
//   QT_QPA_PLATFORM=offscreen bench_list_window [--smoke]
// Counters (medians over the iterations, each on a connection opened afresh, so the page
// cache starts empty as after a login): page_ms (the click or show step to the first
// painted page), page_data_ms (the click or show step alone), page_floor_ms,
// page_ratio (page_data_ms / page_floor_ms); counted_ms (the click to the count and sums
// shown), count_floor_ms, count_ratio; last_ms ("末条" and its page); peak_rss_mb (the
// process's peak resident memory from the click to "末条" painted, Qt included) and
// rss_before_mb (resident memory before the click); page_cache_mb (what the connection's
// page cache holds then, part of the peak: the cache size of setup.ini); rows.
// --smoke: 2,000 rows, one iteration each.
#include "BenchSupport.h"

#include "inventory/TKuCunForm.h"
#include "purchasing/TJinHuoManger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using bench::Stmt;
using bench::u8;

// The window's current page painted.
void paint(QWidget* w) {
    QApplication::processEvents();
    (void)w->grab();
}

struct Shop {
    bench::Program program;
    QString list;
    int rows = 0;

    Shop(const QString& which, int n) : list(which), rows(n) {
        sqlite3* db = program.handle();
        program.connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (which == QLatin1String("purchases")) {
            Stmt doc(db, "INSERT INTO 采购明细表 (单号, 日期, 操作员, 仓库, 商号, 商名, 采购员, 付款账户, 本次总额, "
                         "欠款余额, 件数, 运费, 摘要, 附加说明, 有效, 已清款, 时间) VALUES (?1, ?2, '管理员', ?3, "
                         "'G01', '甲商行', '张三', '现金', ?4, ?5, 12, 0, '进货', '', -1, 0, ?6)");
            const QDateTime start(QDate(2019, 5, 6), QTime(8, 0));
            for (int i = 0; i < n; ++i) {
                const QDateTime t = start.addSecs(qint64(i) * 157680000 / n); // five years
                // Every thousandth a number placeholder of an operator, which the list leaves out.
                doc.text(1, QByteArray::number(i + 1).rightJustified(8, '0'))
                    .text(2, t.date().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
                if (i % 1000 == 999)
                    sqlite3_bind_null(doc.get(), 3);
                else
                    doc.text(3, u8("本仓库"));
                doc.real(4, 100 + i % 997 * 0.25).real(5, i % 7 * 1.5);
                doc.text(6, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()).run();
            }
        } else {
            Stmt lot(
                db, "INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 商品类别, 品名, 规格, 单位, 条码, 助记码, 数量, "
                    "进价, 单价, 批发价, 品牌, 备注, 库存下限, 入库时间) VALUES (?, ?, ?, '饮料', ?, '500ml', '瓶', ?, "
                    "?, ?, 3, 5, 4, '品牌', '', 2, ?)");
            for (int i = 0; i < n; ++i) {
                const int p = i / 12; // twelve lots a product, in purchase order
                const QByteArray code = "P" + QByteArray::number(p);
                lot.text(1, i % 2 ? u8("二仓") : u8("本仓库"))
                    .text(2, "J" + QByteArray::number(i / 10).rightJustified(7, '0'));
                lot.text(3, code)
                    .text(4, u8("商品") + QByteArray::number(p))
                    .text(5, "69" + QByteArray::number(1000000 + p));
                lot.text(6, "SP" + QByteArray::number(p)).real(7, i % 13);
                lot.text(8, QDate(2019, 5, 6).addDays(i * 1826LL / n).toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
                lot.run();
            }
        }
        program.connection().exec(QStringLiteral("COMMIT"));
    }
};

std::unique_ptr<Shop>& shopHolder() {
    static std::unique_ptr<Shop> shop;
    return shop;
}

Shop& shopOf(const QString& list, int rows) {
    std::unique_ptr<Shop>& shop = shopHolder();
    if (!shop || shop->list != list || shop->rows != rows) {
        shop.reset();
        shop = std::make_unique<Shop>(list, rows);
    }
    return *shop;
}

// The floor of the first page: its rows with every column read; of the count and sums:
// the pass over the statement reading the key and the summed columns.
double floorPage(sqlite3* db, const char* sql, int pageRows) {
    const auto t0 = std::chrono::steady_clock::now();
    Stmt st(db, sql);
    const int columns = sqlite3_column_count(st.get());
    for (int r = 0; r < pageRows && st.step(); ++r)
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(st.get(), c) == SQLITE_TEXT)
                (void)sqlite3_column_text(st.get(), c);
            else
                (void)sqlite3_column_double(st.get(), c);
    return bench::msSince(t0);
}
double floorCount(sqlite3* db, const char* sql) {
    const auto t0 = std::chrono::steady_clock::now();
    Stmt st(db, sql);
    const int columns = sqlite3_column_count(st.get());
    qint64 n = 0;
    double sum = 0;
    while (st.step()) {
        ++n;
        for (int c = 1; c < columns; ++c)
            sum += sqlite3_column_double(st.get(), c);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(n);
    return bench::msSince(t0);
}

struct Figures {
    std::vector<double> page, pageData, pageFloor, counted, countFloor, last, peak, before, cache;
    int rows = 0;
    void report(benchmark::State& state) const {
        const auto put = [&](const char* name, const std::vector<double>& v) {
            state.counters[name] = bench::median(v);
        };
        put("page_ms", page);
        put("page_data_ms", pageData);
        put("page_floor_ms", pageFloor);
        put("counted_ms", counted);
        put("count_floor_ms", countFloor);
        put("last_ms", last);
        put("peak_rss_mb", peak);
        put("rss_before_mb", before);
        put("page_cache_mb", cache);
        state.counters["page_ratio"] = bench::median(pageData) / std::max(1e-6, bench::median(pageFloor));
        state.counters["count_ratio"] = bench::median(counted) / std::max(1e-6, bench::median(countFloor));
        state.counters["rows"] = rows;
    }
};

// One run of a list: show (untimed for the purchase list, whose default load is the
// newest 50), the timed step, the count, "末条".
void runList(benchmark::State& state, Shop& shop, ListWindow* w, const std::function<void()>& step, const char* pageSql,
             const char* countSql, bool stepIsShow) {
    Figures f;
    for (auto _ : state) {
        w->close();
        shop.program.reopen();
        sqlite3* db = shop.program.handle();
        f.pageFloor.push_back(floorPage(db, pageSql, 200));
        f.countFloor.push_back(floorCount(db, countSql));
        shop.program.reopen();
        if (!stepIsShow) {
            w->open();
            paint(w);
        }
        bench::resetPeakMemory();
        f.before.push_back(bench::memoryMb());
        auto t0 = std::chrono::steady_clock::now();
        step();
        f.pageData.push_back(bench::msSince(t0));
        paint(w);
        f.page.push_back(bench::msSince(t0));
        QElapsedTimer wait;
        wait.start();
        while (!w->ADOQuery1->isCounted() && wait.elapsed() < 600000)
            QApplication::processEvents();
        f.counted.push_back(bench::msSince(t0));
        f.rows = w->recordCount();
        if (!w->StatusPanel0->text().endsWith(QString::number(f.rows)))
            state.SkipWithError("the record count was not shown");
        t0 = std::chrono::steady_clock::now();
        w->ToolButton2Click();
        paint(w);
        f.last.push_back(bench::msSince(t0));
        f.peak.push_back(bench::peakMemoryMb());
        int cacheBytes = 0, highest = 0;
        sqlite3_db_status(shop.program.handle(), SQLITE_DBSTATUS_CACHE_USED, &cacheBytes, &highest, 0);
        f.cache.push_back(cacheBytes / 1048576.0);
        state.SetIterationTime(f.page.back() / 1000);
    }
    w->close();
    f.report(state);
}

void BM_PurchaseListAll(benchmark::State& state) {
    Shop& shop = shopOf(QStringLiteral("purchases"), int(state.range(0)));
    auto* w = Forms::get<TJinHuoManger>();
    w->resize(1000, 700);
    runList(
        state, shop, w, [w] { w->FlatButton7->click(); },
        "SELECT * FROM 采购明细表 WHERE 仓库 IS NOT NULL ORDER BY 单号",
        "SELECT 编号, 本次总额, 欠款余额, 件数, 运费 FROM 采购明细表 WHERE 仓库 IS NOT NULL ORDER BY 单号", false);
}

void BM_StockListFirstPage(benchmark::State& state) {
    Shop& shop = shopOf(QStringLiteral("lots"), int(state.range(0)));
    auto* w = Forms::get<TKuCunForm>();
    w->resize(1000, 700);
    runList(
        state, shop, w, [w] { w->open(); }, "SELECT * FROM 库存表 ORDER BY 进货单号, 商品编号",
        "SELECT ID, 数量 FROM 库存表 ORDER BY 进货单号, 商品编号", true);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* purchases = benchmark::RegisterBenchmark("BM_PurchaseListAll", BM_PurchaseListAll);
    auto* lots = benchmark::RegisterBenchmark("BM_StockListFirstPage", BM_StockListFirstPage);
    for (auto* b : {purchases, lots})
        b->UseManualTime()->Unit(benchmark::kMillisecond)->ArgName("rows")->Iterations(smoke ? 1 : 3);
    if (smoke) {
        purchases->Arg(2000);
        lots->Arg(2000);
    } else {
        purchases->Arg(100000)->Arg(1000000);
        lots->Arg(100000)->Arg(600000)->Arg(1000000);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shopHolder().reset();
    return 0;
}
