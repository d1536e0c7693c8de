// Report templates at the engine's bounds, prepared and shown as the preview shows them (every
// page recorded by Qt's print preview on its printer, as Report::preview has it done):
//  - BM_DailyReport: the delivered 销售日报表.fr3 over n lines of five to a sale (55,000: a busy
//    shop's quarter; 64,923: the most it holds whole, a line more is cut);
//  - BM_SaleList: the delivered 销售单.fr3 over n lines (75,918: the most it holds whole);
//  - BM_LargestWhole/<file>: the most lines each delivered template holds whole over the lines
//    its window gives it (the sample lines of tests/support/DeliveredTemplates.h; a report over
//    documents in documents of 1, 3 and 5 lines) and over those of BM_DailyReport and
//    BM_SaleList, found by halves (by hand: some 30 minutes for all);
//  - BM_Labels: the delivered 商品标签.fr3 over n products of a data set, each its own code
//    (5,000: the labels of a full shop's products);
//  - BM_WideBand: a report title of n small memos (590,000: 40 MB of template, more than a page
//    may hold), and as many memos in a master band of per_band on its rows (load_s and load_mb:
//    the template's load, before the rest);
//  - BM_Hostile/<file>: each hostile template of tests/platform/data/report that runs to a
//    bound (objects, characters, lines, steps, pages of the largest sheet, pixels of pictures
//    placed, the marks of a cluster) or places a picture on many rows.
//
//   QT_QPA_PLATFORM=offscreen bench_report_templates [--smoke] [--benchmark_filter=...]
// Counters: prepare_s and preview_s (the preparation, then the preview's recording of every
// page), cpu_s (the processor time of both: the work of one core), peak_mb (the process's peak
// resident memory during both, less what it held before), pages, items, cut (1: the report
// stopped at a bound); largest_whole (BM_DailyReport, BM_SaleList: 1 when the report is whole
// and cut over one line more). --smoke: the delivered reports over 500 lines and 50 products.
#include "BenchSupport.h"
#include "support/DeliveredTemplates.h"
#include "support/MemosTemplate.h"

#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportRenderer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>
#include <ctime>
#include <functional>
#include <utility>

namespace {

QString sourceFile(const QString& relative) {
    return QStringLiteral(QIMBARRO_SOURCE_DIR "/") + relative;
}

// Loads a template of the source tree; false when it is missing or damaged.
bool load(report::Report& r, const QString& relative) {
    const QString path = sourceFile(relative);
    return QFileInfo::exists(path) && r.loadFromFile(path) && r.hasTemplate();
}

double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Prepares the loaded report and records its pages as the preview does; the counters.
void prepareAndPreview(benchmark::State& state, report::Report& r) {
    bench::resetPeakMemory();
    const double before = bench::memoryMb();
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const report::ReportDocument& doc = r.prepare();
    const double prepared = bench::msSince(t0) / 1000;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&doc](QPrinter* p) { report::ReportPainter::print(doc, *p); });
    const auto t1 = std::chrono::steady_clock::now();
    preview.updatePreview();
    const double shown = bench::msSince(t1) / 1000;
    const double cpu = cpuSeconds() - cpu0;
    if (preview.pageCount() != int(doc.pages.size())) {
        state.SkipWithError("the preview holds another number of pages");
        return;
    }
    qsizetype items = 0;
    for (const report::ReportPage& p : doc.pages)
        items += qsizetype(p.items.size());
    state.SetIterationTime(prepared + shown);
    state.counters["prepare_s"] = prepared;
    state.counters["preview_s"] = shown;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_mb"] = bench::peakMemoryMb() - before;
    state.counters["pages"] = double(doc.pages.size());
    state.counters["items"] = double(items);
    state.counters["cut"] = doc.cut ? 1 : 0;
    state.counters["steps"] = double(doc.steps);
}

// A delivered report over n lines: its template, the data set of n lines its window gives it,
// and the variables the window answers.
struct DeliveredReport {
    QString file;
    std::function<report::MemoryDataSet(int)> lines;
    report::Report::VariableFunction variables;
};

// What a report prepared over n lines holds.
struct Held {
    bool cut = false;
    double pages = 0, items = 0, text = 0, steps = 0;
};

