// One purchase posting as the entry window's "确定添加" with "直接进账" runs it (the header
// claimed, the payment row, each line a new lot with its stock-ledger row and the product's
// prices set on its lots and its product row, the purchase lines, the paid amount out of the
// account), on a shop of 100,000 lots where each line's product holds N of them, at the
// purchase's prices, beside the same statements straight through the SQLite API with statements
// prepared once (the floor), in the same run on the same database. The purchase has five
// lines of five such products; 进货时重叠库存 is off, so that lots pile up as they do in a
// shop that buys the same goods again and again.
//
//   bench_purchase_posting [--smoke] [--benchmark_filter=...]
// Argument pairs: N, the lots of each line's product, and 1 for the program's durable
// commits (synchronous FULL: each commit waits for the disk) or 0 for disk syncing off (the
// statements' work alone). Counters: posting_ms and floor_ms (medians of the iterations,
// program and floor alternately), ratio, posting_p90_ms. The lots a posting made are taken
// out again after it, outside the time, so that every posting finds N.
// --smoke: N = 10 in 1,000 lots and two postings (the build's check that this still runs).
#include "BenchSupport.h"

#include "core/database/KeptCounts.h"
#include "purchasing/PurchasePosting.h"
#include "support/KeptCountsCheck.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using bench::letters;
using bench::Stmt;
using bench::u8;

constexpr int LinesPerPurchase = 5;
// The shop's lots: those of the purchase's products and other goods of five lots each, as many
// at every N, so that the time shows what the lots of one product cost, not a larger file
// (fewer for the short run).
int g_shopLots = 100000;
constexpr double Cost = 3, Price = 5, Wholesale = 4.5;
const QByteArray Warehouse = u8("本仓库"), Cash = u8("现金");

QByteArray codeOf(int p) {
    return "P" + QByteArray::number(p);
}

// The shop: products P0 to P4 (those the purchase buys) with `lots` lots each, in two
// warehouses, and other goods up to g_shopLots lots, filled straight through SQLite (the kept
// figures' triggers running; no ANALYZE, the program runs none).
struct Shop {
    bench::Program program;
    int lots;

    explicit Shop(int n) : lots(n) {
        sqlite3* db = program.handle();
        program.connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
        {
            Stmt product(db, "INSERT INTO 商品表 (商品编号, 品名, 规格, 单位, 条码, 助记码, 质保期, 产地, 进价, 单价, "
                             "批发价, 库存下限) VALUES (?, ?, '500ml', '瓶', ?, ?, '12个月', '山东', ?, ?, ?, 2)");
            // Each lot of its own purchase and cost; a few below the minimum.
            Stmt lot(db,
                     "INSERT INTO 库存表 (仓库, 进货单号, 商品类别, 商品编号, 品名, 规格, 单位, 条码, 助记码, 数量, "
                     "进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 库存下限, 入库时间) VALUES (?, ?, '饮料', ?, ?, "
                     "'500ml', '瓶', ?, ?, ?, ?, ?, ?, ?, 1, 0, 2, ?)");
            const auto add = [&](int p, int count) {
                const QByteArray code = codeOf(p), name = u8("商品") + QByteArray::number(p);
                const QByteArray barcode = "69" + QByteArray::number(1000000 + p), pinyin = "SP" + letters(p);
                product.text(1, code).text(2, name).text(3, barcode).text(4, pinyin);
                product.real(5, Cost).real(6, Price).real(7, Wholesale).run();
                for (int l = 0; l < count; ++l) {
                    lot.text(1, l % 2 ? u8("二仓") : Warehouse).text(2, "J" + QByteArray::number(p * 100000 + l));
                    lot.text(3, code).text(4, name).text(5, barcode).text(6, pinyin).real(7, l % 9 == 0 ? 1 : 20);
                    lot.real(8, Cost + l % 4 * 0.25).real(9, Price).real(10, Wholesale).real(11, Price);
                    lot.text(12, QDateTime(QDate(2019, 5, 6).addDays(l % 1800), QTime(9, 0))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                     .toUtf8());
                    lot.run();
                }
            };
            for (int p = 0; p < LinesPerPurchase; ++p)
                add(p, lots);
            const int others = std::max(0, g_shopLots - LinesPerPurchase * lots) / 5;
            for (int p = LinesPerPurchase; p < LinesPerPurchase + others; ++p)
                add(p, 5);
        }
        program.connection().exec(QStringLiteral("COMMIT"));
        program.main->LoadSettings();
    }

