// Report templates at the engine's bounds, prepared and shown as the preview shows them (every
// page recorded by Qt's print preview on its printer, as Report::preview has it done):
//  - BM_DailyReport: the delivered 销售日报表.fr3 over n lines of five to a sale (55,000: a busy
//    shop's quarter, which the bounds keep whole);
//  - BM_SaleList: the delivered 销售单.fr3 over n lines (100,000: the longest list a document or a
//    list window prints);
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
// stopped at a bound). --smoke: the daily report over 500 lines only.
#include "BenchSupport.h"
#include "support/MemosTemplate.h"

#include "platform/report/MemoryDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <ctime>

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

// A delivered template of the source tree over data and variables, prepared and previewed.
void measureDelivered(benchmark::State& state, const QString& file, const report::ReportDataSet& data,
                      const report::Report::VariableFunction& variables) {
    for (auto _ : state) {
        report::Report r;
        if (!load(r, file)) {
            state.SkipWithError("the delivered template does not load");
            return;
        }
        r.addDataSet(data);
        r.setVariables(variables);
        prepareAndPreview(state, r);
    }
}

void BM_DailyReport(benchmark::State& state) {
    const int lines = int(state.range(0));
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
    measureDelivered(state, QStringLiteral("data/销售日报表.fr3"), sales,
                     [](const QString& name) -> std::optional<QString> {
                         if (name == u"汇总信息")
                             return QStringLiteral("共计：一季度");
                         return std::nullopt;
                     });
}

void BM_SaleList(benchmark::State& state) {
    const int lines = int(state.range(0));
    report::MemoryDataSet sale{{QStringLiteral("商品编号"), QStringLiteral("pinming"), QStringLiteral("guige"),
                                QStringLiteral("danwei"), QStringLiteral("shuliang"), QStringLiteral("shijia"),
                                QStringLiteral("beizhu")}};
    for (int i = 1; i <= lines; ++i)
        sale.addRow({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("测试品名称%1").arg(i),
                     QStringLiteral("500ml"), QStringLiteral("瓶"), 2, 11.5, QString()});
    measureDelivered(state, QStringLiteral("data/销售单.fr3"), sale, [](const QString& name) -> std::optional<QString> {
        if (name == u"单号")
            return QStringLiteral("XS000001");
        if (name == u"购买单位")
            return QStringLiteral("临时客户");
        return std::nullopt;
    });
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
    daily->Arg(smoke ? 500 : 55000);
    auto* list = benchmark::RegisterBenchmark("BM_SaleList", BM_SaleList);
    list->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"lines"});
    list->Arg(smoke ? 500 : 100000);
    auto* labels = benchmark::RegisterBenchmark("BM_Labels", BM_Labels);
    labels->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"products"});
    labels->Arg(smoke ? 50 : 5000);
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
