// What the owner reads, on the database of a shop after five years: every report of the
// report centre, the sales and purchase summary queries, the stock summary with and without
// cost, the daily sales report over a day, a month and a year, the money ledger's "本月数据"
// and "所有数据", the month-end snapshot, and the customer, supplier and monthly purchase
// reports. Each through the program's own window or routine, beside a floor measured in the
// same run: the best single statement for the same rows (one grouped scan where the report
// groups), straight through the SQLite API, every row and column read.
//
//   QT_QPA_PLATFORM=offscreen bench_reports [--smoke] [--benchmark_filter=...]
// The database (filled straight through SQLite, no ANALYZE): 200,000 sales with 1,000,000
// lines, 50,000 products in 600,000 lots, 1,600,000 stock-ledger rows, 200,000 money-ledger
// rows, 4,000 returns, 60,000 purchases, 20,000 customers, a snapshot of every lot at the
// last month end; today is 2024-05-06. BENCH_REPORTS_CACHE=folder keeps the filled database
// there and takes it from there on later runs (its indexes are brought up to the creation
// tool's first).
// Counters (medians over the iterations, each on a connection opened afresh, so the page
// cache starts empty as after a login): shown_ms (the click to the first page shown, or a
// report window's rows opened), done_ms (until every row is read and counted: a grid's
// record count and footers as it reads on in the background; a report's rows as printing
// counts them), floor_ms
// (the floor, every row read), ratio (done_ms / floor_ms); page_floor_ms and page_ratio
// (shown_ms / page_floor_ms) for the reports that must show their first page at once;
// added_mb (the process's peak resident memory during the step less what it held before,
// page cache included), rows.
// BENCH_REPORTS_ITERATIONS=n: n iterations each (default 3).
// --smoke: a shop of 400 sales, one iteration each.
#include "BenchSupport.h"

#include "core/TShowSQLTable.h"
#include "core/database/KeptCounts.h"
#include "core/database/Schema.h"
#include "core/ledgers/MonthEndSnapshot.h"
#include "inventory/TKuCunHuizongForm.h"
#include "money/TMoneyAll_Form.h"
#include "purchasing/TGongyingReport.h"
#include "purchasing/TJinhuoReport.h"
#include "purchasing/TJinhuohuizong.h"
#include "sales/TBaoBiaoCenter.h"
#include "sales/TKehuReport.h"
#include "sales/TSaleHuizong.h"
#include "sales/TSalesDayReport.h"
#include "support/KeptCountsCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using bench::Stmt;
using bench::u8;

const QDate Today(2024, 5, 6);
const QDate Start(2019, 5, 6); // five years of business

struct Scale {
    int sales;
    int lines() const { return sales * 5; }
    int products() const { return sales / 4; }
    int lots() const { return sales * 3; } // twelve a product
    int customers() const { return sales / 10; }
    int purchases() const { return lots() / 10; } // ten lines each, a lot a line
    int returns() const { return sales / 50; }
    int suppliers() const { return std::max(2, sales / 1000); }
};

QByteArray number(const char* prefix, qint64 n, int width = 8) {
    return prefix + QByteArray::number(n).rightJustified(width, '0');
}
QByteArray dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}
QByteArray stampText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

