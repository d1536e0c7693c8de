// The daily sales report's summary sentence and rows, the sales summary query's statements
// by mode and line detail (columns, title, sums, rows, boundary days, the rights on cost
// columns and suppliers), its filter box and pickers, and the main window's way to both.
#include "support/ProgramFixture.h"

#include "core/TForm1.h"
#include "core/TShowSQLTable.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/TSelectGongYingShang.h"
#include "purchasing/TSelectProForm.h"
#include "sales/TSaleHuizong.h"
#include "sales/TSalesDayReport.h"
#include "sales/TSelectKeHuForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Rows go straight into the tables without running the program's posting, so each test fixes every
// amount itself and headers need not agree with their lines.
class SalesReportTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // The report windows take their default dates from this clock, so it must be set before
        // one is opened.
        Clock::set(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    }
    // A saved sale; an empty warehouse makes a placeholder.
    void sale(const char* number, const char* date, bool posted, double listed, double received, double owed,
              const char* customer = "C01", const char* name = "甲", const char* warehouse = "本仓库",
              const char* seller = "张三", double profit = 0, double pieces = 0) {
        // The listed amount goes to 应收总额 and the received one to 实收总额, which still includes what
        // is owed: 100 received with 70 owed means 30 paid. An empty warehouse is stored as NULL,
        // and posted becomes -1 or 0.
        execute(
            QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库, 客户编号, 客户名称, 业务员, 收款账户, "
                           "应收总额, 实收总额, 欠款余额, 利润, 件数, 已过账, 已清款) VALUES (:p1, :p2, '管理员', :p3, "
                           ":p4, :p5, :p6, '现金', :p7, :p8, :p9, :p10, :p11, :p12, 0)"),
            {QString::fromLatin1(number), QString::fromLatin1(date),
             *warehouse ? QVariant(QString::fromUtf8(warehouse)) : QVariant(), QString::fromUtf8(customer),
             QString::fromUtf8(name), QString::fromUtf8(seller), listed, received, owed, profit, pieces,
             posted ? -1 : 0});
    }
    // A line of a sale as its posting writes it, written at the moment given.
    void line(const char* number, const char* day, const char* written, bool posted, const char* code, const char* name,
              double qty, double listPrice, double price, double cost, const char* customer = "C01",
              const char* warehouse = "本仓库", const char* seller = "张三") {
        // The sale's day goes to 短日期 and the moment of writing to 时间, so a test can set them apart
        // and see which one a range uses. Supplier G01, category 水果 and rate 0.1 are the same for
        // each line.
        execute(QStringLiteral("INSERT INTO 销售记录明细表 (单号, 短日期, 时间, 商品编号, 品名, 规格, 单位, 商品类别, "
                               "数量, 单价, 实价, 进价, 客户编号, 发货仓库, 销售员, 供应商编号, 提成率, 已过账) VALUES "
                               "(:p1, :p2, :p3, :p4, :p5, '大', '个', '水果', :p6, :p7, :p8, :p9, :p10, :p11, :p12, "
                               "'G01', 0.1, :p13)"),
                {QString::fromLatin1(number), QString::fromLatin1(day), QString::fromLatin1(written),
                 QString::fromLatin1(code), QString::fromUtf8(name), qty, listPrice, price, cost,
                 QString::fromUtf8(customer), QString::fromUtf8(warehouse), QString::fromUtf8(seller),
                 posted ? -1 : 0});
    }
    // The viewer's rows as shown.
    static QStringList shown(const DBGridEh* grid) {
        // One string per row with the cells joined by "|", taken from the grid's displayed text
        // and not from the query, so number formatting is checked as well.
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->cellText(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(SalesReportTest, TheDailySummaryCountsEveryDayOfTheRange) {
    // S1 has 100 received and 70 owed, and gets three lines below. Joining header and lines
    // repeats the header three times, which would triple its amounts if the summary were added up
    // from the joined rows.
    sale("S1", "2024-03-01", true, 100, 100, 70);
    sale("S2", "2024-03-02", true, 0.1, 0.1, 0);
    sale("S3", "2024-03-03", true, 0.2, 0.2, 0);
    sale("S4", "2024-03-04", true, 999, 999, 9);               // after the range
    sale("S5", "2024-03-02", false, 30, 30, 30);               // saved, not posted: only what is owed
    sale("S6", "2024-03-02", false, 0, 0, 0, "C01", "甲", ""); // a placeholder
    line("S1", "2024-03-01", "2024-03-01 09:00:00", true, "P1", "苹果", 1, 50, 50, 30);
    line("S1", "2024-03-01", "2024-03-01 09:00:00", true, "P2", "梨", 2, 20, 20, 10);
    line("S1", "2024-03-01", "2024-03-01 09:00:00", true, "P3", "桃", 1, 10, 10, 5);
    line("S2", "2024-03-02", "2024-03-02 09:00:00", true, "P1", "苹果", 1, 0.1, 0.1, 0);
    // Repayments count by their own date: the 20 of 3 March is in the later range, the 5 of 5
    // March is not.
    execute(QStringLiteral("INSERT INTO 欠款明细记录表 (销售单号, 入账日期, 回款金额) VALUES ('S1', '2024-03-03', 20), "
                           "('S1', '2024-03-05', 5)"));
    // T1 and T2 differ in 退款. Only the 15 of T1, marked -1, is expected as a refund; the 9 of T2
    // is left out.
    execute(QStringLiteral("INSERT INTO 退货明细记录 (单号, 日期, 收货仓库, 金额, 退款) VALUES ('T1', '2024-03-03', "
                           "'本仓库', 15, -1), ('T2', '2024-03-03', '本仓库', 9, 0)"));

    auto* w = Forms::get<TSalesDayReport>();
    // Opening through the main window's handler also sets both dates to the clock's day.
    f->ToolButton10Click();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售日报"));
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 3, 2));
    EXPECT_EQ(w->RzDateTimeEdit2->date(), QDate(2024, 3, 2));
    // On 2 March S2 is the one valid sale with 0.1, and the 30 owed comes from the unposted S5. S6
    // has no warehouse and is not counted. Repayments and refunds without rows leave an empty
    // text, not 0.
    EXPECT_EQ(
        w->HuizongText,
        QStringLiteral("从2024-03-02到2024-03-02日,有效单:1张,销售额：0.1元,已收:0.1元,未收:30元,回款:元,退款:元"));

    w->RzDateTimeEdit1->setDate(QDate(2024, 3, 1));
    w->RzDateTimeEdit2->setDate(QDate(2024, 3, 3));
    ASSERT_TRUE(w->ZBPrint());
    // Sales are 100 + 0.1 + 0.2 = 100.3, paid is (100 - 70) + 0.1 + 0.2 = 30.3, and owed is 70 +
    // 30 = 100 with the unposted S5. The three valid sales are S1, S2 and S3.
    EXPECT_EQ(w->HuizongText,
              QStringLiteral("从2024-03-01到2024-03-03日,有效单:3张,销售额：100.3元,已收:30.3元,未收:100元,"
                             "回款:20元,退款:15元"));
    // Three lines give three rows with the header's columns; a sale without lines one.
    QStringList got;
    // A reference to the window's own query, so the checks further down see the result of later
    // ZBPrint calls and the state after closing.
    const db::Query& q = *w->ADOQuery1;
    for (int r = 0; r < q.RecordCount(); ++r)
        got << q.value(r, q.fieldIndex(QStringLiteral("销售记录表.单号"))).toString() + u':' +
                   q.value(r, q.fieldIndex(QStringLiteral("商品编号"))).toString() + u':' +
                   q.value(r, q.fieldIndex(QStringLiteral("实收总额"))).toString();
    // The header amount 100 repeats on each line of S1. S3 has no lines and still gives a row,
    // with an empty product code. The unposted S5 and S6 do not appear.
    EXPECT_EQ(got, (QStringList{"S1:P1:100", "S1:P2:100", "S1:P3:100", "S2:P1:0.1", "S3::0.2"}));
    // Both tables have a 单号, so the result keeps them apart by table name.
    EXPECT_TRUE(q.hasField(QStringLiteral("销售记录明细表.单号")));

    // A start after the end: nothing, without an error.
    w->RzDateTimeEdit1->setDate(QDate(2024, 3, 4));
    w->RzDateTimeEdit2->setDate(QDate(2024, 3, 1));
    ASSERT_TRUE(w->ZBPrint());
    // With no rows at all the count is 0, but the sums are empty texts.
    EXPECT_EQ(w->HuizongText,
              QStringLiteral("从2024-03-04到2024-03-01日,有效单:0张,销售额：元,已收:元,未收:元,回款:元,退款:元"));
    EXPECT_EQ(q.RecordCount(), 0);

    f->SalesReportFile = QStringLiteral("销售日报表.fr3");
    // Answers are queued before the click that asks for them.
    prompt.answerExec(0, QStringLiteral("预览"));
    w->FlatButton89Click();
    prompt.answerSaveFile(QString());
    w->FlatButton1Click();
    // The suggested name comes from SalesReportFile, with .fr3 replaced by .doc.
    EXPECT_TRUE(prompt.shown().back().text.endsWith(QStringLiteral("销售日报表.doc")));
    w->close();
    // Closing the window must also close its query.
    EXPECT_FALSE(q.Active());
}