Held prepareOnly(const DeliveredReport& d, int n) {
    report::Report r;
    if (!load(r, d.file))
        return {};
    const report::MemoryDataSet data = d.lines(n);
    r.addDataSet(data);
    r.setVariables(d.variables);
    const report::ReportDocument& doc = r.prepare();
    Held h{doc.cut, double(doc.pages.size()), 0, 0, double(doc.steps)};
    for (const report::ReportPage& p : doc.pages)
        for (const report::ReportItem& i : p.items) {
            h.items += 1;
            h.text += double(i.text.size());
        }
    return h;
}

// The delivered report over n lines, prepared and previewed; *whole* (1) when it is not cut and
// the report over one line more is.
void measureDelivered(benchmark::State& state, const DeliveredReport& d, int n) {
    const report::MemoryDataSet data = d.lines(n);
    for (auto _ : state) {
        report::Report r;
        if (!load(r, d.file)) {
            state.SkipWithError("the delivered template does not load");
            return;
        }
        r.addDataSet(data);
        r.setVariables(d.variables);
        prepareAndPreview(state, r);
    }
    state.counters["largest_whole"] = state.counters["cut"] == 0 && prepareOnly(d, n + 1).cut ? 1 : 0;
}

// The largest number of lines over which a delivered report is not cut: estimated from what it
// holds of each bound over probe lines, then found between a whole and a cut size by halves.
// Counters: lines (the largest whole), pages, items, text (characters) and steps there, and of
// each bound the share it holds (items_of_bound ...: the one near 1 cuts it a line later; none
// near it: its lines or runs of text).
void BM_LargestWhole(benchmark::State& state, const DeliveredReport& d, int probe) {
    for (auto _ : state) {
        const Held p = prepareOnly(d, probe);
        if (p.cut || p.items == 0) {
            state.SkipWithError("cut over the probe's lines");
            return;
        }
        using R = report::ReportRenderer;
        const double share = std::max(
            {p.items / R::MaxItems, p.text / double(R::MaxText), p.steps / double(R::MaxSteps), p.pages / R::MaxPages});
        int whole = probe, cut = int(probe / share * 1.01) + 2;
        while (!prepareOnly(d, cut).cut)
            whole = std::exchange(cut, int(cut * 1.1));
        if (const int below = int(probe / share * 0.99); below > whole && !prepareOnly(d, below).cut)
            whole = below;
        while (cut - whole > 1) {
            const int mid = whole + (cut - whole) / 2;
            (prepareOnly(d, mid).cut ? cut : whole) = mid;
        }
        const Held h = prepareOnly(d, whole);
        state.counters["lines"] = whole;
        state.counters["pages"] = h.pages;
        state.counters["items"] = h.items;
        state.counters["text"] = h.text;
        state.counters["steps"] = h.steps;
        state.counters["items_of_bound"] = h.items / R::MaxItems;
        state.counters["text_of_bound"] = h.text / double(R::MaxText);
        state.counters["steps_of_bound"] = h.steps / double(R::MaxSteps);
        state.counters["pages_of_bound"] = h.pages / R::MaxPages;
    }
}

// The daily report's lines as BM_DailyReport gives them: sales of five lines.
report::MemoryDataSet dailyLines(int lines) {
    report::MemoryDataSet sales{{QStringLiteral("销售记录表.单号"), QStringLiteral("日期"), QStringLiteral("客户名称"),
                                 QStringLiteral("业务员"), QStringLiteral("实收总额"), QStringLiteral("欠款余额"),
                                 QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                 QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                 QStringLiteral("实价")}};
    for (int i = 1; i <= lines; ++i)
        sales.addRow({QStringLiteral("XS%1").arg((i + 4) / 5, 6, 10, QLatin1Char('0')), QStringLiteral("2024-03-05"),
                      QStringLiteral("临时客户"), QStringLiteral("张三"), 57.5, 0,
                      QStringLiteral("P%1").arg(i % 50000, 6, 10, QLatin1Char('0')),
                      QStringLiteral("测试品名称%1").arg(i % 50000), QStringLiteral("500ml"), QStringLiteral("瓶"), 2,
                      12.0, 11.5});
    return sales;
}

