// The cash register's quick entry on a shop of 600,000 lots (50,000 products of twelve
// lots each, half of them in the cash register's warehouse): one Enter in the code box
// in mode 助记码 (the lots whose pinyin code contains what was typed), 条码 and 商品编号,
// beside the same statement prepared once and run straight through SQLite (the floor),
// in the same run.
//
//   QT_QPA_PLATFORM=offscreen bench_quick_entry [--smoke]
// Counters (medians): lookup_us (the lookup as the window runs it: its statement set for
// the first two rows, run, every row read), floor_us (that statement prepared once and run
// straight through SQLite, every column of every row read), ratio; in mode 助记码
// like_floor_us (the same question as a LIKE over every lot's code, straight through
// SQLite); enter_us (the whole Enter: the lookup and the line it adds); rows (lots found
// per Enter). Mode 助记码 also: random_p50_us and random_p90_us (the lookup of random
// inputs of 1 to 6 letters; short ones match thousands of codes), random_floor_p90_us
// (their statements straight through SQLite), random_like_p90_us (the LIKE over every lot's
// code for them); after_other_write_us (the lookup right after another program changed a
// lot's code row, which is then read again), beside floor_after_write_us (the statement
// straight through SQLite after such a write) and like_after_write_us (the LIKE over every
// lot's code then). Every figure on a random product of its own, so none finds the pages
// of another in the cache. These run once the cash register's codes are read into memory.
//
// BM_FirstLookup: the first Enter in mode 助记码 after a login, on 600,000 lots with 450,000
// distinct codes in the cash register's warehouse: first_us (the Enter straight after the
// login, the main window's connection opened afresh and the codes' reading just begun:
// everything from the Enter to the line with its lot), floor_us (the statements the lookup
// runs then, straight through SQLite on another connection opened afresh), like_floor_us
// (the LIKE over every lot's code likewise), first_letter_us (a first Enter of one letter,
// which thousands of codes contain); then the read the login begins, left to the event
// loop: read_ms until every code is held, slice_max_us the longest the loop is held by one
// slice (what a key press may wait for besides its own work), read_enter_us an Enter then,
// half_read_enter_us an Enter after half of read_ms; held_mb what the process holds more
// once every code is read (the page cache filled by the read included).
// --smoke: 1,200 lots and a few Enters.
#include "BenchSupport.h"

#include "core/frames/CodeLookup.h"
#include "core/frames/GridRoutines.h"
#include "core/frames/LineFields.h"
#include "core/frames/LineTable.h"
#include "core/frames/PinyinCodes.h"
#include "sales/TSalesTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

namespace {

using bench::letters;
using bench::Stmt;
using bench::u8;

constexpr int LotsPerProduct = 12;

// Lot i is of product i % products and has the pinyin code of number i % codes; the first
// codes lots are in the cash register's warehouse, the next codes in the other, and so on
// (with as many codes as products: each product's lots in both warehouses).
struct Shop {
    bench::Program program;
    TSalesTable* w = nullptr;
    int products;
    int codes;
    int randomInputs;

