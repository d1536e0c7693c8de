// The program's bulk writes on a shop whose file keeps its figures by triggers (KeptCounts:
// document rows, the low-stock sets, the pinyin codes), each at two sizes so that the time
// a row takes shows whether it stays linear, beside a floor measured in the same run:
//  - BM_ExcelImport: "开始导入" of the Excel import (TDaoRu) into 库存表, of sheets of 50,000
//    lots each (an .xls sheet holds at most 65,536 rows); floor: the same rows inserted
//    straight through SQLite in one transaction into a copy of the empty file, the triggers
//    running;
//  - BM_CopyLots: the copy of every lot to another database through ODBC (N59 导入,
//    OdbcCopy), here a file of the SQLite ODBC driver; floor: the same rows read and
//    inserted into such a file straight through SQLite in one transaction;
//  - BM_ClearHistory: " 开 始 清 空" of 清空部分数据 (TClearHistory) with every item ticked, on
//    lots alone and (shop:1) at the renumbering's shop; floor: the same tables emptied
//    straight through SQLite, without the triggers, their pages freed as they are (as the
//    program frees them), on a copy of the file taken before;
//    longest_pause_s the longest time of the clearing without an event pass;
//  - BM_Renumber: "全部重新编号" of the product list over every product of a shop of 2,000 and
//    20,000 products (a full shop: 100,000 lots, 200,000 purchase lines, 200,000 sales with
//    1,000,000 lines, 1,200,000 stock-ledger rows, 200,000 money rows, renumberShop); the
//    ratio is of its writes (from the backup's message to the last one) to the floor: the
//    fastest way of the same writes straight through SQLite in one transaction on a copy of
//    the file taken before, the triggers running (renumberWrites); whole_s is the click to
//    the last message, the backup included; longest_pause_s the longest time of the writes
//    without an event pass (the desktop unanswered);
//  - BM_RecountKept: every kept figure counted afresh (KeptCounts::install, as the schema
//    upgrade of an older database runs it);
//  - BM_Upgrade: 更新调整数据库 (N41) on a copy of an older database and on a current one;
//    floor: the layout it ends with reached straight through SQLite on a copy of the file
//    taken before (one copy of each rebuilt table, then the indexes), or for a current file
//    the stamps rewritten.
// Each floor runs on a connection of its own on the system's file layer, not the program's
// (BENCH_FLOOR_LAYER=program: on the program's, to compare).
// After each, the kept figures are compared with a full count over the rows.
//
//   QT_QPA_PLATFORM=offscreen bench_bulk [--smoke] [--benchmark_filter=...]
// Counters: program_s, floor_s, ratio, us_per_row (program_s per row), rows; for the
// renumbering also file_mb and way_*_s (BENCH_RENUMBER_WAYS); for the renumbering, the
// clearing and the upgrade longest_pause_s, and with BENCH_OTHER_READER set reads_shut_s (the
// longest stretch of the writes in which another program's reads failed, OtherReader); for the
// clearing also backup_s (the backup it makes first, inside program_s) and clear_s (the
// clearing itself, from the backup's message to the last one). One iteration each, on a
// database made afresh; commits durable, as the program makes them.
// --smoke: a few hundred rows. A result found wrong skips its benchmark with the reason and
// makes the program end with 1.
#include "BenchSupport.h"

#include "core/LocalSettings.h"
#include "core/TClearHistory.h"
#include "core/TDaoRu.h"
#include "core/database/KeptCounts.h"
#include "core/database/OdbcCopy.h"
#include "core/database/Schema.h"
#include "core/database/SchemaUpgradeSteps.h"
#include "core/ledgers/ProductCodes.h"
#include "core/update/UpdateFiles.h"
#include "platform/Progress.h"
#include "platform/db/FileWrites.h"
#include "platform/db/Transaction.h"
#include "platform/grid/TableRowSource.h"
#include "platform/grid/XlsWriter.h"
#include "purchasing/TJiaGeForm.h"
#include "support/KeptCountsCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using bench::letters;
using bench::Stmt;
using bench::u8;

const char* const OdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr int LotsPerProduct = 12;
constexpr int RowsPerSheet = 50000;

// Lot i of n: product i % (n / 12), in both warehouses, bought over five years; one lot in
// seven empty, so that some products are short. Received at 09:00, or with midnight written
// out as an older version or an import could leave it ("2024-05-01 00:00:00").
struct Lot {
    QByteArray warehouse, purchase, code, name, barcode, pinyin, received;
    double quantity, cost, price;
};
Lot lotOf(int i, int n, bool midnight = false) {
    const int products = std::max(1, n / LotsPerProduct), p = i % products;
    Lot l;
    l.warehouse = (i / products) % 2 ? u8("二仓") : u8("本仓库");
    l.purchase = "J" + QByteArray::number(i / 10);
    l.code = "P" + QByteArray::number(p);
    l.name = u8("商品") + QByteArray::number(p);
    l.barcode = "69" + QByteArray::number(1000000 + p);
    l.pinyin = "SP" + letters(p);
    l.received = QDateTime(QDate(2019, 5, 6).addDays(qint64(i) * 1826 / n), QTime(midnight ? 0 : 9, 0))
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                     .toUtf8();
    l.quantity = i % 7 == 0 ? 0 : 1 + i % 20;
    l.cost = 1 + p % 97 * 0.25;
    l.price = l.cost * 1.3;
    return l;
}

const char* const LotInsert =
    "INSERT INTO 库存表 (仓库, 进货单号, 商品类别, 商品编号, 助记码, 品名, 规格, 单位, 条码, 数量, 进价, 单价, "
    "库存下限, 入库时间) VALUES (?, ?, '饮料', ?, ?, ?, '500ml', '瓶', ?, ?, ?, ?, 2, ?)";

void bindLot(Stmt& s, const Lot& l) {
    s.text(1, l.warehouse).text(2, l.purchase).text(3, l.code).text(4, l.pinyin).text(5, l.name).text(6, l.barcode);
    s.real(7, l.quantity).real(8, l.cost).real(9, l.price).text(10, l.received);
}