    // The operator's placeholder of a purchase number, as the entry window reserves it.
    void placeholder(const QByteArray& number, const QByteArray& op) {
        Stmt s(program.handle(), "INSERT INTO 采购明细表 (单号, 日期, 操作员) VALUES (?, '2024-05-06', ?)");
        s.text(1, number).text(2, op).run();
    }

    // The lots purchase `number` made taken out again; false when it did not make one lot
    // of each line's product, or left one of the products' lots at other prices.
    bool takeBack(const QByteArray& number) {
        Stmt made(program.handle(), "SELECT COUNT(*) FROM 库存表 WHERE 进货单号 = ? AND 数量 = 10");
        Stmt priced(program.handle(), "SELECT COUNT(*) FROM 库存表 WHERE 商品编号 IN ('P0', 'P1', 'P2', 'P3', 'P4') "
                                      "AND 单价 = ?1 AND 批发价 = ?2");
        const bool right = made.text(1, number).scalar() == LinesPerPurchase &&
                           priced.real(1, Price).real(2, Wholesale).scalar() == qint64(LinesPerPurchase) * (lots + 1);
        Stmt(program.handle(), "DELETE FROM 库存表 WHERE 进货单号 = ?").text(1, number).run();
        return right;
    }
};

std::unique_ptr<Shop>& shopHolder() {
    static std::unique_ptr<Shop> shop;
    return shop;
}

Shop& shopOf(int lots) {
    std::unique_ptr<Shop>& shop = shopHolder();
    if (!shop || shop->lots != lots) {
        shop.reset();
        shop = std::make_unique<Shop>(lots);
    }
    return *shop;
}

// The purchase as the entry window hands it over: five lines at the prices the lots hold.
PurchasePosting::Document purchase(const QString& number) {
    PurchasePosting::Document d;
    d.number = number;
    d.date = QStringLiteral("2024-05-06");
    d.supplier = QStringLiteral("G01");
    d.supplierName = QStringLiteral("甲商行");
    d.buyer = QStringLiteral("管理员");
    d.warehouse = QString::fromUtf8(Warehouse);
    d.account = QString::fromUtf8(Cash);
    d.total = d.paid = Currency::fromDouble(LinesPerPurchase * 10 * Cost);
    d.post = true;
    for (int p = 0; p < LinesPerPurchase; ++p) {
        PurchasePosting::Line l;
        l.code = QString::fromUtf8(codeOf(p));
        l.name = QStringLiteral("商品%1").arg(p);
        l.guige = QStringLiteral("500ml");
        l.unit = QStringLiteral("瓶");
        l.barcode = QString::number(691000000 + p);
        l.category = QStringLiteral("饮料");
        l.pinyin = QString::fromLatin1("SP" + letters(p));
        l.quantity = Currency::fromInt(10);
        l.jinjia = l.shijia = Currency::fromDouble(Cost);
        l.danjia = l.huiyuanjia = Currency::fromDouble(Price);
        l.pifajia = Currency::fromDouble(Wholesale);
        l.zhekou = Currency::fromInt(1);
        d.lines.push_back(l);
    }
    return d;
}