const char* const Staff[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
const char* const Departments[] = {"门市部", "批发部", "网店"};
const char* const Categories[] = {"饮料", "零食", "日用", "粮油", "烟酒", "水果", "调料", "文具"};

// The shop, filled once per scale.
struct Shop {
    bench::Program program;
    Scale scale;

    explicit Shop(Scale s) : scale(s) {
        const bench::KeptFill kept(qEnvironmentVariable("BENCH_REPORTS_CACHE"),
                                   QStringLiteral("reports-%1").arg(s.sales), program.connection().path(),
                                   program.dir.path() + QStringLiteral("/data/setup.ini"));
        if (kept.kept()) {
            program.connection().close();
            kept.take();
            reconnect();
            // A database kept by an earlier build: its indexes as the upgrade leaves them,
            // kept so for the next run.
            const auto schema = [this] {
                db::Query q(&program.connection());
                q.Open(QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE type = 'index'"), {});
                return q.asString(QStringLiteral("group_concat(name)"));
            };
            const QString before = schema();
            indexes();
            for (const auto& [table, index] : Schema::reportIndexReplaced())
                program.connection().exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(db::quoteName(index)));
            if (schema() != before) {
                program.connection().close();
                QFile::remove(kept.keptDb);
                QFile::copy(kept.db, kept.keptDb);
                reconnect();
            }
        } else {
            QElapsedTimer filling;
            filling.start();
            fill();
            std::fprintf(stderr, "the shop was filled in %.0f s\n", double(filling.elapsed()) / 1000);
            if (kept.enabled) {
                program.connection().close();
                kept.keep();
                reconnect();
            }
        }
        TForm1& f = *program.main;
        f.LoadSettings();
        f.LoginQuanxian = QString(100, u'1');
    }

    // A connection opened afresh: the page cache empty, as after a login.
    void reconnect() {
        db::Connection& c = program.connection();
        const QString path = c.path().isEmpty() ? DatabaseCreator::databaseFile(program.dir.path()) : c.path();
        c.close();
        const LocalSettings settings = LocalSettings::load();
        c.open(path, settings.databasePassword());
        c.setCacheSize(settings.pageCacheMB * 1024);
        db::Connection::setShared(&c);
    }

    void indexes() {
        for (const QString& s : Schema::indexStatements())
            program.connection().exec(s);
    }

    void fill();
};

void Shop::fill() {
    sqlite3* db = program.handle();
    db::Connection& c = program.connection();
    // Bulk rows first, the indexes and the kept figures after: without their indexes the
    // triggers that keep the figures would search their tables once per lot, so they go too
    // and the figures are counted afresh at the end, as the schema upgrade counts them.
    KeptCounts::dropTriggers(c);
    {
        Stmt names(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
        QStringList drop;
        while (names.step())
            drop << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)));
        names.reset();
        for (const QString& n : drop)
            c.exec(QStringLiteral("DROP INDEX %1").arg(db::quoteName(n)));
    }
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const Scale& s = scale;
    const qint64 span = Start.startOfDay().secsTo(Today.startOfDay()); // five years, in seconds
    const auto when = [&](qint64 i, qint64 n) { return Start.startOfDay().addSecs(8 * 3600 + i * span / n); };

    Stmt supplier(db, "INSERT INTO 供应商表 (商号, 商名, 联系人, 余额) VALUES (?, ?, '联系人', 0)");
    for (int g = 0; g < s.suppliers(); ++g)
        supplier.text(1, number("G", g, 4)).text(2, u8("供应商") + QByteArray::number(g)).run();

    Stmt product(db,
                 "INSERT INTO 商品表 (商品类别, 商品编号, 助记码, 品名, 规格, 单位, 条码, 品牌, 供应商编号, 进价, "
                 "单价, 批发价, 会员价, 默认折扣, 提成率, 库存上限, 库存下限) VALUES (?, ?, ?, ?, '500ml', '瓶', ?, "
                 "'品牌', ?, ?, ?, ?, ?, 1, 0, 100, 2)");
    for (int p = 0; p < s.products(); ++p) {
        const double cost = 1 + p % 97 * 0.25;
        product.text(1, u8(Categories[p % 8])).text(2, number("P", p, 6)).text(3, "SP" + QByteArray::number(p));
        product.text(4, u8("商品") + QByteArray::number(p)).text(5, "69" + QByteArray::number(10000000 + p));
        product.text(6, number("G", p % s.suppliers(), 4)).real(7, cost).real(8, cost * 1.3).real(9, cost * 1.2);
        product.real(10, cost * 1.2).run();
    }

    Stmt customer(db, "INSERT INTO 客户表 (客户编号, 客户名称, 客户类型, 联系人, 联系方式, 会员折扣, 积分, 余额, 时间) "
                      "VALUES (?, ?, ?, '联系人', '13800000000', 0.95, 0, 0, ?)");
    customer.text(1, u8("0")).text(2, u8("临时客户")).text(3, u8("普通")).text(4, u8("2019-05-06")).run();
    for (int k = 1; k < s.customers(); ++k)
        customer.text(1, number("C", k, 6))
            .text(2, u8("客户") + QByteArray::number(k))
            .text(3, k % 3 ? u8("会员") : u8("普通"))
            .text(4, stampText(when(k, s.customers())))
            .run();

    // Purchases: ten lines a document, each a lot (the setting 商品叠加 off).
    Stmt purchase(db,
                  "INSERT INTO 采购明细表 (单号, 日期, 操作员, 仓库, 商号, 商名, 采购员, 付款账户, 本次总额, 欠款余额, "
                  "件数, 运费, 摘要, 附加说明, 有效, 已清款, 时间) VALUES (?, ?, '管理员', ?, ?, ?, ?, '现金', ?, ?, "
                  "?, 0, '进货', '', -1, ?, ?)");
    Stmt purchaseLine(db,
                      "INSERT INTO 采购明细记录表 (单号, 短日期, 仓库, 商号, 商品ID, 商品类别, 商品编号, 助记码, 品名, "
                      "规格, 单位, 条码, 品牌, 进价, 实价, 单价, 批发价, 数量, 有效, 时间) VALUES (?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, '500ml', '瓶', ?, '品牌', ?, ?, ?, ?, ?, -1, ?)");
    Stmt lot(db, "INSERT INTO 库存表 (仓库, 进货单号, 商品类别, 商品编号, 助记码, 品名, 规格, 单位, 条码, 品牌, "
                 "供应商编号, 数量, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 库存上限, 库存下限, 入库时间) VALUES "
                 "(?, ?, ?, ?, ?, ?, '500ml', '瓶', ?, '品牌', ?, ?, ?, ?, ?, ?, 1, 0, 100, 2, ?)");
    Stmt ledger(db, "INSERT INTO 库存明细账 (分类, 单号, 商品ID, 商品编号, 商品类别, 助记码, 条码, 商品品名, 商品规格, "
                    "商品单位, 商品品牌, 仓库, 操作数量, 摘要, 操作员, 时间) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '500ml', "
                    "'瓶', '品牌', ?, ?, ?, '管理员', ?)");
    Stmt payment(db,
                 "INSERT INTO 采购挂账记录表 (进货单号, 商号, 商名, 支付日期, 支付金额, 欠款余额, 付款账户, 操作员) "
                 "VALUES (?, ?, ?, ?, ?, ?, '现金', '管理员')");
    // Lot l holds product l / 12 and was bought by purchase l / 10: the purchases run
    // through the products in order, so every product is bought over the years.
    const auto lotProduct = [](qint64 l) { return int(l / 12); };
    for (int d = 0; d < s.purchases(); ++d) {
        const QDateTime t = when(d, s.purchases());
        const QByteArray doc = number("JH", d), day = dateText(t.date()), stamp = stampText(t);
        const QByteArray warehouse = d % 2 ? u8("二仓") : u8("本仓库");
        const int g = d % s.suppliers();
        double total = 0, pieces = 0;
        for (int i = 0; i < 10; ++i) {
            const qint64 l = qint64(d) * 10 + i;
            const int p = lotProduct(l);
            const double cost = 1 + p % 97 * 0.25, qty = 10 + l % 20;
            const QByteArray code = number("P", p, 6), name = u8("商品") + QByteArray::number(p);
            const QByteArray pinyin = "SP" + QByteArray::number(p), barcode = "69" + QByteArray::number(10000000 + p);
            const QByteArray category = u8(Categories[p % 8]);
            purchaseLine.text(1, doc).text(2, day).text(3, warehouse).text(4, number("G", g, 4)).integer(5, l + 1);
            purchaseLine.text(6, category).text(7, code).text(8, pinyin).text(9, name).text(10, barcode);
            purchaseLine.real(11, cost).real(12, cost).real(13, cost * 1.3).real(14, cost * 1.2).real(15, qty);
            purchaseLine.text(16, stamp).run();
            lot.text(1, warehouse).text(2, doc).text(3, category).text(4, code).text(5, pinyin).text(6, name);
            lot.text(7, barcode).text(8, number("G", p % s.suppliers(), 4)).real(9, l % 7 == 0 ? 0 : qty / 2);
            lot.real(10, cost).real(11, cost * 1.3).real(12, cost * 1.2).real(13, cost * 1.2).text(14, stamp).run();
            ledger.text(1, u8("入库")).text(2, doc).integer(3, l + 1).text(4, code).text(5, category).text(6, pinyin);
            ledger.text(7, barcode).text(8, name).text(9, warehouse).real(10, qty).text(11, u8("进货")).text(12, stamp);
            ledger.run();
            total += cost * qty;
            pieces += qty;
        }
        const bool owed = d % 5 == 0;
        purchase.text(1, doc).text(2, day).text(3, warehouse).text(4, number("G", g, 4));
        purchase.text(5, u8("供应商") + QByteArray::number(g)).text(6, u8(Staff[d % 8])).real(7, total);
        purchase.real(8, owed ? total / 2 : 0).real(9, pieces).integer(10, owed ? 0 : -1).text(11, stamp).run();
        if (owed)
            payment.text(1, doc)
                .text(2, number("G", g, 4))
                .text(3, u8("供应商") + QByteArray::number(g))
                .text(4, dateText(t.date().addDays(20)))
                .real(5, total / 4)
                .real(6, total / 4)
                .run();
    }

    // Sales: five lines each, mostly walk-in customers; each line takes from a lot of its
    // product, with its ledger row; one money row a sale.
    Stmt sale(
        db, "INSERT INTO 销售记录表 (单号, 日期, 操作员, 时间, 仓库, 客户编号, 客户名称, 客户地址, 联系方式, 业务员, "
            "部门, 收款账户, 应收总额, 实收总额, 欠款余额, 进价总额, 利润, 折扣, 运费, 件数, 付款日期, 摘要, 附加说明, "
            "已过账, 已清款) VALUES (?, ?, '管理员', ?, ?, ?, ?, '', '', ?, ?, '现金', ?, ?, ?, ?, ?, 1, 0, ?, ?, "
            "'销售', '', ?, ?)");
    Stmt line(
        db, "INSERT INTO 销售记录明细表 (单号, 短日期, 时间, 商品ID, 发货仓库, 客户编号, 销售员, 商品类别, 商品编号, "
            "助记码, 品名, 规格, 单位, 条码, 品牌, 进货单号, 供应商编号, 进价, 单价, 实价, 批发价, 折扣, 提成率, 利润, "
            "数量, 已过账) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '500ml', '瓶', ?, '品牌', ?, ?, ?, ?, ?, ?, 1, 0, "
            "?, ?, ?)");
    Stmt money(db,
               "INSERT INTO 钱流明细账 (类别, 单号, 摘要, 收入总额, 支出总额, 账户余额, 操作账户, 制单, 日期, 时间) "
               "VALUES ('销售单', ?, '销售', ?, 0, ?, '现金', '管理员', ?, ?)");
    Stmt receipt(db,
                 "INSERT INTO 欠款明细记录表 (销售单号, 客户编号, 客户名称, 入账日期, 回款金额, 欠款余额, 操作账户, "
                 "操作员, 时间) VALUES (?, ?, ?, ?, ?, 0, '现金', '管理员', ?)");
    double balance = 0;
    for (int n = 0; n < s.sales; ++n) {
        const QDateTime t = when(n, s.sales);
        const QByteArray doc = number("XS", n), day = dateText(t.date()), stamp = stampText(t);
        const bool walkIn = n % 5 != 0;
        const QByteArray code = walkIn ? u8("0") : number("C", 1 + n % (s.customers() - 1), 6);
        const QByteArray name = walkIn ? u8("临时客户") : u8("客户") + QByteArray::number(1 + n % (s.customers() - 1));
        const QByteArray warehouse = n % 3 ? u8("本仓库") : u8("二仓");
        const QByteArray seller = u8(Staff[n % 8]);
        // One sale in a thousand saved without posting, one in 997 a placeholder left behind.
        const bool posted = n % 1000 != 999;
        double total = 0, cost = 0, pieces = 0;
        for (int j = 0; j < 5; ++j) {
            const int p = int((qint64(n) * 7919 + j * 104729) % s.products());
            const qint64 lotId = qint64(p) * 12 + n % 12 + 1;
            const double price = (1 + p % 97 * 0.25) * 1.3, lotCost = 1 + p % 97 * 0.25, qty = 1 + (n + j) % 3;
            const QByteArray pcode = number("P", p, 6), pname = u8("商品") + QByteArray::number(p);
            const QByteArray pinyin = "SP" + QByteArray::number(p), barcode = "69" + QByteArray::number(10000000 + p);
            const QByteArray category = u8(Categories[p % 8]);
            line.text(1, doc).text(2, day).text(3, stamp).integer(4, lotId).text(5, warehouse).text(6, code);
            line.text(7, seller).text(8, category).text(9, pcode).text(10, pinyin).text(11, pname).text(12, barcode);
            line.text(13, number("JH", (lotId - 1) / 10)).text(14, number("G", p % s.suppliers(), 4));
            line.real(15, lotCost).real(16, price).real(17, price).real(18, lotCost * 1.2);
            line.real(19, (price - lotCost) * qty).real(20, qty).integer(21, posted ? -1 : 0).run();
            if (posted) {
                ledger.text(1, u8("出库")).text(2, doc).integer(3, lotId).text(4, pcode).text(5, category);
                ledger.text(6, pinyin).text(7, barcode).text(8, pname).text(9, warehouse).real(10, -qty);
                ledger.text(11, u8("销售")).text(12, stamp).run();
            }
            total += price * qty;
            cost += lotCost * qty;
            pieces += qty;
        }
        const bool credit = !walkIn && n % 4 == 0;
        const bool placeholder = n % 997 == 996;
        sale.text(1, doc).text(2, day).text(3, stamp);
        if (placeholder) {
            for (int i = 4; i <= 15; ++i)
                sqlite3_bind_null(sale.get(), i);
            sale.integer(16, 0).integer(17, 0).run();
            continue;
        }
        sale.text(4, warehouse).text(5, code).text(6, name).text(7, seller).text(8, u8(Departments[n % 3]));
        sale.real(9, total).real(10, total).real(11, credit ? total : 0).real(12, cost).real(13, total - cost);
        sale.real(14, pieces).text(15, day).integer(16, posted ? -1 : 0).integer(17, credit ? 0 : -1).run();
        if (posted) {
            balance += total;
            money.text(1, doc).real(2, total).real(3, balance).text(4, day).text(5, stamp).run();
        }
        if (credit)
            receipt.text(1, doc)
                .text(2, code)
                .text(3, name)
                .text(4, dateText(t.date().addDays(10)))
                .real(5, total / 2)
                .text(6, stampText(t.addDays(10)))
                .run();
    }

    // Returns: two lines each, of a sale's products, back into their lots.
    Stmt ret(db,
             "INSERT INTO 退货明细记录 (单号, 日期, 操作员, 时间, 收货仓库, 销售单号, 客户编号, 客户名称, 发货仓库, "
             "业务员, 部门, 金额, 件数, 运费, 退款, 操作账户, 摘要) VALUES (?, ?, '管理员', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
             "?, 0, ?, '现金', '退货')");
    Stmt retLine(
        db, "INSERT INTO 退货明细记录表 (单号, 短日期, 商品ID, 收货仓库, 客户编号, 业务员, 部门, 商品类别, "
            "商品编号, 助记码, 品名, 规格, 单位, 条码, 进货单号, 供应商编号, 单价, 进价, 数量, 时间) VALUES (?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, '500ml', '瓶', ?, ?, ?, ?, ?, ?, ?)");
    for (int r = 0; r < s.returns(); ++r) {
        const int n = r * 50 + 7; // the sale returned from
        const QDateTime t = when(n, s.sales).addDays(2);
        const QByteArray doc = number("TH", r), day = dateText(t.date()), stamp = stampText(t);
        const bool walkIn = n % 5 != 0;
        const QByteArray code = walkIn ? u8("0") : number("C", 1 + n % (s.customers() - 1), 6);
        const QByteArray warehouse = n % 3 ? u8("本仓库") : u8("二仓");
        double amount = 0, pieces = 0;
        for (int j = 0; j < 2; ++j) {
            const int p = int((qint64(n) * 7919 + j * 104729) % s.products());
            const qint64 lotId = qint64(p) * 12 + n % 12 + 1;
            const double price = (1 + p % 97 * 0.25) * 1.3;
            const QByteArray pcode = number("P", p, 6), pname = u8("商品") + QByteArray::number(p);
            retLine.text(1, doc).text(2, day).integer(3, lotId).text(4, warehouse).text(5, code);
            retLine.text(6, u8(Staff[n % 8])).text(7, u8(Departments[n % 3])).text(8, u8(Categories[p % 8]));
            retLine.text(9, pcode).text(10, "SP" + QByteArray::number(p)).text(11, pname);
            retLine.text(12, "69" + QByteArray::number(10000000 + p)).text(13, number("JH", (lotId - 1) / 10));
            retLine.text(14, number("G", p % s.suppliers(), 4)).real(15, price).real(16, 1 + p % 97 * 0.25);
            retLine.real(17, 1).text(18, stamp).run();
            ledger.text(1, u8("退货")).text(2, doc).integer(3, lotId).text(4, pcode).text(5, u8(Categories[p % 8]));
            ledger.text(6, "SP" + QByteArray::number(p)).text(7, "69" + QByteArray::number(10000000 + p));
            ledger.text(8, pname).text(9, warehouse).real(10, 1).text(11, u8("退货")).text(12, stamp).run();
            amount += price;
            pieces += 1;
        }
        ret.text(1, doc).text(2, day).text(3, stamp).text(4, warehouse).text(5, number("XS", n)).text(6, code);
        ret.text(7, walkIn ? u8("临时客户") : u8("客户") + QByteArray::number(1 + n % (s.customers() - 1)));
        ret.text(8, warehouse).text(9, u8(Staff[n % 8])).text(10, u8(Departments[n % 3])).real(11, amount);
        ret.real(12, pieces).integer(13, r % 2 ? -1 : 0).run();
    }

    // Stocktaking once a month in each warehouse.
    Stmt count(db, "INSERT INTO 盘点记录表 (单号, 盘点日期, 操作员, 盘点仓库, 盘点人员, 损失总量, 盘盈总量, 损失总额, "
                   "盘盈总额, 时间) VALUES (?, ?, '管理员', ?, '张三', ?, 1, ?, 2, ?)");
    int k = 0;
    for (QDate d(Start.year(), Start.month(), 28); d < Today; d = d.addMonths(1))
        for (const char* w : {"本仓库", "二仓"}) {
            count.text(1, number("PD", k)).text(2, dateText(d)).text(3, u8(w)).real(4, k % 5).real(5, k % 5 * 3.5);
            count.text(6, dateText(d)).run();
            ++k;
        }

    // The snapshot of the last month end, of every lot.
    c.exec(QStringLiteral("INSERT INTO 结存表 (结存日期, 结存名称, 结存金额, 商品数) SELECT '2024-04-30', "
                          "'2024-04-30结存', 123456, COUNT(*) FROM 库存表"));
    c.exec(
        QStringLiteral("INSERT INTO 结存明细表 (日期, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, 助记码, 备注, "
                       "质保期, 条码, 品牌, 单价, 进价) SELECT '2024-04-30', 仓库, 商品编号, 品名, 规格, 单位, 数量, "
                       "商品类别, 助记码, 备注, 质保期, 条码, 品牌, 单价, 进价 FROM 库存表 ORDER BY ID"));
    c.exec(QStringLiteral("UPDATE 现金银行表 SET 金额 = %1").arg(balance, 0, 'f', 2));
    c.exec(QStringLiteral("COMMIT"));
    indexes();
    KeptCounts::install(c);
    if (!KeptCounts::kept(c, KeptCounts::Figure::LowStock) || !KeptCounts::kept(c, KeptCounts::Figure::PinyinCodes))
        throw std::runtime_error("the filled database keeps no figures");
    if (const QStringList wrong = KeptCountsCheck::differences(c); !wrong.isEmpty())
        throw std::runtime_error(("kept figures differ from a recount: " + wrong.join(u'\n')).toStdString());
}