// n lots written straight through SQLite in one transaction, the triggers running.
void insertLots(sqlite3* db, int first, int count, int n, bool midnight = false) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    Stmt lot(db, LotInsert);
    for (int i = first; i < first + count; ++i) {
        bindLot(lot, lotOf(i, n, midnight));
        lot.run();
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Another connection on a copy of the program's database file, taken now, for a floor: on the
// system's file layer, without the program's (db::FileWrites, which syncs every 32 MB).
struct Copy {
    db::Connection c;
    // A copy of the file from (the program's database unless given).
    explicit Copy(bench::Program& p, const QString& name, const QString& from = {}) {
        const QString path = p.dir.path() + u'/' + name;
        QFile::remove(path);
        if (!QFile::copy(from.isEmpty() ? p.connection().path() : from, path))
            throw std::runtime_error("the database could not be copied");
        const LocalSettings settings = LocalSettings::load();
        c.open(path, settings.databasePassword(), false,
               qEnvironmentVariable("BENCH_FLOOR_LAYER") == u"program" ? db::Connection::FileLayer::Program
                                                                       : db::Connection::FileLayer::System);
        c.setCacheSize(settings.pageCacheMB * 1024); // the program's page cache
    }
    ~Copy() {
        const QString path = c.path();
        c.close();
        QFile::remove(path);
    }
};

// A benchmark whose result is wrong: skipped with the reason, and the program ends with 1,
// so that the tests' short run fails on it.
bool g_wrong = false;
void wrongResult(benchmark::State& state, const QString& why) {
    g_wrong = true;
    state.SkipWithError(qPrintable(why.left(2000)));
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return bench::msSince(t0) / 1000;
}

void report(benchmark::State& state, double program, double floor, qint64 rows) {
    state.SetIterationTime(program);
    state.counters["program_s"] = program;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = floor > 0 ? program / floor : 0;
    state.counters["us_per_row"] = rows > 0 ? program * 1e6 / double(rows) : 0;
    state.counters["rows"] = double(rows);
}

// False (and the benchmark skipped with the reason) when the file no longer keeps its
// figures, they differ from a full count, or the program showed a prompt it was not
// scripted for.
bool checked(benchmark::State& state, bench::Program& p) {
    db::Connection& c = p.connection();
    QStringList wrong = KeptCountsCheck::differences(c);
    db::Query q(&c);
    if (!KeptCounts::kept(c, KeptCounts::Figure::LowStock) || !KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes) ||
        !KeptCounts::documentRows(q, QStringLiteral("销售记录表")))
        wrong << QStringLiteral("the figures are no longer kept");
    wrong += p.prompt.unexpected();
    if (wrong.isEmpty())
        return true;
    wrongResult(state, wrong.join(u'\n'));
    return false;
}

qint64 scalar(db::Connection& c, const QString& sql) {
    db::Query q(&c);
    q.Open(sql, {});
    return q.value(0, 0).toLongLong();
}

// Notes when the program's event passes run, by a posted event that posts itself again, and
// the statements that ran between them. BENCH_SLOW_GAPS=seconds prints every stretch of at
// least that long without a pass, with the statements that ran in it for more than a tenth
// of a second (what is left of it ran outside any statement: a page flush, a commit's writes).
class PassClock : public QObject {
public:
    explicit PassClock(sqlite3* db) : m_db(db) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        if (qEnvironmentVariableIsSet("BENCH_SLOW_GAPS")) {
            m_slowGap = qEnvironmentVariable("BENCH_SLOW_GAPS").toDouble();
            sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &PassClock::profiled, this);
            // Each step as it starts, with the time since the first and its total when it has one.
            m_listener = Progress::setListener([this, t0 = std::chrono::steady_clock::now()](const Progress::Shown& s) {
                std::fprintf(stderr, "%7.2f s  %s: %s%s\n",
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                             qPrintable(s.operation), qPrintable(s.step),
                             s.total > 0 ? qPrintable(QStringLiteral(" (%1)").arg(s.total)) : "");
            });
        }
    }
    ~PassClock() override {
        if (m_slowGap > 0) {
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
            Progress::setListener(m_listener);
        }
    }
    // The longest time from one pass to the next between from and to; prints the slow gaps.
    double longestPause(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) const {
        double longest = 0;
        auto last = from;
        const auto gap = [&](std::chrono::steady_clock::time_point t) {
            const double seconds = std::chrono::duration<double>(t - last).count();
            longest = std::max(longest, seconds);
            if (m_slowGap > 0 && seconds >= m_slowGap) {
                std::fprintf(stderr, "gap of %.2f s at %.1f s:\n", seconds,
                             std::chrono::duration<double>(last - from).count());
                double inStatements = 0;
                for (const Statement& st : m_statements)
                    if (st.end > last && st.end <= t) {
                        inStatements += st.seconds;
                        std::fprintf(stderr, "  %.2f s  %s\n", st.seconds, st.sql.left(160).constData());
                    }
                std::fprintf(stderr, "  %.2f s outside these statements\n", seconds - inStatements);
            }
            last = t;
        };
        for (const auto& t : m_passes)
            if (t > from && t < to)
                gap(t);
        gap(to);
        return longest;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        m_passes.push_back(std::chrono::steady_clock::now());
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

private:
    struct Statement {
        std::chrono::steady_clock::time_point end;
        double seconds;
        QByteArray sql;
    };
    static int profiled(unsigned, void* self, void* stmt, void* ns) {
        auto* clock = static_cast<PassClock*>(self);
        const double seconds = double(*static_cast<sqlite3_int64*>(ns)) / 1e9;
        if (seconds >= 0.1) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
            clock->m_statements.push_back({std::chrono::steady_clock::now(), seconds, QByteArray(sql ? sql : "")});
            sqlite3_free(sql);
        }
        return 0;
    }
    sqlite3* m_db;
    double m_slowGap = 0;
    Progress::Listener m_listener;
    std::vector<std::chrono::steady_clock::time_point> m_passes;
    std::vector<Statement> m_statements;
};

// Another program reading the file while an operation writes: a connection of its own on a
// thread of its own reads a product every 50 ms without waiting (a busy file fails the read at
// once). shutOut() is the longest stretch between from and to in which no read got through.
class OtherReader {
public:
    explicit OtherReader(const QString& path) {
        m_c.open(path, LocalSettings::load().databasePassword());
        m_c.setBusyLimit(0);
        m_thread = std::thread([this] {
            sqlite3* db = m_c.handle();
            sqlite3_stmt* read = nullptr;
            sqlite3_prepare_v2(db, "SELECT 商品编号 FROM 商品表 WHERE ID = ?", -1, &read, nullptr);
            for (int i = 1; !m_stop; ++i) {
                sqlite3_bind_int(read, 1, i % 1000 + 1);
                int rc;
                while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
                }
                sqlite3_reset(read);
                const auto now = std::chrono::steady_clock::now();
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    (rc == SQLITE_DONE ? m_read : m_failed).push_back(now);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            sqlite3_finalize(read);
        });
    }
    ~OtherReader() {
        m_stop = true;
        m_thread.join();
        m_c.close();
    }
    double shutOut(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
        std::lock_guard<std::mutex> lock(m_mutex);
        double longest = 0;
        auto last = from;
        for (const auto& t : m_read)
            if (t > from && t < to) {
                longest = std::max(longest, std::chrono::duration<double>(t - last).count());
                last = t;
            }
        return std::max(longest, std::chrono::duration<double>(to - last).count());
    }
    int failed(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(std::count_if(m_failed.begin(), m_failed.end(), [&](const auto& t) { return t > from && t < to; }));
    }

private:
    db::Connection m_c;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_read, m_failed;
};

// --- The Excel import ---

