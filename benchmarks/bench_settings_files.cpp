// Reading the settings and layout files, whose size a damaged or hostile file sets:
//  - BM_IniRead: IniFile::load of a file of n keys in one section ("keys") or n sections of
//    one key each ("sections"), as data/setup.ini or data/dbgirdset.ini may hold them; floor:
//    the same file read and cut into its lines;
//  - BM_LayoutRestore: a grid's layout restored (DBGridEh::restoreLayout, which reads the file
//    again each time, as every window's show does) from a file whose n sections come before
//    the grid's own; floor as above.
//
//   QT_QPA_PLATFORM=offscreen bench_settings_files [--smoke] [--benchmark_filter=...]
// Counters: read_ms (median of the runs), floor_ms, ratio, us_per_line; a reading in time
// proportional to the file keeps us_per_line the same at both sizes. --smoke: 1,000 lines.
#include "BenchSupport.h"

#include "platform/IniFile.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridLayoutFile.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>

namespace {

constexpr int kRuns = 7;

// A file of n keys in one section, or of n sections of one key each, then the grid's section.
QString writeFile(const QString& folder, int n, bool sections) {
    QByteArray text;
    if (!sections)
        text += "[Keys]\n";
    for (int i = 0; i < n; ++i) {
        if (sections)
            text += "[Section" + QByteArray::number(i) + "]\n";
        text += "DBGridEh1.列" + QByteArray::number(i) + "=0,80,0,1,0,7,0\n";
    }
    text += "[Jinhuodan1]\nDBGrideh1.单号=1,120,0,1,0,7,0\nDBGrideh1.日期=0,90,0,1,0,7,0\n";
    const QString path = folder + QStringLiteral("/data/dbgirdset.ini");
    QDir().mkpath(folder + QStringLiteral("/data"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the file");
    f.write(text);
    return path;
}

double floorMs(const QString& path) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        benchmark::DoNotOptimize(lines.size());
        runs.push_back(bench::msSince(t0));
    }
    return bench::median(runs);
}

void report(benchmark::State& state, double read, double floor, int lines) {
    state.SetIterationTime(read / 1000);
    state.counters["read_ms"] = read;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? read / floor : 0;
    state.counters["us_per_line"] = read * 1000 / lines;
}

void BM_IniRead(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool sections = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), n, sections);
    for (auto _ : state) {
        std::vector<double> runs;
        for (int i = 0; i < kRuns; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            IniFile ini;
            ini.load(path);
            runs.push_back(bench::msSince(t0));
            if (ini.value(QStringLiteral("jinhuodan1"), QStringLiteral("dbgrideh1.单号")) !=
                QStringLiteral("1,120,0,1,0,7,0")) {
                state.SkipWithError("the file was read wrong");
                return;
            }
        }
        report(state, bench::median(runs), floorMs(path), sections ? 2 * n : n);
    }
}

void BM_LayoutRestore(benchmark::State& state) {
    const int n = int(state.range(0));
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    const QString path = writeFile(dir.path(), n, true);
    for (auto _ : state) {
        std::vector<double> runs;
        for (int i = 0; i < kRuns; ++i) {
            DBGridEh grid;
            grid.setObjectName(QStringLiteral("DBGrideh1"));
            grid.setColumns(
                {GridColumn::make(QStringLiteral("单号"), 80), GridColumn::make(QStringLiteral("日期"), 80)});
            const auto t0 = std::chrono::steady_clock::now();
            grid.restoreLayout(QStringLiteral("Jinhuodan1"));
            runs.push_back(bench::msSince(t0));
            if (grid.columnWidth(0) != 120 || grid.columnOrder() != std::vector<int>({1, 0})) {
                state.SkipWithError("the layout was restored wrong");
                return;
            }
        }
        report(state, bench::median(runs), floorMs(path), 2 * n);
    }
    ProgramFolder::set({});
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<int> sizes = smoke ? std::vector<int>{1000} : std::vector<int>{1000, 14000};
    auto* ini = benchmark::RegisterBenchmark("BM_IniRead", BM_IniRead);
    ini->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"n", "sections"});
    auto* layout = benchmark::RegisterBenchmark("BM_LayoutRestore", BM_LayoutRestore);
    layout->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->ArgNames({"sections"});
    for (int n : sizes) {
        ini->Args({n, 0})->Args({n, 1});
        layout->Arg(n);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
