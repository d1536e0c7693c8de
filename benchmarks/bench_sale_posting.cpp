// Posting a ten-line cash-register sale on a database of one million sale lines, 100,000
// stock lots and 20,000 products, through SalePosting::post and, as the floor, the same
// statements straight through the SQLite API with statements prepared once.
//
//   bench_sale_posting [--benchmark_min_time=2s]
// Counters: median_us and p90_us per sale (only the posting is timed; the placeholder
// row each sale needs is reserved outside the timing). Argument 1 runs with the program's
// durable commit (synchronous FULL: the commit waits for the disk); argument 0 with
// synchronous OFF, which leaves the work of the statements alone.
#include "core/LocalSettings.h"
#include "core/database/DatabaseCreator.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "sales/SalePosting.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Builds one temporary database, then measures how long a sale takes to post in it. A single
// World, made on first use, holds the connection, the random generator and the running sale
// number, and the benchmarks share it, so stock taken by one run stays taken for the next.
// BM_SalePosting and BM_SqliteFloor get their input from World::reserve and World::lines and put
// only the posting between two clock readings, while BM_PrepareOnly times nothing but statement
// preparation. Stmt is the thin wrapper that fills the tables and runs the floor.
constexpr int Products = 20000;
// Lot IDs are computed from this value instead of being queried, so fill(), which inserts the lots
// in product order, and lines() must keep using the same number.
constexpr int LotsPerProduct = 5; // 100,000 lots
constexpr int SaleHeaders = 100000;
constexpr int LinesPerHeader = 10; // 1,000,000 sale lines
// The amount received, 150009 * 5, is written out by hand in both posting benchmarks: one line of
// 150,000 pieces plus nine lines of one piece, at 5 each. Changing this count means changing that
// figure too.
constexpr int LinesPerSale = 10;