QString workbookOf(const QString& folder, const QStringList& columns, int n) {
    XlsWriter x;
    for (int first = 0, sheet = 0; first < n; first += RowsPerSheet, ++sheet) {
        const QString name = QStringLiteral("库存%1").arg(sheet + 1);
        if (sheet == 0)
            x.setSheetName(name);
        else
            x.addSheet(name);
        for (int c = 0; c < columns.size(); ++c)
            x.setText(0, c, columns[c]);
        const auto at = [&](const char* column) { return int(columns.indexOf(QString::fromUtf8(column))); };
        for (int i = first; i < std::min(n, first + RowsPerSheet); ++i) {
            const Lot l = lotOf(i, n);
            const int r = i - first + 1;
            x.setText(r, at("仓库"), QString::fromUtf8(l.warehouse));
            x.setText(r, at("进货单号"), QString::fromUtf8(l.purchase));
            x.setText(r, at("商品类别"), QStringLiteral("饮料"));
            x.setText(r, at("商品编号"), QString::fromUtf8(l.code));
            x.setText(r, at("助记码"), QString::fromUtf8(l.pinyin));
            x.setText(r, at("品名"), QString::fromUtf8(l.name));
            x.setText(r, at("规格"), QStringLiteral("500ml"));
            x.setText(r, at("单位"), QStringLiteral("瓶"));
            x.setText(r, at("条码"), QString::fromUtf8(l.barcode));
            x.setNumber(r, at("数量"), l.quantity);
            x.setNumber(r, at("进价"), l.cost);
            x.setNumber(r, at("单价"), l.price);
            x.setNumber(r, at("库存下限"), 2);
            x.setText(r, at("入库时间"), QString::fromUtf8(l.received));
        }
    }
    const QString path = folder + QStringLiteral("/lots.xls");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(x.workbook()) < 0)
        throw std::runtime_error("the workbook could not be written");
    return path;
}

void BM_ExcelImport(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        bench::Program p;
        p.main->LoadSettings();
        Copy empty(p, QStringLiteral("floor.mdb"));
        TDaoRu* w = Forms::get<TDaoRu>();
        w->open();
        w->FlatComboBox6->setCurrentText(QStringLiteral("库存表"));
        w->FlatComboBox6Exit();
        QStringList columns;
        for (int r = 0; r < w->Mapping->rowCount(); ++r)
            columns << w->Mapping->value(r, 1).toString();
        if (!w->chooseWorkbook(workbookOf(p.dir.path(), columns, n))) {
            wrongResult(state, QStringLiteral("the workbook could not be read"));
            break;
        }
        double program = 0;
        for (int sheet = 0; sheet < w->FlatComboBox1->count(); ++sheet) {
            w->FlatComboBox1->setCurrentIndex(sheet);
            p.prompt.expectMessage(QStringLiteral("导入操作完毕!"));
            const auto t0 = std::chrono::steady_clock::now();
            w->FlatButton6Click();
            program += secondsSince(t0);
        }
        w->close();
        const qint64 rows = scalar(p.connection(), QStringLiteral("SELECT COUNT(*) FROM 库存表"));
        if (rows != n) {
            wrongResult(state, QStringLiteral("the import wrote another number of lots"));
            break;
        }
        if (!checked(state, p))
            break;

        const auto t0 = std::chrono::steady_clock::now();
        insertLots(empty.c.handle(), 0, n, n);
        report(state, program, secondsSince(t0), n);
    }
}

// --- The copy through ODBC ---

