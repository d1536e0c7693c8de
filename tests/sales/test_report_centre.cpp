// The report centre: every report against one small golden fixture (returns summed without
// being multiplied by joined rows, the snapshot figures per stock batch, the months of the
// comparison), the comparison's first month, a branch's empty grid, and the window's panels.
#include "support/ProgramFixture.h"
#include "support/SchemaUpgradeRun.h"

#include "core/TForm1.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "sales/ReportCentre.h"
#include "sales/TBaoBiaoCenter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Holds one small set of sales, returns, stock counts, stock, snapshots and purchases, with the
// clock at 31 May 2024, and runs the reports on it. The seed mixes in rows that must not count:
// documents not posted or not valid, and placeholders full of NULLs. A changed row moves the
// totals of several reports, so the expected tables have to be worked out again with it.
class ReportCentreTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        f = &openAsLoggedIn();
        // The reports with a moving range count back from this day; the last of a long month is
        // chosen because month arithmetic is hardest there.
        Clock::set(QDateTime(QDate(2024, 5, 31), QTime(10, 0)));
        // C03 dates from before the compared months and so is no new customer there, yet it has a
        // return in March.
        execute(
            QStringLiteral("INSERT INTO 客户表 (客户编号, 客户名称, 时间) VALUES ('C01', '甲', '2024-04-10 09:00:00'), "
                           "('C02', '乙', '2024-05-02 09:00:00'), ('C03', '丙', '2023-12-01 09:00:00')"));
        // Sales: 单号, 日期, 客户, 业务员, 部门, 件数, 实收总额, 已过账, 仓库.
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 客户编号, 客户名称, 业务员, 部门, 件数, 实收总额, "
                               "已过账, 仓库) VALUES "
                               "('S1', '2024-04-05', 'C01', '甲', '张三', 'A', 3, 100, -1, '本仓库'), "
                               "('S2', '2024-05-20', 'C01', '甲', '张三', 'A', 1, 50.1, -1, '本仓库'), "
                               "('S3', '2024-05-10', 'C02', '乙', '李四', 'B', 2, 30.2, -1, '本仓库'), "
                               "('S4', '2024-02-10', 'C02', '乙', '李四', 'B', 5, 70, -1, '本仓库'), "
                               "('S5', '2024-05-21', 'C01', '甲', '张三', 'A', 9, 90, 0, '本仓库'), "
                               "('S6', '2024-03-15', NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL)"));
        // P1 sells 2 + 1 + 5 = 8 for 60 + 50.1 + 70 = 180.1. The 9 units of S5 are not posted (0
        // where the others have -1) and would make it 17.
        execute(QStringLiteral(
            "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 单位, 数量, 单价, 供应商编号, 时间, 已过账) VALUES "
            "('S1', 'P1', '苹果', '个', 2, 30, 'G01', '2024-04-05 10:00:00', -1), "
            "('S1', 'P2', '梨', '个', 1, 40, 'G02', '2024-04-05 10:00:00', -1), "
            "('S2', 'P1', '苹果', '个', 1, 50.1, 'G01', '2024-05-20 10:00:00', -1), "
            "('S3', 'P2', '梨', '个', 2, 15.1, 'G02', '2024-05-10 10:00:00', -1), "
            "('S4', 'P1', '苹果', '个', 5, 14, 'G01', '2024-02-10 10:00:00', -1), "
            "('S5', 'P1', '苹果', '个', 9, 10, 'G01', '2024-05-21 10:00:00', 0)"));
        // R1's head says 1 unit for 15.1, while its lines below hold 3 units for 35.1. The
        // difference shows which table a report reads: the one by salesman takes the head, the one
        // by article the lines.
        execute(
            QStringLiteral("INSERT INTO 退货明细记录 (单号, 日期, 客户编号, 业务员, 部门, 件数, 金额, 收货仓库) VALUES "
                           "('R1', '2024-05-12', 'C02', '李四', 'B', 1, 15.1, '本仓库'), "
                           "('R2', '2024-03-03', 'C03', '王五', 'C', 1, 9, '本仓库'), "
                           "('R3', '2024-03-20', NULL, NULL, NULL, NULL, NULL, NULL)"));
        execute(QStringLiteral(
            "INSERT INTO 退货明细记录表 (单号, 商品编号, 数量, 单价, 供应商编号, 时间) VALUES "
            "('R1', 'P2', 1, 15.1, 'G02', '2024-05-12 10:00:00'), ('R1', 'P1', 2, 10, 'G01', '2024-05-12 10:00:00'), "
            "('R2', 'P1', 1, 9, 'G01', '2024-03-03 10:00:00')"));
        // April adds up to 2 + 1 and 10 + 5.5. K3 keeps May in the report with zeros, while K4, a
        // placeholder without a warehouse, must not bring in June.
        execute(QStringLiteral("INSERT INTO 盘点记录表 (单号, 盘点日期, 盘点仓库, 损失总量, 损失总额) VALUES "
                               "('K1', '2024-04-02', '本仓库', 2, 10), ('K2', '2024-04-20', '本仓库', 1, 5.5), "
                               "('K3', '2024-05-01', '本仓库', 0, 0), ('K4', '2024-06-01', NULL, NULL, NULL)"));
        // Outgoing stock is booked with a minus, and the report has to turn -2 and -1 into 3.
        execute(QStringLiteral("INSERT INTO 库存明细账 (分类, 商品编号, 操作数量) VALUES ('入库', 'P1', 10), "
                               "('入库', 'P1', 5), ('入库', 'P2', 3), ('出库', 'P1', -2), ('出库', 'P1', -1), "
                               "('退货', 'P2', 1)"));
        // P1 lies in two warehouses as batches of 4 and 6. Reports by article show 10 for it, the
        // monthly stock report shows a row for each batch.
        execute(
            QStringLiteral("INSERT INTO 库存表 (商品编号, 仓库, 数量) VALUES ('P1', '本仓库', 4), ('P2', '本仓库', 7), "
                           "('P1', '二仓', 6), ('P3', '本仓库', 1)"));
        // P1 has two snapshots, and the one of 15 May with 9 replaces that of 30 April.
        execute(QStringLiteral("INSERT INTO 结存明细表 (日期, 商品编号, 数量) VALUES ('2024-04-30', 'P1', 8), "
                               "('2024-05-15', 'P1', 9), ('2024-04-30', 'P2', 3)"));
        // Of P1's purchases just the 4 of 16 May count: the 100 are not valid, and the 3 were
        // bought on the snapshot's own day, which the snapshot already covers.
        execute(QStringLiteral("INSERT INTO 采购明细记录表 (商品编号, 数量, 有效, 时间) VALUES "
                               "('P1', 4, -1, '2024-05-16 10:00:00'), ('P1', 100, 0, '2024-05-20 10:00:00'), "
                               "('P1', 3, -1, '2024-05-15 12:00:00'), ('P2', 2, -1, '2024-05-01 08:00:00')"));
        // April gives 200 + 50.5 = 250.5 and 12 units; J3 is not valid, so May has no row.
        execute(
            QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 有效, 本次总额, 件数, 仓库) VALUES "
                           "('J1', '2024-04-03', -1, 200, 10, '本仓库'), ('J2', '2024-04-20', -1, 50.5, 2, '本仓库'), "
                           "('J3', '2024-05-02', 0, 80, 8, '本仓库')"));
    }
    // Runs a report for the clock's day and turns each record into its cells joined by "|". A
    // report that does not open is noted as a failure, but the helper goes on, since an ASSERT
    // cannot leave a function that returns a value.
    QStringList report(const char* name, QStringList* columns = nullptr) {
        db::Query q(&connection());
        EXPECT_TRUE(ReportCentre::open(q, QString::fromUtf8(name), Clock::today()));
        if (columns)
            *columns = q.fieldNames();
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.fieldNames().size(); ++c) {
                const QVariant v = q.value(r, c);
                // NULL becomes an empty cell, which keeps it apart from a zero. Floating sums are
                // written with six significant digits, so that 50.1 + 30.2 reads 80.3 without a
                // rounding tail.
                cells << (v.isNull()                        ? QString()
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                            : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    TForm1* f = nullptr;
};

} // namespace