// The floor: what the posting runs, on the SQLite API with statements prepared once, as a
// second buyer (its own placeholders) on the same database.
class Floor {
public:
    explicit Floor(sqlite3* db)
        : db(db), begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"),
          header(db, "UPDATE 采购明细表 SET 商号 = ?1, 商名 = ?2, 采购员 = ?3, 仓库 = ?4, 本次总额 = ?5, 摘要 = ?6, "
                     "附加说明 = ?7, 有效 = -1, 付款账户 = ?8, 已清款 = 0, 欠款余额 = 0, 件数 = ?9, 运费 = 0, 日期 = "
                     "?10 WHERE 单号 = ?11 AND 操作员 = ?12 AND 仓库 IS NULL"),
          payment(db,
                  "INSERT INTO 采购挂账记录表 (进货单号, 支付金额, 欠款余额, 支付日期, 付款账户, 操作员, 商号, 商名) "
                  "VALUES (?, ?, 0, ?, ?, ?, ?, ?)"),
          firstLot(db, "SELECT ID FROM 库存表 WHERE 商品编号 = ? AND 仓库 = ? ORDER BY ID LIMIT 1"),
          product(db,
                  "SELECT 质保期, 产地, 特价, 库存上限, 库存下限 FROM 商品表 WHERE 商品编号 = ? ORDER BY ID LIMIT 1"),
          lot(db,
              "INSERT INTO 库存表 (商品类别, 助记码, 商品编号, 供应商编号, 品名, 规格, 单位, 条码, 进价, 单价, 数量, "
              "仓库, 质保期, 备注, 进货单号, 批发价, 品牌, 产地, 特价, 库存上限, 库存下限, 会员价, 默认折扣, 提成率, "
              "入库时间) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, '', ?14, ?15, '', ?16, "
              "?17, ?18, ?19, ?20, 1, 0, ?21)"),
          ledger(db,
                 "INSERT INTO 库存明细账 (分类, 商品单位, 商品品名, 商品规格, 操作数量, 仓库, 操作员, 单号, 商品编号, "
                 "商品ID, 商品类别, 助记码, 条码, 商品品牌, 商品备注, 摘要) VALUES ('入库', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, '', '', ?)"),
          // The lots holding other prices, as ranges of the index on 商品编号, 单价, 批发价, 进价.
          lotPrices(db,
                    "UPDATE 库存表 SET 单价 = ?1, 批发价 = ?2 WHERE ID IN (SELECT ID FROM 库存表 WHERE 商品编号 = ?3 "
                    "AND 单价 < ?1 UNION ALL SELECT ID FROM 库存表 WHERE 商品编号 = ?3 AND 单价 > ?1 UNION ALL "
                    "SELECT ID FROM 库存表 WHERE 商品编号 = ?3 AND 单价 IS NULL UNION ALL SELECT ID FROM 库存表 "
                    "WHERE 商品编号 = ?3 AND 单价 = ?1 AND 批发价 < ?2 UNION ALL SELECT ID FROM 库存表 WHERE 商品编号 "
                    "= ?3 AND 单价 = ?1 AND 批发价 > ?2 UNION ALL SELECT ID FROM 库存表 WHERE 商品编号 = ?3 AND 单价 = "
                    "?1 AND 批发价 IS NULL)"),
          productPrices(db, "UPDATE 商品表 SET 单价 = ?, 进价 = ?, 批发价 = ? WHERE 商品编号 = ?"),
          line(db,
               "INSERT INTO 采购明细记录表 (单号, 商品编号, 品名, 规格, 条码, 进价, 单位, 数量, 有效, 仓库, 实价, "
               "商品ID, 单价, 商品类别, 助记码, 商号, 品牌, 备注, 批发价, 短日期, 质保期) VALUES (?, ?, ?, ?, ?, ?, "
               "?, ?, -1, ?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?)"),
          account(db, "UPDATE 现金银行表 SET 金额 = money(IFNULL(金额, 0) + 0 - ?) WHERE 帐号名称 = ?"),
          balance(db, "SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = ? ORDER BY 编号 LIMIT 1"),
          money(db, "INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期) "
                    "VALUES ('进货单', ?, '', 0, ?, ?, ?, ?, ?)") {}