// A file for the driver with the table 库存表 as the program's database has it.
QString odbcTarget(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name;
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    for (const QString& sql : Schema::tableStatements())
        if (sql.startsWith(QStringLiteral("CREATE TABLE \"库存表\"")))
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void BM_CopyLots(benchmark::State& state) {
    const int n = int(state.range(0));
    if (!QFileInfo::exists(QString::fromLatin1(OdbcDriver))) {
        state.SkipWithError("the SQLite ODBC driver (libsqliteodbc) is not installed");
        return;
    }
    for (auto _ : state) {
        bench::Program p;
        insertLots(p.handle(), 0, n, n);
        OdbcCopy::Target target;
        target.driver = QString::fromLatin1(OdbcDriver);
        target.database = odbcTarget(p.dir.path(), QStringLiteral("odbc.db"));
        auto t0 = std::chrono::steady_clock::now();
        const int copied = OdbcCopy::copyStockLots(p.connection(), target);
        const double program = secondsSince(t0);

        // The floor: every column of every lot into such a file, straight through SQLite.
        const QString floorPath = odbcTarget(p.dir.path(), QStringLiteral("floor.db"));
        t0 = std::chrono::steady_clock::now();
        sqlite3* out = nullptr;
        sqlite3_open_v2(floorPath.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE, db::FileWrites::systemName());
        sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
        {
            Stmt rows(p.handle(), "SELECT * FROM 库存表 ORDER BY ID");
            const int columns = sqlite3_column_count(rows.get());
            QByteArray marks = "?";
            for (int c = 1; c < columns; ++c)
                marks += ", ?";
            Stmt insert(out, "INSERT INTO 库存表 VALUES (" + marks + ")");
            while (rows.step()) {
                for (int c = 0; c < columns; ++c)
                    sqlite3_bind_value(insert.get(), c + 1, sqlite3_column_value(rows.get(), c));
                insert.run();
            }
            rows.reset();
        }
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(out);
        const double floor = secondsSince(t0);

        // The copy holds what the floor holds.
        const auto digest = [](const QString& path) {
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            QByteArray d;
            {
                // Finalized before the close, which fails while a statement is alive.
                Stmt s(db, "SELECT COUNT(*) || '|' || total(数量) || '|' || total(ID) || '|' || COUNT(DISTINCT 助记码) "
                           "FROM 库存表");
                if (s.step())
                    d = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
            }
            if (sqlite3_close(db) != SQLITE_OK)
                throw std::runtime_error("a copy's database could not be closed");
            return d;
        };
        if (copied != n || digest(target.database) != digest(floorPath)) {
            wrongResult(state, QStringLiteral("the copy holds other rows than the lots"));
            break;
        }
        if (!checked(state, p))
            break;
        report(state, program, floor, n);
    }
}

// --- Clearing ---

void renumberShop(bench::Program& p, int n);

// The scripted prompt, noting when each message is shown.
class TimedPrompt : public ScriptedPrompt {
public:
    void message(const QString& text, const QString& title, Icon icon) override {
        shownAt.push_back(std::chrono::steady_clock::now());
        ScriptedPrompt::message(text, title, icon);
    }
    std::vector<std::chrono::steady_clock::time_point> shownAt;
};

// Clicks under prompt, which scripts an operation's question, its backup's message and its
// closing one: the click's seconds, or nothing (the benchmark skipped) when the prompt saw
// other calls than its script.
std::optional<double> timedClick(benchmark::State& state, TimedPrompt& prompt, const std::function<void()>& click) {
    Prompt* before = Prompt::install(&prompt);
    const auto t0 = std::chrono::steady_clock::now();
    click();
    const double seconds = secondsSince(t0);
    Prompt::install(before);
    if (!prompt.unexpected().isEmpty() || prompt.shownAt.size() != 2) {
        wrongResult(state, prompt.unexpected().join(u'\n'));
        return std::nullopt;
    }
    return seconds;
}

void BM_ClearHistory(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool shop = state.range(1) != 0;
    for (auto _ : state) {
        bench::Program p;
        if (shop)
            renumberShop(p, n);
        p.main->LoadSettings();
        if (!shop)
            insertLots(p.handle(), 0, n, n);
        const qint64 rows = shop ? scalar(p.connection(), QStringLiteral("SELECT (SELECT COUNT(*) FROM 库存明细账) + "
                                                                         "(SELECT COUNT(*) FROM 销售记录明细表) + "
                                                                         "(SELECT COUNT(*) FROM 库存表)"))
                                 : n;
        auto floorCopy = std::make_unique<Copy>(p, QStringLiteral("floor.mdb"));
        TClearHistory* w = Forms::get<TClearHistory>();
        w->EndProgram = nullptr;
        w->RzCheckBox1->setChecked(true);
        w->RzCheckBox1Click();
        TimedPrompt prompt;
        prompt.answerQuestion(true, QStringLiteral("您确定要清空所有历史数据吗，所有数据将会删除！请确认?"))
            .expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"))
            .expectMessage(QStringLiteral("操作完毕，请重启软件。"));
        PassClock passes(p.handle());
        std::optional<OtherReader> reader;
        if (qEnvironmentVariableIsSet("BENCH_OTHER_READER"))
            reader.emplace(p.connection().path());
        const auto t0 = std::chrono::steady_clock::now();
        const std::optional<double> clicked = timedClick(state, prompt, [w] { w->FlatButton89Click(); });
        if (!clicked)
            break;
        const double program = *clicked;
        state.counters["longest_pause_s"] = passes.longestPause(prompt.shownAt[0], prompt.shownAt[1]);
        if (reader) {
            state.counters["reads_shut_s"] = reader->shutOut(prompt.shownAt[0], prompt.shownAt[1]);
            reader.reset();
        }
        if (scalar(p.connection(), QStringLiteral("SELECT COUNT(*) FROM 库存表")) != 0) {
            wrongResult(state, QStringLiteral("lots are left"));
            break;
        }
        if (!checked(state, p))
            break;

        // The floor: the same tables emptied without the triggers, in one transaction.
        db::Connection& c = floorCopy->c;
        KeptCounts::dropTriggers(c);
        // The pages freed as they are, as the program frees them: secure deletion off for the
        // deletes, then on for the same deletes again, which overwrite the emptied roots.
        const auto t1 = std::chrono::steady_clock::now();
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const char* secureDelete : {"OFF", "ON"}) {
            c.exec(QStringLiteral("PRAGMA secure_delete = ") + QLatin1String(secureDelete));
            for (int item = 0; item < int(w->Items.size()); ++item)
                for (const QString& table : TClearHistory::tablesOf(item))
                    c.exec(QStringLiteral("DELETE FROM ") + db::quoteName(table));
        }
        c.exec(QStringLiteral("COMMIT"));
        const double floor = secondsSince(t1);
        floorCopy.reset();

        report(state, program, floor, rows);
        state.counters["backup_s"] = std::chrono::duration<double>(prompt.shownAt[0] - t0).count();
        state.counters["clear_s"] = std::chrono::duration<double>(prompt.shownAt[1] - prompt.shownAt[0]).count();
    }
}

// --- The schema upgrade ---

// The lots and products in the layout of an earlier version, which the upgrade copies into
// the current one: 库存表 without 会员价, 库存上限 and 库存下限, with whole quantities and the
// reminder columns of then; 商品表 of names alone (the upgrade makes it from the lots); and no
// kept figures.
void olderLayout(db::Connection& c) {
    KeptCounts::dropTriggers(c);
    for (QStringView table : {KeptCounts::countsTable, KeptCounts::lowStockGroupsTable, KeptCounts::pinyinCodesTable})
        c.exec(QStringLiteral("DROP TABLE ") + db::quoteName(table.toString()));
    const QString lots = QStringLiteral("库存表");
    QStringList defs;
    std::vector<db::Connection::CopyColumn> copy;
    for (const db::ColumnInfo& col : c.columns(lots)) {
        if (col.name == u"会员价" || col.name == u"库存上限" || col.name == u"库存下限")
            continue;
        const QString type = col.primaryKey        ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                             : col.name == u"数量" ? QStringLiteral("INTEGER")
                                                   : col.type;
        defs << db::quoteName(col.name) + u' ' + type;
        copy.push_back({col.name, db::quoteName(col.name)});
    }
    defs << QStringLiteral("存货提醒上限 INTEGER") << QStringLiteral("存货提醒下限 INTEGER");
    c.rebuildTable(lots, defs, copy);
    c.exec(QStringLiteral("DROP TABLE 商品表"));
    c.exec(QStringLiteral("CREATE TABLE 商品表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 品名 TEXT)"));
}