// One prepared statement, reset after each use.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db) {
        // A failed prepare leaves m_s null, so nothing has to be finalized when the constructor
        // throws. Table names and money() are resolved here, so the tables must already exist.
        if (sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(m_s); }
    // Parameters count from 1. The length is in bytes, not characters, and SQLITE_TRANSIENT makes
    // SQLite copy them, because callers bind temporaries and often call run() in a later
    // statement. Returning the object lets the calls be chained.
    Stmt& text(int i, const QByteArray& v) {
        sqlite3_bind_text(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& real(int i, double v) {
        sqlite3_bind_double(m_s, i, v);
        return *this;
    }
    Stmt& integer(int i, qint64 v) {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    // Steps to the end; true when a row came first (its columns are read before reset()).
    bool step() {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return false;
    }
    // Discards any rows and leaves the statement ready for its next binding. sqlite3_changes()
    // still reports the rows of this write afterwards, which the floor relies on.
    void run() {
        while (step()) {
        }
        reset();
    }
    void reset() {
        // SQLite refuses new bindings on a statement that has been stepped but not reset. Reset
        // alone keeps the old values, so they are cleared as well; a parameter not bound again is
        // then NULL, not left over from the previous row.
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    // Columns count from 0, unlike parameters, and are valid only after step() returned true and
    // before reset().
    double columnReal(int c) const { return sqlite3_column_double(m_s, c); }
    qint64 columnInt(int c) const { return sqlite3_column_int64(m_s, c); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_s = nullptr;
};

// Passes the literal's bytes on unchanged. SQLite takes bound text as UTF-8, so the compiler has
// to encode these literals that way.
QByteArray u8(const char* s) {
    return QByteArray(s);
}

// Owns the database folder and everything that changes from sale to sale. Members are destroyed in
// reverse order, so conn goes before dir removes the folder; keep dir declared first. The seed is
// fixed, but the generator is shared, so each benchmark continues the sequence where the one
// before it stopped.
struct World {
    QTemporaryDir dir;
    db::Connection conn;
    std::mt19937 rng{42};
    int nextNumber = 0;

    World() {
        DatabaseCreator::create(dir.path());
        ProgramFolder::set(dir.path());
        conn.open(DatabaseCreator::databaseFile(dir.path()), LocalSettings::load().databasePassword());
        db::Connection::setShared(&conn);
        // The fixed time agrees with the date written out in reserve() and with the date and time
        // texts in BM_SqliteFloor.
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        fill();
    }

    // Loads all 1,220,000 rows in one transaction, so the load pays for one commit instead of one
    // per row. The inner block finalizes the insert statements before COMMIT.
    void fill() {
        sqlite3* db = conn.handle();
        conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
        {
            Stmt product(db, "INSERT INTO 商品表 (商品编号, 品名, 规格, 单位, 条码, 助记码, 进价, 单价) "
                             "VALUES (?, ?, '500ml', '瓶', ?, 'SP', 3, 5)");
            Stmt lot(db, "INSERT INTO 库存表 (仓库, 商品编号, 品名, 规格, 单位, 条码, 助记码, 数量, 进价, 单价, "
                         "库存下限) VALUES (?, ?, ?, '500ml', '瓶', ?, 'SP', 100000, 3, 5, 2)");
            for (int p = 0; p < Products; ++p) {
                const QByteArray code = "P" + QByteArray::number(p);
                const QByteArray name = u8("商品") + QByteArray::number(p);
                const QByteArray barcode = "69" + QByteArray::number(1000000 + p);
                product.text(1, code).text(2, name).text(3, barcode).run();
                // Lots 0, 2 and 4 of a product go to 一仓, lots 1 and 3 to 二仓. A short sale can
                // therefore draw on two more lots in its own warehouse.
                for (int l = 0; l < LotsPerProduct; ++l)
                    lot.text(1, l % 2 ? u8("二仓") : u8("一仓")).text(2, code).text(3, name).text(4, barcode).run();
            }
            Stmt header(db, "INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库, 客户名称, 客户编号, 实收总额, 已过账, "
                            "已清款) VALUES (?, '2024-01-01', '管理员', '一仓', '临时客户', '0', 50, -1, -1)");
            Stmt line(db, "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 规格, 单位, 单价, 实价, 数量, 进价, "
                          "发货仓库, 商品ID, 客户编号, 时间, 短日期, 已过账) VALUES (?, ?, '商品', '500ml', '瓶', 5, "
                          "5, 1, 3, '一仓', ?, '0', '2024-01-01', '2024-01-01', -1)");
            std::uniform_int_distribution<int> anyLot(1, Products * LotsPerProduct);
            for (int h = 0; h < SaleHeaders; ++h) {
                const QByteArray number = "H" + QByteArray::number(h);
                header.text(1, number).run();
                for (int l = 0; l < LinesPerHeader; ++l) {
                    const int id = anyLot(rng);
                    // Turns a lot ID back into its product, relying on IDs that start at 1 and
                    // follow insertion order: ID 7 gives (7 - 1) / 5 = 1, so P1, whose lots are 6
                    // to 10.
                    line.text(1, number).text(2, "P" + QByteArray::number((id - 1) / LotsPerProduct)).integer(3, id);
                    line.run();
                }
            }
        }
        conn.exec(QStringLiteral("COMMIT"));
        // Gathers the query planner's statistics once the tables are full, so that plans are
        // chosen for their real sizes.
        conn.exec(QStringLiteral("ANALYZE"));
    }

    // A fresh placeholder, as the number reservation leaves it.
    QString reserve() {
        // Gives B000001, B000002 and so on. The counter never restarts between benchmarks, and the
        // prefix keeps these numbers apart from the H numbers of the loaded sales.
        const QString number = QStringLiteral("B%1").arg(++nextNumber, 6, 10, QLatin1Char('0'));
        db::Query q(&conn);
        // 仓库 is left out on purpose: the header update in the floor matches only a row where it is
        // still NULL.
        q.setSql(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES (:n, '2024-05-06', '管理员')"));
        q.setParam(QStringLiteral("n"), number);
        q.ExecSQL();
        return number;
    }

    // Ten lines on random lots of the cash-register warehouse; one in ten is short.
    std::vector<SalePosting::Line> lines() {
        std::uniform_int_distribution<int> anyProduct(0, Products - 1);
        std::vector<SalePosting::Line> out;
        for (int i = 0; i < LinesPerSale; ++i) {
            const int p = anyProduct(rng);
            SalePosting::Line l;
            l.lot = qint64(p) * LotsPerProduct + 1; // the product's first lot, in 一仓
            l.code = QStringLiteral("P%1").arg(p);
            l.name = QStringLiteral("商品%1").arg(p);
            l.guige = QStringLiteral("500ml");
            l.unit = QStringLiteral("瓶");
            l.barcode = QStringLiteral("69%1").arg(1000000 + p);
            l.pinyin = QStringLiteral("SP");
            l.warehouse = QStringLiteral("一仓");
            // The first line asks for 150,000 pieces while a lot starts with 100,000, so it always
            // takes the path for short stock. The other nine ask for one piece.
            l.quantity = Currency::fromInt(i == 0 ? 150000 : 1);
            // emplace returns a reference to the value it has just stored, so both prices become
            // 5.
            l.danjia = l.shijia.emplace(Currency::fromInt(5));
            l.jinjia = Currency::fromInt(3);
            l.zhekou = Currency::fromInt(1);
            l.ticheng = Currency();
            out.push_back(std::move(l));
        }
        return out;
    }
};

World& world() {
    static World w;
    return w;
}

void setDurability(World& w, const benchmark::State& state) {
    // The setting belongs to the shared connection and lasts until the next call. SQLite does not
    // allow it to change inside a transaction, so this runs before the first sale.
    w.conn.exec(state.range(0) ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=OFF"));
}

void report(benchmark::State& state, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    if (us.empty())
        return;
    // Both figures are elements of the sorted list, without interpolation: with 10 samples the
    // median is us[5] and p90 is us[9]. The indexes stay inside the list from one sample upwards.
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p90_us"] = us[us.size() * 9 / 10];
}

void BM_SalePosting(benchmark::State& state) {
    World& w = world();
    setDurability(w, state);
    db::Query q(&w.conn);
    SalePosting::Context ctx;
    ctx.operatorName = QStringLiteral("管理员");
    std::vector<double> us;
    for (auto _ : state) {
        SalePosting::Sale s;
        s.number = w.reserve();
        s.customerName = QStringLiteral("临时客户");
        s.customerCode = QStringLiteral("0");
        s.salesperson = QStringLiteral("管理员");
        s.warehouse = QStringLiteral("一仓");
        s.account = QStringLiteral("现金");
        s.summary = QStringLiteral("收银台销售");
        s.lines = w.lines();
        // 150,000 + 9 pieces at 5 each, so the sale is paid in full.
        s.received = Currency::fromInt(150009 * 5);
        const auto t0 = std::chrono::steady_clock::now();
        SalePosting::post(q, s, ctx);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        // The library is given seconds, while the list for report() is kept in microseconds.
        state.SetIterationTime(d.count());
        us.push_back(d.count() * 1e6);
    }
    report(state, us);
}

// The same statements on the SQLite API, prepared once.
void BM_SqliteFloor(benchmark::State& state) {
    World& w = world();
    setDurability(w, state);
    sqlite3* db = w.conn.handle();
    Stmt begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT");
    Stmt header(db, "UPDATE 销售记录表 SET 客户名称 = ?1, 客户编号 = ?2, 业务员 = ?3, 仓库 = ?4, 收款账户 = ?5, "
                    "实收总额 = ?6, 摘要 = ?7, 已过账 = ?8, 已清款 = ?9, 部门 = COALESCE((SELECT 部门 FROM 员工资料表 "
                    "WHERE 姓名 = ?10 ORDER BY ID LIMIT 1), ''), 进价总额 = ?11, 件数 = ?12, 应收总额 = ?13, "
                    "欠款余额 = ?14, 客户地址 = ?15, 联系方式 = ?16, 利润 = ?17, 日期 = ?18, 附加说明 = CASE WHEN ?19 "
                    "THEN ?20 ELSE 附加说明 END, 运费 = CASE WHEN ?21 THEN ?22 ELSE 运费 END, 付款日期 = CASE WHEN ?23 "
                    "THEN ?24 ELSE 付款日期 END WHERE 单号 = ?25 AND 操作员 = ?26 AND 仓库 IS NULL");
    // Checks and takes stock in one statement. No row changes when the lot holds too little, and
    // that is how the loop detects a short line. ?1 appears twice but is bound once.
    Stmt enough(db, "UPDATE 库存表 SET 数量 = money(数量 - ?1) WHERE ID = ?2 AND 数量 >= ?1");
    Stmt held(db, "SELECT 数量 FROM 库存表 WHERE ID = ?");
    Stmt take(db, "UPDATE 库存表 SET 数量 = money(数量 - ?) WHERE ID = ?");
    Stmt other(db,
               "SELECT ID, 数量, 进价 FROM 库存表 WHERE 商品编号 = ? AND 仓库 = ? AND 数量 > 0 ORDER BY ID LIMIT 1");
    Stmt line(db,
              "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 规格, 单位, 条码, 单价, 数量, 进价, 已过账, 发货仓库, "
              "供应商编号, 实价, 时间, 商品ID, 进货单号, 商品类别, 助记码, 利润, 客户编号, 品牌, 备注, 批发价, 销售员, "
              "短日期, 折扣, 提成率) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?)");
    Stmt ledger(db,
                "INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, 商品编号, "
                "商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES ('出库', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?)");
    Stmt account(db, "UPDATE 现金银行表 SET 金额 = money(金额 + ? - ?) WHERE 帐号名称 = ?");
    Stmt balance(db, "SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = ? ORDER BY 编号 LIMIT 1");
    Stmt money(db, "INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt log(db, "INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (?, ?, ?)");

    const QByteArray op = u8("管理员"), w1 = u8("一仓"), cash = u8("现金"), summary = u8("收银台销售");
    const QByteArray today = "2024-05-06";
    std::vector<double> us;
    for (auto _ : state) {
        const QByteArray number = w.reserve().toUtf8();
        const std::vector<SalePosting::Line> lines = w.lines();
        // The text is converted to UTF-8 before the clock starts, so that cost stays out of the
        // floor.
        std::vector<QByteArray> codes, names, units, guiges, barcodes, pinyins;
        for (const auto& l : lines) {
            codes.push_back(l.code.toUtf8());
            names.push_back(l.name.toUtf8());
            units.push_back(l.unit.toUtf8());
            guiges.push_back(l.guige.toUtf8());
            barcodes.push_back(l.barcode.toUtf8());
            pinyins.push_back(l.pinyin.toUtf8());
        }
        const double received = 150009 * 5;
        const auto t0 = std::chrono::steady_clock::now();
        // IMMEDIATE takes the write lock at the start rather than at the first update.
        begin.run();
        double c1 = 0, pieces = 0, list = 0;
        for (const auto& l : lines) {
            c1 += l.jinjia.toDouble() * l.quantity->toDouble();
            pieces += l.quantity->toDouble();
            list += l.danjia.toDouble() * l.quantity->toDouble();
        }
        double c2 = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& l = lines[i];
            const double qty = l.quantity->toDouble();
            enough.real(1, qty).integer(2, l.lot).run();
            // Must be read before any other write on this connection, since it reports the latest
            // one.
            if (sqlite3_changes(db) == 1) {
                c2 += 3 * qty;
            } else {
                // Empties the chosen lot first, then looks for the rest elsewhere. On untouched
                // stock, 150,000 pieces take 100,000 from this lot and 50,000 from the product's
                // next lot in 一仓, so c2 grows by 300,000 + 150,000.
                held.integer(1, l.lot);
                const double s = held.step() ? held.columnReal(0) : 0;
                held.reset();
                take.real(1, s).integer(2, l.lot).run();
                c2 += 3 * s;
                double rest = qty - s;
                while (rest > 0) {
                    other.text(1, codes[i]).text(2, w1);
                    // With no stocked lot left in the warehouse, the remainder is charged to the
                    // original lot without a stock condition, which can take its quantity below
                    // zero.
                    if (!other.step()) {
                        other.reset();
                        take.real(1, rest).integer(2, l.lot).run();
                        c2 += 3 * rest;
                        break;
                    }
                    const qint64 oid = other.columnInt(0);
                    const double t = std::min(other.columnReal(1), rest);
                    const double oc = other.columnReal(2);
                    // The row's values are copied out first, then the query is closed before the
                    // same table is updated. The next pass runs it afresh and no longer finds a
                    // lot that has been emptied.
                    other.reset();
                    take.real(1, t).integer(2, oid).run();
                    c2 += oc * t;
                    rest -= t;
                }
            }
            line.text(1, number).text(2, codes[i]).text(3, names[i]).text(4, guiges[i]).text(5, units[i]);
            line.text(6, barcodes[i]).real(7, 5).real(8, qty).real(9, 3).integer(10, -1).text(11, w1).text(12, "");
            line.real(13, 5).text(14, today).integer(15, l.lot).text(16, "").text(17, "").text(18, pinyins[i]);
            // Profit per piece is the price 5 less the cost 3, so 2 * qty.
            line.real(19, 2 * qty).text(20, "0").text(21, "").text(22, "").real(23, 0).text(24, op).text(25, today);
            line.real(26, 1).real(27, 0).run();
            // One ledger row covers the whole line under the lot asked for, even when several lots
            // supplied it. The quantity is negative because goods leave.
            ledger.text(1, units[i]).text(2, names[i]).text(3, guiges[i]).real(4, -qty).text(5, w1).text(6, op);
            ledger.text(7, number).text(8, codes[i]).integer(9, l.lot).text(10, "").text(11, pinyins[i]);
            ledger.text(12, barcodes[i]).text(13, "").text(14, "").text(15, summary).run();
        }
        // The header comes after the lines because its cost and profit need the finished c2. On
        // untouched stock c2 is 150,009 * 3 = 450,027, which leaves a profit of 300,018.
        header.text(1, u8("临时客户")).text(2, "0").text(3, op).text(4, w1).text(5, cash).real(6, received);
        header.text(7, summary).integer(8, -1).integer(9, -1).text(10, op).real(11, c2).real(12, pieces);
        header.real(13, list).real(14, 0).text(15, "").text(16, "").real(17, received - c2).text(18, today);
        // The zeros at 19, 21 and 23 are the CASE switches, so the note, freight and due date keep
        // their present values.
        header.integer(19, 0).text(20, "").integer(21, 0).real(22, 0).integer(23, 0).text(24, "");
        header.text(25, number).text(26, op).run();
        // Anything but one changed row means that the reserved number was missing or already
        // filled in.
        if (sqlite3_changes(db) != 1)
            throw std::runtime_error("no placeholder");
        (void)c1;
        // The account is updated before its balance is read, because the money row records the
        // balance after the sale.
        account.real(1, received).real(2, 0).text(3, cash).run();
        balance.text(1, cash);
        const double after = balance.step() ? balance.columnReal(0) : 0;
        balance.reset();
        money.text(1, u8("销售单")).text(2, number).text(3, summary).real(4, received).real(5, 0).real(6, after);
        money.text(7, cash).text(8, op).text(9, today).run();
        log.text(1, op).text(2, u8("收银台销售 单号：") + number).text(3, "2024-05-06 09:30:00").run();
        commit.run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(d.count());
        us.push_back(d.count() * 1e6);
    }
    report(state, us);
}

// What the db layer adds over the floor: db::Query prepares every statement it runs.
// This prepares (and finalizes) the statements of one sale without running them.
void BM_PrepareOnly(benchmark::State& state) {
    World& w = world();
    sqlite3* db = w.conn.handle();
    const char* perLine[] = {
        "UPDATE 库存表 SET 数量 = money(数量 - :qty) WHERE ID = :id AND 数量 >= :qty",
        "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 规格, 单位, 条码, 单价, 数量, 进价, 已过账, 发货仓库, "
        "供应商编号, "
        "实价, 时间, 商品ID, 进货单号, 商品类别, 助记码, 利润, 客户编号, 品牌, 备注, 批发价, 销售员, 短日期, 折扣, "
        "提成率) "
        "VALUES (:n, :code, :name, :guige, :unit, :barcode, :danjia, :qty, :jinjia, :posted, :w, :supplier, :shijia, "
        ":time, :lot, :purchase, :leibie, :zjma, :profit, :customer, :brand, :remark, :pifajia, :seller, :day, "
        ":zhekou, "
        ":ticheng)",
        "INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, 商品编号, 商品ID, "
        "商品类别, "
        "助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES ('出库', :unit, :name, :guige, :qty, :w, :op, :n, :code, :lot, "
        ":leibie, :zjma, :barcode, :brand, :remark, :z)",
    };
    const char* perSale[] = {
        "UPDATE 销售记录表 SET 客户名称 = :name, 客户编号 = :code, 业务员 = :seller, 仓库 = :w, 收款账户 = :a, "
        "实收总额 = :t, "
        "摘要 = :z, 已过账 = :posted, 已清款 = :paid, 部门 = COALESCE((SELECT 部门 FROM 员工资料表 WHERE 姓名 = :staff "
        "ORDER BY ID LIMIT 1), ''), 进价总额 = :cost, 件数 = :pieces, 应收总额 = :list, 欠款余额 = :debt, 客户地址 = "
        ":addr, "
        "联系方式 = :contact, 利润 = :profit, 日期 = :d, 附加说明 = CASE WHEN :setNote THEN :x ELSE 附加说明 END, 运费 "
        "= "
        "CASE WHEN :setFreight THEN :f ELSE 运费 END, 付款日期 = CASE WHEN :setDue THEN :due ELSE 付款日期 END WHERE "
        "单号 = :n AND 操作员 = :op AND 仓库 IS NULL",
        "UPDATE 现金银行表 SET 金额 = money(金额 + :in - :out) WHERE 帐号名称 = :a",
        "SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = :a ORDER BY 编号 LIMIT 1",
        "INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期) VALUES (:kind, "
        ":number, :summary, :in, :out, :after, :account, :op, :date)",
        "INSERT INTO 日志表 (操作员, 操作, 时间) VALUES (:op, :text, :time)",
    };
    for (auto _ : state) {
        for (int i = 0; i < LinesPerSale; ++i)
            for (const char* sql : perLine)
                Stmt st(db, sql);
        for (const char* sql : perSale)
            Stmt st(db, sql);
    }
}

BENCHMARK(BM_PrepareOnly)->Unit(benchmark::kMicrosecond);
// UseManualTime makes the library use the times passed to SetIterationTime, which leaves out
// reserve() and lines(). Benchmarks run in the order registered by default, so the floor starts
// with the stock that SalePosting left.
BENCHMARK(BM_SalePosting)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SqliteFloor)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Reads the benchmark options from the command line, so it has to come before the benchmarks
    // are run.
    benchmark::Initialize(&argc, argv);
    world(); // the database is made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
