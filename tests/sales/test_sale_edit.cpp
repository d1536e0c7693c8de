// The edit of a posted sale without its window: the header rewritten from the lines still
// there, each line's quantity change through its lot with an 出库 row, a removed line put
// back, the received total through the account (also when the account changes), and the
// refusals that write nothing.
#include "SaleBooksFixture.h"

#include "sales/SaleEdit.h"
#include "support/LedgerInvariants.h"

namespace {

// Each test follows one path: saveSale puts a sale into the books, asStored reads it back as an
// Edit, the test changes a few fields, and SaleEdit::save gets the result. The outcome is then
// read from the tables by SQL.
class SaleEditTest : public SaleBooksFixture {
protected:
    void SetUp() override {
        SaleBooksFixture::SetUp();
        // A second account besides 现金, so a case can move the received total between two balances.
        // The row has to exist here because the case loop resets balances with UPDATE only.
        execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 500)"));
    }
    // The edit as the view holds the sale when nothing was changed.
    SaleEdit::Edit asStored(const QString& number) {
        // Amounts and lines are read from the tables, while date, customer, warehouse and account
        // are constants that must suit the sale saved by the test.
        SaleEdit::Edit e;
        e.number = number;
        e.date = QStringLiteral("2024-05-07");
        e.customerCode = QStringLiteral("M1");
        e.customerName = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一仓");
        e.account = QStringLiteral("现金");
        // A text that does not parse becomes a default Currency, so no empty optional is
        // dereferenced. The refusal test also asks for 0009, a number it never saved.
        e.received =
            Currency::parse(scalar(QStringLiteral("SELECT 实收总额 FROM 销售记录表 WHERE 单号 = :p1"), {number}))
                .value_or(Currency());
        e.debt = Currency::parse(scalar(QStringLiteral("SELECT 欠款余额 FROM 销售记录表 WHERE 单号 = :p1"), {number}))
                     .value_or(Currency());
        // Ordered by 编号, so lines[0] is the lot 10 line and the last one the lot 20 line; the
        // tests index and pop by that order.
        for (const QString& r :
             rows(QStringLiteral("SELECT 编号, 实价, 进价, 数量 FROM 销售记录明细表 WHERE 单号 = '%1' "
                                 "ORDER BY 编号")
                      .arg(number))) {
            // Cells come in SELECT order, so 实价 fills shijia and 进价 fills jinjia; swapping the
            // columns would swap price and cost.
            const QStringList v = r.split(u'|');
            e.lines.push_back(
                {v[0].toLongLong(), *Currency::parse(v[1]), *Currency::parse(v[2]), *Currency::parse(v[3])});
        }
        return e;
    }
    double balance(const char* account) {
        return scalar(QStringLiteral("SELECT 金额 FROM 现金银行表 WHERE 帐号名称 = :p1"), {QString::fromUtf8(account)})
            .toDouble();
    }
    // Whole rows rather than counts, so one changed cell in these tables is enough to fail a
    // "writes nothing" check.
    QStringList everything() {
        QStringList all;
        for (const char* table :
             {"销售记录表", "销售记录明细表", "库存表", "库存明细账", "钱流明细账", "现金银行表", "客户表"})
            all << rows(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(table));
        return all;
    }
};

} // namespace

