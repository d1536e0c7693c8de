// Sales returns: the posting (stock back into the lots or a new lot, the sale's lines and
// amounts lowered, the refund and the points, the whole-sale deletion), the deletion of a
// posted return, and the window and list that run them.
#include "CashRegisterFixture.h"

#include "core/TForm1.h"
#include "inventory/TKuCunChuRu.h"
#include "platform/DropDownBox.h"
#include "platform/NumberBox.h"
#include "platform/db/Error.h"
#include "platform/grid/DBGridEh.h"
#include "sales/SalePosting.h"
#include "sales/SalesReturnPosting.h"
#include "sales/TDingdanManger.h"
#include "sales/TLookDingDan.h"
#include "sales/TLookTuiHuoDan.h"
#include "sales/TSalesTuiBox.h"
#include "sales/TSelectKeHuForm.h"
#include "sales/TTuiHuoManger.h"
#include "support/LedgerInvariants.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

Currency cur(double v) {
    return Currency::fromDouble(v);
}

// Seeds and builders share this date, but several expected rows spell "2024-03-05" out, so
// changing it here means changing those literals too.
const QString kToday = QStringLiteral("2024-03-05");

// Tests on this fixture build a return by hand and pass it straight to SalesReturnPosting, with no
// window between. Each starts from two customers and one lot of P1; the sales come from addSale,
// which writes rows directly and moves neither stock nor cash.
class SalesReturnTest : public CashRegisterFixture {
protected:
    void SetUp() override {
        CashRegisterFixture::SetUp();
        f->JianzhangDone = true;
        addCustomer("C01", "甲店", "批发", "1", "100");
        addCustomer("C02", "乙店", "批发", "1", "0");
        // 12 and 5 are the lot's price and cost. The window tests depend on the 12: two pieces
        // added there come to 24.000.
        lot = addLot("P1", "苹果", "6901", "PG", "10", "12", "5");
    }

    // A filled sale of customer with one line of P1 (lot) per quantity given.
    void addSale(const QString& number, const QString& customer, std::initializer_list<double> quantities,
                 double total = 100, double cost = 40) {
        // 件数 is the one header figure derived from the lines: quantities {2, 5} give 7. total and
        // cost are taken as passed, so a sale's header amounts need not agree with its lines.
        double pieces = 0;
        for (double q : quantities) {
            // Each line names the same lot, with list price 12, 实价 10 and cost 5 kept different so
            // that a mix-up of the columns would show.
            execute(QStringLiteral("INSERT INTO 销售记录明细表 (单号, 商品ID, 商品编号, 品名, 数量, 单价, 实价, 进价) "
                                   "VALUES (:p1, :p2, 'P1', '苹果', :p3, 12, 10, 5)"),
                    {number, lot, q});
            pieces += q;
        }
        // 实收总额 and 应收总额 share one value, and the profit is total less cost: with the defaults 100
        // - 40 = 60. The refund test computes its expected amounts from these figures.
        execute(
            QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库, 客户编号, 客户名称, 收款账户, 实收总额, "
                           "应收总额, 利润, 进价总额, 件数, 已过账) VALUES (:p1, :p2, '管理员', '本仓库', :p3, "
                           "'客户', '现金', :p4, :p4, :p5, :p6, :p7, -1)"),
            {number, kToday, customer, total, total - cost, cost, pieces});
    }
    // A return's number has to exist as a row here before it is posted; without that row post()
    // throws db::Error, as a later test checks.
    void reserve(const QString& number) {
        execute(QStringLiteral("INSERT INTO 退货明细记录 (单号, 日期, 操作员) VALUES (:p1, :p2, '管理员')"),
                {number, kToday});
    }
    // from is the ID of the lot the goods came out of. Left at 0 it means the seeded lot; a test
    // passes the ID of a deleted lot to reach the new-lot path. The fixed prices and rates all
    // differ, so a field written to the wrong column changes the compared row.
    SalesReturnPosting::Line line(double qty, double shijia = 10, double jinjia = 5, qint64 from = 0) {
        SalesReturnPosting::Line l;
        l.lot = from ? from : lot;
        l.code = QStringLiteral("P1");
        l.name = QStringLiteral("苹果");
        l.unit = QStringLiteral("个");
        l.category = QStringLiteral("水果");
        l.purchaseNumber = QStringLiteral("JH1");
        l.supplier = QStringLiteral("G01");
        l.quantity = cur(qty);
        l.shijia = cur(shijia);
        l.danjia = cur(12);
        l.jinjia = cur(jinjia);
        l.pifajia = cur(9);
        l.huiyuanjia = cur(11);
        l.zhekou = cur(0.9);
        l.ticheng = cur(0.1);
        return l;
    }
    // A return of customer C01 from 本仓库 into 二仓, refunded from 现金, reserved for number.
    SalesReturnPosting::Return ret(const QString& number, const QString& sale, std::vector<SalesReturnPosting::Line> ls,
                                   double amount, bool refund = true) {
        // This writes to the database, so a caller that compares everything() must take its first
        // snapshot after ret(), not before, or the reserved row counts as a change.
        reserve(number);
        SalesReturnPosting::Return r;
        r.number = number;
        r.date = kToday;
        r.customerName = QStringLiteral("甲店");
        r.customerCode = QStringLiteral("C01");
        r.fromWarehouse = QStringLiteral("本仓库");
        r.toWarehouse = QStringLiteral("二仓");
        r.saleNumber = sale;
        r.account = QStringLiteral("现金");
        r.salesperson = QStringLiteral("管理员");
        r.summary = QStringLiteral("退货");
        // The amount is set by the test and not summed from the lines, which lets a case refund
        // 12.9 for lines worth something else.
        r.amount = cur(amount);
        r.refund = refund;
        r.lines = std::move(ls);
        return r;
    }
    void post(const SalesReturnPosting::Return& r) {
        // 100 and 10 are the upper and lower stock limits a new lot gets when its product has no
        // row in 商品表; the test with the gone lot sees them come out as "100|10".
        SalesReturnPosting::post(*f->TEMPADO, r, {f->LoginName, 100, 10});
    }
    double num(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toDouble(); }
    double lotQty(qint64 id) { return num(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id}); }
    double cash() { return num(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = '现金'")); }
    QStringList saleLines(const QString& number) {
        // Sorting by 编号 makes the result comparable with the quantities in the order addSale was
        // given them.
        return rows(QStringLiteral("SELECT 数量 FROM 销售记录明细表 WHERE 单号 = '%1' ORDER BY 编号").arg(number));
    }
    // Every row of the tables a return touches, to see that a refused one wrote nothing.
    QString everything() {
        // Column values, IDs and log rows are all part of the string, so even a stray log entry
        // makes two snapshots differ. A further table written by the posting has to be added to
        // the list, or a partial write to it would go unnoticed.
        QStringList out;
        for (const char* t : {"库存表", "库存明细账", "钱流明细账", "现金银行表", "客户表", "销售记录表",
                              "销售记录明细表", "欠款明细记录表", "退货明细记录", "退货明细记录表", "日志表"})
            out << rows(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(t)).join(u';');
        return out.join(u'/');
    }

    // ID of the seeded lot in 库存表, set in SetUp; line() falls back to it and the stock checks read
    // it.
    qint64 lot = 0;
};

} // namespace