std::unique_ptr<Shop>& shopHolder() {
    static std::unique_ptr<Shop> shop;
    return shop;
}

Scale g_scale{200000};

Shop& shop() {
    std::unique_ptr<Shop>& s = shopHolder();
    if (!s)
        s = std::make_unique<Shop>(g_scale);
    return *s;
}

void paint(QWidget* w) {
    QApplication::processEvents();
    (void)w->grab();
}

// Until the query has read and counted every row.
void waitCounted(db::Query& q) {
    QElapsedTimer wait;
    wait.start();
    while (q.Active() && !q.isCounted() && wait.elapsed() < 600000)
        QApplication::processEvents();
    (void)q.RecordCount();
}

// The floor: the statement run to its end with every column of every row read (rows: -1),
// or its first rows only. Values bound in order as text.
double runFloor(sqlite3* db, const char* sql, const QList<QByteArray>& values, int rows = -1) {
    const auto t0 = std::chrono::steady_clock::now();
    Stmt st(db, sql);
    for (int i = 0; i < values.size(); ++i)
        st.text(i + 1, values[i]);
    bench::readRows(st, rows);
    return bench::msSince(t0);
}

struct Floor {
    const char* sql;
    QList<QByteArray> values;
};

// What one step gives: the time to the first page, to the end, and the rows.
struct Step {
    double shown = 0, done = 0;
    int rows = 0;
};