TEST_F(ReportCentreTest, EveryReportAgainstTheGoldenFixture) {
    struct Case {
        const char* name;
        QStringList columns;
        QStringList rows;
    };
    // The order is that of the tree, branch after branch, because the loop below compares the
    // names by position.
    const Case cases[] = {
        // P1's three return units are not multiplied by its four posted sale lines.
        {"销售汇总报表",
         {"商品编号", "品名", "单位", "销售量", "销售金额", "退货量", "退货金额"},
         {"P1|苹果|个|8|180.1|3|29", "P2|梨|个|3|70.2|1|15.1"}},
        {"销售按业务员汇总",
         {"业务员", "销售量", "销售金额", "退货量", "退货金额"},
         {"张三|4|150.1||", "李四|7|100.2|1|15.1"}},
        {"销售按部门汇总", {"部门", "销售量", "销售金额", "退货量", "退货金额"}, {"A|4|150.1||", "B|7|100.2|1|15.1"}},
        {"销售按供应商汇总", {"供应商编号", "销售量", "退货量"}, {"G01|8|3", "G02|3|1"}},
        // A customer without sales still shows its returns.
        {"销售按客户汇总",
         {"客户名称", "客户编号", "销售量", "销售金额", "退货量", "退货金额"},
         {"甲|C01|4|150.1||", "乙|C02|7|100.2|1|15.1", "丙|C03|||1|9"}},
        {"盘点汇总报表", {"月份", "损失总量", "损失总额"}, {"2024-04|3|15.5", "2024-05|0|0"}},
        {"商品入库量汇总", {"商品编号", "入库总量", "现存量"}, {"P1|15|10", "P2|3|7"}},
        {"商品出库量汇总", {"商品编号", "出库总量", "现存量"}, {"P1|3|10"}},
        {"商品退货量汇总", {"商品编号", "退货总量", "现存量"}, {"P2|1|7"}},
        // From March on (31 May minus three months plus a day); the placeholders give no month.
        {"月度业务对比报表",
         {"月份", "新客户数", "销售量", "销售金额", "退货量", "退货金额"},
         {"2024-03|0|0|0|1|9", "2024-04|1|3|100|0|0", "2024-05|1|3|80.3|1|15.1"}},
        // Each batch of P1 with its own stock and the figures since P1's newest snapshot;
        // P3 was never in a snapshot.
        {"月度进销存汇总报表",
         {"商品编号", "结存时间", "结存数量", "进货量", "退货量", "销售量", "现存量"},
         {"P1|2024-05-15|9|4|0|1|4", "P2|2024-04-30|3|2|1|2|7", "P1|2024-05-15|9|4|0|1|6", "P3||||||1"}},
        {"月度客户业务报表",
         {"月份", "客户编号", "客户名称", "销售量", "销售金额"},
         {"2024-02|C02|乙|5|70", "2024-04|C01|甲|3|100", "2024-05|C01|甲|1|50.1", "2024-05|C02|乙|2|30.2"}},
        {"月度部门业务报表",
         {"月份", "部门", "销售量", "销售金额"},
         {"2024-02|B|5|70", "2024-04|A|3|100", "2024-05|A|1|50.1", "2024-05|B|2|30.2"}},
        {"月度业务员报表",
         {"月份", "业务员", "销售量", "销售金额"},
         {"2024-02|李四|5|70", "2024-04|张三|3|100", "2024-05|张三|1|50.1", "2024-05|李四|2|30.2"}},
        {"月度进货汇总", {"月份", "进货总额", "总件数"}, {"2024-04|250.5|12"}},
    };
    QStringList names;
    for (const ReportCentre::Branch& b : ReportCentre::branches())
        names << b.reports;
    // Both sizes are fixed before the loop, which indexes the two lists together. A new report
    // therefore fails here until it has a case.
    ASSERT_EQ(names.size(), 15);
    ASSERT_EQ(std::size(cases), size_t(15));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names[int(i)], QString::fromUtf8(c.name));
        QStringList columns;
        // This call also fills columns, so it has to come before the comparison of the headings.
        EXPECT_EQ(report(c.name, &columns), c.rows);
        EXPECT_EQ(columns, c.columns);
    }
    // In mid-May the comparison starts with February.
    Clock::set(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
    // The row is S4 alone: 5 units for 70 and no new customer in February.
    EXPECT_EQ(report("月度业务对比报表").front(), QStringLiteral("2024-02|0|5|70|0|0"));
}