// The returned quantity is taken from the sale's lines in order, each giving no more than it
// holds, and the last line takes whatever is left even if it goes below zero. From {2, 5} a return
// of 3 takes 2 and then 1, leaving 0 and 4; from {1, 1} it takes 1 and then 2, leaving 0 and -1.
TEST_F(SalesReturnTest, TheQuantityComesOffTheSaleLinesInTurn) {
    struct Case {
        std::initializer_list<double> sold;
        double returned;
        QStringList after;
    };
    const Case cases[] = {
        {{2, 5}, 3, {"0", "4"}},
        {{1, 1}, 3, {"0", "-1"}},
        {{5}, 7, {"-2"}},
        {{2, 5}, -2, {"4", "5"}}, // a negative return adds to the first line, as to a single one
    };
    // The cases share one database, so each gets its own sale and return number and its checks
    // select by them.
    int n = 0;
    for (const Case& c : cases) {
        const QString sale = QStringLiteral("S%1").arg(++n);
        const QString number = QStringLiteral("T%1").arg(n);
        SCOPED_TRACE(sale.toStdString());
        addSale(sale, QStringLiteral("C01"), c.sold);
        const double pieces = num(QStringLiteral("SELECT 件数 FROM 销售记录表 WHERE 单号 = :p1"), {sale});
        // Read anew for each case because the earlier returns have already changed the lot.
        const double before = lotQty(lot);
        // Created after the seeding and before the post, so that the check brackets the return
        // alone and not the rows addSale wrote by hand.
        const LedgerInvariants ledgers(connection());
        post(ret(number, sale, {line(c.returned)}, 0, false));
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(saleLines(sale), c.after);
        EXPECT_EQ(lotQty(lot), before + c.returned); // back into its own lot, not 二仓
        // The header follows the same sign as the lines: a return of 3 from {2, 5} lowers 7 to 4,
        // and one of -2 raises it to 9.
        EXPECT_EQ(num(QStringLiteral("SELECT 件数 FROM 销售记录表 WHERE 单号 = :p1"), {sale}), pieces - c.returned);
        // The stock ledger keeps the returned quantity with its sign, and its 仓库 is the one the
        // lot lies in, not the receiving one chosen on the return.
        EXPECT_EQ(
            row(QStringLiteral("SELECT 分类, 操作数量, 商品ID, 仓库, 摘要, 操作员 FROM 库存明细账 WHERE 单号 = :p1"),
                {number}),
            QStringLiteral("退货|%1|%2|本仓库|销售退货单|管理员").arg(c.returned).arg(lot));
    }
    // The line's 单价 is the price paid, 10, and not the list price of 12. 收货仓库 still reads 二仓, as
    // the document records the choice although the goods went back into their old lot.
    EXPECT_EQ(
        row(QStringLiteral("SELECT 单号, 商品编号, 单价, 数量, 收货仓库, 客户编号, 业务员, 商品ID, 进货单号, 进价, "
                           "短日期 FROM 退货明细记录表 WHERE 单号 = 'T1'")),
        QStringLiteral("T1|P1|10|3|二仓|C01|管理员|%1|JH1|5|2024-03-05").arg(lot));
    // 退款 is 0 since the return was posted without a refund; one posted with a refund stores -1, as
    // the window test shows.
    EXPECT_EQ(
        row(QStringLiteral("SELECT 客户编号, 发货仓库, 收货仓库, 销售单号, 件数, 退款, 部门, 操作员 FROM 退货明细记录 "
                           "WHERE 单号 = 'T1'")),
        QStringLiteral("C01|本仓库|二仓|S1|3|0|管理部|管理员"));
}

