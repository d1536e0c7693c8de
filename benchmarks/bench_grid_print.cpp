// The print preview of a list: "预览" of the sales list (订单明细) after "所有数据" over 20,000 and
// 200,000 sales, from the click to the preview shown with its first page painted.
//
//   QT_QPA_PLATFORM=offscreen bench_grid_print [--smoke]
// Counters (medians over the iterations, each on a connection opened afresh, the list loaded
// and counted before the click): preview_ms (the click to the first page painted in the
// preview); pages (the pages the preview holds) and shown_rows (the rows on them); cut (1 when
// the list was cut at the printer's bound and said so); floor_ms (those rows read straight
// through SQLite by the list's statement, every shown column of each); ratio (preview_ms /
// floor_ms); peak_rss_mb (the process's peak resident memory from the click to the preview
// closed, Qt and the page cache included) and rss_before_mb (before the click); rows (the
// list's rows).
// --smoke: 2,000 sales, one iteration.
#include "BenchSupport.h"

#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridPageLayout.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/PrintDBGridEh.h"
#include "sales/TDingdanManger.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using bench::Stmt;
using bench::u8;

// The scripted prompt, but the preview is shown: painted once (its first page), timed, closed.
class ShowingPrompt : public ScriptedPrompt {
public:
    std::chrono::steady_clock::time_point shownAt;
    int pages = 0;
    int exec(QDialog& dialog, const QString& what) override {
        if (what != QStringLiteral("预览"))
            return ScriptedPrompt::exec(dialog, what);
        dialog.resize(1200, 900);
        dialog.show();
        QApplication::processEvents();
        (void)dialog.grab();
        shownAt = std::chrono::steady_clock::now();
        if (auto* widget = dialog.findChild<QPrintPreviewWidget*>())
            pages = widget->pageCount();
        dialog.close();
        return QDialog::Rejected;
    }
};

struct Shop {
    bench::Program program;
    ShowingPrompt prompt;
    Prompt* previous = nullptr;
    int rows = 0;

    explicit Shop(int n) : rows(n) {
        previous = Prompt::install(&prompt);
        sqlite3* db = program.handle();
        program.connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
        Stmt sale(db, "INSERT INTO 销售记录表 (单号, 日期, 操作员, 时间, 仓库, 客户编号, 客户名称, 业务员, 部门, "
                      "收款账户, 应收总额, 实收总额, 欠款余额, 进价总额, 利润, 件数, 摘要, 附加说明, 已过账, 已清款) "
                      "VALUES (?1, ?2, '管理员', ?3, '本仓库', ?4, ?5, ?6, '销售部', '现金', ?7, ?8, ?9, ?10, ?11, "
                      "?12, ?13, '', -1, ?14)");
        const QDateTime start(QDate(2019, 5, 6), QTime(8, 0));
        const char* names[] = {"张记副食店", "城南百货商行", "李四", "王五日用品批发部", "东方超市"};
        const char* staff[] = {"张三", "李娜", "王小明"};
        const char* notes[] = {"零售", "批发出货", "会员积分兑换后结算", "月结客户"};
        for (int i = 0; i < n; ++i) {
            const QDateTime t = start.addSecs(qint64(i) * 157680000 / n); // five years
            const double total = 20 + i % 997 * 0.75;
            sale.text(1, "XS" + QByteArray::number(i + 1).rightJustified(8, '0'))
                .text(2, t.date().toString(QStringLiteral("yyyy-MM-dd")).toUtf8())
                .text(3, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8())
                .text(4, "K" + QByteArray::number(i % 500))
                .text(5, u8(names[i % 5]) + QByteArray::number(i % 500))
                .text(6, u8(staff[i % 3]))
                .real(7, total)
                .real(8, i % 9 ? total : 0)
                .real(9, i % 9 ? 0 : total)
                .real(10, total * 0.7)
                .real(11, total * 0.3)
                .real(12, 1 + i % 12)
                .text(13, u8(notes[i % 4]))
                .integer(14, i % 9 ? -1 : 0)
                .run();
        }
        program.connection().exec(QStringLiteral("COMMIT"));
    }
    ~Shop() { Prompt::install(previous); }
};