TEST_F(SaleEditTest, LinesAndTotalMoveStockAndMoneyByTheirChange) {
    struct Case {
        const char* name;
        double qty1, qty2; // the lines' new quantities; < 0: the line removed
        double received;
        const char* account;
        double lot10, lot20;   // after (before the edit: lot 10 holds 0, lot 20 holds 8)
        // The sign is the stock's change: 5 sold cut to 3 gives 2 back, raised to 7 gives -2. A
        // line that keeps its quantity still gets a row, with 0.
        const char* stockRows; // 操作数量 of the edit's 出库 rows, by line
        // With the same account one row carries the difference, 76 - 56 = 20 in. With another
        // account there are two rows: the old 56 leaves 现金, then the new 60 enters 银行.
        const char* moneyRows; // 操作账户|收入总额|支出总额 of the edit's 销售单 rows
        double cash, bank;     // after (before: 现金 156, 银行 500)
        // Recomputed from the remaining lines. For no_change: 5 + 2 = 7 pieces, cost 5 * 6 + 2 * 4
        // = 38, receivable 7 * 10 = 70, profit 56 - 38 = 18.
        const char* header;    // 件数|进价总额|应收总额|利润
    };
    // The sale: 5 of lot 10 at cost 6 and 2 of lot 20 at cost 4, received 56.
    const Case cases[] = {
        {"no_change", 5, 2, 56, "现金", 0, 8, "0,0", "现金|0|0", 156, 500, "7|38|70|18"},
        {"quantity_down", 3, 2, 56, "现金", 2, 8, "2,0", "现金|0|0", 156, 500, "5|26|50|30"},
        {"quantity_up", 7, 2, 56, "现金", -2, 8, "-2,0", "现金|0|0", 156, 500, "9|50|90|6"},
        {"line_removed", 5, -1, 56, "现金", 0, 10, "0,2", "现金|0|0", 156, 500, "5|30|50|26"},
        {"total_up", 5, 2, 76, "现金", 0, 8, "0,0", "现金|20|0", 176, 500, "7|38|70|38"},
        {"total_down", 5, 2, 46, "现金", 0, 8, "0,0", "现金|0|10", 146, 500, "7|38|70|8"},
        {"other_account", 5, 2, 60, "银行", 0, 8, "0,0", "现金|0|56,银行|60|0", 100, 560, "7|38|70|22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so sales, ledgers, stock and balances are set back by
        // hand. Member points are not, which is why they are read anew after each saveSale.
        execute(QStringLiteral("DELETE FROM 销售记录表"));
        execute(QStringLiteral("DELETE FROM 销售记录明细表"));
        execute(QStringLiteral("DELETE FROM 库存明细账"));
        execute(QStringLiteral("DELETE FROM 钱流明细账"));
        execute(QStringLiteral("UPDATE 库存表 SET 数量 = CASE ID WHEN 10 THEN 5 ELSE 10 END"));
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = CASE 帐号名称 WHEN '现金' THEN 100 ELSE 500 END"));
        saveSale(QStringLiteral("0001"), 5, true, 0, 2);
        // 100 + 5 * 8 + 2 * 8. The cash and bank columns hold only from this start, so a mismatch
        // ends the test.
        ASSERT_EQ(balance("现金"), 156);
        const double points = this->points();
        SaleEdit::Edit e = asStored(QStringLiteral("0001"));
        e.lines[0].quantity = cur(c.qty1);
        // Leaving a line out of the Edit is how its removal is asked for; save must then put its 2
        // pieces back into lot 20.
        if (c.qty2 < 0)
            e.lines.pop_back();
        else
            e.lines[1].quantity = cur(c.qty2);
        e.received = cur(c.received);
        e.account = QString::fromUtf8(c.account);
        e.summary = QStringLiteral("改过");

        const LedgerInvariants ledgers(connection());
        EXPECT_EQ(SaleEdit::save(*f->TEMPADO, e, f->LoginName).result, SaleEdit::Result::Saved);
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(lot(10), c.lot10);
        EXPECT_EQ(lot(20), c.lot20);
        // The edit's rows are told from the posting's by their own 摘要, so the rows written by
        // saveSale do not count here.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT 操作数量 FROM 库存明细账 WHERE 摘要 = '修改销售单' ORDER BY 编号")).join(u','),
            QString::fromUtf8(c.stockRows));
        EXPECT_EQ(rows(QStringLiteral("SELECT 商品ID, 仓库, 单号, 操作员 FROM 库存明细账 WHERE 摘要 = '修改销售单' "
                                      "ORDER BY 编号")),
                  (QStringList{QStringLiteral("10|一仓|0001|管理员"), QStringLiteral("20|一仓|0001|管理员")}));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT 操作账户, 收入总额, 支出总额 FROM 钱流明细账 WHERE 摘要 = '修改' ORDER BY "
                                "编号"))
                .join(u','),
            QString::fromUtf8(c.moneyRows));
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT 类别, 单号, 日期 FROM 钱流明细账 WHERE 摘要 = '修改'")),
                  QStringList{QStringLiteral("销售单|0001|2024-05-07")});
        EXPECT_EQ(balance("现金"), c.cash);
        EXPECT_EQ(balance("银行"), c.bank);
        EXPECT_EQ(row(QStringLiteral("SELECT 件数, 进价总额, 应收总额, 利润 FROM 销售记录表")),
                  QString::fromUtf8(c.header));
        EXPECT_EQ(row(QStringLiteral("SELECT 实收总额, 收款账户, 摘要, 日期, 已过账, 已清款 FROM 销售记录表")),
                  QStringLiteral("%1|%2|改过|2024-05-07|-1|-1").arg(c.received).arg(QString::fromUtf8(c.account)));
        EXPECT_EQ(count(QStringLiteral("销售记录明细表")), c.qty2 < 0 ? 1 : 2);
        EXPECT_EQ(this->points(), points) << "points stay";
    }
}