struct Case {
    std::function<Step()> run;        // the program's step, on a cold cache
    std::vector<Floor> floor;         // its statements, run to their ends
    std::vector<Floor> pageFloor;     // statements behind the first page (empty: not timed)
    std::function<void()> afterFloor; // untimed, after the floors
    std::function<void()> before;     // untimed, before the step (after the floors)
    std::function<void()> after;      // untimed, after the step
};

void measure(benchmark::State& state, const Case& c) {
    Shop& s = shop();
    std::vector<double> shown, done, floor, pageFloor, added;
    int rows = 0;
    for (auto _ : state) {
        s.reconnect();
        double f = 0;
        for (const Floor& fl : c.floor)
            f += runFloor(s.program.handle(), fl.sql, fl.values);
        floor.push_back(f);
        if (c.afterFloor)
            c.afterFloor();
        if (!c.pageFloor.empty()) {
            s.reconnect();
            double p = 0;
            for (const Floor& fl : c.pageFloor)
                p += runFloor(s.program.handle(), fl.sql, fl.values, 200);
            pageFloor.push_back(p);
        }
        s.reconnect();
        if (c.before)
            c.before();
        bench::resetPeakMemory();
        const double rss = bench::memoryMb();
        const Step st = c.run();
        added.push_back(bench::peakMemoryMb() - rss);
        shown.push_back(st.shown);
        done.push_back(st.done);
        rows = st.rows;
        if (c.after)
            c.after();
        state.SetIterationTime(st.done / 1000);
    }
    state.counters["shown_ms"] = bench::median(shown);
    state.counters["done_ms"] = bench::median(done);
    state.counters["floor_ms"] = bench::median(floor);
    state.counters["ratio"] = bench::median(done) / std::max(1e-6, bench::median(floor));
    if (!pageFloor.empty()) {
        state.counters["page_floor_ms"] = bench::median(pageFloor);
        state.counters["page_ratio"] = bench::median(shown) / std::max(1e-6, bench::median(pageFloor));
    }
    state.counters["added_mb"] = bench::median(added);
    state.counters["rows"] = rows;
}

// --- The program's steps ---

// A query's step timed from t0: shown when the call returns and its window is painted
// (painted: a grid's window), done when every row is counted: for a grid as it reads on in
// the background, for a report's rows at once, as printing and export count them first.
Step timed(const std::function<void()>& call, QWidget* painted, const std::function<db::Query&()>& query) {
    Step st;
    const auto t0 = std::chrono::steady_clock::now();
    call();
    if (painted)
        paint(painted);
    st.shown = bench::msSince(t0);
    db::Query& q = query();
    if (painted)
        waitCounted(q);
    else
        q.countAll();
    st.done = bench::msSince(t0);
    st.rows = q.Active() ? q.RecordCount() : 0;
    return st;
}