    Shop(int lots, int distinctCodes)
        : products(lots / LotsPerProduct), codes(distinctCodes), randomInputs(lots < 10000 ? 12 : 400) {
        sqlite3* db = program.handle();
        program.connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
        {
            Stmt lot(db,
                     "INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 商品类别, 品名, 规格, 单位, 条码, 助记码, 数量, "
                     "进价, 单价, 默认折扣, 提成率, 库存下限, 入库时间) VALUES (?, ?, ?, '饮料', ?, '500ml', '瓶', ?, "
                     "?, 100, 3, 5, 1, 0, 2, ?)");
            // A product's lots come in over the years, in both warehouses.
            for (int i = 0; i < lots; ++i) {
                const int p = i % products;
                lot.text(1, (i / codes) % 2 ? u8("二仓") : u8("本仓库")).text(2, "J" + QByteArray::number(i));
                lot.text(3, "P" + QByteArray::number(p)).text(4, u8("商品") + QByteArray::number(p));
                lot.text(5, "69" + QByteArray::number(1000000 + p)).text(6, "SP" + letters(i % codes));
                lot.text(7,
                         QDate(2019, 5, 6).addDays(i * 1826LL / lots).toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
                lot.run();
            }
        }
        program.connection().exec(QStringLiteral("COMMIT"));
        TForm1& f = *program.main;
        f.LoadSettings();
        f.PosCangku = QStringLiteral("本仓库");
        f.SameCodePrompt = false; // every Enter adds a line, none opens the batch chooser
        w = Forms::get<TSalesTable>();
        w->FormShow();
    }

    // The code of product p, or in mode 助记码 letters of code number p (with as many codes
    // as products: contained in that product's code only).
    QString code(const QString& mode, int p) const {
        if (mode == QStringLiteral("条码"))
            return QStringLiteral("69%1").arg(1000000 + p);
        if (mode == QStringLiteral("商品编号"))
            return QStringLiteral("P%1").arg(p);
        return QString::fromLatin1(letters(p));
    }

    // A login: the main window's connection opened afresh (its key derivation is the
    // login's, before any Enter), with an empty page cache, and the reading of the cash
    // register's codes begun as the main window's show step begins it.
    void login() {
        program.reopen();
        PinyinCodes::instance().readAhead(program.main->PosCangku);
    }

    // The event loop run until the cash register's codes are all held (a slice at a time,
    // as the program reads them after the login); the longest slice, in ms, into longest.
    bool readCodes(double* longest = nullptr) {
        PinyinCodes& codes = PinyinCodes::instance();
        codes.readAhead(program.main->PosCangku);
        const auto t0 = std::chrono::steady_clock::now();
        while (!codes.held(program.main->PosCangku)) {
            if (bench::msSince(t0) > 600000)
                return false;
            const auto t1 = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            if (longest)
                *longest = std::max(*longest, bench::msSince(t1));
        }
        return true;
    }
};

std::unique_ptr<Shop>& shopHolder() {
    static std::unique_ptr<Shop> shop;
    return shop;
}
Shop& shopOf(int lots, int codes) {
    std::unique_ptr<Shop>& shop = shopHolder();
    if (!shop || shop->products * LotsPerProduct != lots || shop->codes != codes) {
        shop.reset();
        shop = std::make_unique<Shop>(lots, codes);
    }
    return *shop;
}

const char* const Modes[] = {"助记码", "条码", "商品编号"};

// The floor of a statement with its bound values: prepared once (kept by its text), run
// straight through SQLite, every column of every row read.
class Floor {
public:
    explicit Floor(sqlite3* db) : m_db(db) {}
    int run(const db::Query& q, qint64& firstId) {
        std::unique_ptr<Stmt>& st = m_kept[q.sql()];
        if (!st)
            st = std::make_unique<Stmt>(m_db, q.sql().toUtf8().constData());
        for (const auto& [name, value] : q.params()) {
            const int i = sqlite3_bind_parameter_index(st->get(), (u8(":") + name.toUtf8()).constData());
            if (i > 0)
                st->text(i, value.toString().toUtf8());
        }
        int rows = 0;
        const int columns = sqlite3_column_count(st->get());
        while (st->step()) {
            for (int c = 0; c < columns; ++c)
                if (sqlite3_column_type(st->get(), c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(st->get(), c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(st->get(), c));
            if (rows++ == 0)
                firstId = st->columnInt(0);
        }
        st->reset();
        return rows;
    }

private:
    sqlite3* m_db;
    std::map<QString, std::unique_ptr<Stmt>> m_kept;
};

void BM_QuickEntry(benchmark::State& state) {
    Shop& shop = shopOf(int(state.range(1)), int(state.range(1)) / LotsPerProduct);
    const QString mode = QString::fromUtf8(Modes[state.range(0)]);
    const bool contains = mode == QStringLiteral("助记码");
    state.SetLabel(Modes[state.range(0)]);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> anyProduct(0, shop.products - 1);
    if (contains && !shop.readCodes())
        state.SkipWithError("the codes were not read");
    db::Query q(&shop.program.connection());
    Floor floor(shop.program.handle());
    std::vector<double> lookup, base, like, enter;
    int rows = 0;
    for (auto _ : state) {
        // Each on a product of its own, so that none finds the pages another just read.
        const CodeLookup program{mode, shop.code(mode, anyProduct(rng)), QStringLiteral("本仓库"), false, contains, 2};
        auto t0 = std::chrono::steady_clock::now();
        program.prepare(q);
        q.Open();
        rows = q.RecordCount();
        benchmark::DoNotOptimize(q.value(QStringLiteral("ID")));
        q.Close();
        lookup.push_back(bench::msSince(t0) * 1000);

        const CodeLookup floorLookup{mode, shop.code(mode, anyProduct(rng)), QStringLiteral("本仓库"), false, contains,
                                     2};
        floorLookup.prepare(q);
        qint64 first = 0;
        t0 = std::chrono::steady_clock::now();
        const int n = floor.run(q, first);
        base.push_back(bench::msSince(t0) * 1000);
        if (n != rows)
            state.SkipWithError("the floor found another number of rows");
        if (contains) {
            // What reading every lot's code with LIKE takes SQLite.
            q.setSql(QStringLiteral("SELECT * FROM 库存表 WHERE 仓库 = :ck AND 助记码 LIKE :code ESCAPE '\\' "
                                    "ORDER BY 入库时间, ID LIMIT 2"));
            q.setParam(QStringLiteral("code"), GridRoutines::containsPattern(shop.code(mode, anyProduct(rng))));
            t0 = std::chrono::steady_clock::now();
            floor.run(q, first);
            like.push_back(bench::msSince(t0) * 1000);
        }
        q.Close();
        q.clearParams();

        shop.w->MemTableEh1->clear();
        const QString code = shop.code(mode, anyProduct(rng));
        t0 = std::chrono::steady_clock::now();
        shop.w->quickEntry(mode, code);
        enter.push_back(bench::msSince(t0) * 1000);
        if (shop.w->MemTableEh1->rowCount() != 1)
            state.SkipWithError("the Enter added no line");
        state.SetIterationTime(lookup.back() / 1e6);
    }
    if (contains) {
        // Random inputs of 1 to 6 letters, as the window looks them up (its first two rows):
        // short ones match thousands of codes. Beside them the same statements straight
        // through SQLite, and a LIKE over every lot's code for the first two rows.
        std::vector<double> random, randomFloor, randomLike;
        std::uniform_int_distribution<int> length(1, 6), letter(0, 25);
        Stmt like2(shop.program.handle(), "SELECT * FROM 库存表 WHERE 仓库 = ? AND 助记码 LIKE ? ESCAPE '\\' "
                                          "ORDER BY 入库时间, ID LIMIT 2");
        for (int i = 0; i < shop.randomInputs; ++i) {
            QString typed;
            for (int n = length(rng); n > 0; --n)
                typed += QChar(u'A' + letter(rng));
            const CodeLookup l{mode, typed, QStringLiteral("本仓库"), false, true, 2};
            auto t0 = std::chrono::steady_clock::now();
            l.prepare(q);
            q.Open();
            const int found = q.RecordCount();
            benchmark::DoNotOptimize(q.value(QStringLiteral("ID")));
            q.Close();
            random.push_back(bench::msSince(t0) * 1000);
            qint64 first = 0;
            l.prepare(q);
            t0 = std::chrono::steady_clock::now();
            if (floor.run(q, first) != found)
                state.SkipWithError("the floor found another number of rows");
            randomFloor.push_back(bench::msSince(t0) * 1000);
            q.Close();
            t0 = std::chrono::steady_clock::now();
            like2.text(1, u8("本仓库")).text(2, GridRoutines::containsPattern(typed).toUtf8());
            while (like2.step())
                benchmark::DoNotOptimize(sqlite3_column_int64(like2.get(), 0));
            like2.reset();
            randomLike.push_back(bench::msSince(t0) * 1000);
        }
        q.clearParams();
        state.counters["random_p50_us"] = bench::median(random);
        state.counters["random_p90_us"] = bench::percentile90(random);
        state.counters["random_floor_p90_us"] = bench::percentile90(randomFloor);
        state.counters["random_like_p90_us"] = bench::percentile90(randomLike);

        // The lookup right after another program's write to the file (a sale at a second
        // cash register), when the codes that changed are read again.
        std::vector<double> recount;
        db::Connection other;
        other.open(shop.program.connection().path(), LocalSettings::load().databasePassword());
        db::Query write(&other);
        for (int i = 0; i < 5; ++i) {
            write.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 - 1, 入库时间 = 入库时间 WHERE ID = :id"),
                          {{"id", anyProduct(rng) + 1}});
            const CodeLookup program{mode, shop.code(mode, anyProduct(rng)), QStringLiteral("本仓库"), false, true, 2};
            const auto t0 = std::chrono::steady_clock::now();
            program.prepare(q);
            q.Open();
            benchmark::DoNotOptimize(q.RecordCount());
            q.Close();
            recount.push_back(bench::msSince(t0) * 1000);
        }
        // Its floors, each after another such write: the program's statement straight
        // through SQLite, and the LIKE over every lot's code.
        std::vector<double> afterFloor, likeAfter;
        Stmt scan(shop.program.handle(), "SELECT * FROM 库存表 WHERE 仓库 = ? AND 助记码 LIKE ? ESCAPE '\\' "
                                         "ORDER BY 入库时间, ID LIMIT 2");
        for (int i = 0; i < 5; ++i) {
            write.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 - 1 WHERE ID = :id"),
                          {{"id", anyProduct(rng) + 1}});
            const CodeLookup program{mode, shop.code(mode, anyProduct(rng)), QStringLiteral("本仓库"), false, true, 2};
            program.prepare(q);
            qint64 first = 0;
            auto t0 = std::chrono::steady_clock::now();
            floor.run(q, first);
            afterFloor.push_back(bench::msSince(t0) * 1000);
            q.Close();
            write.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 - 1 WHERE ID = :id"),
                          {{"id", anyProduct(rng) + 1}});
            t0 = std::chrono::steady_clock::now();
            scan.text(1, u8("本仓库"))
                .text(2, GridRoutines::containsPattern(shop.code(mode, anyProduct(rng))).toUtf8());
            while (scan.step())
                benchmark::DoNotOptimize(sqlite3_column_int64(scan.get(), 0));
            scan.reset();
            likeAfter.push_back(bench::msSince(t0) * 1000);
        }
        q.clearParams();
        state.counters["after_other_write_us"] = bench::median(recount);
        state.counters["floor_after_write_us"] = bench::median(afterFloor);
        state.counters["like_after_write_us"] = bench::median(likeAfter);
    }
    state.counters["lookup_us"] = bench::median(lookup);
    state.counters["floor_us"] = bench::median(base);
    state.counters["ratio"] = bench::median(lookup) / std::max(1e-9, bench::median(base));
    if (contains)
        state.counters["like_floor_us"] = bench::median(like);
    state.counters["enter_us"] = bench::median(enter);
    state.counters["rows"] = rows;
}

// The first Enter in mode 助记码 after a login, on a connection opened afresh (empty page
// cache), beside its floor: on another connection opened afresh, the warehouse's codes that
// contain the input (their oldest lots first, the first two) and their lots' first two rows
// straight through SQLite, from preparing the statements to the last column read; and the
// LIKE over every lot's code for the first two rows, likewise.
void BM_FirstLookup(benchmark::State& state) {
    Shop& shop = shopOf(int(state.range(0)), int(state.range(1)));
    const QString mode = QStringLiteral("助记码");
    state.SetLabel("助记码");
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> anyCode(0, shop.codes - 1);
    const QString path = shop.program.connection().path();
    const LocalSettings settings = LocalSettings::load();
    const auto freshConnection = [&] {
        auto c = std::make_unique<db::Connection>();
        c->open(path, settings.databasePassword());
        c->setCacheSize(settings.pageCacheMB * 1024);
        return c;
    };
    std::vector<double> first, base, like, firstLetter;
    for (auto _ : state) {
        shop.login();
        shop.w->MemTableEh1->clear();
        const QString code = shop.code(mode, anyCode(rng));
        auto t0 = std::chrono::steady_clock::now();
        shop.w->quickEntry(mode, code);
        first.push_back(bench::msSince(t0) * 1000);
        if (shop.w->MemTableEh1->rowCount() != 1) {
            state.SkipWithError("the Enter added no line");
            break;
        }
        const qint64 taken = shop.w->MemTableEh1->text(0, LineFields::id).toLongLong();

        const QByteArray pattern = GridRoutines::containsPattern(code).toUtf8();
        {
            const std::unique_ptr<db::Connection> c = freshConnection();
            t0 = std::chrono::steady_clock::now();
            Stmt codes(c->handle(), "SELECT 助记码 FROM 助记码批次 WHERE 仓库 = ? AND 助记码 LIKE ? ESCAPE '\\' "
                                    "AND 批次 > 0 ORDER BY 最早时间, 最早ID LIMIT 2");
            codes.text(1, u8("本仓库")).text(2, pattern);
            QByteArrayList found;
            while (codes.step())
                found << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(codes.get(), 0)));
            codes.reset();
            QByteArray in = found.isEmpty() ? "NULL" : "?";
            for (int i = 1; i < found.size(); ++i)
                in += ", ?";
            Stmt lots(c->handle(), "SELECT * FROM 库存表 WHERE 仓库 = ? AND 助记码 COLLATE NOCASE IN (" + in +
                                       ") ORDER BY 入库时间, ID LIMIT 2");
            lots.text(1, u8("本仓库"));
            for (int i = 0; i < found.size(); ++i)
                lots.text(i + 2, found[i]);
            qint64 firstId = 0;
            for (int rows = 0; lots.step(); ++rows) {
                for (int col = 0; col < sqlite3_column_count(lots.get()); ++col)
                    benchmark::DoNotOptimize(sqlite3_column_text(lots.get(), col));
                if (rows == 0)
                    firstId = lots.columnInt(0);
            }
            lots.reset();
            base.push_back(bench::msSince(t0) * 1000);
            if (firstId != taken)
                state.SkipWithError("the floor found another first lot");
        }
        {
            const std::unique_ptr<db::Connection> c = freshConnection();
            t0 = std::chrono::steady_clock::now();
            Stmt scan(c->handle(), "SELECT * FROM 库存表 WHERE 仓库 = ? AND 助记码 LIKE ? ESCAPE '\\' "
                                   "ORDER BY 入库时间, ID LIMIT 2");
            scan.text(1, u8("本仓库")).text(2, pattern);
            while (scan.step())
                benchmark::DoNotOptimize(sqlite3_column_int64(scan.get(), 0));
            scan.reset();
            like.push_back(bench::msSince(t0) * 1000);
        }
        // One letter after another login: it is in thousands of codes.
        shop.login();
        shop.w->MemTableEh1->clear();
        const QString letter(QChar(u'A' + std::uniform_int_distribution<int>(0, 25)(rng)));
        t0 = std::chrono::steady_clock::now();
        shop.w->quickEntry(mode, letter);
        firstLetter.push_back(bench::msSince(t0) * 1000);
        state.SetIterationTime(first.back() / 1e6);
    }
    // The read after a login left to the event loop: the longest it holds the loop in one
    // slice (what a key press may wait for besides its own work), the time until every code
    // is held, and the Enter then.
    shop.login();
    bench::resetPeakMemory();
    const double before = bench::memoryMb();
    double longest = 0;
    auto t0 = std::chrono::steady_clock::now();
    if (!shop.readCodes(&longest))
        state.SkipWithError("the codes were not read");
    const double readMs = bench::msSince(t0);
    state.counters["held_mb"] = bench::memoryMb() - before;
    state.counters["read_ms"] = readMs;
    state.counters["slice_max_us"] = longest * 1000;
    shop.w->MemTableEh1->clear();
    t0 = std::chrono::steady_clock::now();
    shop.w->quickEntry(mode, shop.code(mode, anyCode(rng)));
    state.counters["read_enter_us"] = bench::msSince(t0) * 1000;
    // An Enter halfway through the read: the codes read so far from memory, the rest from
    // the file.
    shop.login();
    for (t0 = std::chrono::steady_clock::now(); bench::msSince(t0) < readMs / 2;)
        QCoreApplication::processEvents();
    shop.w->MemTableEh1->clear();
    t0 = std::chrono::steady_clock::now();
    shop.w->quickEntry(mode, shop.code(mode, anyCode(rng)));
    state.counters["half_read_enter_us"] = bench::msSince(t0) * 1000;
    state.counters["first_us"] = bench::median(first);
    state.counters["first_max_us"] = first.empty() ? 0 : *std::max_element(first.begin(), first.end());
    state.counters["floor_us"] = bench::median(base);
    state.counters["ratio"] = bench::median(first) / std::max(1e-9, bench::median(base));
    state.counters["like_floor_us"] = bench::median(like);
    state.counters["first_letter_us"] = bench::median(firstLetter);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* b = benchmark::RegisterBenchmark("BM_QuickEntry", BM_QuickEntry);
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->ArgNames({"mode", "lots"});
    for (int mode = 0; mode < 3; ++mode)
        b->Args({mode, smoke ? 1200 : 600000});
    b->Iterations(smoke ? 3 : 200);
    // 600,000 lots, 450,000 distinct codes in the cash register's warehouse.
    benchmark::RegisterBenchmark("BM_FirstLookup", BM_FirstLookup)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->ArgNames({"lots", "codes"})
        ->Args({smoke ? 1200 : 600000, smoke ? 900 : 450000})
        ->Iterations(smoke ? 2 : 10);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shopHolder().reset();
    return 0;
}