// When the lot named by a line has been deleted there is no row to add to, so the posting inserts
// a lot in the receiving warehouse. Prices, rates, supplier and purchase number come from the
// return line; warranty, origin, special-price flag and stock limits come from the product.
TEST_F(SalesReturnTest, AGoneLotComesBackAsANewLotOfTheReceivingWarehouse) {
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 库存上限, 库存下限, 质保期, 产地, 特价) VALUES "
                           "('P1', '苹果', 50, 5, '一年', '山东', -1)"));
    struct Case {
        bool withProduct;
        const char* limits; // 质保期|产地|特价|库存上限|库存下限
    };
    // The order matters: the second case deletes the product row that the first one needs. Without
    // that row the text fields are empty, the flag is 0 and the limits are the 100 and 10 that
    // post() passes.
    const Case cases[] = {{true, "一年|山东|-1|50|5"}, {false, "||0|100|10"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limits);
        if (!c.withProduct)
            execute(QStringLiteral("DELETE FROM 商品表"));
        const QString sale = QStringLiteral("S%1").arg(++n);
        const QString number = QStringLiteral("T%1").arg(n);
        addSale(sale, QStringLiteral("C01"), {4});
        // The lot is added and then deleted, so the return names a lot that did exist. The seeded
        // lot of the same code is still there, which shows that the goods are not put into another
        // lot of P1.
        const qint64 gone = addLot("P1", "苹果", "6901", "PG", "3", "12", "5");
        execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {gone});
        const LedgerInvariants ledgers(connection());
        post(ret(number, sale, {line(2, 10, 5, gone)}, 0, false));
        EXPECT_TRUE(ledgers.kept());
        // The highest ID belongs to the row inserted last, which is how the new lot is found.
        EXPECT_EQ(
            row(QStringLiteral("SELECT 仓库, 商品编号, 数量, 进价, 单价, 批发价, 会员价, 默认折扣, 提成率, 进货单号, "
                               "供应商编号, 商品类别, 质保期, 产地, 特价, 库存上限, 库存下限 FROM 库存表 "
                               "WHERE ID = (SELECT MAX(ID) FROM 库存表)")),
            QStringLiteral("二仓|P1|2|5|12|9|11|0.9|0.1|JH1|G01|水果|") + QString::fromUtf8(c.limits));
        // The ledger names the lot the goods came from; the sale's lines stay, its pieces go down.
        EXPECT_EQ(num(QStringLiteral("SELECT 商品ID FROM 库存明细账 WHERE 单号 = :p1"), {number}), double(gone));
        EXPECT_EQ(saleLines(sale), QStringList{"4"});
        // 4 sold less 2 returned leaves 2 in the header, while the line above still says 4.
        EXPECT_EQ(num(QStringLiteral("SELECT 件数 FROM 销售记录表 WHERE 单号 = :p1"), {sale}), 2);
    }
}

// A refund of 12.9 takes 12.9 from the account but 12 points, the fraction being dropped. The
// sale's amounts fall to 100 - 12.9 = 87.1 and its cost to 40 - 12 = 28, which leaves a profit of
// 87.1 - 28 = 59.1.
TEST_F(SalesReturnTest, TheRefundMovesAccountPointsAndTheSale) {
    struct Case {
        bool refund;
        double cash, points;
        const char* sale;  // 实收总额|应收总额|利润|进价总额
        const char* money; // 类别|收入总额|支出总额|账户余额|日期
    };
    // Lines: 3 at 实价 10 without cost (cost counts 10 once), 1 at 2 with cost 2: cost 12.
    const Case cases[] = {
        {true, 1000 - 12.9, 100 - 12, "87.1|87.1|59.1|28", "退货单|0|12.9|987.1|2024-03-05"},
        {false, 1000, 100, "100|100|60|40", "退货单|0|0|1000|2024-03-05"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refund);
        // The previous case may have moved the balance and the points, so both go back to round
        // figures before each post.
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 1000"));
        execute(QStringLiteral("UPDATE 客户表 SET 积分 = 100 WHERE 客户编号 = 'C01'"));
        const QString sale = QStringLiteral("S%1").arg(++n);
        const QString number = QStringLiteral("T%1").arg(n);
        addSale(sale, QStringLiteral("C01"), {5});
        const LedgerInvariants ledgers(connection());
        // The first line has no cost, so its 实价 of 10 is counted once and not three times; the
        // second adds its cost of 2.
        post(ret(number, sale, {line(3, 10, 0), line(1, 2, 2)}, 12.9, c.refund));
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(cash(), c.cash);
        EXPECT_EQ(num(QStringLiteral("SELECT 积分 FROM 客户表 WHERE 客户编号 = 'C01'")), c.points);
        EXPECT_EQ(
            row(QStringLiteral("SELECT 实收总额, 应收总额, 利润, 进价总额 FROM 销售记录表 WHERE 单号 = :p1"), {sale}),
            QString::fromUtf8(c.sale));
        EXPECT_EQ(
            row(QStringLiteral("SELECT 类别, 收入总额, 支出总额, 账户余额, 日期 FROM 钱流明细账 WHERE 单号 = :p1"),
                {number}),
            QString::fromUtf8(c.money));
        // The log entry is expected with and without a refund.
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '销售退货单，单号：%1'").arg(number)), 1);
    }
}

