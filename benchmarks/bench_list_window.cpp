// Opening the purchase document list over 100,000 documents: the show step (its
// default load, the 50 newest) to the first painted page; then "所有数据" (every row)
// to the first painted page; then "末条" and the page at the end painted.
//
//   QT_QPA_PLATFORM=offscreen bench_list_window [--benchmark_repetitions=5]
// Counters: open_ms (show step and first page), all_ms ("所有数据" and first page),
// last_ms ("末条" and its page), rows (loaded by "所有数据"), peak_rss_mb (the process's
// peak resident memory, after the database was filled and every step ran).
// BENCH_STEPS=1 prints the loads alone (no painting) and one log row; BENCH_INDEX=1 adds
// an index on 采购明细表.时间 first, to compare the default load with one.
#include "core/CoreForms.h"
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/database/DatabaseCreator.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "purchasing/PurchasingForms.h"
#include "purchasing/TJinHuoManger.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>

namespace {

constexpr int Documents = 100000;

struct World {
    QTemporaryDir dir;
    TForm1* main = nullptr;

    World() {
        DatabaseCreator::create(dir.path());
        ProgramFolder::set(dir.path());
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        registerCoreForms();
        registerPurchasingForms();
        Forms::setCreationOrder(formCreationOrder());
        main = Forms::get<TForm1>();
        db::Connection& c = main->connection();
        c.open(DatabaseCreator::databaseFile(dir.path()), LocalSettings::load().databasePassword());
        db::Connection::setShared(&c);
        main->TEMPADO->setConnection(&c);
        main->LoginName = QStringLiteral("管理员");
        fill(c);
    }

    static void fill(db::Connection& c) {
        sqlite3* db = c.handle();
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        sqlite3_stmt* s = nullptr;
        const char* sql =
            "INSERT INTO 采购明细表 (单号, 日期, 操作员, 仓库, 商号, 商名, 采购员, 付款账户, 本次总额, "
            "欠款余额, 件数, 运费, 摘要, 附加说明, 有效, 已清款, 时间) VALUES (?1, '2024-01-01', '管理员', "
            "'一仓', 'G01', '甲商行', '张三', '现金', 120.5, 20, 12, 0, '进货', '', -1, 0, ?2)";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
        for (int i = 0; i < Documents; ++i) {
            const QByteArray number = QByteArray::number(i + 1).rightJustified(8, '0');
            const QByteArray time =
                start.addSecs(qint64(i) * 600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(s, 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, time.constData(), int(time.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        c.exec(QStringLiteral("COMMIT"));
        if (qEnvironmentVariableIsSet("BENCH_INDEX"))
            c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS bench_time ON 采购明细表 (时间)"));
    }
};

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The window's current page painted.
void paint(QWidget* w) {
    QApplication::processEvents();
    (void)w->grab();
}

void BM_PurchaseListOpen(benchmark::State& state) {
    static World world;
    TJinHuoManger* w = Forms::get<TJinHuoManger>();
    w->resize(1000, 700);
    double open = 0, all = 0, last = 0;
    int rows = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        w->open();
        paint(w);
        open = msSince(t0);

        t0 = std::chrono::steady_clock::now();
        w->FlatButton7->click();
        paint(w);
        all = msSince(t0);
        rows = w->recordCount();

        t0 = std::chrono::steady_clock::now();
        w->ToolButton2Click();
        paint(w);
        last = msSince(t0);

        w->close();
        if (qEnvironmentVariableIsSet("BENCH_STEPS")) {
            t0 = std::chrono::steady_clock::now();
            w->load(0);
            const double recent = msSince(t0);
            t0 = std::chrono::steady_clock::now();
            world.main->AddLog(QStringLiteral("x"));
            const double log = msSince(t0);
            t0 = std::chrono::steady_clock::now();
            w->load(1);
            const double loadAll = msSince(t0);
            qInfo("recent %.1f ms, log %.1f ms, all (load only) %.1f ms", recent, log, loadAll);
        }
        state.SetIterationTime((open + all + last) / 1000);
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["open_ms"] = open;
    state.counters["all_ms"] = all;
    state.counters["last_ms"] = last;
    state.counters["rows"] = rows;
    state.counters["peak_rss_mb"] = double(u.ru_maxrss) / 1024;
}
BENCHMARK(BM_PurchaseListOpen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