std::unique_ptr<Shop>& shopHolder() {
    static std::unique_ptr<Shop> shop;
    return shop;
}

Shop& shopOf(int rows) {
    std::unique_ptr<Shop>& shop = shopHolder();
    if (!shop || shop->rows != rows) {
        shop.reset();
        shop = std::make_unique<Shop>(rows);
    }
    return *shop;
}

// The rows the preview's pages hold: its layout made again on a printer as the preview's.
int shownRows(TDingdanManger& w) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const QRectF rect = printer.pageLayout().paintRectPixels(printer.resolution());
    const GridPageLayout layout(GridSheet::columnsOf(*w.DBGrideh1), w.PrintDBGridEh1->options(), &printer,
                                QRectF(0, 0, rect.width(), rect.height()));
    const GridPageLayout::Page& last = layout.page(layout.pageCount() - 1);
    return last.firstRow + last.rowCount;
}

// The floor: the rows of the shown pages read by the list's statement, every shown column.
double floorRows(sqlite3* db, int rows) {
    const auto t0 = std::chrono::steady_clock::now();
    Stmt st(db, "SELECT 日期, 单号, 客户名称, 仓库, 实收总额, 欠款余额, 利润, 件数, 业务员, 已过账, 已清款, 摘要 "
                "FROM 销售记录表 WHERE 仓库 IS NOT NULL ORDER BY 单号");
    bench::readRows(st, rows);
    return bench::msSince(t0);
}

void BM_SalesListPreview(benchmark::State& state) {
    Shop& shop = shopOf(int(state.range(0)));
    auto* w = Forms::get<TDingdanManger>();
    w->resize(1000, 700);
    std::vector<double> preview, floor, peak, before, pages, shown, cut;
    int rows = 0;
    for (auto _ : state) {
        w->close();
        shop.program.reopen();
        w->open();
        QApplication::processEvents();
        for (int i = 0; i < w->loadButtonCount(); ++i)
            if (w->loadButton(i)->text() == QStringLiteral("所有数据"))
                w->loadButton(i)->click();
        QElapsedTimer wait;
        wait.start();
        while (!w->ADOQuery1->isCounted() && wait.elapsed() < 600000)
            QApplication::processEvents();
        rows = w->recordCount();
        shop.prompt.clear();
        shop.prompt.pages = 0;
        // A list past the printer's bound says it was cut.
        shop.prompt.expectMessage();
        bench::resetPeakMemory();
        before.push_back(bench::memoryMb());
        const auto t0 = std::chrono::steady_clock::now();
        w->ToolButton8Click();
        if (shop.prompt.pages == 0) {
            state.SkipWithError("the preview was not shown");
            break;
        }
        preview.push_back(std::chrono::duration<double, std::milli>(shop.prompt.shownAt - t0).count());
        peak.push_back(bench::peakMemoryMb());
        pages.push_back(shop.prompt.pages);
        shown.push_back(shownRows(*w));
        floor.push_back(floorRows(shop.program.handle(), int(shown.back())));
        cut.push_back(shop.prompt.messages().isEmpty() ? 0 : 1);
        state.SetIterationTime(preview.back() / 1000);
    }
    w->close();
    state.counters["preview_ms"] = bench::median(preview);
    state.counters["floor_ms"] = bench::median(floor);
    state.counters["ratio"] = bench::median(preview) / std::max(1e-6, bench::median(floor));
    state.counters["peak_rss_mb"] = bench::median(peak);
    state.counters["rss_before_mb"] = bench::median(before);
    state.counters["pages"] = bench::median(pages);
    state.counters["shown_rows"] = bench::median(shown);
    state.counters["rows"] = rows;
    state.counters["cut"] = bench::median(cut);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* b = benchmark::RegisterBenchmark("BM_SalesListPreview", BM_SalesListPreview);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->ArgName("rows")->Iterations(smoke ? 1 : 3);
    if (smoke)
        b->Arg(2000);
    else
        b->Arg(20000)->Arg(200000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shopHolder().reset();
    return 0;
}