// With deleteSale set, the posting removes the sale's header, lines, debt record and its own
// ledger rows, after checking that the sale belongs to the customer of the return.
TEST_F(SalesReturnTest, DeletingTheWholeSaleRemovesItsRowsOnly) {
    addSale(QStringLiteral("S1"), QStringLiteral("C01"), {2, 3});
    // Both rows carry the number S1 but just the first comes from a sale. Deleting by number alone
    // would take the 修改进货单 row too.
    execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 单号, 商品编号, 操作数量, 摘要) VALUES "
                           "('出库', 'S1', 'P1', -5, '全款销售'), ('出库', 'S1', 'P1', -1, '修改进货单')"));
    // The same trap in the money ledger: the 进货单 row shares the number and has to survive.
    execute(QStringLiteral("INSERT INTO 钱流明细账 (类别, 单号, 收入总额, 支出总额, 账户余额, 操作账户) VALUES "
                           "('销售单', 'S1', 100, 0, 1000, '现金'), ('进货单', 'S1', 0, 5, 995, '现金')"));
    execute(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 回款金额) VALUES ('S1', 100)"));
    // S2 belongs to C02 while ret() returns for C01, which makes it the sale that must be refused.
    addSale(QStringLiteral("S2"), QStringLiteral("C02"), {1});

    // Another customer's sale, a missing one: refused, nothing written.
    for (const char* sale : {"S2", "S9"}) {
        SCOPED_TRACE(sale);
        const QString number = QStringLiteral("T-") + QString::fromUtf8(sale);
        SalesReturnPosting::Return r = ret(number, QString::fromUtf8(sale), {line(1)}, 10);
        r.deleteSale = true;
        // Taken after ret() has reserved the number, so the snapshot includes the placeholder.
        const QString before = everything();
        // The exception is caught by hand because its text is checked as well; a post that goes
        // through is reported as a failure.
        try {
            post(r);
            ADD_FAILURE() << "posted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), SalesReturnPosting::notCustomerSaleMessage(QString::fromUtf8(sale)));
        }
        EXPECT_EQ(everything(), before);
    }

    const double stock = lotQty(lot);
    // The blanks around the number are deliberate: the posting has to find and delete S1 in spite
    // of them.
    SalesReturnPosting::Return r = ret(QStringLiteral("T1"), QStringLiteral(" S1 "), {line(1)}, 10);
    r.deleteSale = true;
    post(r);
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("单号 = 'S1'")), 0);
    EXPECT_EQ(count(QStringLiteral("销售记录明细表"), QStringLiteral("单号 = 'S1'")), 0);
    EXPECT_EQ(count(QStringLiteral("欠款明细记录表")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 摘要 FROM 库存明细账 WHERE 单号 = 'S1'")), QStringList{"修改进货单"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 类别 FROM 钱流明细账 WHERE 单号 = 'S1'")), QStringList{"进货单"});
    // Stock and money move only by the return itself.
    EXPECT_EQ(lotQty(lot), stock + 1);
    // 1000 less the refund of 10. The 100 the sale took in is not paid back.
    EXPECT_EQ(cash(), 990);
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("单号 = 'S2'")), 1);

    // Ticked without a sale number: nothing is deleted.
    SalesReturnPosting::Return none = ret(QStringLiteral("T2"), QString(), {line(1)}, 10);
    none.deleteSale = true;
    post(none);
    // S2 is the filled sale that remains; counting rows that have a 仓库 limits the check to filled
    // sales.
    EXPECT_EQ(count(QStringLiteral("销售记录表"), QStringLiteral("仓库 IS NOT NULL")), 1);
}

// ret() reserves the number and the DELETE takes the row away again, so post() finds nothing to
// fill in. It has to fail as a whole: stock, money and log stay unchanged.
TEST_F(SalesReturnTest, APostingWithoutItsPlaceholderWritesNothing) {
    SalesReturnPosting::Return r = ret(QStringLiteral("T1"), {}, {line(1)}, 10);
    execute(QStringLiteral("DELETE FROM 退货明细记录"));
    const QString before = everything();
    EXPECT_THROW(post(r), db::Error);
    EXPECT_EQ(everything(), before);
}

// Deleting a return reverses its stock line by line and books the refund back under 销毁单, while the
// return's own rows and its ledger entries disappear.
TEST_F(SalesReturnTest, DeletingAReturnPutsStockAndMoneyBack) {
    struct Case {
        double amount;
        bool refund;
        const char* destroyed; // 收入总额|支出总额|账户余额 of the 销毁单 row; empty: none
    };
    // A refund of 50 left 950 in the account, so deletion books 50 as income and ends at 1000. A
    // refund of -20 had raised it to 1020, so 20 goes out again. Without a refund no cash moved
    // and no 销毁单 row is expected.
    const Case cases[] = {{50, true, "50|0|1000"}, {-20, true, "0|20|1000"}, {30, false, ""}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const QString number = QStringLiteral("T%1").arg(++n);
        const double stock = lotQty(lot);
        // Two lines on the same lot check that both are reversed: 2 + 1 = 3 pieces in, and the
        // same 3 out.
        post(ret(number, {}, {line(2), line(1)}, c.amount, c.refund));
        EXPECT_EQ(lotQty(lot), stock + 3);
        // Set up after the post, so that what is checked is the deletion on its own.
        const LedgerInvariants ledgers(connection());
        ASSERT_TRUE(SalesReturnPosting::remove(*f->TEMPADO, number, f->LoginName, kToday));
        EXPECT_TRUE(ledgers.kept(LedgerInvariants::DocumentRemoved));
        EXPECT_EQ(lotQty(lot), stock);
        EXPECT_EQ(cash(), 1000);
        // The query selects by number alone, so it also proves that the 退货单 row written by the
        // posting is gone.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT 类别, 摘要, 收入总额, 支出总额, 账户余额 FROM 钱流明细账 WHERE 单号 = '%1'")
                     .arg(number)),
            *c.destroyed ? QStringList{QStringLiteral("销毁单|销毁退货单|") + QString::fromUtf8(c.destroyed)}
                         : QStringList{});
        for (const char* t : {"退货明细记录", "退货明细记录表", "库存明细账"})
            EXPECT_EQ(count(QString::fromUtf8(t), QStringLiteral("单号 = '%1'").arg(number)), 0) << t;
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '删除退货单记录,单号:%1'").arg(number)), 1);
    }
    // The goods leave the lot the line names by its ID alone, also when the lot holds another
    // code now; a lot that went is left alone; a missing return is none.
    post(ret(QStringLiteral("T8"), {}, {line(2)}, 0, false));
    // Changing the code while the ID stays the same tells matching by ID apart from matching by
    // code.
    execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = 'P2' WHERE ID = :p1"), {lot});
    const double held = lotQty(lot);
    ASSERT_TRUE(SalesReturnPosting::remove(*f->TEMPADO, QStringLiteral("T8"), f->LoginName, kToday));
    EXPECT_EQ(lotQty(lot), held - 2);
    execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = 'P1' WHERE ID = :p1"), {lot});
    post(ret(QStringLiteral("T9"), {}, {line(2)}, 0, false));
    execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {lot});
    // The whole table is compared, so the deletion may neither take the goods from another lot nor
    // insert a row for the missing one.
    const QString others = rows(QStringLiteral("SELECT * FROM 库存表 ORDER BY ID")).join(u';');
    ASSERT_TRUE(SalesReturnPosting::remove(*f->TEMPADO, QStringLiteral("T9"), f->LoginName, kToday));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 库存表 ORDER BY ID")).join(u';'), others);
    // remove() reports a return it cannot find by its result and not by an exception; T9 went in
    // the call before.
    EXPECT_FALSE(SalesReturnPosting::remove(*f->TEMPADO, QStringLiteral("T9"), f->LoginName, kToday));
}