Step reportCentre(const QString& report) {
    auto* w = Forms::get<TBaoBiaoCenter>();
    if (!w->isVisible()) {
        w->resize(1000, 700);
        w->open();
    }
    QTreeWidgetItem* node = nullptr;
    for (int b = 0; b < w->RzTreeView1->topLevelItemCount(); ++b)
        for (int i = 0; i < w->RzTreeView1->topLevelItem(b)->childCount(); ++i)
            if (w->RzTreeView1->topLevelItem(b)->child(i)->text(0) == report)
                node = w->RzTreeView1->topLevelItem(b)->child(i);
    w->RzTreeView1->setCurrentItem(node);
    const Step st = timed([w] { w->RzTreeView1Click(); }, w, [w]() -> db::Query& { return *w->ADOQuery1; });
    w->ADOQuery1->Close();
    return st;
}

// A window's start that hands its statement to the query viewer.
Step viewer(const std::function<void()>& start) {
    auto* v = Forms::get<TShowSQLTable>();
    v->close();
    v->resize(1000, 700);
    const Step st = timed(start, v, [v]() -> db::Query& { return *v->ADOQuery1; });
    v->close();
    return st;
}

Step salesSummary(const QString& mode, bool lines, const QDate& from) {
    auto* w = Forms::get<TSaleHuizong>();
    if (!w->isVisible())
        w->open();
    w->RzComboBox1->setCurrentText(mode);
    w->RzComboBox1Exit();
    w->RzCheckBox1->setChecked(lines);
    w->RzDateTimeEdit1->setDate(from);
    w->RzDateTimeEdit2->setDate(Today);
    return viewer([w] { w->FlatButton1Click(); });
}

Step purchaseSummary(int kind, const QDate& from) {
    auto* w = Forms::get<TJinhuohuizong>();
    if (!w->isVisible())
        w->open();
    QRadioButton* radio[] = {w->RzRadioButton1, w->RzRadioButton2, w->RzRadioButton3};
    radio[kind]->setChecked(true);
    w->RzDateTimeEdit1->setDate(from);
    w->RzDateTimeEdit2->setDate(Today);
    return viewer([w] { w->FlatButton89Click(); });
}

Step stockSummary(bool cost) {
    auto* w = Forms::get<TKuCunHuizongForm>();
    if (!w->isVisible())
        w->open();
    w->CheckBox1->setChecked(cost);
    return viewer([w] { w->FlatButton1Click(); });
}

// A range report: the summary and the first rows at once, every row counted after.
Step rangeReport(RangeReportWindow* w, const QDate& from, const QDate& to) {
    w->RzDateTimeEdit1->setDate(from);
    w->RzDateTimeEdit2->setDate(to);
    const Step st = timed([w] { w->ZBPrint(); }, nullptr, [w]() -> db::Query& { return *w->ADOQuery1; });
    w->ADOQuery1->Close();
    return st;
}

Step supplierReport(const QString& supplier, const QDate& from) {
    auto* w = Forms::get<TGongyingReport>();
    w->Panel2->setToolTip(supplier);
    w->RzDateTimeEdit1->setDate(from);
    w->RzDateTimeEdit2->setDate(Today);
    const Step st = timed([w] { w->prepareData(); }, nullptr, [w]() -> db::Query& { return *w->ADOQuery1; });
    w->ADOQuery1->Close();
    return st;
}

Step moneyLedger(bool all) {
    auto* w = Forms::get<TMoneyAll_Form>();
    w->close();
    w->resize(1000, 700);
    if (!all)
        return timed([w] { w->open(); }, w, [w]() -> db::Query& { return *w->ADOQuery1; });
    w->open();
    paint(w);
    waitCounted(*w->ADOQuery1);
    return timed([w] { w->FlatButton7->click(); }, w, [w]() -> db::Query& { return *w->ADOQuery1; });
}

Step snapshot() {
    Step st;
    db::Query& q = *shop().program.main->TEMPADO;
    const auto t0 = std::chrono::steady_clock::now();
    if (!MonthEndSnapshot::take(q, Today, QStringLiteral("基准结存")))
        throw std::runtime_error("no snapshot taken");
    st.done = st.shown = bench::msSince(t0);
    st.rows = shop().scale.lots();
    return st;
}

void dropSnapshot() {
    db::Connection& c = shop().program.connection();
    c.exec(QStringLiteral("DELETE FROM 结存明细表 WHERE 日期 = '2024-05-06'"));
    c.exec(QStringLiteral("DELETE FROM 结存表 WHERE 结存日期 = '2024-05-06'"));
}

// --- The floors: the best single statement for the same rows ---

const char* const SalesByProduct =
    "SELECT s.商品编号, s.品名, s.单位, s.q, s.a, r.q, r.a FROM (SELECT 商品编号, 品名, 单位, SUM(数量) AS q, "
    "SUM(数量 * 单价) AS a FROM 销售记录明细表 WHERE 已过账 <> 0 GROUP BY 商品编号, 品名, 单位) s LEFT JOIN (SELECT "
    "商品编号, SUM(数量) AS q, SUM(数量 * 单价) AS a FROM 退货明细记录表 GROUP BY 商品编号) r ON r.商品编号 = "
    "s.商品编号";
const char* const SalesBySeller =
    "SELECT s.业务员, s.q, s.a, r.q, r.a FROM (SELECT 业务员, SUM(件数) AS q, SUM(实收总额) AS a FROM 销售记录表 WHERE "
    "已过账 <> 0 GROUP BY 业务员) s LEFT JOIN (SELECT 业务员, SUM(件数) AS q, SUM(金额) AS a FROM 退货明细记录 GROUP "
    "BY "
    "业务员) r ON r.业务员 = s.业务员";
const char* const SalesByDepartment = "SELECT s.部门, s.q, s.a, r.q, r.a FROM (SELECT 部门, SUM(件数) AS q, "
                                      "SUM(实收总额) AS a FROM 销售记录表 WHERE 已过账 "
                                      "<> 0 GROUP BY 部门) s LEFT JOIN (SELECT 部门, SUM(件数) AS q, SUM(金额) AS a "
                                      "FROM 退货明细记录 GROUP BY 部门) r ON "
                                      "r.部门 = s.部门";
const char* const SalesBySupplier = "SELECT s.供应商编号, s.q, r.q FROM (SELECT 供应商编号, SUM(数量) AS q FROM "
                                    "销售记录明细表 WHERE 已过账 <> 0 GROUP BY "
                                    "供应商编号) s LEFT JOIN (SELECT 供应商编号, SUM(数量) AS q FROM 退货明细记录表 "
                                    "GROUP BY 供应商编号) r ON r.供应商编号 = "
                                    "s.供应商编号";
const char* const SalesByCustomer =
    "SELECT c.客户名称, c.客户编号, s.q, s.a, r.q, r.a FROM 客户表 c LEFT JOIN (SELECT 客户编号, SUM(件数) AS q, "
    "SUM(实收总额) AS a FROM 销售记录表 WHERE 已过账 <> 0 GROUP BY 客户编号) s ON s.客户编号 = c.客户编号 LEFT JOIN "
    "(SELECT "
    "客户编号, SUM(件数) AS q, SUM(金额) AS a FROM 退货明细记录 GROUP BY 客户编号) r ON r.客户编号 = c.客户编号";