// The upgrade's floor on a copy of the older file taken before it: the layout the upgrade ended
// with (read from the program's file) reached straight through SQLite in one transaction: one
// copy of 库存表 with its new columns filled and its stamps canonical, 商品表 made from it, then
// their indexes.
void upgradeFloor(db::Connection& program, db::Connection& floor, const LoginState& f) {
    const auto text = [&](const QString& sql) {
        db::Query q(&program);
        q.Open(sql, {});
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.value(q.RecNo(), 0).toString();
        return out;
    };
    const auto created = [&](const char* table) {
        return text(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                        .arg(QString::fromUtf8(table)))
            .value(0);
    };
    const QString lotsSql = created("库存表"), productsSql = created("商品表");
    const QStringList indexes = text(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name IN ('库存表', '商品表') AND sql IS NOT NULL"));
    // Each column of the final layout from the older lots: the new ones filled, the others as they were.
    const std::map<QString, QString> filled = {
        {QStringLiteral("批发价"), QStringLiteral("COALESCE(批发价, 单价)")},
        {QStringLiteral("会员价"), QStringLiteral("单价")},
        {QStringLiteral("默认折扣"), QStringLiteral("COALESCE(默认折扣, 1)")},
        {QStringLiteral("提成率"), QStringLiteral("COALESCE(提成率, 0)")},
        {QStringLiteral("库存上限"), QStringLiteral("?1")},
        {QStringLiteral("库存下限"), QStringLiteral("?2")},
        {QStringLiteral("入库时间"),
         QStringLiteral("CASE WHEN 入库时间 GLOB '* 00:00:00' THEN substr(入库时间, 1, 10) ELSE 入库时间 END")},
    };
    QStringList lotColumns, lotValues, productColumns, productValues;
    for (const db::ColumnInfo& col : program.columns(QStringLiteral("库存表"))) {
        lotColumns << db::quoteName(col.name);
        const auto fill = filled.find(col.name);
        lotValues << (fill != filled.end() ? fill->second : db::quoteName(col.name));
    }
    for (const db::ColumnInfo& col : program.columns(QStringLiteral("商品表"))) {
        productColumns << db::quoteName(col.name);
        productValues << db::quoteName(col.name == u"创建时间" ? QStringLiteral("入库时间") : col.name);
    }
    sqlite3* db = floor.handle();
    const auto run = [db](const QString& sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    };
    run(QStringLiteral("BEGIN IMMEDIATE"));
    run(QString(lotsSql).replace(QStringLiteral("\"库存表\""), QStringLiteral("\"库存表_新\"")));
    {
        Stmt copy(db, QStringLiteral("INSERT INTO 库存表_新 (%1) SELECT %2 FROM 库存表")
                          .arg(lotColumns.join(u','), lotValues.join(u','))
                          .toUtf8()
                          .constData());
        copy.real(1, f.KucunMaxDefault).real(2, f.KucunMinDefault).run();
    }
    // The old lots' pages freed as they are, as the program frees them (they live on in the
    // copy): emptied with secure deletion off, again with it on (the roots overwritten), dropped.
    run(QStringLiteral("PRAGMA secure_delete = OFF"));
    run(QStringLiteral("DELETE FROM 库存表"));
    run(QStringLiteral("PRAGMA secure_delete = ON"));
    run(QStringLiteral("DELETE FROM 库存表"));
    run(QStringLiteral("DROP TABLE 库存表"));
    run(QStringLiteral("ALTER TABLE 库存表_新 RENAME TO 库存表"));
    run(QStringLiteral("DROP TABLE 商品表"));
    run(productsSql);
    run(QStringLiteral("INSERT INTO 商品表 (%1) SELECT %2 FROM 库存表")
            .arg(productColumns.join(u','), productValues.join(u',')));
    for (const QString& sql : indexes)
        run(sql);
    run(QStringLiteral("COMMIT"));
}

// What the lots and products hold, for comparing the upgrade's file with its floor's.
QString lotsDigest(db::Connection& c) {
    db::Query q(&c);
    q.Open(QStringLiteral(
               "SELECT COUNT(*) || '|' || total(数量) || '|' || total(批发价) || '|' || total(会员价) || '|' "
               "|| total(库存上限) || '|' || total(库存下限) || '|' || total(默认折扣) || '|' || total(提成率) "
               "|| '|' || total(length(入库时间)) || '|' || COUNT(DISTINCT 入库时间) || '|' || total(ID) FROM 库存表"),
           {});
    const QString lots = q.value(0, 0).toString();
    q.Close();
    q.Open(QStringLiteral(
               "SELECT COUNT(*) || '|' || total(批发价) || '|' || total(会员价) || '|' || total(库存上限) || '|' "
               "|| total(length(创建时间)) || '|' || total(ID) FROM 商品表"),
           {});
    return lots + u'/' + q.value(0, 0).toString();
}

// 更新调整数据库 (N41) as the menu runs it, on an installation whose update program is current
// (so that it downloads nothing), on lots received at midnight written out: with older:1 a copy
// of an older database (olderLayout), with older:0 a file of the current layout that keeps its
// figures already (the upgrade run again). Floors, on a copy of the file taken before: with
// older:1 the layout it ends with reached straight through SQLite (upgradeFloor), with older:0
// the lots' stamps rewritten straight through SQLite without the figures' triggers.
void BM_Upgrade(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool older = state.range(1) != 0;
    for (auto _ : state) {
        bench::Program p;
        p.main->LoadSettings();
        db::Connection& c = p.connection();
        insertLots(p.handle(), 0, n, n, true);
        if (older)
            olderLayout(c);
        auto floorCopy = std::make_unique<Copy>(p, QStringLiteral("floor.mdb"));
        const QString updater = UpdateFiles::updaterExecutable();
        QFile updaterFile(updater), templateFile(p.dir.path() + QStringLiteral("/data/采购退货单.fr3"));
        if (!updaterFile.open(QIODevice::WriteOnly) || updaterFile.write("updater") < 0 ||
            !templateFile.open(QIODevice::WriteOnly) || templateFile.write("template") < 0)
            throw std::runtime_error("the program folder could not be written");
        updaterFile.close();
        LocalSettings settings = LocalSettings::load();
        settings.updaterSha256 = UpdateFiles::sha256Hex(updater);
        settings.save();
        p.prompt.answerQuestion(false); // 是否查看本次更新说明？
        PassClock passes(p.handle());
        const auto t0 = std::chrono::steady_clock::now();
        p.main->N41Click();
        const double seconds = secondsSince(t0);
        state.counters["longest_pause_s"] = passes.longestPause(t0, std::chrono::steady_clock::now());
        if (scalar(c, QStringLiteral("SELECT COUNT(*) FROM 库存表 WHERE 入库时间 GLOB '* 00:00:00'")) != 0) {
            wrongResult(state, QStringLiteral("stamps are left in another form"));
            break;
        }
        if (scalar(c, QStringLiteral("SELECT COUNT(*) FROM 库存表")) != n ||
            (older && scalar(c, QStringLiteral("SELECT COUNT(*) FROM 商品表")) != n)) {
            wrongResult(state, QStringLiteral("the upgrade left other lots or products"));
            break;
        }
        if (!checked(state, p))
            break;

        // The floor with the page cache the upgrade gives itself for its copies.
        db::Connection& floor = floorCopy->c;
        floor.setCacheSize(SchemaUpgradeSteps::bulkCacheKiB(floor));
        const auto t1 = std::chrono::steady_clock::now();
        if (older) {
            upgradeFloor(c, floor, *p.main);
        } else {
            KeptCounts::dropTriggers(floor);
            floor.exec(QStringLiteral("UPDATE 库存表 SET 入库时间 = substr(入库时间, 1, 10) WHERE 入库时间 GLOB "
                                      "'* 00:00:00'"));
        }
        const double floorSeconds = secondsSince(t1);
        if (older && lotsDigest(floor) != lotsDigest(c)) {
            wrongResult(state, QStringLiteral("the floor holds other lots or products than the upgrade: ") +
                                   lotsDigest(floor) + QStringLiteral(" against ") + lotsDigest(c));
            break;
        }
        floorCopy.reset();
        report(state, seconds, floorSeconds, n);
    }
}

// --- The renumbering ---

// A shop of n products as the renumbering meets it (20,000: a full shop), written straight
// through SQLite in the order a shop writes its rows over five years, so that each
// product's rows are spread over every table: 5 lots, 10 purchase lines and 50 sale lines
// a product (10 sales a product, of 5 lines each), a stock-ledger row for every line and a
// money row for every sale. The indexes and the kept figures are made after the rows.
// BENCH_BULK_CACHE=folder keeps the filled file there (with its setup.ini, which holds its
// key) and takes it from there on later runs.
void renumberShop(bench::Program& p, int n) {
    const bench::KeptFill kept(qEnvironmentVariable("BENCH_BULK_CACHE"), QStringLiteral("renumber-%1").arg(n),
                               p.connection().path(), p.dir.path() + QStringLiteral("/data/setup.ini"));
    if (kept.kept()) {
        p.connection().close();
        kept.take();
        p.reopen();
        return;
    }
    db::Connection& c = p.connection();
    sqlite3* db = p.handle();
    QStringList indexes;
    {
        db::Query q(&c);
        q.Open(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), {});
        QStringList names;
        for (q.First(); !q.Eof(); q.Next()) {
            names << q.asString(QStringLiteral("name"));
            indexes << q.asString(QStringLiteral("sql"));
        }
        q.Close();
        for (const QString& name : names)
            c.exec(QStringLiteral("DROP INDEX ") + db::quoteName(name));
    }
    KeptCounts::dropTriggers(c);
    const auto product = [n](qint64 j, qint64 prime) { return int(j * prime % n) + 1; };
    struct Goods {
        QByteArray code, pinyin, name, barcode, brand, origin;
        double cost;
    };
    const auto goods = [](int i) {
        return Goods{"P" + QByteArray::number(i),
                     "SP" + letters(i),
                     u8("商品") + QByteArray::number(i),
                     "69" + QByteArray::number(1000000 + i),
                     u8("品牌") + QByteArray::number(i % 50),
                     u8("产地") + QByteArray::number(i % 30),
                     1 + i % 97 * 0.25};
    };
    const qint64 sales = qint64(n) * 10;
    const auto stamp = [sales](qint64 s, int minute) {
        return QDateTime(QDate(2019, 5, 6).addDays(s * 1826 / sales), QTime(9, 0).addSecs(minute * 60))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            .toUtf8();
    };
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        Stmt item(db,
                  "INSERT INTO 商品表 (ID, 商品类别, 商品编号, 助记码, 品名, 规格, 单位, 条码, 品牌, 产地, 进价, "
                  "单价, 批发价, 会员价, 库存下限) VALUES (?, '饮料', ?, ?, ?, '500ml', '瓶', ?, ?, ?, ?, ?, ?, ?, 2)");
        for (int i = 1; i <= n; ++i) {
            const Goods g = goods(i);
            item.integer(1, i).text(2, g.code).text(3, g.pinyin).text(4, g.name).text(5, g.barcode).text(6, g.brand);
            item.text(7, g.origin).real(8, g.cost).real(9, g.cost * 1.3).real(10, g.cost * 1.2).real(11, g.cost * 1.25);
            item.run();
        }
        Stmt lot(db,
                 "INSERT INTO 库存表 (仓库, 进货单号, 商品类别, 商品编号, 助记码, 品名, 规格, 单位, 条码, 品牌, "
                 "产地, 数量, 进价, 单价, 批发价, 会员价, 库存下限, 入库时间) VALUES (?, ?, '饮料', ?, ?, ?, '500ml', "
                 "'瓶', ?, ?, ?, ?, ?, ?, ?, ?, 2, ?)");
        for (qint64 j = 0; j < qint64(n) * 5; ++j) {
            const Goods g = goods(product(j, 7919));
            lot.text(1, j % 2 ? u8("二仓") : u8("本仓库")).text(2, "J" + QByteArray::number(j * 2));
            lot.text(3, g.code).text(4, g.pinyin).text(5, g.name).text(6, g.barcode).text(7, g.brand).text(8, g.origin);
            lot.real(9, j % 7 == 0 ? 0 : 1 + j % 20).real(10, g.cost).real(11, g.cost * 1.3).real(12, g.cost * 1.2);
            lot.real(13, g.cost * 1.25).text(14, stamp(j * 2, 0)).run();
        }
        Stmt bought(db,
                    "INSERT INTO 采购明细记录表 (单号, 短日期, 仓库, 商号, 商品ID, 商品类别, 商品编号, 助记码, 品名, "
                    "规格, 单位, 条码, 品牌, 产地, 进价, 实价, 单价, 数量, 有效, 时间) VALUES (?, ?, '本仓库', 'S01', "
                    "?, '饮料', ?, ?, ?, '500ml', '瓶', ?, ?, ?, ?, ?, ?, 10, -1, ?)");
        Stmt sale(db,
                  "INSERT INTO 销售记录表 (单号, 日期, 操作员, 时间, 仓库, 客户编号, 客户名称, 应收总额, 实收总额, "
                  "欠款余额, 进价总额, 利润, 件数, 已过账) VALUES (?, ?, '管理员', ?, '本仓库', ?, ?, ?, ?, 0, ?, ?, "
                  "5, -1)");
        Stmt sold(db,
                  "INSERT INTO 销售记录明细表 (单号, 短日期, 时间, 商品ID, 发货仓库, 客户编号, 商品类别, 商品编号, "
                  "助记码, 品名, 规格, 单位, 条码, 品牌, 产地, 进货单号, 进价, 单价, 实价, 利润, 数量, 已过账) VALUES "
                  "(?, ?, ?, ?, '本仓库', ?, '饮料', ?, ?, ?, '500ml', '瓶', ?, ?, ?, ?, ?, ?, ?, ?, 1, -1)");
        Stmt moved(db,
                   "INSERT INTO 库存明细账 (分类, 单号, 商品ID, 商品编号, 商品类别, 助记码, 条码, 商品品名, 商品规格, "
                   "商品单位, 商品品牌, 仓库, 操作数量, 摘要, 操作员, 时间) VALUES (?, ?, ?, ?, '饮料', ?, ?, ?, "
                   "'500ml', '瓶', ?, '本仓库', ?, ?, '管理员', ?)");
        Stmt money(db, "INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期, "
                       "时间) VALUES ('销售收款', ?, '销售单收款', ?, 0, ?, '现金', '管理员', ?, ?)");
        double balance = 0;
        for (qint64 s = 0; s < sales; ++s) {
            const QByteArray day = stamp(s, 0).left(10);
            // The purchase line of the day, then the sale of five lines.
            const int bp = product(s, 7919);
            const Goods b = goods(bp);
            const QByteArray purchase = "J" + QByteArray::number(s), at = stamp(s, 0);
            bought.text(1, purchase).text(2, day).integer(3, bp).text(4, b.code).text(5, b.pinyin).text(6, b.name);
            bought.text(7, b.barcode).text(8, b.brand).text(9, b.origin).real(10, b.cost).real(11, b.cost);
            bought.real(12, b.cost * 1.3).text(13, at).run();
            moved.text(1, u8("采购入库")).text(2, purchase).integer(3, bp).text(4, b.code).text(5, b.pinyin);
            moved.text(6, b.barcode).text(7, b.name).text(8, b.brand).real(9, 10).text(10, u8("采购进货"));
            moved.text(11, at).run();
            const QByteArray number = "X" + QByteArray::number(s), customer = "K" + QByteArray::number(s % 2000);
            const QByteArray soldAt = stamp(s, 30);
            double total = 0, costs = 0;
            for (int k = 0; k < 5; ++k) {
                const int sp = product(s * 5 + k, 104729);
                const Goods g = goods(sp);
                total += g.cost * 1.3;
                costs += g.cost;
                sold.text(1, number).text(2, day).text(3, soldAt).integer(4, sp).text(5, customer).text(6, g.code);
                sold.text(7, g.pinyin).text(8, g.name).text(9, g.barcode).text(10, g.brand).text(11, g.origin);
                sold.text(12, "J" + QByteArray::number(s)).real(13, g.cost).real(14, g.cost * 1.3);
                sold.real(15, g.cost * 1.3).real(16, g.cost * 0.3).run();
                moved.text(1, u8("销售出库")).text(2, number).integer(3, sp).text(4, g.code).text(5, g.pinyin);
                moved.text(6, g.barcode).text(7, g.name).text(8, g.brand).real(9, -1).text(10, u8("销售出货"));
                moved.text(11, soldAt).run();
            }
            sale.text(1, number).text(2, day).text(3, soldAt).text(4, customer).text(5, u8("客户") + customer);
            sale.real(6, total).real(7, total).real(8, costs).real(9, total - costs).run();
            balance += total;
            money.text(1, number).real(2, total).real(3, balance).text(4, day).text(5, soldAt).run();
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (const QString& sql : indexes)
        c.exec(sql);
    KeptCounts::install(c);
    if (kept.enabled) {
        c.close();
        kept.keep();
        p.reopen();
    }
}

// The renumbering's writes on c straight through SQLite, in one transaction, with the codes
// the program gave (old, new; product i + 1 at i): the reads it makes for them (each
// product's code and whether another shares it, every code anything holds), the changes
// into a temporary table keyed by the old code, each naming column rewritten from it, then
// 商品表 by ID. way says how the columns are rewritten, a letter each:
//   i  one statement a column, its rows found by the column's index (the program before);
//   s  one statement a column, its rows read in the table's order;
//   r  as s, in ranges of 20,000 rows;
//   x  the indexes holding the column dropped first and made again after;
//   t  the kept figures' triggers dropped first and every figure counted afresh after;
//   c  the page cache the schema upgrade gives itself.
// The floor is "ic", the program's way without its ranges (for new codes that no product
// gives up); BENCH_RENUMBER_WAYS="i,s,sc,sxc,..." times other ways beside it.
void renumberWrites(db::Connection& c, const std::vector<std::pair<QByteArray, QByteArray>>& changes,
                    const QString& way) {
    sqlite3* db = c.handle();
    if (way.contains(u'c'))
        c.setCacheSize(SchemaUpgradeSteps::bulkCacheKiB(c));
    db::Transaction tx(&c);
    {
        Stmt code(db, "SELECT 商品编号 FROM 商品表 WHERE ID = ?");
        Stmt shared(db, "SELECT COUNT(*) FROM 商品表 WHERE 商品编号 = ? AND ID <> ?");
        for (std::size_t i = 0; i < changes.size(); ++i) {
            code.integer(1, qint64(i + 1)).run();
            shared.text(1, changes[i].first).integer(2, qint64(i + 1)).run();
        }
        QStringList selects{QStringLiteral("SELECT 商品编号 FROM 商品表")};
        for (const ProductCodes::Naming& n : ProductCodes::namings())
            selects << QStringLiteral("SELECT %2 FROM %1").arg(db::quoteName(n.table), db::quoteName(n.column));
        Stmt held(db, selects.join(QStringLiteral(" UNION ")).toUtf8().constData());
        held.run();
    }
    const bool triggers = way.contains(u't') && KeptCounts::dropTriggers(c);
    c.exec(QStringLiteral("CREATE TEMP TABLE 变更 (旧 TEXT COLLATE NOCASE PRIMARY KEY, 新 TEXT)"));
    {
        Stmt ins(db, "INSERT INTO temp.变更 (旧, 新) VALUES (?, ?)");
        for (const auto& [from, to] : changes)
            ins.text(1, from).text(2, to).run();
    }
    for (const ProductCodes::Naming& n : ProductCodes::namings()) {
        const QString t = db::quoteName(n.table), col = db::quoteName(n.column);
        QStringList dropped;
        if (way.contains(u'x')) {
            db::Query q(&c);
            q.Open(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :t AND sql "
                                  "IS NOT NULL"),
                   {{"t", n.table}});
            QStringList names;
            for (q.First(); !q.Eof(); q.Next())
                if (q.asString(QStringLiteral("sql")).contains(col)) {
                    names << q.asString(QStringLiteral("name"));
                    dropped << q.asString(QStringLiteral("sql"));
                }
            q.Close();
            for (const QString& name : names)
                c.exec(QStringLiteral("DROP INDEX ") + db::quoteName(name));
        }
        const QString set =
            QStringLiteral("UPDATE %1 SET %2 = (SELECT 新 FROM temp.变更 WHERE 旧 = %1.%2) ").arg(t, col);
        if (way.contains(u'i')) {
            c.exec(set + QStringLiteral("WHERE %1 IN (SELECT 旧 FROM temp.变更)").arg(col));
        } else if (way.contains(u'r')) {
            Stmt range(
                db, (set + QStringLiteral("WHERE rowid BETWEEN ? AND ? AND +%1 IN (SELECT 旧 FROM temp.变更)").arg(col))
                        .toUtf8()
                        .constData());
            Stmt ends(db, QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM %1").arg(t).toUtf8().constData());
            ends.step();
            const qint64 first = ends.columnInt(0), last = ends.columnInt(1);
            ends.reset();
            for (qint64 lo = first; lo <= last; lo += 20000)
                range.integer(1, lo).integer(2, lo + 19999).run();
        } else {
            c.exec(set + QStringLiteral("WHERE +%1 IN (SELECT 旧 FROM temp.变更)").arg(col));
        }
        for (const QString& sql : dropped)
            c.exec(sql);
    }
    {
        Stmt upd(db, "UPDATE 商品表 SET 商品编号 = ? WHERE ID = ?");
        for (std::size_t i = 0; i < changes.size(); ++i)
            upd.text(1, changes[i].second).integer(2, qint64(i + 1)).run();
    }
    if (triggers)
        KeptCounts::install(c);
    tx.commit();
}

// "全部重新编号" of the product list over every product of a shop of n products
// (renumberShop), the floor (renumberWrites "ic") on a copy of the file taken before.
void BM_Renumber(benchmark::State& state) {
    const int products = int(state.range(0));
    for (auto _ : state) {
        bench::Program p;
        renumberShop(p, products);
        p.main->LoadSettings();
        p.main->BianhaoDigits = QStringLiteral("6");
        const qint64 rows =
            scalar(p.connection(), QStringLiteral("SELECT (SELECT COUNT(*) FROM 库存明细账) + (SELECT "
                                                  "COUNT(*) FROM 销售记录明细表) + (SELECT COUNT(*) "
                                                  "FROM 采购明细记录表) + (SELECT COUNT(*) FROM 库存表)"));
        const qint64 bytes = QFileInfo(p.connection().path()).size();
        auto floorCopy = std::make_unique<Copy>(p, QStringLiteral("floor.mdb"));
        const QStringList ways = qEnvironmentVariable("BENCH_RENUMBER_WAYS").split(u',', Qt::SkipEmptyParts);
        std::unique_ptr<Copy> before;
        if (!ways.isEmpty())
            before = std::make_unique<Copy>(p, QStringLiteral("before.mdb"));

        auto* w = Forms::get<TJiaGeForm>();
        w->open();
        TimedPrompt prompt;
        prompt
            .answerOkCancel(true,
                            QStringLiteral("软件按将按照序号给现在列表显示的全部商品赋予一个新的编号，库存商品编号"
                                           "会同步改变，强烈建议先备份数据库，确定重新编号吗?"))
            .expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"))
            .expectMessage(QStringLiteral("操作完毕!"));
        // The moments the program's event passes run (a posted event that posts itself again).
        PassClock passes(p.handle());
        std::optional<OtherReader> reader;
        if (qEnvironmentVariableIsSet("BENCH_OTHER_READER"))
            reader.emplace(p.connection().path());
        const auto t0 = std::chrono::steady_clock::now();
        const std::optional<double> clicked = timedClick(state, prompt, [w] { w->FlatButton1Click(); });
        if (!clicked)
            break;
        w->close();
        const double pause = passes.longestPause(prompt.shownAt[0], prompt.shownAt[1]);
        if (reader) {
            state.counters["reads_shut_s"] = reader->shutOut(prompt.shownAt[0], prompt.shownAt[1]);
            state.counters["reads_failed"] = reader->failed(prompt.shownAt[0], prompt.shownAt[1]);
            reader.reset();
        }
        const double whole = *clicked;
        const double writes = std::chrono::duration<double>(prompt.shownAt[1] - prompt.shownAt[0]).count();
        std::fprintf(stderr, "the renumbering's writes: %.1f s\n", writes);
        // Every row names a code that a product holds, and every product took a new one.
        const qint64 orphans =
            scalar(p.connection(),
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM 销售记录明细表 WHERE 商品编号 NOT IN (SELECT "
                                  "商品编号 FROM 商品表)) + (SELECT COUNT(*) FROM 库存表 WHERE 商品编号 NOT IN "
                                  "(SELECT 商品编号 FROM 商品表)) + (SELECT COUNT(*) FROM 库存明细账 WHERE 商品编号 "
                                  "NOT IN (SELECT 商品编号 FROM 商品表)) + (SELECT COUNT(*) FROM 商品表 WHERE 商品编号 "
                                  "LIKE 'P%')"));
        if (orphans != 0) {
            wrongResult(state, QStringLiteral("%1 rows name no product's code, or kept the old one").arg(orphans));
            break;
        }
        if (!checked(state, p))
            break;

        // The floor: the same writes on the copy, with the codes the program gave.
        std::vector<std::pair<QByteArray, QByteArray>> changes;
        {
            db::Query q(&p.connection());
            q.Open(QStringLiteral("SELECT ID, 商品编号 FROM 商品表 ORDER BY ID"), {});
            for (; !q.Eof(); q.Next())
                changes.emplace_back("P" + QByteArray::number(q.asInteger(QStringLiteral("ID"))),
                                     q.asString(QStringLiteral("商品编号")).toUtf8());
        }
        const auto timed = [&](const QString& way) {
            Copy copy(p, QStringLiteral("way.mdb"), before->c.path());
            const auto t1 = std::chrono::steady_clock::now();
            renumberWrites(copy.c, changes, way);
            return secondsSince(t1);
        };
        const auto t1 = std::chrono::steady_clock::now();
        renumberWrites(floorCopy->c, changes, QStringLiteral("ic"));
        const double floor = secondsSince(t1);
        floorCopy.reset();
        for (const QString& way : ways) {
            const double seconds = timed(way);
            state.counters["way_" + way.toStdString() + "_s"] = seconds;
            std::fprintf(stderr, "way %s: %.1f s (floor %.1f s)\n", qPrintable(way), seconds, floor);
        }

        report(state, writes, floor, rows);
        state.counters["whole_s"] = whole;
        state.counters["backup_s"] = std::chrono::duration<double>(prompt.shownAt[0] - t0).count();
        state.counters["file_mb"] = double(bytes) / 1e6;
        state.counters["longest_pause_s"] = pause;
    }
}

// --- The recount ---

void BM_RecountKept(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        bench::Program p;
        insertLots(p.handle(), 0, n, n);
        const auto t0 = std::chrono::steady_clock::now();
        KeptCounts::install(p.connection());
        const double program = secondsSince(t0);
        if (!checked(state, p))
            break;
        report(state, program, 0, n);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each at a small and a large size (one size for the short run); the upgrade on an older
    // database and on one that keeps its figures already.
    const auto add = [smoke](const char* name, void (*fn)(benchmark::State&), int small, int large,
                             bool older = false) {
        auto* b = benchmark::RegisterBenchmark(name, fn);
        b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
        b->ArgNames(older ? std::vector<std::string>{"rows", "older"} : std::vector<std::string>{"rows"});
        for (int n : smoke ? std::vector<int>{300} : std::vector<int>{small, large})
            if (older)
                b->Args({n, 1})->Args({n, 0});
            else
                b->Arg(n);
    };
    add("BM_ExcelImport", BM_ExcelImport, 10000, 100000);
    add("BM_CopyLots", BM_CopyLots, 70000, 700000);
    // The clearing on lots alone, and at a shop of 20,000 products with its ledgers (renumberShop).
    auto* clear = benchmark::RegisterBenchmark("BM_ClearHistory", BM_ClearHistory);
    clear->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->ArgNames({"rows", "shop"});
    for (const auto& [n, shop] : smoke ? std::vector<std::pair<int, int>>{{300, 0}, {300, 1}}
                                       : std::vector<std::pair<int, int>>{{70000, 0}, {700000, 0}, {20000, 1}})
        clear->Args({n, shop});
    add("BM_RecountKept", BM_RecountKept, 70000, 700000);
    add("BM_Upgrade", BM_Upgrade, 70000, 700000, true);
    add("BM_Renumber", BM_Renumber, 2000, 20000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_wrong ? 1 : 0;
}