TEST_F(SaleEditTest, TheCustomerGoesOntoEveryLineAndADebtStaysOpen) {
    // 3 pieces of lot 10 and 1 of lot 20 with 10 still owed; that debt is why 已清款 is expected to
    // be 0 after the edit.
    saveSale(QStringLiteral("0001"), 3, true, 10, 1);
    SaleEdit::Edit e = asStored(QStringLiteral("0001"));
    e.customerCode = QStringLiteral("K7");
    e.customerName = QStringLiteral("李四");
    // Only the first line gets a new price and cost, so the second must keep 8 and 4 while still
    // taking customer K7. The cost total becomes 3 * 5 + 1 * 4 = 19.
    e.lines[0].shijia = cur(9);
    e.lines[0].jinjia = cur(5);
    e.freight = cur(3);
    e.note = QStringLiteral("送货");
    e.salesperson = QStringLiteral("王五");
    EXPECT_EQ(SaleEdit::save(*f->TEMPADO, e, f->LoginName).result, SaleEdit::Result::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户编号, 实价, 进价, 短日期 FROM 销售记录明细表 ORDER BY 编号")),
              (QStringList{QStringLiteral("K7|9|5|2024-05-07"), QStringLiteral("K7|8|4|2024-05-07")}));
    EXPECT_EQ(row(QStringLiteral("SELECT 客户编号, 客户名称, 欠款余额, 已清款, 运费, 附加说明, 业务员, 进价总额 FROM "
                                 "销售记录表")),
              QStringLiteral("K7|李四|10|0|3|送货|王五|19"));
}

TEST_F(SaleEditTest, RefusalsAndAFailureLateInTheSaveWriteNothing) {
    saveSale(QStringLiteral("0001"), 3, true, 0, 1);
    saveSale(QStringLiteral("0002"), 1, false);
    const QStringList before = everything();

    EXPECT_EQ(SaleEdit::save(*f->TEMPADO, asStored(QStringLiteral("0002")), f->LoginName).result,
              SaleEdit::Result::NotPosted);
    EXPECT_EQ(SaleEdit::save(*f->TEMPADO, asStored(QStringLiteral("0009")), f->LoginName).result,
              SaleEdit::Result::NotFound);

    // Lot 20 is gone: its line can neither change nor be removed, the other may still.
    execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = 20"));
    // Taken after the lot is deleted, so the comparison covers only what the refused save might
    // have written.
    const QStringList withoutLot = everything();
    SaleEdit::Edit e = asStored(QStringLiteral("0001"));
    e.lines.pop_back();
    const SaleEdit::Outcome out = SaleEdit::save(*f->TEMPADO, e, f->LoginName);
    EXPECT_EQ(out.result, SaleEdit::Result::MissingLot);
    EXPECT_EQ(out.missingCode, QStringLiteral("P1"));
    EXPECT_EQ(everything(), withoutLot);
    // Puts back the row as it was, with 9 because the sale took 1 of 10; a different value would
    // break the comparison with the first snapshot.
    execute(QStringLiteral("INSERT INTO 库存表 (ID, 商品编号, 品名, 仓库, 数量, 进价, 单价) VALUES (20, 'P1', '苹果', "
                           "'一仓', 9, 4, 10)"));
    EXPECT_EQ(everything(), before);

    // The last line's ledger row fails: the header, the money and the first line stay.
    execute(QStringLiteral("CREATE TEMP TRIGGER fail BEFORE INSERT ON 库存明细账 WHEN NEW.商品ID = 20 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    e = asStored(QStringLiteral("0001"));
    // Quantity and total both change, so header, money and first line have real writes to roll
    // back when the second line's row is refused.
    e.lines[0].quantity = cur(1);
    e.received = cur(99);
    EXPECT_THROW(SaleEdit::save(*f->TEMPADO, e, f->LoginName), std::exception);
    EXPECT_EQ(everything(), before);
}