    void post(const QByteArray& number) {
        const QByteArray supplier = "G01", supplierName = u8("甲商行"), today = "2024-05-06";
        const double paid = LinesPerPurchase * 10 * Cost;
        begin.run();
        header.text(1, supplier).text(2, supplierName).text(3, op).text(4, Warehouse).real(5, paid).text(6, "");
        header.text(7, "").text(8, Cash).real(9, LinesPerPurchase * 10).text(10, today).text(11, number).text(12, op);
        header.run();
        if (sqlite3_changes(db) != 1)
            throw std::runtime_error("no placeholder");
        payment.text(1, number).real(2, paid).text(3, today).text(4, Cash).text(5, op).text(6, supplier);
        payment.text(7, supplierName).run();
        for (int p = 0; p < LinesPerPurchase; ++p) {
            const QByteArray code = codeOf(p), name = u8("商品") + QByteArray::number(p);
            const QByteArray barcode = QByteArray::number(691000000 + p), pinyin = "SP" + letters(p);
            firstLot.text(1, code).text(2, Warehouse).scalar();
            product.text(1, code);
            if (!product.step())
                throw std::runtime_error("no product");
            const auto column = [this](int c) { return sqlite3_column_value(product.get(), c); };
            sqlite3_bind_value(lot.get(), 13, column(0));
            sqlite3_bind_value(lot.get(), 16, column(1));
            sqlite3_bind_value(lot.get(), 17, column(2));
            if (sqlite3_column_type(product.get(), 3) == SQLITE_NULL)
                lot.real(18, 100);
            else
                sqlite3_bind_value(lot.get(), 18, column(3));
            sqlite3_bind_value(lot.get(), 19, column(4));
            lot.text(1, u8("饮料")).text(2, pinyin).text(3, code).text(4, supplier).text(5, name).text(6, "500ml");
            lot.text(7, u8("瓶")).text(8, barcode).real(9, Cost).real(10, Price).real(11, 10).text(12, Warehouse);
            lot.text(14, number).real(15, Wholesale).real(20, Price).text(21, "2024-05-06 09:30:00").run();
            product.reset();
            const qint64 id = sqlite3_last_insert_rowid(db);
            ledger.text(1, u8("瓶")).text(2, name).text(3, "500ml").real(4, 10).text(5, Warehouse).text(6, op);
            ledger.text(7, number).text(8, code).integer(9, id).text(10, u8("饮料")).text(11, pinyin);
            ledger.text(12, barcode).text(13, u8("新建进货单")).run();
            lotPrices.real(1, Price).real(2, Wholesale).text(3, code).run();
            productPrices.real(1, Price).real(2, Cost).real(3, Wholesale).text(4, code).run();
            line.text(1, number).text(2, code).text(3, name).text(4, "500ml").text(5, barcode).real(6, Cost);
            line.text(7, u8("瓶")).real(8, 10).text(9, Warehouse).real(10, Cost).integer(11, id).real(12, Price);
            line.text(13, u8("饮料")).text(14, pinyin).text(15, supplier).real(16, Wholesale).text(17, today);
            line.text(18, u8("12个月")).run();
        }
        account.real(1, paid).text(2, Cash).run();
        balance.text(1, Cash);
        const double after = balance.step() ? balance.columnReal(0) : 0;
        balance.reset();
        money.text(1, number).real(2, paid).real(3, after).text(4, Cash).text(5, op).text(6, today).run();
        commit.run();
    }

    const QByteArray op = u8("采购二");

private:
    sqlite3* db;
    Stmt begin, commit, header, payment, firstLot, product, lot, ledger, lotPrices, productPrices, line, account,
        balance, money;
};

void BM_PurchasePosting(benchmark::State& state) {
    Shop& shop = shopOf(int(state.range(0)));
    db::Connection& conn = shop.program.connection();
    conn.exec(state.range(1) ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=OFF"));
    TForm1& f = *shop.program.main;
    const PurchasePosting::Context ctx{f.LoginName, false, f.KucunMaxDefault, f.KucunMinDefault};
    Floor floor(conn.handle());
    std::vector<double> program, base;
    static int serial = 0;
    for (auto _ : state) {
        const QByteArray number = "J" + QByteArray::number(++serial).rightJustified(6, '0');
        shop.placeholder(number, f.LoginName.toUtf8());
        const PurchasePosting::Document d = purchase(QString::fromLatin1(number));
        auto t0 = std::chrono::steady_clock::now();
        PurchasePosting::save(*f.TEMPADO, d, ctx);
        const double ms = bench::msSince(t0);
        if (!shop.takeBack(number)) {
            state.SkipWithError("the purchase did not make its lots at its prices");
            break;
        }
        state.SetIterationTime(ms / 1000);
        program.push_back(ms);

        const QByteArray other = "F" + QByteArray::number(serial).rightJustified(6, '0');
        shop.placeholder(other, floor.op);
        t0 = std::chrono::steady_clock::now();
        floor.post(other);
        base.push_back(bench::msSince(t0));
        if (!shop.takeBack(other)) {
            state.SkipWithError("the floor did not make its lots at its prices");
            break;
        }
    }
    if (const QStringList wrong = KeptCountsCheck::differences(conn); !wrong.isEmpty())
        state.SkipWithError(qPrintable(wrong.join(u'\n').left(2000)));
    const double p = bench::median(program), fl = bench::median(base);
    state.counters["posting_ms"] = p;
    state.counters["floor_ms"] = fl;
    state.counters["ratio"] = fl > 0 ? p / fl : 0;
    state.counters["posting_p90_ms"] = bench::percentile90(program);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* b = benchmark::RegisterBenchmark("BM_PurchasePosting", BM_PurchasePosting);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->ArgNames({"lots", "durable"});
    if (smoke) {
        g_shopLots = 1000;
        b->Args({10, 0})->Iterations(2);
    } else {
        for (int durable : {0, 1})
            for (int lots : {10, 1000, 10000})
                b->Args({lots, durable});
        b->Iterations(60);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shopHolder().reset();
    return 0;
}