const DeliveredReport& dailyReport() {
    static const DeliveredReport d{QStringLiteral("data/销售日报表.fr3"), dailyLines,
                                   [](const QString& name) -> std::optional<QString> {
                                       if (name == u"汇总信息")
                                           return QStringLiteral("共计：一季度");
                                       return std::nullopt;
                                   }};
    return d;
}

// The sale list's lines as BM_SaleList gives them.
report::MemoryDataSet saleLines(int lines) {
    report::MemoryDataSet sale{{QStringLiteral("商品编号"), QStringLiteral("pinming"), QStringLiteral("guige"),
                                QStringLiteral("danwei"), QStringLiteral("shuliang"), QStringLiteral("shijia"),
                                QStringLiteral("beizhu")}};
    for (int i = 1; i <= lines; ++i)
        sale.addRow({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("测试品名称%1").arg(i),
                     QStringLiteral("500ml"), QStringLiteral("瓶"), 2, 11.5, QString()});
    return sale;
}

const DeliveredReport& saleList() {
    static const DeliveredReport d{QStringLiteral("data/销售单.fr3"), saleLines,
                                   [](const QString& name) -> std::optional<QString> {
                                       if (name == u"单号")
                                           return QStringLiteral("XS000001");
                                       if (name == u"购买单位")
                                           return QStringLiteral("临时客户");
                                       return std::nullopt;
                                   }};
    return d;
}

// A delivered template over the sample lines of its window (tests/support/DeliveredTemplates.h),
// documents of perDocument lines for a report over documents.
DeliveredReport sampleReport(const delivered::Kind& k, int perDocument) {
    const QStringList answered = k.variables.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {QStringLiteral("data/") + QString::fromUtf8(k.file),
            [&k, perDocument](int n) { return delivered::sampleLines(k, n, perDocument); },
            [answered](const QString& name) -> std::optional<QString> {
                if (!answered.contains(name))
                    return std::nullopt;
                return QStringLiteral("值") + name;
            }};
}

void BM_DailyReport(benchmark::State& state) {
    measureDelivered(state, dailyReport(), int(state.range(0)));
}

void BM_SaleList(benchmark::State& state) {
    measureDelivered(state, saleList(), int(state.range(0)));
}