namespace {

// Adds four sales around March 2024 and opens the summary window. Header and line amounts differ
// on purpose of telling them apart: the lines of H1 come to 2 x 10 + 20 = 40 against 100 in its
// header, so a total read from the wrong table shows up.
class SalesSummaryTest : public SalesReportTest {
protected:
    void SetUp() override {
        SalesReportTest::SetUp();
        // Must come before ToolButton27Click, since the window's default range, 1 to 31 March,
        // follows from this date.
        Clock::set(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
        // On the range's first and last day, the day after, and one not posted.
        sale("H1", "2024-03-01", true, 110, 100, 40, "C01", "甲", "本仓库", "张三", 30, 3);
        line("H1", "2024-03-01", "2024-03-01 10:00:00", true, "P1", "苹果", 2, 11, 10, 6);
        line("H1", "2024-03-01", "2024-03-01 10:00:00", true, "P2", "梨", 1, 20, 20, 15);
        sale("H2", "2024-03-31", true, 30, 30, 0, "C02", "乙", "二仓", "李四", 10, 2);
        // Two alike lines of one sale, written the day after its date.
        for (int i = 0; i < 2; ++i)
            line("H2", "2024-03-31", "2024-04-01 09:00:00", true, "P1", "苹果", 1, 11, 10.1, 6, "C02", "二仓", "李四");
        sale("H3", "2024-04-01", true, 10, 10, 0, "C01", "甲", "本仓库", "张三", 4, 1);
        line("H3", "2024-04-01", "2024-04-01 10:00:00", true, "P1", "苹果", 1, 11, 10, 6);
        // H4 lies inside the range but is not posted, so no expected result contains it.
        sale("H4", "2024-03-15", false, 50, 50, 50);
        line("H4", "2024-03-15", "2024-03-15 10:00:00", false, "P1", "苹果", 5, 11, 10, 6);
        w = Forms::get<TSaleHuizong>();
        f->ToolButton27Click();
        viewer = Forms::get<TShowSQLTable>();
    }
    // The order matters: RzComboBox1Exit puts the filter back to 全部, so the filter is set after
    // it. The hint is written each time, which clears the code left by an earlier customer choice.
    void choose(const char* mode, const char* filter, const char* hint = "") {
        w->RzComboBox1->setEditText(QString::fromUtf8(mode));
        w->RzComboBox1Exit();
        w->RzButtonEdit1->setEditText(QString::fromUtf8(filter));
        w->RzButtonEdit1->lineEdit()->setToolTip(QString::fromUtf8(hint));
    }
    TSaleHuizong* w = nullptr;
    TShowSQLTable* viewer = nullptr;
};

} // namespace

TEST_F(SalesSummaryTest, EachModeAndLineDetailShowsItsColumnsTitleSumsAndRows) {
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->RzDateTimeEdit2->date(), QDate(2024, 3, 31));
    EXPECT_EQ(w->RzComboBox1->currentText(), QStringLiteral("按商品编号"));
    EXPECT_EQ(w->RzButtonEdit1->currentText(), QStringLiteral("全部"));
    EXPECT_FALSE(w->RzCheckBox1->isChecked());
    EXPECT_FALSE(w->RzCheckBox2->isChecked());