// Lines stamped at the range's last instant (midnight after today) in the long form of an older
// database are left out while that form stands, and counted once the upgrade wrote the bare
// date; a line a second later stays out.
TEST_F(ReportCentreTest, LinesAtTheLastInstantInTheLongFormCountAfterTheUpgrade) {
    // With the clock at 31 May, the range ends at 1 June, 00:00. As text, '2024-06-01 00:00:00'
    // sorts after the bare '2024-06-01'. The amounts 50 and 20 a second later are large enough to
    // stand out if they were counted.
    execute(QStringLiteral("INSERT INTO 采购明细记录表 (商品编号, 数量, 有效, 时间) VALUES ('P2', 5, -1, "
                           "'2024-06-01 00:00:00'), ('P2', 50, -1, '2024-06-01 00:00:01')"));
    execute(QStringLiteral("INSERT INTO 销售记录明细表 (单号, 商品编号, 数量, 单价, 时间, 已过账) VALUES "
                           "('S7', 'P2', 1, 10, '2024-06-01T00:00:00', -1), ('S8', 'P2', 20, 10, "
                           "'2024-06-01T00:00:01', -1)"));
    // P2's row with two gaps, for the purchases and the sales since its snapshot. It is the second
    // row of the report, hence value(1).
    const QString p2 = QStringLiteral("P2|2024-04-30|3|%1|1|%2|7");
    EXPECT_EQ(report("月度进销存汇总报表").value(1), p2.arg(2).arg(2));

    SchemaUpgradeRun::prepare(folder());
    SchemaUpgradeRun::run(*f, prompt);
    // The lines at midnight now count: purchases 2 + 5 = 7 and sales 2 + 1 = 3.
    EXPECT_EQ(report("月度进销存汇总报表").value(1), p2.arg(7).arg(3));
    // The upgrade also replaces the T between date and time by a blank, and it keeps a time that
    // is not midnight.
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 销售记录明细表 WHERE 单号 IN ('S7', 'S8') ORDER BY 单号")),
              QStringList({"2024-06-01", "2024-06-01 00:00:01"}));
}