const char* const Stocktaking = "SELECT strftime('%Y-%m', 盘点日期) AS m, SUM(损失总量), SUM(损失总额) FROM 盘点记录表 "
                                "WHERE 盘点仓库 IS NOT NULL GROUP BY m";
QByteArray ledgerFloor(const char* kind, const char* quantity) {
    return QByteArray("SELECT l.商品编号, l.q, k.q FROM (SELECT 商品编号, SUM(") + quantity +
           ") AS q FROM 库存明细账 WHERE 分类 = '" + kind +
           "' GROUP BY 商品编号) l LEFT JOIN (SELECT 商品编号, SUM(数量) AS q FROM 库存表 GROUP BY 商品编号) k ON "
           "k.商品编号 "
           "= l.商品编号";
}
const QByteArray LedgerIn = ledgerFloor("入库", "操作数量");
const QByteArray LedgerOut = ledgerFloor("出库", "abs(操作数量)");
const QByteArray LedgerBack = ledgerFloor("退货", "操作数量");
const char* const MonthComparison =
    "SELECT m.m, (SELECT COUNT(*) FROM 客户表 WHERE 时间 >= m.m || '-01' AND 时间 < date(m.m || '-01', '+1 month')), "
    "s.q, s.a, r.q, r.a FROM (SELECT DISTINCT strftime('%Y-%m', 日期) AS m FROM 销售记录表 WHERE 日期 >= ?1 UNION "
    "SELECT "
    "strftime('%Y-%m', 日期) FROM 退货明细记录 WHERE 日期 >= ?1) m LEFT JOIN (SELECT strftime('%Y-%m', 日期) AS m, "
    "SUM(件数) "
    "AS q, SUM(实收总额) AS a FROM 销售记录表 WHERE 日期 >= ?1 AND 已过账 <> 0 GROUP BY 1) s ON s.m = m.m LEFT JOIN "
    "(SELECT "
    "strftime('%Y-%m', 日期) AS m, SUM(件数) AS q, SUM(金额) AS a FROM 退货明细记录 WHERE 日期 >= ?1 GROUP BY 1) r ON "
    "r.m = "
    "m.m";
// Per lot: its product's newest snapshot row (the highest 编号 of its code), and the
// product's purchases, returns and sales since the day after it, read once through the
// lines' time index from the earliest such day.
const char* const MonthlyStock =
    "WITH j AS (SELECT 商品编号, MAX(编号) AS id, 日期, 数量, date(日期, '+1 day') AS 起 FROM 结存明细表 GROUP BY "
    "商品编号) "
    "SELECT k.商品编号, j.日期, j.数量, m.p, m.r, m.s, k.数量 FROM 库存表 k LEFT JOIN j ON j.商品编号 = k.商品编号 "
    "LEFT "
    "JOIN (SELECT j.商品编号, SUM(CASE WHEN x.t = 1 THEN x.q END) AS p, SUM(CASE WHEN x.t = 2 THEN x.q END) AS r, "
    "SUM(CASE WHEN x.t = 3 THEN x.q END) AS s FROM (SELECT 1 AS t, 商品编号, 数量 AS q, 时间 FROM 采购明细记录表 WHERE "
    "时间 "
    ">= (SELECT MIN(起) FROM j) AND 时间 <= ?1 AND 有效 <> 0 UNION ALL SELECT 2, 商品编号, 数量, 时间 FROM "
    "退货明细记录表 "
    "WHERE 时间 <= ?1 UNION ALL SELECT 3, 商品编号, 数量, 时间 FROM 销售记录明细表 WHERE 时间 >= (SELECT MIN(起) FROM "
    "j) "
    "AND 时间 <= ?1 AND 已过账 <> 0) x CROSS JOIN j ON j.商品编号 = x.商品编号 AND x.时间 >= j.起 GROUP BY j.商品编号) "
    "m ON "
    "m.商品编号 = k.商品编号 ORDER BY k.ID";

QByteArray monthlyFloor(const char* columns) {
    return QByteArray("SELECT strftime('%Y-%m', 日期) AS m, ") + columns +
           ", SUM(件数), SUM(实收总额) FROM 销售记录表 WHERE 已过账 <> 0 GROUP BY m, " + columns;
}
const QByteArray MonthlyCustomer = monthlyFloor("客户编号, 客户名称");
const QByteArray MonthlyDepartment = monthlyFloor("部门");
const QByteArray MonthlySeller = monthlyFloor("业务员");
const char* const MonthlyPurchases =
    "SELECT strftime('%Y-%m', 日期) AS m, SUM(本次总额), SUM(件数) FROM 采购明细表 WHERE "
    "有效 <> 0 GROUP BY m";

// The sales summary query: the sales or lines of the range, one row each or combined.
const char* const SaleRows =
    "SELECT DISTINCT 单号, 日期, 客户编号, 客户名称, 实收总额, 欠款余额, 实收总额 - 欠款余额, 利润, "
    "收款账户, 件数, 业务员 FROM 销售记录表 WHERE 已过账 <> 0 AND 日期 >= ?1 AND 日期 <= ?2";
const char* const SaleRowsBySeller =
    "SELECT 业务员, 单号, 日期, 应收总额, 实收总额, 欠款余额, 实收总额 - 欠款余额, 利润, "
    "收款账户, 件数 FROM 销售记录表 WHERE 已过账 <> 0 AND 日期 >= ?1 AND 日期 <= ?2";
const char* const SaleRowsByCustomer =
    "SELECT DISTINCT 单号, 日期, 客户编号, 应收总额, 欠款余额, 应收总额 - 欠款余额, 利润, "
    "件数, 收款账户, 业务员 FROM 销售记录表 WHERE 已过账 <> 0 AND 日期 >= ?1 AND 日期 <= ?2";
const char* const SaleRowsByWarehouse = "SELECT DISTINCT 仓库, 单号, 日期, 客户编号, 应收总额, 欠款余额, 应收总额 - "
                                        "欠款余额, 利润, 件数, 收款账户, 业务员 FROM "
                                        "销售记录表 WHERE 已过账 <> 0 AND 日期 >= ?1 AND 日期 <= ?2";
const char* const LinesBySale =
    "SELECT 单号, 商品编号, 品名, 规格, 单位, 数量, 单价, 实价, SUM(数量 * 实价) FROM 销售记录明细表 "
    "WHERE 已过账 <> 0 AND 短日期 >= ?1 AND 短日期 <= ?2 GROUP BY 单号, 商品编号, 品名, 规格, "
    "单位, 数量, 单价, 实价";
const char* const LinesBySeller =
    "SELECT 商品编号, 商品类别, 品名, 规格, 单位, SUM(数量), SUM(数量 * 实价), 销售员, 提成率 "
    "FROM 销售记录明细表 WHERE 已过账 <> 0 AND 短日期 >= ?1 AND 短日期 <= ?2 GROUP BY "
    "商品编号, 商品类别, 品名, 规格, 单位, 销售员, 提成率";
const char* const LinesByWarehouse =
    "SELECT 发货仓库, 单号, 商品编号, 品名, 规格, 单位, 数量, 实价, SUM(数量 * 实价) FROM "
    "销售记录明细表 WHERE 已过账 <> 0 AND 短日期 >= ?1 AND 短日期 <= ?2 GROUP BY 发货仓库, "
    "单号, 商品编号, 品名, 规格, 单位, 数量, 实价";
