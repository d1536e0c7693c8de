// The cash register's whole cycle on a shop's database: from "确认操作" answered Yes to the
// code box ready for the next scan (the posting, the main window's low-stock count and
// sales statistics, the next number reserved), beside the same statements run straight
// through the SQLite API with statements prepared once (the floor), in the same run on
// the same database. 20,000 products, 100,000 lots, sale lines over five years.
//
//   bench_cash_register [--smoke] [--benchmark_filter=...]
// Argument pairs: sale lines in the database, and 1 for the program's durable commits
// (synchronous FULL: each commit waits for the disk) or 0 for disk syncing off (the
// statements' work alone). Counters: cycle_ms and floor_ms (medians), ratio, cycle_p90_ms.
// BM_NextNumber: the next number alone (the register's reservation after a sale), number_ms
// beside floor_ms; with durable 0 it is the statements' work besides the commit's wait.
// --smoke: one small database and two cycles (the build's check that this still runs).
#include "BenchSupport.h"

#include "core/frames/LineTable.h"
#include "sales/TSalesTable.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

using bench::Stmt;
using bench::u8;

constexpr int Products = 20000;
constexpr int LotsPerProduct = 5;
constexpr int LinesPerSale = 10;
const QDate Today(2024, 5, 6);
const QByteArray Warehouse = u8("本仓库");

// The shop: its database filled straight through SQLite (no ANALYZE: the program runs
// none), the cash register shown, receipts off.
struct Shop {
    bench::Program program;
    TSalesTable* w = nullptr;
    std::mt19937 rng{42};
    int saleLines;

    explicit Shop(int lines) : saleLines(lines) {
        fill();
        TForm1& f = *program.main;
        f.LoadSettings();
        f.PosCangku = QString::fromUtf8(Warehouse);
        f.PosNoPrint = true;
        // As the main window's show step: the first low-stock count is a full one.
        f.UpdateKucunTixing();
        w = Forms::get<TSalesTable>();
        w->FormShow();
    }

    void fill() {
        sqlite3* db = program.handle();
        program.connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
        {
            Stmt product(db, "INSERT INTO 商品表 (商品编号, 品名, 规格, 单位, 条码, 助记码, 进价, 单价) "
                             "VALUES (?, ?, '500ml', '瓶', ?, ?, 3, 5)");
            // Every 50th product below its minimum, so that the low-stock count has sets to find.
            Stmt lot(
                db,
                "INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 规格, 单位, 条码, 助记码, 数量, 进价, "
                "单价, 默认折扣, 提成率, 库存下限, 入库时间) VALUES (?, ?, ?, ?, '500ml', '瓶', ?, ?, 100000, 3, 5, "
                "1, 0, ?, ?)");
            for (int p = 0; p < Products; ++p) {
                const QByteArray code = "P" + QByteArray::number(p);
                const QByteArray name = u8("商品") + QByteArray::number(p);
                const QByteArray barcode = "69" + QByteArray::number(1000000 + p);
                const QByteArray pinyin = "SP" + QByteArray::number(p);
                product.text(1, code).text(2, name).text(3, barcode).text(4, pinyin).run();
                for (int l = 0; l < LotsPerProduct; ++l) {
                    lot.text(1, l % 2 ? u8("二仓") : Warehouse).text(2, "J" + QByteArray::number(p * 10 + l));
                    lot.text(3, code).text(4, name).text(5, barcode).text(6, pinyin);
                    lot.real(7, p % 50 == 0 ? 1e6 : 2).text(8, "2020-01-01 08:00:" + QByteArray::number(10 + l));
                    lot.run();
                }
            }
            Stmt header(db, "INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库, 客户名称, 客户编号, 实收总额, 已过账, "
                            "已清款) VALUES (?, ?, '管理员', ?, '临时客户', '0', 50, -1, -1)");
            Stmt line(db, "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 规格, 单位, 单价, 实价, 数量, 进价, "
                          "发货仓库, 商品ID, 客户编号, 时间, 短日期, 已过账) VALUES (?, ?, '商品', '500ml', '瓶', 5, "
                          "5, 1, 3, ?, ?, '0', ?, ?, -1)");
            Stmt voucher(db, "INSERT INTO 临时收支表 (单号, 日期, 操作员, 操作账户, 收入总额, 有效) "
                             "VALUES (?, ?, '管理员', '现金', 10, -1)");
            std::uniform_int_distribution<int> anyLot(1, Products * LotsPerProduct);
            // Five years of sales, the newest today.
            const int headers = saleLines / LinesPerSale;
            for (int h = 0; h < headers; ++h) {
                const QByteArray number = "H" + QByteArray::number(h);
                const QByteArray date = Today.addDays(-qint64(headers - 1 - h) * 1826 / headers)
                                            .toString(QStringLiteral("yyyy-MM-dd"))
                                            .toUtf8();
                header.text(1, number).text(2, date).text(3, Warehouse).run();
                for (int l = 0; l < LinesPerSale; ++l) {
                    const int id = anyLot(rng);
                    line.text(1, number).text(2, "P" + QByteArray::number((id - 1) / LotsPerProduct));
                    line.text(3, Warehouse).integer(4, id).text(5, date).text(6, date).run();
                }
                if (h % 50 == 0)
                    voucher.text(1, "S" + QByteArray::number(h)).text(2, date).run();
            }
        }
        program.connection().exec(QStringLiteral("COMMIT"));
    }