    // A hundred characters with 0 at position 1 and 1 from position 2 on, so a check that looked
    // at the first position would hide the costs.
    const QString costs = QStringLiteral("01") + QString(98, u'1');
    struct Case {
        const char* mode;
        bool lines;
        bool byWriteTime;
        // Becomes LoginQuanxian for the case. Empty rights, like "1x", leave the cost columns out.
        QString rights;
        const char* filter;
        // Stands for the code a picker leaves in the tooltip. The customer mode filters by it
        // while the title shows the text.
        const char* hint;
        const char* title;
        // Zero-based column numbers for SumCol1 to SumCol7. Slots not given are 0, so {5, 8} also
        // requires the other five to be 0.
        std::array<int, 7> sums;
        QStringList columns;
        QStringList rows;
    };
    // The paid column depends on the mode. For H1 the product and salesperson modes give 实收总额 100
    // - 40 = 60, and the customer mode gives 应收总额 110 - 40 = 70. Line totals use 实价: H1 has 2 x 10
    // = 20, and the two alike lines of H2 give 2 x 10.1 = 20.2.
    const Case cases[] = {
        // Per sale the product filter does not apply.
        {"按商品编号",
         false,
         false,
         {},
         "P2",
         "",
         " 商品编号-P2",
         {4, 5, 6, 7, 9},
         {"单号", "日期", "客户编号", "客户名称", "实收总额", "欠款余额", "已收金额", "利润", "收款账户", "件数",
          "业务员"},
         {"H1|2024-03-01|C01|甲|100|40|60|30|现金|3|张三", "H2|2024-03-31|C02|乙|30|0|30|10|现金|2|李四"}},
        // Alike lines of one sale fall into one row that adds them up.
        {"按商品编号",
         true,
         false,
         {},
         "P1",
         "",
         " 商品编号-P1",
         {5, 8},
         {"单号", "商品编号", "品名", "规格", "单位", "数量", "单价", "实价", "实价小计"},
         {"H1|P1|苹果|大|个|2|11|10|20", "H2|P1|苹果|大|个|1|11|10.1|20.2"}},
        {"按商品编号",
         true,
         false,
         costs,
         "P1",
         "",
         " 商品编号-P1",
         {5, 8, 9},
         {"单号", "商品编号", "品名", "规格", "单位", "数量", "进价", "实价", "实价小计", "进价小计"},
         {"H1|P1|苹果|大|个|2|6|10|20|12", "H2|P1|苹果|大|个|1|6|10.1|20.2|12"}},
        // Only "1" at position 2 shows the costs.
        {"按商品编号",
         true,
         false,
         QStringLiteral("1x"),
         "P1",
         "",
         " 商品编号-P1",
         {5, 8},
         {"单号", "商品编号", "品名", "规格", "单位", "数量", "单价", "实价", "实价小计"},
         {"H1|P1|苹果|大|个|2|11|10|20", "H2|P1|苹果|大|个|1|11|10.1|20.2"}},
        // By the moment written, H2's lines of the 1st of April fall outside.
        {"按商品编号",
         true,
         true,
         {},
         "P1",
         "",
         " 商品编号-P1",
         {5, 8},
         {"单号", "商品编号", "品名", "规格", "单位", "数量", "单价", "实价", "实价小计"},
         {"H1|P1|苹果|大|个|2|11|10|20"}},
        {"按业务员",
         false,
         false,
         {},
         "全部",
         "",
         " 业务员-全部",
         {3, 4, 5, 6, 7, 9},
         {"业务员", "单号", "日期", "应收总额", "实收总额", "欠款余额", "已收金额", "利润", "收款账户", "件数"},
         {"张三|H1|2024-03-01|110|100|40|60|30|现金|3", "李四|H2|2024-03-31|30|30|0|30|10|现金|2"}},
        {"按业务员",
         true,
         false,
         {},
         "张三",
         "",
         " 业务员-张三",
         {5, 6, 8},
         {"商品编号", "商品类别", "品名", "规格", "单位", "销量", "实价小计", "销售员", "提成率"},
         {"P1|水果|苹果|大|个|2|20|张三|0.1", "P2|水果|梨|大|个|1|20|张三|0.1"}},
        // The customer is the code of the last pick, whatever the text says.
        {"按客户编号",
         false,
         false,
         {},
         "乙",
         "C01",
         " 客户编号-乙",
         {3, 4, 5, 6, 7},
         {"单号", "日期", "客户编号", "应收总额", "欠款余额", "已付金额", "利润", "件数", "收款账户", "业务员"},
         {"H1|2024-03-01|C01|110|40|70|30|3|现金|张三"}},
        {"按客户编号",
         true,
         false,
         {},
         "乙",
         "C02",
         " 客户编号-乙",
         {5, 8},
         {"单号", "商品编号", "品名", "规格", "单位", "数量", "单价", "实价", "小计"},
         {"H2|P1|苹果|大|个|1|11|10.1|20.2"}},
        {"按仓库",
         false,
         false,
         {},
         "二仓",
         "",
         " 仓库-二仓",
         {4, 5, 6, 7, 8},
         {"仓库", "单号", "日期", "客户编号", "应收总额", "欠款余额", "已付金额", "利润", "件数", "收款账户", "业务员"},
         {"二仓|H2|2024-03-31|C02|30|0|30|10|2|现金|李四"}},
        {"按仓库",
         true,
         false,
         {},
         "本仓库",
         "",
         " 仓库-本仓库",
         {6, 8},
         {"发货仓库", "单号", "商品编号", "品名", "规格", "单位", "数量", "实价", "小计"},
         {"本仓库|H1|P1|苹果|大|个|2|10|20", "本仓库|H1|P2|梨|大|个|1|20|20"}},
        // The detail box has no effect on the supplier mode.
        {"按供应商编号",
         false,
         false,
         {},
         "G01",
         "",
         " 供应商编号-G01",
         {5, 8},
         {"单号", "商品编号", "品名", "规格", "单位", "数量", "单价", "实价", "小计"},
         {"H1|P1|苹果|大|个|2|11|10|20", "H1|P2|梨|大|个|1|20|20|20", "H2|P1|苹果|大|个|1|11|10.1|20.2"}},
    };
    // Counts the log rows over all cases, so each click must add exactly one.
    int logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.lines ? " lines" : "") + (c.byWriteTime ? " by time" : ""));
        // Set before the click, because the rights decide which columns the statement selects.
        f->LoginQuanxian = c.rights;
        choose(c.mode, c.filter, c.hint);
        w->RzCheckBox1->setChecked(c.lines);
        w->RzCheckBox2->setChecked(c.byWriteTime);
        // A stale value: no case sums seven columns, so each one expects 0 here after the click.
        viewer->SumCol7 = 9; // every sum field is written
        w->FlatButton1Click();
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->RzPanel1->text(), QString::fromUtf8(c.title));
        const std::array<int, 7> sums = {viewer->SumCol1, viewer->SumCol2, viewer->SumCol3, viewer->SumCol4,
                                         viewer->SumCol5, viewer->SumCol6, viewer->SumCol7};
        EXPECT_EQ(sums, c.sums);
        // Column names are compared in order, which also pins the positions that the sum numbers
        // refer to.
        EXPECT_EQ(viewer->ADOQuery1->fieldNames(), c.columns);
        EXPECT_EQ(shown(viewer->DBGridEh1), c.rows);
        EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '商品销量汇总查询'")), ++logged);
        // Closed so that the visibility check of the next case proves a new opening.
        viewer->close();
    }
    // No floating-point artefact in a footer: 20 + 20.2.
    choose("按商品编号", "P1");
    w->RzCheckBox1->setChecked(true);
    w->RzCheckBox2->setChecked(false);
    w->FlatButton1Click();
    EXPECT_EQ(viewer->DBGridEh1->footerValue(8), QStringLiteral("40.2"));
    viewer->close();
    // A range whose start lies after its end: an empty result.
    w->RzDateTimeEdit1->setDate(QDate(2024, 4, 2));
    w->FlatButton1Click();
    EXPECT_EQ(viewer->DBGridEh1->rowCount(), 0);
}