// The purchase summary query.
const char* const PurchaseDocuments =
    "SELECT 日期, 商号, 商名, 本次总额, 欠款余额, 件数, 运费, 采购员 FROM 采购明细表 WHERE "
    "有效 <> 0 AND 仓库 IS NOT NULL AND 日期 >= ?1 AND 日期 <= ?2 ORDER BY 日期, 编号";
const char* const PurchaseLines =
    "SELECT 单号, 商品类别, 商品编号, 品名, 规格, 单位, 数量 FROM 采购明细记录表 WHERE 有效 <> 0 "
    "AND 短日期 >= ?1 AND 短日期 <= ?2 ORDER BY 编号";
const char* const PurchaseRanking =
    "SELECT 商品类别, 商品编号, 品名, 规格, 单位, SUM(数量) FROM 采购明细记录表 WHERE 有效 <> 0 "
    "AND 短日期 >= ?1 AND 短日期 <= ?2 GROUP BY 商品类别, 商品编号, 品名, 规格, 单位 ORDER "
    "BY 商品编号";

// The daily report: its totals (the posted sales and every saved one, in one pass) and its rows.
const char* const DayTotals = "SELECT COUNT(CASE WHEN 已过账 <> 0 THEN 1 END), SUM(CASE WHEN 已过账 <> 0 THEN 实收总额 "
                              "END), SUM(CASE WHEN 已过账 "
                              "<> 0 THEN 实收总额 - 欠款余额 END), SUM(CASE WHEN 仓库 IS NOT NULL THEN 欠款余额 END) "
                              "FROM 销售记录表 WHERE 日期 >= "
                              "?1 AND 日期 <= ?2";
const char* const DayReceipts = "SELECT SUM(回款金额) FROM 欠款明细记录表 WHERE 入账日期 >= ?1 AND 入账日期 <= ?2";
const char* const DayRefunds = "SELECT SUM(金额) FROM 退货明细记录 WHERE 退款 <> 0 AND 日期 >= ?1 AND 日期 <= ?2";
const char* const DayRows =
    "SELECT * FROM 销售记录表 h LEFT JOIN 销售记录明细表 d ON d.单号 = h.单号 WHERE h.日期 >= ?1 "
    "AND h.日期 <= ?2 AND h.已过账 <> 0 ORDER BY h.日期, h.编号, d.编号";
// A customer's sales of the range: a range of the index on 客户编号 between the range's first
// and last 编号.
const char* const CustomerTotals = "SELECT COUNT(*), SUM(实收总额), SUM(件数), SUM(欠款余额) FROM 销售记录表 WHERE "
                                   "日期 >= ?1 AND 日期 <= ?2 AND 已过账 <> 0 "
                                   "AND 仓库 IS NOT NULL AND 客户编号 = ?3 AND 编号 BETWEEN (SELECT MIN(编号) FROM "
                                   "销售记录表 WHERE 日期 >= ?1 AND 日期 "
                                   "<= ?2) AND (SELECT MAX(编号) FROM 销售记录表 WHERE 日期 >= ?1 AND 日期 <= ?2)";
const char* const CustomerRows =
    "SELECT * FROM 销售记录表 h LEFT JOIN 销售记录明细表 d ON d.单号 = h.单号 WHERE h.日期 >= ?1 AND h.日期 <= ?2 AND "
    "h.已过账 <> 0 AND h.仓库 IS NOT NULL AND h.客户编号 = ?3 AND h.编号 BETWEEN (SELECT MIN(编号) FROM 销售记录表 "
    "WHERE "
    "日期 >= ?1 AND 日期 <= ?2) AND (SELECT MAX(编号) FROM 销售记录表 WHERE 日期 >= ?1 AND 日期 <= ?2) ORDER BY "
    "h.编号, "
    "d.编号";
const char* const PurchaseTotals =
    "SELECT COUNT(*), SUM(本次总额), SUM(件数) FROM 采购明细表 WHERE 有效 <> 0 AND 仓库 IS NOT "
    "NULL AND 日期 >= ?1 AND 日期 <= ?2";
const char* const PurchasePayments = "SELECT SUM(欠款余额) FROM 采购挂账记录表 WHERE 支付日期 >= ?1 AND 支付日期 <= ?2";
const char* const PurchaseRows =
    "SELECT * FROM 采购明细表 h LEFT JOIN 采购明细记录表 d ON d.单号 = h.单号 WHERE h.日期 >= "
    "?1 AND h.日期 <= ?2 AND h.有效 <> 0 AND h.仓库 IS NOT NULL ORDER BY h.日期, h.编号, d.编号";
const char* const SupplierTotals =
    "SELECT COUNT(*), SUM(本次总额), SUM(件数), SUM(欠款余额) FROM 采购明细表 WHERE 商号 = ?3 "
    "AND 有效 <> 0 AND 仓库 IS NOT NULL AND 日期 >= ?1 AND 日期 <= ?2";
const char* const SupplierRows =
    "SELECT * FROM 采购明细表 h LEFT JOIN 采购明细记录表 d ON d.单号 = h.单号 WHERE h.日期 >= ?1 AND h.日期 <= ?2 AND "
    "h.有效 <> 0 AND h.仓库 IS NOT NULL AND h.商号 = ?3 ORDER BY h.日期, h.编号, d.编号";

const char* const StockWithCost =
    "SELECT 商品类别, 商品编号, 品名, 规格, 单位, 数量, 进价, 进价 * 数量, 单价, 单价 * 数量 FROM 库存表 ORDER BY ID";
const char* const StockByProduct =
    "SELECT p.商品类别, p.商品编号, p.品名, p.规格, p.单位, k.q, p.单价, k.a FROM (SELECT 商品编号, SUM(数量) AS q, "
    "SUM(数量 * 单价) AS a FROM 库存表 GROUP BY 商品编号) k LEFT JOIN 商品表 p ON p.商品编号 = k.商品编号";

const char* const LedgerMonth =
    "SELECT * FROM 钱流明细账 WHERE 编号 >= (SELECT MIN(+编号) FROM 钱流明细账 WHERE 时间 > ?1) "
    "AND 时间 > ?1 ORDER BY 编号";
const char* const LedgerAll = "SELECT * FROM 钱流明细账 ORDER BY 编号";

const char* const SnapshotCopy = "INSERT INTO 结存明细表 (日期, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, "
                                 "助记码, 备注, 质保期, 条码, 品牌, 单价, "
                                 "进价) SELECT ?1, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, 助记码, 备注, "
                                 "质保期, 条码, 品牌, 单价, 进价 FROM "
                                 "库存表 ORDER BY ID";

QByteArray iso(const QDate& d) {
    return dateText(d);
}