namespace {

// The return window and the returns list, driven as the user drives them.
class SalesReturnWindows : public SalesReturnTest {
protected:
    // The base SetUp has to run first because it seeds the customers and the lot. If an assertion
    // here fails, googletest skips the test body, so the tests can use doc without checking it.
    void SetUp() override {
        SalesReturnTest::SetUp();
        f->button(QStringLiteral("FlatButton16"))->click();
        doc = Forms::get<TSalesTuiBox>();
        ASSERT_TRUE(doc->isVisible());
    }
    // Opens the customer picker from the return window, moves its query to the row with the wanted
    // code and confirms. FAIL leaves just this helper, so the test itself goes on after a missing
    // customer.
    void chooseCustomer(const QString& code) {
        doc->RzButtonEdit1ButtonClick();
        auto* k = Forms::get<TSelectKeHuForm>();
        db::Query& q = *k->ADOQuery1;
        for (int r = 0; r < q.RecordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("客户编号"))).toString() == code) {
                q.setRecNo(r);
                k->FlatButton2Click();
                return;
            }
        FAIL() << "no customer " << code.toStdString();
    }
    // Enters P1 by its code and then sets the quantity on the last row. The row must be posted
    // afterwards, because the window's amount is recomputed from posted lines.
    void addLine(const char* qty) {
        doc->quickEntry(QStringLiteral("商品编号"), QStringLiteral("P1"));
        LineTable& t = *doc->MemTableEh1;
        t.set(t.rowCount() - 1, QStringLiteral("shuliang"), QString::fromUtf8(qty));
        t.post(t.rowCount() - 1);
    }
    // Borrowed from Forms; the fixture does not delete it.
    TSalesTuiBox* doc = nullptr;
};

} // namespace

TEST_F(SalesReturnWindows, ARoundTripThroughTheWindowAndTheList) {
    // Covers the posting through the window; the deletion further down gets a checker of its own.
    const LedgerInvariants ledgers(connection());
    const double stock = lotQty(lot);
    chooseCustomer(QStringLiteral("C01"));
    addLine("2");
    // The amount follows the price paid; the sale number button needs a sale.
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("24.000"));
    // Prompts are queued before the clicks that raise them. The same text answers both tries:
    // first the empty number, then S9, which no sale has.
    prompt.expectMessage(QStringLiteral("请输入销售单号才能查询。"))
        .expectMessage(QStringLiteral("请输入销售单号才能查询。"));
    doc->RzButtonEdit3ButtonClick();
    doc->RzButtonEdit3->setText(QStringLiteral("S9"));
    doc->RzButtonEdit3ButtonClick();
    // Left in place, S9 would go into the return as its sale number.
    doc->RzButtonEdit3->clear();

    // Read before posting, since the window moves on to a fresh number once the return is saved.
    const QString number = doc->documentNumber();
    prompt.answerQuestion(true, QStringLiteral("退款金额为：24.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral(
                      "SELECT 客户名称, 客户编号, 客户地址, 金额, 退款, 收货仓库 FROM 退货明细记录 WHERE 单号 = :p1"),
                  {number}),
              QStringLiteral("甲店|C01|甲店路1号|24|-1|本仓库"));
    EXPECT_EQ(lotQty(lot), stock + 2);
    // 1000 - 24, the two pieces at 12.
    EXPECT_EQ(cash(), 976);
    EXPECT_TRUE(ledgers.kept());
    EXPECT_EQ(doc->MemTableEh1->rowCount(), 0);
    EXPECT_NE(doc->documentNumber(), number);

    f->button(QStringLiteral("ToolButton8"))->click();
    auto* list = Forms::get<TTuiHuoManger>();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->recordCount(), 1);
    // This is checked before viewCurrent() is called: showing the list is enough to log a view of
    // the return it stands on.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看退货单明细，单号：%1'").arg(number)), 1);
    list->viewCurrent();
    auto* view = Forms::get<TLookTuiHuoDan>();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->documentNumber(), number);
    EXPECT_EQ(view->MemTableEh1->rowCount(), 1);
    EXPECT_TRUE(view->RzCheckBox2->isChecked());
    EXPECT_EQ(view->reportVariable(QStringLiteral("本次总额")), QStringLiteral("24"));

    // The deletion asks first, then announces the backup, then reports that it is done; the
    // prompts are queued in that order.
    prompt.answerQuestion(true, QStringLiteral("真的要删除这张退货单吗?库存和资金将会恢复，单号：") + number)
        .expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"))
        .expectMessage(QStringLiteral("操作完成!"));
    const LedgerInvariants beforeDeletion(connection());
    list->ToolButton5Click();
    EXPECT_EQ(list->recordCount(), 0);
    EXPECT_EQ(lotQty(lot), stock);
    EXPECT_EQ(cash(), 1000);
    EXPECT_TRUE(beforeDeletion.kept(LedgerInvariants::DocumentRemoved));
}

