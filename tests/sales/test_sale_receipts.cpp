// Receipts on a sale and the settlement of a customer's open sales: the rows each writes,
// the money into the account, the refusals, and the rollback of a failure midway.
#include "SaleBooksFixture.h"

#include "sales/SaleReceipts.h"
#include "support/LedgerInvariants.h"

namespace {

// Each test saves sales through the fixture, calls SaleReceipts on the same connection and reads
// the tables back, so the stored rows are judged as well as the returned values.
class SaleReceiptsTest : public SaleBooksFixture {
protected:
    SaleReceipts::Booking booking() const {
        // The receipt day differs from the day of the sale itself, so a receipt dated like its
        // sale would show up in the compared rows.
        return {QStringLiteral("现金"), QStringLiteral("2024-05-08"), QStringLiteral("张三"), QStringLiteral("M1"),
                f->LoginName};
    }
    // A posted sale of total − paid owing the rest.
    void owing(const QString& number, double total, double owed) { saveSale(number, total / 8, true, owed); }
    QString header(const QString& number) {
        return row(QStringLiteral("SELECT 欠款余额, 已清款 FROM 销售记录表 WHERE 单号 = :p1"), {number});
    }
    // The receipt rows written after the sale's own, with the money row of each.
    QStringList receipts(const QString& number) {
        // The money row keeps the receipt's 编号 as text in 摘要, hence the CAST. The inner join drops
        // a receipt row without a 回款单 row, which is how the row the sale wrote for itself stays
        // out.
        return rows(
            QStringLiteral("SELECT r.回款金额, r.欠款余额, r.入账日期, r.操作账户, r.操作员, r.客户名称, r.客户编号, "
                           "m.收入总额, m.支出总额, m.账户余额, m.日期 FROM 欠款明细记录表 r JOIN 钱流明细账 m "
                           "ON m.类别 = '回款单' AND m.单号 = r.销售单号 AND m.摘要 = CAST(r.编号 AS TEXT) "
                           "WHERE r.销售单号 = '%1' ORDER BY r.编号")
                .arg(number));
    }
};

} // namespace

TEST_F(SaleReceiptsTest, AReceiptLowersWhatIsOwedAndBooksTheMoney) {
    struct Case {
        const char* name;
        double total, owed, amount;
        const char* header;  // 欠款余额|已清款 after
        const char* receipt; // its row with its money row
        double cash;         // after; before: 100 + what the sale received at once
    };
    // %1 stands for the account balance and is filled from cash. For "part" the sale brings in 160
    // - 100 = 60 and the receipt 40, so 100 + 60 + 40 = 200. The reversal goes into the expense
    // column as a positive 30, giving 100 + 160 - 30 = 230, and leaves the sale marked paid
    // although 30 is owed again.
    const Case cases[] = {
        {"part", 160, 100, 40, "60|0", "40|60|2024-05-08|现金|管理员|张三|M1|40|0|%1|2024-05-08", 200},
        {"all", 160, 100, 100, "0|0", "100|0|2024-05-08|现金|管理员|张三|M1|100|0|%1|2024-05-08", 260},
        {"reversal", 160, 0, -30, "30|-1", "-30|30|2024-05-08|现金|管理员|张三|M1|0|30|%1|2024-05-08", 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one account, so it is set back before each sale; otherwise the expected
        // balances would depend on the order of the cases.
        execute(QStringLiteral("UPDATE 现金银行表 SET 金额 = 100"));
        const QString number = QString::fromUtf8(c.name);
        owing(number, c.total, c.owed);
        // Taken after the sale is saved and before the receipt, so that the check spans the
        // receipt alone.
        const LedgerInvariants ledgers(connection());
        const SaleReceipts::Outcome out = SaleReceipts::receive(*f->TEMPADO, number, cur(c.amount), booking());
        EXPECT_TRUE(ledgers.kept());
        EXPECT_EQ(out.result, SaleReceipts::Result::Booked);
        EXPECT_EQ(out.owed, cur(c.owed - c.amount));
        EXPECT_EQ(header(number), QString::fromUtf8(c.header));
        const QStringList written = receipts(number);
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written.last(), QString::fromUtf8(c.receipt).arg(c.cash));
        EXPECT_EQ(cash(), c.cash);
        // The returned id has to be that of the row just written, which is the newest in the
        // table.
        EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(编号) FROM 欠款明细记录表")).toLongLong(), out.receiptId);
    }
    // Paid is set on its own, after the question.
    EXPECT_TRUE(SaleReceipts::markPaid(*f->TEMPADO, QStringLiteral("all")));
    // After the receipt of the whole 100 the flag was still 0; a receipt that brings the debt to
    // zero does not set it.
    EXPECT_EQ(header(QStringLiteral("all")), QStringLiteral("0|-1"));
}