void registerAll(bool smoke) {
    const int asked = qEnvironmentVariableIntValue("BENCH_REPORTS_ITERATIONS");
    const int iterations = asked > 0 ? asked : 3;
    const auto add = [smoke, iterations](const std::string& name, const std::function<Case()>& make) {
        benchmark::RegisterBenchmark(name.c_str(), [make](benchmark::State& state) { measure(state, make()); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(smoke ? 1 : iterations);
    };
    const QByteArray today = iso(Today), tomorrow = iso(Today.addDays(1));
    const QDate monthStart(Today.year(), Today.month(), 1), yearStart = Today.addYears(-1).addDays(1);

    // The report centre.
    const std::pair<const char*, QByteArray> centre[] = {
        {"销售汇总报表", SalesByProduct},
        {"销售按业务员汇总", SalesBySeller},
        {"销售按部门汇总", SalesByDepartment},
        {"销售按供应商汇总", SalesBySupplier},
        {"销售按客户汇总", SalesByCustomer},
        {"盘点汇总报表", Stocktaking},
        {"商品入库量汇总", LedgerIn},
        {"商品出库量汇总", LedgerOut},
        {"商品退货量汇总", LedgerBack},
        {"月度业务对比报表", MonthComparison},
        {"月度进销存汇总报表", MonthlyStock},
        {"月度客户业务报表", MonthlyCustomer},
        {"月度部门业务报表", MonthlyDepartment},
        {"月度业务员报表", MonthlySeller},
        {"月度进货汇总", MonthlyPurchases},
    };
    static std::vector<QByteArray> keep; // the floors' texts live as long as the benchmarks
    for (const auto& [report, sql] : centre) {
        keep.push_back(sql);
        const char* text = keep.back().constData();
        const QString name = QString::fromUtf8(report);
        QList<QByteArray> values;
        if (name == u"月度业务对比报表")
            values << iso(QDate(2024, 2, 1));
        else if (name == u"月度进销存汇总报表")
            values << tomorrow;
        add(std::string("BM_ReportCentre/") + report, [=] {
            Case c;
            c.run = [name] { return reportCentre(name); };
            c.floor = {{text, values}};
            return c;
        });
    }

    // The sales summary query over a year, every mode, per sale and as line detail.
    struct Summary {
        const char* mode;
        bool lines;
        const char* floor;
    };
    static const Summary summaries[] = {
        {"按商品编号", false, SaleRows},           {"按商品编号", true, LinesBySale},
        {"按业务员", false, SaleRowsBySeller},     {"按业务员", true, LinesBySeller},
        {"按客户编号", false, SaleRowsByCustomer}, {"按客户编号", true, LinesBySale},
        {"按仓库", false, SaleRowsByWarehouse},    {"按仓库", true, LinesByWarehouse},
        {"按供应商编号", true, LinesBySale},
    };
    for (const Summary& s : summaries)
        add(std::string("BM_SalesSummary/") + s.mode + (s.lines ? "/lines" : "/sales"), [=] {
            Case c;
            c.run = [=] { return salesSummary(QString::fromUtf8(s.mode), s.lines, yearStart); };
            c.floor = {{s.floor, {iso(yearStart), today}}};
            return c;
        });

    // The purchase summary query over a year, and the monthly purchase report over a month
    // and a year.
    static const std::pair<const char*, const char*> kinds[] = {
        {"进货汇总", PurchaseDocuments}, {"进货明细", PurchaseLines}, {"进货量排名", PurchaseRanking}};
    for (int k = 0; k < 3; ++k)
        add(std::string("BM_PurchaseSummary/") + kinds[k].first, [=] {
            Case c;
            c.run = [=] { return purchaseSummary(k, yearStart); };
            c.floor = {{kinds[k].second, {iso(yearStart), today}}};
            return c;
        });
    for (const auto& [label, from] : {std::pair<const char*, QDate>{"month", monthStart}, {"year", yearStart}})
        add(std::string("BM_PurchaseMonthly/") + label, [from = from] {
            Case c;
            c.run = [from] { return rangeReport(Forms::get<TJinhuoReport>(), from, Today); };
            const QList<QByteArray> v{iso(from), iso(Today)};
            c.floor = {{PurchaseTotals, v}, {PurchasePayments, v}, {PurchaseRows, v}};
            c.pageFloor = c.floor;
            return c;
        });

    // The stock summary.
    for (const bool cost : {false, true})
        add(std::string("BM_StockSummary/") + (cost ? "cost" : "quantity"), [=] {
            Case c;
            c.run = [=] { return stockSummary(cost); };
            c.floor = {{cost ? StockWithCost : StockByProduct, {}}};
            c.pageFloor = c.floor;
            return c;
        });

    // The daily report over a day, a month and a year.
    for (const auto& [label, from] :
         {std::pair<const char*, QDate>{"day", Today}, {"month", monthStart}, {"year", yearStart}})
        add(std::string("BM_DailyReport/") + label, [from = from] {
            Case c;
            c.run = [from] { return rangeReport(Forms::get<TSalesDayReport>(), from, Today); };
            const QList<QByteArray> v{iso(from), iso(Today)};
            c.floor = {{DayTotals, v}, {DayReceipts, v}, {DayRefunds, v}, {DayRows, v}};
            c.pageFloor = c.floor;
            return c;
        });

    // The money ledger.
    add("BM_MoneyLedger/本月数据", [=] {
        Case c;
        c.run = [] { return moneyLedger(false); };
        c.floor = {{LedgerMonth, {iso(monthStart)}}};
        c.pageFloor = c.floor;
        return c;
    });
    add("BM_MoneyLedger/所有数据", [=] {
        Case c;
        c.run = [] { return moneyLedger(true); };
        c.floor = {{LedgerAll, {}}};
        c.pageFloor = c.floor;
        return c;
    });

    // The month-end snapshot.
    add("BM_Snapshot", [=] {
        Case c;
        c.run = [] { return snapshot(); };
        c.floor = {
            {"BEGIN IMMEDIATE", {}},
            {"INSERT INTO 结存表 (结存日期, 结存名称, 结存金额, 商品数) SELECT ?1, '基准', 0, COUNT(*) FROM 库存表",
             {today}},
            {SnapshotCopy, {today}},
            {"COMMIT", {}}};
        c.afterFloor = dropSnapshot;
        c.after = dropSnapshot;
        return c;
    });

    // The transaction reports: the walk-in customer over a month and a year, a supplier
    // over a year.
    for (const auto& [label, from] : {std::pair<const char*, QDate>{"month", monthStart}, {"year", yearStart}})
        add(std::string("BM_CustomerReport/临时客户/") + label, [from = from] {
            Case c;
            c.run = [from] {
                auto* w = Forms::get<TKehuReport>();
                w->KehuBianhao = QStringLiteral("0");
                return rangeReport(w, from, Today);
            };
            const QList<QByteArray> v{iso(from), iso(Today), u8("0")};
            c.floor = {{CustomerTotals, v}, {CustomerRows, v}};
            c.pageFloor = c.floor;
            return c;
        });
    add("BM_SupplierReport/year", [=] {
        Case c;
        c.run = [=] { return supplierReport(QStringLiteral("G0001"), yearStart); };
        const QList<QByteArray> v{iso(yearStart), today, u8("G0001")};
        c.floor = {{SupplierTotals, v}, {SupplierRows, v}};
        c.pageFloor = c.floor;
        return c;
    });
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::smokeRun(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (smoke)
        g_scale = Scale{400};
    registerAll(smoke);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shopHolder().reset();
    return 0;
}