// Each case starts from a return that could be posted and spoils one thing, so the message can be
// put down to that one cause.
TEST_F(SalesReturnWindows, RefusalsWriteNothing) {
    addSale(QStringLiteral("S1"), QStringLiteral("C01"), {3});
    addSale(QStringLiteral("S2"), QStringLiteral("C02"), {3});
    struct Case {
        const char* name;
        std::function<void()> set;
        QString message;
    };
    const Case cases[] = {
        {"blank_name", [&] { doc->RzButtonEdit1->setCurrentText(QStringLiteral("  ")); },
         QStringLiteral("客户名称不能为空!")},
        {"others_sale",
         [&] {
             // S2 is a sale of C02 while C01 is the chosen customer; the ticked box asks for its
             // deletion.
             doc->RzButtonEdit3->setText(QStringLiteral("S2"));
             doc->RzCheckBox1->setChecked(true);
         },
         SalesReturnPosting::notCustomerSaleMessage(QStringLiteral("S2"))},
        {"no_right_25",
         [&] {
             // S1 does belong to C01, so the check on the sale's owner passes and the missing
             // right is what stops the posting.
             doc->RzButtonEdit3->setText(QStringLiteral("S1"));
             doc->RzCheckBox1->setChecked(true);
             // Rights are a string with one character each. Twenty-four ones and a zero grant the
             // first 24 and deny the 25th.
             f->LoginQuanxian = QString(24, u'1') + u'0';
         },
         QStringLiteral("您没有权限!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseCustomer(QStringLiteral("C01"));
        addLine("1");
        c.set();
        const QString before = everything();
        // No question is queued, because these refusals come before the refund is put to the user.
        prompt.expectMessage(c.message);
        doc->SpeedButton1Click();
        EXPECT_EQ(everything(), before);
        // Takes back what the case may have set, so that the next one does not fail for a reason
        // left over from this one.
        f->LoginQuanxian.clear();
        doc->RzCheckBox1->setChecked(false);
        doc->ToolButton2Click();
    }

    // The backup fails: nothing is deleted or posted.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb"))));
    // A directory now stands where the backup file would go, so the copy cannot be written. The
    // return itself is in order, with a sale of the chosen customer.
    chooseCustomer(QStringLiteral("C01"));
    addLine("1");
    doc->RzButtonEdit3->setText(QStringLiteral("S1"));
    doc->RzCheckBox1->setChecked(true);
    const QString before = everything();
    // The user has already agreed to the refund when the backup runs, and its failure still stops
    // the posting.
    prompt.answerQuestion(true).expectMessage(QStringLiteral("备份数据库失败，操作已取消。"));
    doc->SpeedButton1Click();
    EXPECT_EQ(everything(), before);
}

// A name typed over the chosen customer names nobody: the code "0", whoever bears the name.
// Deleting that customer's sale with the return is refused, and a refund takes no one's points.
TEST_F(SalesReturnWindows, ATypedNameCarriesCodeZero) {
    addSale(QStringLiteral("S2"), QStringLiteral("C02"), {3});
    chooseCustomer(QStringLiteral("C01"));
    ASSERT_EQ(doc->customerCode(), QStringLiteral("C01"));
    QLineEdit* box = doc->RzButtonEdit1->lineEdit();
    // With the old name selected, the committed text replaces it instead of being added to it.
    box->selectAll();
    QInputMethodEvent typed; // as an input method commits what the user typed
    typed.setCommitString(QStringLiteral("乙店"));
    // sendEvent delivers at once, so the name, code and address can be checked on the next lines
    // without running the event loop.
    QApplication::sendEvent(box, &typed);
    ASSERT_EQ(doc->customerName(), QStringLiteral("乙店"));
    EXPECT_EQ(doc->customerCode(), QStringLiteral("0"));
    EXPECT_TRUE(doc->customerAddress().isEmpty());
    addLine("1");
    doc->RzButtonEdit3->setText(QStringLiteral("S2"));

    // The typed name may well be that of S2's customer, but the posting goes by code, and "0" is
    // not C02.
    doc->RzCheckBox1->setChecked(true);
    const QString before = everything();
    prompt.expectMessage(SalesReturnPosting::notCustomerSaleMessage(QStringLiteral("S2")));
    doc->SpeedButton1Click();
    EXPECT_EQ(everything(), before);
    // Without the deletion the same sale number is accepted and stored with the return, though the
    // sale is another customer's.
    doc->RzCheckBox1->setChecked(false);

    // Typed over the computed amount. The fraction would cost 12 points if the code named a
    // customer.
    doc->RzNumericEdit1->setText(QStringLiteral("12.9"));
    const QString number = doc->documentNumber();
    // Covers each customer, so points taken from either C01 or the real 乙店 would show.
    const QStringList points = rows(QStringLiteral("SELECT 客户编号 || ':' || 积分 FROM 客户表 ORDER BY ID"));
    const double balance = cash();
    prompt
        .answerQuestion(true,
                        QStringLiteral("退款金额为：") + doc->RzNumericEdit1->text() + QStringLiteral("，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    EXPECT_EQ(
        row(QStringLiteral("SELECT 客户名称, 客户编号, 客户地址, 金额, 销售单号 FROM 退货明细记录 WHERE 单号 = :p1"),
            {number}),
        QStringLiteral("乙店|0||12.9|S2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 客户编号 FROM 退货明细记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户编号 || ':' || 积分 FROM 客户表 ORDER BY ID")), points);
    EXPECT_EQ(cash(), balance - 12.9);
}

// While a line is being edited, 金额 follows it about a second after a key is released in the
// 数量 or 实价 editor: the line is posted and the editor stays open for more typing.
TEST_F(SalesReturnWindows, TheAmountFollowsALineBeingEdited) {
    addLine("1"); // at 实价 12
    ASSERT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("12.000"));
    QTableView* v = doc->DBGridEh1->view();
    // Finds the cell editor that is open now. An item view makes its editors children of the
    // viewport, and a closed one may linger there hidden until it is deleted, hence the test for
    // visibility.
    auto openEditor = [v]() -> QLineEdit* {
        for (QLineEdit* e : v->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (e->isVisible())
                return e;
        return nullptr;
    };
    // Each key is typed, then more keys into the same editor once the line has been posted.
    struct Case {
        const char* field;
        const char* keys[2];
        const char* amounts[2];
    };
    // The second case builds on the first, which leaves the quantity at 30. Quantity: 3 × 12 = 36,
    // then 30 × 12 = 360. Price: 30 × 2 = 60, then 30 × 2.5 = 75.
    const Case cases[] = {{"shuliang", {"3", "0"}, {"36.000", "360.000"}},
                          {"shijia", {"2", ".5"}, {"60.000", "75.000"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromUtf8(c.field);
        const QModelIndex cell = v->model()->index(0, doc->DBGridEh1->columnByField(field));
        v->setCurrentIndex(cell);
        v->edit(cell);
        QLineEdit* editor = openEditor();
        ASSERT_TRUE(editor);
        // The first key replaces the old value; the second is appended, which works just as long
        // as the posting has not reset the text or the selection.
        editor->selectAll();
        QString typed;
        for (int i = 0; i < 2; ++i) {
            const QString amount = QString::fromUtf8(c.amounts[i]);
            const QString before = doc->RzNumericEdit1->text();
            typed += QString::fromUtf8(c.keys[i]);
            QTest::keyClicks(editor, QString::fromUtf8(c.keys[i]));
            // The keys are fresh (no event has run since): nothing is posted yet.
            EXPECT_TRUE(doc->Timer1->isActive());
            EXPECT_EQ(doc->RzNumericEdit1->text(), before);
            // Runs the event loop until the timer has posted the line. The limit of ten seconds
            // leaves a slow machine room beyond the delay of about one second.
            EXPECT_TRUE(QTest::qWaitFor([&] { return doc->RzNumericEdit1->text() == amount; }, 10000))
                << doc->RzNumericEdit1->text().toStdString();
            EXPECT_EQ(doc->MemTableEh1->text(0, field), typed);
            // The same pointer proves that the editor stayed open and was not closed and made
            // again.
            ASSERT_EQ(openEditor(), editor);
            EXPECT_EQ(editor->text(), typed);
        }
        // Closes this editor before the next case opens one in another column, so that
        // openEditor() cannot pick up the old one.
        doc->DBGridEh1->commitEditor();
    }
    // A key outside an editor starts nothing; the amount typed over stays.
    doc->RzNumericEdit1->setText(QStringLiteral("70"));
    QTest::keyClick(v, Qt::Key_Left);
    EXPECT_FALSE(doc->Timer1->isActive());
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("70"));
}

// A register sale to the walk-in customer (散客, code "0") comes back through the sale view's
// "退  货": the name is not blank, so the return posts, under code "0"; so does any typed name
// no customer bears. Only a blank name is refused.
TEST_F(SalesReturnWindows, AWalkInSaleIsReturnedUnderCodeZero) {
    // Has to be in place before the register is shown, which then starts with 散客 as its customer.
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('客户名称', '散客')"));
    showRegister();
    ASSERT_EQ(w->customerName(), QStringLiteral("散客"));
    scan(QStringLiteral("商品编号"), QStringLiteral("P1"));
    // Noted before the sale is posted, to find it again in the list of sales.
    const QString sale = w->RzEdit1->text();
    prompt.answerQuestion(true);
    w->SpeedButton1Click();
    ASSERT_EQ(row(QStringLiteral("SELECT 客户名称, 客户编号 FROM 销售记录表 WHERE 单号 = :p1"), {sale}),
              QStringLiteral("散客|0"));
    // Taken after the sale, so the later + 1 measures the return alone.
    const double stock = lotQty(lot);

    auto* sales = Forms::get<TDingdanManger>();
    sales->open();
    db::Query& q = *sales->ADOQuery1;
    // The loop does not report a missing sale; the assertion on currentKey() after it does.
    for (int r = 0; r < q.RecordCount(); ++r)
        if (q.value(r, q.fieldIndex(QStringLiteral("单号"))).toString() == sale)
            q.setRecNo(r);
    ASSERT_EQ(sales->currentKey(), sale);
    sales->FlatButton1Click();
    auto* view = Forms::get<TLookDingDan>();
    ASSERT_TRUE(view->isVisible());
    // Fills the return window that SetUp opened, so doc can be used from here on.
    view->ToolButton6Click();
    ASSERT_TRUE(doc->isVisible());
    EXPECT_EQ(doc->customerName(), QStringLiteral("散客"));
    EXPECT_EQ(doc->customerCode(), QStringLiteral("0"));
    ASSERT_EQ(doc->MemTableEh1->rowCount(), 1);
    const QString number = doc->documentNumber();
    const LedgerInvariants ledgers(connection());
    prompt
        .answerQuestion(true,
                        QStringLiteral("退款金额为：") + doc->RzNumericEdit1->text() + QStringLiteral("，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    EXPECT_EQ(
        row(QStringLiteral("SELECT 客户名称, 客户编号, 销售单号, 件数 FROM 退货明细记录 WHERE 单号 = :p1"), {number}),
        QStringLiteral("散客|0|") + sale + QStringLiteral("|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 客户编号 FROM 退货明细记录表 WHERE 单号 = :p1"), {number}),
              QStringLiteral("0"));
    EXPECT_EQ(lotQty(lot), stock + 1);
    // The returned line stays in the sale with quantity 0 and is not deleted.
    EXPECT_EQ(saleLines(sale), QStringList{"0"});
    EXPECT_TRUE(ledgers.kept());

    // A name typed by hand that no customer bears.
    addLine("1");
    // Set from code this time and not through an input method; the name still ends up with code
    // "0".
    doc->RzButtonEdit1->setCurrentText(QStringLiteral("路人"));
    ASSERT_EQ(doc->customerCode(), QStringLiteral("0"));
    const QString typed = doc->documentNumber();
    prompt.answerQuestion(true).expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    EXPECT_EQ(row(QStringLiteral("SELECT 客户名称, 客户编号 FROM 退货明细记录 WHERE 单号 = :p1"), {typed}),
              QStringLiteral("路人|0"));
}

TEST_F(SalesReturnWindows, TheStockLedgerOpensTheReturnBehindARow) {
    chooseCustomer(QStringLiteral("C01"));
    addLine("1");
    const QString number = doc->documentNumber();
    prompt.answerQuestion(true).expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    auto* ledger = Forms::get<TKuCunChuRu>();
    ledger->open();
    db::Query& q = *ledger->ADOQuery1;
    // Moves to the ledger row of the return, since the button opens the document behind the
    // current row. The assertion after the loop guards against finding none.
    for (int r = 0; r < q.RecordCount(); ++r)
        if (q.value(r, q.fieldIndex(QStringLiteral("分类"))).toString() == QStringLiteral("退货"))
            q.setRecNo(r);
    ASSERT_EQ(q.asString(QStringLiteral("分类")), QStringLiteral("退货"));
    ledger->FlatButton1Click();
    auto* view = Forms::get<TLookTuiHuoDan>();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->documentNumber(), number);
    EXPECT_EQ(view->MemTableEh1->text(0, QStringLiteral("商品编号")), QStringLiteral("P1"));
}

TEST_F(SalesReturnWindows, TheSaleViewStartsAReturnFromItsSale) {
    addSale(QStringLiteral("S1"), QStringLiteral("C01"), {4});
    // Stands in for the line table of the sale view. It is handed over by address, so it has to
    // live through the call to startFromSale.
    LineTable sold;
    const int r = sold.append();
    for (auto [field, value] : std::initializer_list<std::pair<const char*, QVariant>>{{"ID", lot},
                                                                                       {"商品编号", "P1"},
                                                                                       {"pinming", "苹果"},
                                                                                       {"danjia", 12},
                                                                                       {"shijia", 10},
                                                                                       {"shuliang", 4},
                                                                                       {"jinjia", 5},
                                                                                       {"zhekou", 1},
                                                                                       {"ticheng", 0}})
        sold.set(r, QString::fromUtf8(field), value);
    // A leftover number that the start from a sale has to overwrite.
    doc->RzButtonEdit3->setText(QStringLiteral("old"));
    // The total of 37 differs from the lines' 4 × 10 = 40 on purpose, to show which of the two the
    // window takes. The one warehouse given fills both warehouse boxes.
    doc->startFromSale({QStringLiteral("甲店"), QStringLiteral("C01"), QStringLiteral("二仓"), QStringLiteral("37"),
                        QStringLiteral("S1"), QStringLiteral("退货"), &sold});
    EXPECT_EQ(doc->customerCode(), QStringLiteral("C01"));
    EXPECT_EQ(doc->FlatComboBox1->currentText(), QStringLiteral("二仓"));
    EXPECT_EQ(doc->FlatComboBox2->currentText(), QStringLiteral("二仓"));
    EXPECT_EQ(doc->RzButtonEdit3->text(), QStringLiteral("S1"));
    EXPECT_EQ(doc->edit1->currentText(), QStringLiteral("退货"));
    ASSERT_EQ(doc->MemTableEh1->rowCount(), 1);
    EXPECT_EQ(doc->MemTableEh1->text(0, QStringLiteral("shijia")), QStringLiteral("10"));
    // The amount is the sale's total, not the lines' sum, until the lines change.
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("37"));
    // Posting a changed line makes the window sum the lines again: 1 × 10 replaces the 37.
    doc->MemTableEh1->set(0, QStringLiteral("shuliang"), QStringLiteral("1"));
    doc->MemTableEh1->post(0);
    EXPECT_EQ(doc->RzNumericEdit1->text(), QStringLiteral("10.000"));

    prompt.answerQuestion(true, QStringLiteral("退款金额为：10.000，确认无误吗?"))
        .expectMessage(QStringLiteral("操作完成!"));
    doc->SpeedButton1Click();
    // One of the 4 sold pieces came back, so the sale's line drops to 3.
    EXPECT_EQ(saleLines(QStringLiteral("S1")), QStringList{"3"});
}