    // Ten lines of random products by quick entry, as a cashier scans them; the first one
    // asks for more than its lot holds, so the posting takes from the product's other lots.
    void scanTen() {
        std::uniform_int_distribution<int> anyProduct(0, Products - 1);
        for (int i = 0; i < LinesPerSale; ++i)
            w->quickEntry(QStringLiteral("商品编号"), QStringLiteral("P%1").arg(anyProduct(rng)));
        w->MemTableEh1->set(0, QStringLiteral("shuliang"), QVariant::fromValue(Currency::fromInt(150000)));
        w->MemTableEh1->post(0);
        w->RefreshTotals();
    }
};

std::unique_ptr<Shop>& shopHolder() {
    static std::unique_ptr<Shop> shop;
    return shop;
}

Shop& shopOf(int lines) {
    std::unique_ptr<Shop>& shop = shopHolder();
    if (!shop || shop->saleLines != lines) {
        shop.reset();
        shop = std::make_unique<Shop>(lines);
    }
    return *shop;
}

// The floor: what the cycle runs, on the SQLite API with statements prepared once, as a
// second cashier (its own placeholders) on the same database.
class Floor {
public:
    explicit Floor(sqlite3* db)
        : db(db), begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
          header(db,
                 "UPDATE 销售记录表 SET 客户名称 = ?1, 客户编号 = ?2, 业务员 = ?3, 仓库 = ?4, 收款账户 = ?5, "
                 "实收总额 = ?6, 摘要 = ?7, 已过账 = ?8, 已清款 = ?9, 部门 = COALESCE((SELECT 部门 FROM 员工资料表 "
                 "WHERE 姓名 = ?10 ORDER BY ID LIMIT 1), ''), 进价总额 = ?11, 件数 = ?12, 应收总额 = ?13, "
                 "欠款余额 = ?14, 客户地址 = ?15, 联系方式 = ?16, 利润 = ?17, 日期 = ?18, 附加说明 = CASE WHEN ?19 "
                 "THEN ?20 ELSE 附加说明 END, 运费 = CASE WHEN ?21 THEN ?22 ELSE 运费 END, 付款日期 = CASE WHEN ?23 "
                 "THEN ?24 ELSE 付款日期 END WHERE 单号 = ?25 AND 操作员 = ?26 AND 仓库 IS NULL"),
          enough(db, "UPDATE 库存表 SET 数量 = money(数量 - ?1) WHERE ID = ?2 AND 数量 >= ?1"),
          held(db, "SELECT 数量 FROM 库存表 WHERE ID = ?"),
          take(db, "UPDATE 库存表 SET 数量 = money(数量 - ?) WHERE ID = ?"),
          other(db,
                "SELECT ID, 数量, 进价 FROM 库存表 WHERE 商品编号 = ? AND 仓库 = ? AND 数量 > 0 ORDER BY ID LIMIT 1"),
          line(
              db,
              "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 规格, 单位, 条码, 单价, 数量, 进价, 已过账, 发货仓库, "
              "供应商编号, 实价, 时间, 商品ID, 进货单号, 商品类别, 助记码, 利润, 客户编号, 品牌, 备注, 批发价, 销售员, "
              "短日期, 折扣, 提成率) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?)"),
          ledger(db,
                 "INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, 商品编号, "
                 "商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES ('出库', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?)"),
          account(db, "UPDATE 现金银行表 SET 金额 = money(金额 + ? - ?) WHERE 帐号名称 = ?"),
          balance(db, "SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = ? ORDER BY 编号 LIMIT 1"),
          money(db, "INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          log(db, "INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (?, ?, ?)"),
          // The low-stock count, as the file keeps it.
          lowCount(db, "SELECT 数值 FROM 统计数 WHERE 名称 = '库存不足商品'"),
          // The statistics.
          sinceDate(db, "SELECT COUNT(*) FROM 销售记录表 WHERE 日期 >= ? AND 已过账 <> 0"),
          between(db, "SELECT COUNT(*) FROM 销售记录表 WHERE 日期 >= ? AND 已过账 <> 0 AND 日期 < ?"),
          onDate(db, "SELECT COUNT(*) FROM 销售记录表 WHERE 日期 = ? AND 已过账 <> 0"),
          vouchers(db, "SELECT COUNT(*) FROM 临时收支表 WHERE 日期 >= ? AND 有效 <> 0"),
          // The next number.
          release(db, "DELETE FROM 销售记录表 WHERE 仓库 IS NULL AND 操作员 = ?"),
          rows(db, "SELECT 数值 FROM 统计数 WHERE 名称 = '销售记录表'"),
          taken(db, "SELECT COUNT(*) FROM 销售记录表 WHERE 单号 = ?"),
          reserve(db, "INSERT INTO 销售记录表 (日期, 单号, 操作员) VALUES (?, ?, ?)") {}

    struct Line {
        qint64 lot;
        QByteArray code, name, unit, guige, barcode, pinyin;
        double quantity;
    };

    QByteArray nextNumber() {
        begin.run();
        release.text(1, op).run();
        qint64 n = rows.scalar() + 1;
        QByteArray number = QByteArray::number(n).rightJustified(6, '0');
        while (taken.text(1, number).scalar() > 0)
            number = QByteArray::number(++n).rightJustified(6, '0');
        reserve.text(1, today).text(2, number).text(3, op).run();
        commit.run();
        return number;
    }

    void cycle(const std::vector<Line>& lines) {
        post(lines);
        lowStock();
        statistics();
        number = nextNumber();
    }

    QByteArray number;

private:
    void post(const std::vector<Line>& lines) {
        begin.run();
        double cost = 0, pieces = 0, list = 0;
        for (const Line& l : lines) {
            pieces += l.quantity;
            list += 5 * l.quantity;
        }
        for (const Line& l : lines) {
            const double qty = l.quantity;
            enough.real(1, qty).integer(2, l.lot).run();
            if (sqlite3_changes(db) == 1) {
                cost += 3 * qty;
            } else {
                held.integer(1, l.lot);
                const double s = held.step() ? held.columnReal(0) : 0;
                held.reset();
                take.real(1, s).integer(2, l.lot).run();
                cost += 3 * s;
                double rest = qty - s;
                while (rest > 0) {
                    other.text(1, l.code).text(2, Warehouse);
                    if (!other.step()) {
                        other.reset();
                        take.real(1, rest).integer(2, l.lot).run();
                        cost += 3 * rest;
                        break;
                    }
                    const qint64 oid = other.columnInt(0);
                    const double t = std::min(other.columnReal(1), rest);
                    const double oc = other.columnReal(2);
                    other.reset();
                    take.real(1, t).integer(2, oid).run();
                    cost += oc * t;
                    rest -= t;
                }
            }
            line.text(1, number).text(2, l.code).text(3, l.name).text(4, l.guige).text(5, l.unit);
            line.text(6, l.barcode).real(7, 5).real(8, qty).real(9, 3).integer(10, -1).text(11, Warehouse).text(12, "");
            line.real(13, 5).text(14, today).integer(15, l.lot).text(16, "").text(17, "").text(18, l.pinyin);
            line.real(19, 2 * qty).text(20, "0").text(21, "").text(22, "").real(23, 0).text(24, op).text(25, today);
            line.real(26, 1).real(27, 0).run();
            ledger.text(1, l.unit).text(2, l.name).text(3, l.guige).real(4, -qty).text(5, Warehouse).text(6, op);
            ledger.text(7, number).text(8, l.code).integer(9, l.lot).text(10, "").text(11, l.pinyin);
            ledger.text(12, l.barcode).text(13, "").text(14, "").text(15, summary).run();
        }
        const double received = list;
        header.text(1, u8("临时客户")).text(2, "0").text(3, op).text(4, Warehouse).text(5, cash).real(6, received);
        header.text(7, summary).integer(8, -1).integer(9, -1).text(10, op).real(11, cost).real(12, pieces);
        header.real(13, list).real(14, 0).text(15, "").text(16, "").real(17, received - cost).text(18, today);
        header.integer(19, 0).text(20, "").integer(21, 0).real(22, 0).integer(23, 0).text(24, "");
        header.text(25, number).text(26, op).run();
        if (sqlite3_changes(db) != 1)
            throw std::runtime_error("no placeholder");
        account.real(1, received).real(2, 0).text(3, cash).run();
        balance.text(1, cash);
        const double after = balance.step() ? balance.columnReal(0) : 0;
        balance.reset();
        money.text(1, u8("销售单")).text(2, number).text(3, summary).real(4, received).real(5, 0).real(6, after);
        money.text(7, cash).text(8, op).text(9, today).run();
        log.text(1, op).text(2, u8("收银台销售 单号：") + number).text(3, "2024-05-06 09:30:00").run();
        commit.run();
    }

    void lowStock() { lowCount.scalar(); }

    void statistics() {
        sinceDate.text(1, "2024-05-01").scalar();
        between.text(1, "2024-04-01").text(2, "2024-05-01").scalar();
        sinceDate.text(1, today).scalar();
        onDate.text(1, "2024-05-05").scalar();
        vouchers.text(1, "2024-05-01").scalar();
    }

    sqlite3* db;
    const QByteArray op = u8("收银二"), cash = u8("现金"), summary = u8("收银台销售"), today = "2024-05-06";
    Stmt begin, commit, header, enough, held, take, other, line, ledger, account, balance, money, log;
    Stmt lowCount, sinceDate, between, onDate, vouchers;
    Stmt release, rows, taken, reserve;
};

// Counters <what>_ms and floor_ms (medians), ratio, <what>_p90_ms.
void report(benchmark::State& state, const std::string& what, const std::vector<double>& program,
            const std::vector<double>& base) {
    const double p = bench::median(program), f = bench::median(base);
    state.counters[what + "_ms"] = p;
    state.counters["floor_ms"] = f;
    state.counters["ratio"] = f > 0 ? p / f : 0;
    state.counters[what + "_p90_ms"] = bench::percentile90(program);
}

void BM_CashRegisterCycle(benchmark::State& state) {
    Shop& shop = shopOf(int(state.range(0)));
    db::Connection& conn = shop.program.connection();
    conn.exec(state.range(1) ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=OFF"));
    Floor floor(conn.handle());
    floor.number = floor.nextNumber();
    std::uniform_int_distribution<int> anyProduct(0, Products - 1);
    std::vector<double> cycle, base;
    for (auto _ : state) {
        // The program: lines scanned (not timed), then 确认操作 with Yes.
        shop.scanTen();
        const QString before = shop.w->RzEdit1->text();
        shop.program.prompt.answerQuestion(true);
        auto t0 = std::chrono::steady_clock::now();
        shop.w->SpeedButton1Click();
        const double ms = bench::msSince(t0);
        if (!shop.program.prompt.unexpected().isEmpty() || shop.w->RzEdit1->text() == before ||
            shop.w->MemTableEh1->rowCount() != 0) {
            state.SkipWithError(
                qPrintable(QStringLiteral("the sale was not posted: ") + shop.program.prompt.unexpected().join(u' ')));
            break;
        }
        state.SetIterationTime(ms / 1000);
        cycle.push_back(ms);

        // The floor on the same kind of lines.
        std::vector<Floor::Line> lines;
        for (int i = 0; i < LinesPerSale; ++i) {
            const int p = anyProduct(shop.rng);
            const QByteArray code = "P" + QByteArray::number(p);
            lines.push_back({qint64(p) * LotsPerProduct + 1, code, u8("商品") + QByteArray::number(p), u8("瓶"),
                             "500ml", "69" + QByteArray::number(1000000 + p), "SP" + QByteArray::number(p),
                             i == 0 ? 150000.0 : 1.0});
        }
        t0 = std::chrono::steady_clock::now();
        floor.cycle(lines);
        base.push_back(bench::msSince(t0));
    }
    report(state, "cycle", cycle, base);
}

// The next number alone, as the cash register reserves it after a sale (its activation
// step: the operator's placeholder released, the number worked out, the new placeholder
// written and committed), beside the floor's reservation, alternately.
void BM_NextNumber(benchmark::State& state) {
    Shop& shop = shopOf(int(state.range(0)));
    db::Connection& conn = shop.program.connection();
    conn.exec(state.range(1) ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=OFF"));
    Floor floor(conn.handle());
    std::vector<double> program, base;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        shop.w->FormActivate();
        program.push_back(bench::msSince(t0));
        if (shop.w->RzEdit1->text().isEmpty() || !shop.program.prompt.unexpected().isEmpty()) {
            state.SkipWithError("no number was reserved");
            break;
        }
        state.SetIterationTime(program.back() / 1000);
        t0 = std::chrono::steady_clock::now();
        floor.number = floor.nextNumber();
        base.push_back(bench::msSince(t0));
    }
    report(state, "number", program, base);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* b = benchmark::RegisterBenchmark("BM_CashRegisterCycle", BM_CashRegisterCycle);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->ArgNames({"lines", "durable"});
    auto* n = benchmark::RegisterBenchmark("BM_NextNumber", BM_NextNumber);
    n->UseManualTime()->Unit(benchmark::kMillisecond)->ArgNames({"lines", "durable"});
    if (smoke) {
        b->Args({1000, 0})->Iterations(2);
        n->Args({1000, 0})->Iterations(2);
    } else {
        for (int lines : {10000, 100000, 1000000, 2000000})
            b->Args({lines, 1});
        b->Args({2000000, 0});
        b->Iterations(60);
        n->Args({2000000, 0})->Args({2000000, 1})->Iterations(100);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shopHolder().reset();
    return 0;
}