// QDate::addMonths falls back to the month's last day. 31 May 2024 less three months is 29
// February, and the day added makes it 1 March, so the comparison starts with March. 30 November
// gives 30 August and then the 31st, so August stays the first month. Adding the day before taking
// the months off would give other results: 31 May would become 1 June and then 1 March, but 30
// November would become 1 December and then 1 September.
TEST(ReportCentreStart, TheComparisonStartsAtTheMonthOfTodayMinusThreeMonthsPlusADay) {
    const struct {
        QDate today, start;
    } cases[] = {
        {{2024, 5, 31}, {2024, 3, 1}},   {{2023, 5, 31}, {2023, 3, 1}},  {{2024, 5, 15}, {2024, 2, 1}},
        {{2024, 2, 29}, {2023, 11, 1}},  {{2024, 2, 1}, {2023, 11, 1}},  {{2024, 11, 30}, {2024, 8, 1}},
        {{2024, 12, 31}, {2024, 10, 1}}, {{2024, 1, 31}, {2023, 11, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportCentre::comparisonStart(c.today), c.start) << c.today.toString(Qt::ISODate).toStdString();
}

TEST_F(ReportCentreTest, TheWindowShowsEachReportOnceAndABranchAsAnEmptyGrid) {
    // Fetches the form before it is shown; the button of the main window then has to show this
    // same one.
    auto* w = Forms::get<TBaoBiaoCenter>();
    f->ToolButton7Click();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报表中心"));
    EXPECT_EQ(w->RzPanel1->currentWidget(), w->RzPanel2);
    EXPECT_EQ(w->RzPanel2->text(), QStringLiteral("请从左侧选择一项报表名称。"));
    // Opening the window is logged once, before a report is chosen.
    EXPECT_EQ(count(QStringLiteral("日志表"), QStringLiteral("操作 = '查看报表中心'")), 1);
    ASSERT_EQ(w->RzTreeView1->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->RzTreeView1->topLevelItem(i)->isExpanded());

    QTreeWidgetItem* stock = w->RzTreeView1->topLevelItem(1)->child(1); // 商品入库量汇总
    // Selecting the item and calling the click handler are two steps, as the handler works from
    // the tree's current item.
    w->RzTreeView1->setCurrentItem(stock);
    w->RzTreeView1Click();
    EXPECT_EQ(w->RzPanel1->currentWidget(), w->RzPanel3);
    EXPECT_EQ(w->RzPanel4->text(), QStringLiteral("商品入库量汇总"));
    EXPECT_TRUE(w->RzTreeView1->isEnabled());
    ASSERT_EQ(w->DBGridEh1->columnCount(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w->DBGridEh1->columnWidth(c), 55);
    EXPECT_TRUE(w->DBGridEh1->titleSort());
    // Worked out once: stock that arrives later shows at the next click.
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 数量) VALUES ('P1', 100)"));
    // The grid still has 4 + 6 = 10 although the table already holds 110; the second click on the
    // same item runs the report again.
    EXPECT_EQ(w->DBGridEh1->cellText(0, 2), QStringLiteral("10"));
    w->RzTreeView1Click();
    EXPECT_EQ(w->DBGridEh1->cellText(0, 2), QStringLiteral("110"));

    // A branch has no report of its own. Its name goes into the heading, and the columns and rows
    // of the report shown before have to vanish.
    w->RzTreeView1->setCurrentItem(w->RzTreeView1->topLevelItem(0));
    w->RzTreeView1Click();
    EXPECT_EQ(w->RzPanel4->text(), QStringLiteral("销售业务报表"));
    EXPECT_EQ(w->DBGridEh1->columnCount(), 0);
    EXPECT_EQ(w->DBGridEh1->rowCount(), 0);

    w->FlatButton1Click();
    EXPECT_EQ(w->RzPanel1->currentWidget(), w->RzPanel2);
    // Preview and export are tried after going back to the hint page, with the branch as the last
    // choice. The save dialog's text must still name that branch.
    prompt.answerExec(0, QStringLiteral("预览"));
    w->FlatButton2Click();
    prompt.answerSaveFileAs(QString(), 1);
    w->FlatButton3Click();
    EXPECT_TRUE(prompt.shown().back().text.contains(QStringLiteral("销售业务报表")));
    w->FlatButton4Click();
    EXPECT_FALSE(w->isVisible());
}