TEST_F(SaleReceiptsTest, NoReceiptOnASaleThatIsNotThereOrNotPosted) {
    saveSale(QStringLiteral("0001"), 2, false);
    // A row with just number, day and operator is a reserved number and not yet a sale, so 0002 is
    // answered like 0009, which has no row at all.
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员) VALUES ('0002', :p1, :p2)"),
            {kToday, f->LoginName});
    const QString before = snapshot();
    EXPECT_EQ(SaleReceipts::receive(*f->TEMPADO, QStringLiteral("0001"), cur(5), booking()).result,
              SaleReceipts::Result::NotPosted);
    for (const char* number : {"0002", "0009"})
        EXPECT_EQ(SaleReceipts::receive(*f->TEMPADO, QString::fromUtf8(number), cur(5), booking()).result,
                  SaleReceipts::Result::NotFound);
    EXPECT_FALSE(SaleReceipts::markPaid(*f->TEMPADO, QStringLiteral("0002")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SaleReceiptsTest, SettlementReceivesWhatEachSaleOwesWhenItRuns) {
    owing(QStringLiteral("A"), 80, 30);
    owing(QStringLiteral("B"), 160, 70);
    owing(QStringLiteral("C"), 80, 0);       // paid: skipped
    saveSale(QStringLiteral("D"), 1, false); // not posted: skipped
    // D now owes 5, so it can be skipped only because it is not posted. E does not exist and is
    // passed over without an error.
    execute(QStringLiteral("UPDATE 销售记录表 SET 欠款余额 = 5 WHERE 单号 = 'D'"));
    const double before = cash();
    const LedgerInvariants ledgers(connection());
    const auto settled = SaleReceipts::settle(*f->TEMPADO, {"A", "B", "C", "D", "E"}, booking());
    EXPECT_TRUE(ledgers.kept());
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[0].number, QStringLiteral("A"));
    EXPECT_EQ(settled[1].amount, cur(70));
    EXPECT_EQ(header(QStringLiteral("A")), QStringLiteral("0|-1"));
    EXPECT_EQ(header(QStringLiteral("B")), QStringLiteral("0|-1"));
    EXPECT_EQ(header(QStringLiteral("D")), QStringLiteral("5|0"));
    EXPECT_EQ(cash(), before + 100);
    // The balances run on from sale to sale in the order of the numbers given: A's money row shows
    // 30 more than before, B's 30 + 70 = 100 more.
    EXPECT_EQ(receipts(QStringLiteral("A")).last(),
              QStringLiteral("30|0|2024-05-08|现金|管理员|张三|M1|30|0|%1|2024-05-08").arg(before + 30));
    EXPECT_EQ(receipts(QStringLiteral("B")).last(),
              QStringLiteral("70|0|2024-05-08|现金|管理员|张三|M1|70|0|%1|2024-05-08").arg(before + 100));

    // Settling again finds nothing open.
    EXPECT_TRUE(SaleReceipts::settle(*f->TEMPADO, {"A", "B"}, booking()).empty());
}

TEST_F(SaleReceiptsTest, AFailureAtTheSecondSaleSettlesNone) {
    owing(QStringLiteral("A"), 80, 30);
    owing(QStringLiteral("B"), 160, 70);
    // The trigger is created after both sales are saved, because saving B writes a row to this
    // table too. ABORT undoes just the failing INSERT and leaves the transaction open, so A's
    // finished receipt disappears only if settle rolls back the whole run.
    execute(QStringLiteral("CREATE TEMP TRIGGER fail BEFORE INSERT ON 欠款明细记录表 WHEN NEW.销售单号 = 'B' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QString before = snapshot();
    EXPECT_THROW(SaleReceipts::settle(*f->TEMPADO, {"A", "B"}, booking()), std::exception);
    EXPECT_EQ(snapshot(), before);
}