TEST_F(SalesSummaryTest, AnUnknownModeOnlyLogsAndTheSupplierModeNeedsItsRight) {
    // Set directly and not through choose(), so the exit handler of the mode box does not run on
    // the unknown mode.
    w->RzComboBox1->setEditText(QStringLiteral("按日期"));
    w->FlatButton1Click();
    EXPECT_FALSE(viewer->isVisible());
    // The log row is written although no result is shown.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '商品销量汇总查询'")), 1);

    // The sixth character is the 0; the positions around it are 1, which ties the refusal to
    // position 6.
    f->LoginQuanxian = QStringLiteral("11111011");
    choose("按供应商编号", "G01");
    prompt.expectMessage(QStringLiteral("您没有查看供应商明细的权限!"));
    w->FlatButton1Click();
    EXPECT_FALSE(viewer->isVisible());
    // The refused attempt is logged too.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '商品销量汇总查询'")), 2);
    // A missing position 6 allows it.
    f->LoginQuanxian = QStringLiteral("11111");
    w->FlatButton1Click();
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(SalesSummaryTest, TheFilterListFollowsTheModeAndThePickersFillIt) {
    execute(QStringLiteral("INSERT INTO 员工资料表 (姓名) VALUES ('张三')"));
    execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', '二仓')"));
    // Reads the box afresh on each call, so the same lambda checks the list after every change of
    // mode.
    auto items = [this] {
        QStringList out;
        for (int i = 0; i < w->RzButtonEdit1->count(); ++i)
            out << w->RzButtonEdit1->itemText(i);
        return out;
    };
    // The database already holds a warehouse before 二仓 is added. Its name is read here and not
    // written into the test.
    const QString firstWarehouse =
        scalar(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = '仓库' ORDER BY 编号"));
    choose("按业务员", "张三");
    // A second exit after the one in choose(). It resets the typed 张三 to 全部, and the list below
    // has each entry once, so it is rebuilt and not appended to.
    w->RzComboBox1Exit();
    EXPECT_EQ(w->RzButtonEdit1->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(items(), (QStringList{"全部", firstUser(), "张三"}));
    choose("按仓库", "二仓");
    w->RzComboBox1Exit();
    EXPECT_EQ(items(), (QStringList{"全部", firstWarehouse, "二仓"}));
    choose("按商品编号", "x");
    w->RzComboBox1Exit();
    // Product codes are not offered as a list; they come from the picker or from typing.
    EXPECT_EQ(items(), QStringList());
    EXPECT_EQ(w->RzButtonEdit1->currentText(), QStringLiteral("全部"));

    // The product picker returns the code as text, 品名 as hint.
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名, 条码) VALUES ('P7', '柚子', '6907')"));
    auto* products = Forms::get<TSelectProForm>();
    products->Mode = QStringLiteral("添加商品来源"); // a previous caller's mode is not kept
    w->RzButtonEdit1EditButtons0Click();
    ASSERT_TRUE(products->isVisible());
    // The picker writes straight into the line edit inside the combo box, so its choice shows up
    // as the box's current text and tooltip.
    EXPECT_EQ(products->TargetEdit, w->RzButtonEdit1->lineEdit());
    EXPECT_EQ(products->SqlText->sql(), QStringLiteral("select * from 商品表"));
    EXPECT_TRUE(products->Mode.isEmpty());
    products->FlatButton2Click();
    EXPECT_EQ(w->RzButtonEdit1->currentText(), QStringLiteral("P7"));
    EXPECT_EQ(w->RzButtonEdit1->lineEdit()->toolTip(), QStringLiteral("柚子"));

    // The customer picker: the name as text, the code as hint, no discount box.
    execute(QStringLiteral("INSERT INTO 客户表 (客户编号, 客户名称, 客户类型) VALUES ('C09', '丙', '普通')"));
    choose("按客户编号", "全部");
    auto* customers = Forms::get<TSelectKeHuForm>();
    w->RzButtonEdit1EditButtons0Click();
    ASSERT_TRUE(customers->isVisible());
    EXPECT_EQ(customers->InfoLabel, w->Label5);
    // This window has no discount to fill, so the shared customer picker must be opened without a
    // discount box.
    EXPECT_EQ(customers->ZhekouEdit, nullptr);
    customers->FlatButton2Click();
    EXPECT_EQ(w->RzButtonEdit1->currentText(), QStringLiteral("丙"));
    // The tooltip carries the code that the customer mode filters by, so both parts of the choice
    // matter.
    EXPECT_EQ(w->RzButtonEdit1->lineEdit()->toolTip(), QStringLiteral("C09"));

    // The supplier picker: 商号 as text.
    execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名) VALUES ('G05', '戊商行')"));
    choose("按供应商编号", "全部");
    auto* suppliers = Forms::get<TSelectGongYingShang>();
    w->RzButtonEdit1EditButtons0Click();
    ASSERT_TRUE(suppliers->isVisible());
    // In this picker FlatButton1 makes the choice, whereas the other two use FlatButton2.
    suppliers->FlatButton1Click();
    EXPECT_EQ(w->RzButtonEdit1->currentText(), QStringLiteral("G05"));
    EXPECT_EQ(w->RzButtonEdit1->lineEdit()->toolTip(), QStringLiteral("戊商行"));

    // The warehouse mode opens nothing.
    suppliers->close();
    choose("按仓库", "全部");
    w->RzButtonEdit1EditButtons0Click();
    EXPECT_FALSE(suppliers->isVisible());
    EXPECT_FALSE(customers->isVisible());
}

TEST_F(SalesReportTest, TheMainWindowReachesTheThreeReportWindows) {
    // right is the position in LoginQuanxian, counted from 1, that guards the button.
    const struct {
        const char* button;
        const char* window;
        int right;
    } entries[] = {{"ToolButton10", "TSalesDayReport", 35},
                   {"ToolButton27", "TSaleHuizong", 37},
                   {"ToolButton7", "TBaoBiaoCenter", 79}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.button);
        QAbstractButton* b = f->button(QString::fromLatin1(e.button));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        // Everything is allowed except one position, hence the - 1 for the zero-based index. A
        // button that looked at another position would open its window and fail the test.
        QString rights(100, u'1');
        rights[e.right - 1] = u'0';
        f->LoginQuanxian = rights;
        // The button stays enabled without the right; the refusal comes as a message on the click,
        // announced here beforehand.
        prompt.expectMessage(QStringLiteral("您没有权限!"));
        b->click();
        TForm* w = Forms::byName(QString::fromLatin1(e.window));
        EXPECT_FALSE(w->isVisible());
        // With empty rights the same button opens its window, so a missing position counts as
        // allowed.
        f->LoginQuanxian.clear();
        b->click();
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
}