void BM_Labels(benchmark::State& state) {
    const int products = int(state.range(0));
    const QStringList fields{QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位"),
                             QStringLiteral("单价"), QStringLiteral("产地"), QStringLiteral("商品编号"),
                             QStringLiteral("条码")};
    report::MemoryDataSet labels{fields};
    for (int i = 1; i <= products; ++i)
        labels.addRow({QStringLiteral("测试品名称%1").arg(i), QStringLiteral("500ml"), QStringLiteral("瓶"), 11.5,
                       QStringLiteral("本地"), QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'))});
    // The delivered labels print one product's variables on a sheet of 21: here each label is a
    // row of the products, the variables its fields.
    QFile file(sourceFile(QStringLiteral("data/商品标签.fr3")));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the delivered template does not load");
        return;
    }
    QString xml = QString::fromUtf8(file.readAll());
    xml.replace(QStringLiteral("RowCount=\"21\""),
                QStringLiteral("DataSet=\"frxDBDataset1\" DataSetName=\"SalesMainDB\" RowCount=\"0\""));
    for (const QString& f : fields) {
        xml.replace(QLatin1Char('[') + f + QLatin1Char(']'), QStringLiteral("[SalesMainDB.&quot;%1&quot;]").arg(f));
        xml.replace(QStringLiteral("&lt;%1&gt;").arg(f), QStringLiteral("&lt;SalesMainDB.&quot;%1&quot;&gt;").arg(f));
    }
    for (auto _ : state) {
        report::Report r;
        if (!r.loadFromXml(xml.toUtf8(), QStringLiteral("商品标签.fr3"))) {
            state.SkipWithError("the template does not load");
            return;
        }
        r.addDataSet(labels);
        prepareAndPreview(state, r);
    }
}

void BM_WideBand(benchmark::State& state) {
    const int memos = int(state.range(0)), perBand = int(state.range(1));
    const QByteArray xml = perBand == 0
                               ? memosTemplate({{"TfrxReportTitle Height=\"20\"", memos}})
                               : memosTemplate({{"TfrxMasterData Height=\"20\" RowCount=\"" +
                                                     QByteArray::number((memos + perBand - 1) / perBand) + "\"",
                                                 perBand}});
    for (auto _ : state) {
        bench::resetPeakMemory();
        const double before = bench::memoryMb();
        const auto t0 = std::chrono::steady_clock::now();
        report::Report r;
        if (!r.loadFromXml(xml, QStringLiteral("wide.fr3"))) {
            state.SkipWithError("the template does not load");
            return;
        }
        const double loaded = bench::msSince(t0) / 1000;
        const double loadMb = bench::peakMemoryMb() - before;
        prepareAndPreview(state, r);
        state.counters["load_s"] = loaded;
        state.counters["load_mb"] = loadMb;
        state.counters["template_mb"] = double(xml.size()) / (1 << 20);
    }
}

void BM_Hostile(benchmark::State& state, const QString& file) {
    report::MemoryDataSet lines{{QStringLiteral("数量")}};
    for (double quantity : {1.0, 2.0, 3.0})
        lines.addRow({quantity});
    for (auto _ : state) {
        report::Report r;
        if (!load(r, QStringLiteral("tests/platform/data/report/") + file)) {
            state.SkipWithError("the template does not load");
            return;
        }
        r.addDataSet(lines);
        prepareAndPreview(state, r);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* daily = benchmark::RegisterBenchmark("BM_DailyReport", BM_DailyReport);
    daily->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"lines"});
    daily->Arg(smoke ? 500 : 55000)->Arg(64923);
    auto* list = benchmark::RegisterBenchmark("BM_SaleList", BM_SaleList);
    list->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"lines"});
    list->Arg(smoke ? 500 : 75918);
    auto* labels = benchmark::RegisterBenchmark("BM_Labels", BM_Labels);
    labels->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"products"});
    labels->Arg(smoke ? 50 : 5000);
    if (!smoke) {
        const auto largest = [](const std::string& name, const DeliveredReport& d) {
            benchmark::RegisterBenchmark(("BM_LargestWhole/" + name).c_str(), BM_LargestWhole, d, 2000)
                ->Unit(benchmark::kSecond)
                ->Iterations(1);
        };
        largest("销售日报表.fr3/as_BM_DailyReport", dailyReport());
        largest("销售单.fr3/as_BM_SaleList", saleList());
        for (const delivered::Kind& k : delivered::kinds()) {
            if (delivered::words(k.fields).isEmpty())
                continue; // labels: the template's own rows of one product
            for (const int perDocument : k.groupKey ? std::vector<int>{1, 3, 5} : std::vector<int>{0})
                largest(std::string(k.file) + (perDocument ? "/lines_a_document:" + std::to_string(perDocument) : ""),
                        sampleReport(k, qMax(1, perDocument)));
        }
    }
    auto* wide = benchmark::RegisterBenchmark("BM_WideBand", BM_WideBand);
    wide->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"memos", "per_band"});
    if (smoke)
        wide->Args({30000, 0});
    else
        wide->Args({590000, 0})->Args({570000, 19000});
    if (!smoke)
        for (const char* file :
             {"rows_of_no_height_100000.fr3", "long_texts_4000_rows.fr3", "wrapped_text_1000_rows.fr3",
              "wrapped_lines_100000_rows.fr3", "scripts_alternating_1000_rows.fr3", "barcode_on_every_row_100000.fr3",
              "barcodes_of_distinct_data_100000.fr3", "empty_groups_100000_rows.fr3", "endless_page_100000_rows.fr3",
              "picture_on_200_rows.fr3", "picture_of_25mp_on_20_rows.fr3", "pos_of_32k_in_64k_20_rows.fr3",
              "lowercase_of_64k_256_times_a_row.fr3", "a_character_and_a_million_marks.fr3",
              "a_character_and_7_million_marks_narrow.fr3"})
            benchmark::RegisterBenchmark((std::string("BM_Hostile/") + file).c_str(), BM_Hostile,
                                         QString::fromUtf8(file))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
