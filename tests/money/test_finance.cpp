// The financial overview and the business analysis: their figures over a fixture with each
// kind of row (and an empty database), two warehouses and the range buttons, the printed
// page of text; and that the main window reaches every window of the money ledger and the
// vouchers.
#include "core/TForm1.h"
#include "money/FinanceFigures.h"
#include "money/TAdd_shouzhi.h"
#include "money/TCaiWuInFo.h"
#include "money/TJYForm.h"
#include "money/TMoneyAll_Form.h"
#include "money/TShouZhiHuizong.h"
#include "money/TShouZhiManger.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "platform/grid/TableRowSource.h"
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using namespace FinanceFigures;

namespace {

// The tests share an opened main window, a clock fixed at Monday 15 January 2024 and exactly two
// warehouses. Each test adds its own rows on top, so a test that skips documents() starts with no
// money accounts and no sales rows from this class.
class Finance : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The clock is set after login, so windows opened by the tests take 15 January as today;
        // the default ranges and the range buttons are checked against that day.
        f = &openAsLoggedIn(QStringLiteral("王五"));
        Clock::set(QDateTime(QDate(2024, 1, 15), QTime(10, 0)));
        // Account rows already present would add to 资金总额, which has to start at 0 and later be
        // exactly 900.
        execute(QStringLiteral("DELETE FROM 现金银行表"));
        // The warehouse list is replaced rather than extended, so the analysis window offers three
        // choices: all, A and B.
        execute(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别 = '仓库'"));
        execute(QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('仓库', 'A'), ('仓库', 'B')"));
    }
    // Documents of two warehouses in January, one of December, and some that never count.
    void documents() {
        // S3 is not posted (已过账 0) and is left out of every sales figure. S4 and S5 sit on either
        // side of the new year to test the range limits. January for all warehouses is S1, S2 and
        // S5: 3 documents, 5 pieces, 3+1+1, and 300+100+10 = 410.
        execute(QStringLiteral(
            "INSERT INTO 销售记录表 (单号, 日期, 仓库, 已过账, 已清款, 件数, 实收总额, 欠款余额, 进价总额) VALUES "
            "('S1', '2024-01-10', 'A', -1, 0, 3, 300, 50, 180), ('S2', '2024-01-20', 'B', -1, -1, 1, 100, 0, 60), "
            "('S3', '2024-01-15', 'A', 0, 0, 9, 900, 900, 500), ('S4', '2023-12-31', 'A', -1, -1, 2, 200, 0, 100), "
            "('S5', '2024-01-01', 'B', -1, -1, 1, 10, 0, 5)"));
        // R1 and R2 both count as returns, but only R1 is refunded (退款 -1), so the amount is 100,
        // not 150. R3 has no warehouse and is not counted even for all warehouses: the expected
        // count is 2.
        execute(QStringLiteral("INSERT INTO 退货明细记录 (单号, 日期, 收货仓库, 件数, 金额, 退款) VALUES "
                               "('R1', '2024-01-12', 'A', 1, 100, -1), ('R2', '2024-01-13', 'B', 1, 50, 0), "
                               "('R3', '2024-01-14', NULL, 0, 0, 0)"));
        // P2 has 有效 0, so it adds neither to purchases nor to payables; warehouse B shows zeros
        // for both.
        execute(
            QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 仓库, 有效, 已清款, 件数, 本次总额, 欠款余额) VALUES "
                           "('P1', '2024-01-05', 'A', -1, 0, 10, 500, 200), "
                           "('P2', '2024-01-06', 'B', 0, 0, 5, 250, 250)"));
        execute(QStringLiteral("INSERT INTO 采购退货表 (单号, 日期, 退货仓库, 件数, 金额, 退款) VALUES "
                               "('PR1', '2024-01-07', 'A', 2, 100, -1)"));
        execute(
            QStringLiteral("INSERT INTO 盘点记录表 (单号, 盘点日期, 盘点仓库, 损失总量, 损失总额, 盘盈总量, 盘盈总额) "
                           "VALUES ('PD1', '2024-01-08', 'B', 1, 10, 2, 30)"));
        execute(QStringLiteral("INSERT INTO 调拨表 (单号, 日期, 目标仓库, 件数) VALUES ('T1', '2024-01-09', 'B', 4)"));
        // The header row names only the target warehouse; the source is in this detail row. The 4
        // pieces are therefore outgoing for A ("1,4,0") and incoming for B ("1,0,4").
        execute(QStringLiteral("INSERT INTO 调拨明细表 (单号, 日期, 来源仓库, 目标仓库, 调拨数) VALUES "
                               "('T1', '2024-01-09', 'A', 'B', 4)"));
        // V2 falls on the last day of January and shows that the end date is included: its 40
        // counts up to the 31st but not up to the 20th. V3 has 有效 0 and its 999 must never appear.
        execute(QStringLiteral("INSERT INTO 临时收支表 (单号, 日期, 操作账户, 有效, 收入总额, 支出总额) VALUES "
                               "('V1', '2024-01-11', '现金', -1, 100, 0), ('V2', '2024-01-31', '现金', -1, 0, 40), "
                               "('V3', '2024-01-12', '现金', 0, 999, 0)"));
        // The analysis nets negative lots: 5-1 = 4 pieces, 50-10 = 40 at cost, 75-15 = 60 at sale
        // price. The lot with an empty warehouse name is excluded, otherwise the quantity would be
        // 104.
        execute(
            QStringLiteral("INSERT INTO 库存表 (仓库, 数量, 进价, 单价) VALUES ('A', 5, 10, 15), ('B', -1, 10, 15), "
                           "('', 100, 1, 1)"));
    }
    // Joins the figures into one string, so a failure shows the whole row at once and the expected
    // values can be written as grouped literals; each group except the last must end with a comma.
    static QString joined(const Figures& v) {
        QStringList out;
        for (const Currency& c : v)
            out << text(c);
        return out.join(u',');
    }
    TForm1* f = nullptr;
};

} // namespace

// Receivables − payables + fixed assets + stock at cost (positive lots only) + money; an
// empty database gives zeros.
TEST_F(Finance, OverviewSumsEachKindOfRow) {
    auto* w = Forms::get<TCaiWuInFo>();
    // The third column is read through the grid, not the table, so the text the user sees is
    // compared. Each call reads the rows afresh.
    auto shown = [w] {
        QStringList out;
        for (int r = 0; r < w->MemTableEh1->rowCount(); ++r)
            out << w->MemTableEh1->value(r, 0).toString() + "|" + w->MemTableEh1->value(r, 1).toString() + "|" +
                       w->DBGridEh1->cellText(r, 2);
        return out;
    };
    w->open();
    EXPECT_EQ(shown(), QStringList({"1|销售单客户欠款总额|0", "2|未付供应商总额|0", "3|固定资产现价|0",
                                    "4|库存商品总价(进价*数量)|0", "5|资金总额|0"}));
    // Opening the window leaves a log entry; the highest 编号 is the newest one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表 ORDER BY 编号 DESC LIMIT 1")),
              QStringLiteral("查看财务概况"));

    // S2 is marked settled (已清款 -1), so its 50 is ignored and only S1's 100 is owed.
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 欠款余额, 已清款) VALUES ('S1', 100, 0), ('S2', 50, -1)"));
    // Here P1 counts although its 有效 is 0; only the settled P2 drops out. The payable is shown as
    // -40 so that the footer can simply add the column.
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 欠款余额, 已清款, 有效) VALUES ('P1', 40, 0, 0), "
                           "('P2', 10, -1, -1)"));
    execute(QStringLiteral("INSERT INTO 固定资产表 (资产编号, 资产现价) VALUES ('G1', 200), ('G2', 300)"));
    // Only the lot of 2 at 10 counts, giving 20. Including the lot of -3 at 5 would give 5.
    execute(QStringLiteral("INSERT INTO 库存表 (仓库, 数量, 进价) VALUES ('A', 2, 10), ('A', 0, 7), ('B', -3, 5)"));
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('现金', 1000), ('银行', -100)"));
    // The rows were added while the window was open, so it has to recalculate before they show.
    w->FlatButton1Click();
    EXPECT_EQ(shown(), QStringList({"1|销售单客户欠款总额|100", "2|未付供应商总额|-40", "3|固定资产现价|500",
                                    "4|库存商品总价(进价*数量)|20", "5|资金总额|900"}));
    // 100 - 40 + 500 + 20 + 900 = 1480.
    EXPECT_EQ(w->DBGridEh1->footerValue(2), QStringLiteral("1480"));
    EXPECT_EQ(w->DBGridEh1->footerValue(0), QStringLiteral("合计："));
}

// Every figure over January for all warehouses and for one; 销售成本 and the other income and
// expense cover all warehouses whatever the choice.
TEST_F(Finance, AnalysisOverTwoWarehouses) {
    documents();
    db::Query q(&connection());
    // In the last group, cost for all of January is 180+60+5 = 245, profit is 410-245 = 165, and
    // the total is 165+100-40 = 225. For A the same 245 is taken from its own 300, giving 55. B's
    // range starts on the 2nd, so S5 drops out: cost 240, profit 100-240 = -140, total -40.
    const struct {
        const char* warehouse;
        QDate from, to;
        const char* figures; // in the order of FinanceFigures::Figure
    } cases[] = {
        {"所有仓库", QDate(2024, 1, 1), QDate(2024, 1, 31),
         "3,5,410,2,2,100,1,3,410,"  // sales
         "1,50,1,200,"               // receivables, payables
         "1,1,10,2,30,"              // stocktaking
         "1,10,500,1,2,100,0,8,500," // purchases
         "1,4,4,"                    // transfers
         "2,100,40,"                 // other income and expense
         "4,40,60,"                  // stock
         "245,165,225"},             // cost and profit
        {"A", QDate(2024, 1, 1), QDate(2024, 1, 31),
         "1,3,300,1,1,100,0,2,300,"
         "1,50,1,200,"
         "0,0,0,0,0,"
         "1,10,500,1,2,100,0,8,500,"
         "1,4,0,"
         "2,100,40,"
         "5,50,75,"
         "245,55,115"},
        {"B", QDate(2024, 1, 2), QDate(2024, 1, 20),
         "1,1,100,1,1,0,0,0,100,"
         "0,0,0,0,"
         "1,1,10,2,30,"
         "0,0,0,0,0,0,0,0,0,"
         "1,0,4,"
         "1,100,0,"
         "-1,-10,-15,"
         "240,-140,-40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warehouse);
        std::vector<Figure> order;
        // The callback records the order in which figures are reported, separately from the values
        // returned.
        const Figures v = analyse(q, c.from, c.to, QString::fromUtf8(c.warehouse),
                                  [&](Figure fig, Currency) { order.push_back(fig); });
        EXPECT_EQ(joined(v), QString::fromUtf8(c.figures));
        ASSERT_EQ(order.size(), size_t(FigureCount)) << "each figure shown once, in order";
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], Figure(i));
    }
}

// "上 月" pressed in January covers December and the first of January; the other buttons
// set their ranges; the preview prints the labels' figures as a page of text.
TEST_F(Finance, AnalysisWindowRangesAndItsPrintedPage) {
    documents();
    auto* w = Forms::get<TJYForm>();
    w->open();
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 1, 1));
    EXPECT_EQ(w->RzDateTimeEdit2->date(), QDate(2024, 1, 15));
    ASSERT_EQ(w->RzComboBox1->count(), 3);
    EXPECT_EQ(w->RzComboBox1->currentText(), QStringLiteral("所有仓库"));
    EXPECT_EQ(w->figures[SaleCount]->text(), QStringLiteral("0")) << "nothing runs on show";

    // Both end days count: S4 (200, cost 100) and S5 on 1 January (10, cost 5) give 2 sales, 210
    // and a profit of 105.
    w->FlatButton4Click();
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2023, 12, 1));
    EXPECT_EQ(w->RzDateTimeEdit2->date(), QDate(2024, 1, 1));
    EXPECT_TRUE(w->FlatButton4->isEnabled());
    EXPECT_EQ(w->Label1->text(), QStringLiteral("开始时间：2023-12-01 -- 2024-01-01"));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("所选时间：2024-01-15 10:00:00  星期一"));
    EXPECT_EQ(w->figures[SaleCount]->text(), QStringLiteral("2"));
    EXPECT_EQ(w->figures[SaleAmount]->text(), QStringLiteral("210"));
    EXPECT_EQ(w->figures[SalesProfit]->text(), QStringLiteral("105"));

    // The range is now 15 January, where the only sale is the unposted S3, hence 0.
    w->FlatButton2Click();
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 1, 15));
    EXPECT_EQ(w->figures[SaleCount]->text(), QStringLiteral("0"));
    w->RzComboBox1->setCurrentText(QStringLiteral("A"));
    // The range ends today, the 15th, so for warehouse A only S1 is left.
    w->FlatButton3Click();
    EXPECT_EQ(w->RzDateTimeEdit1->date(), QDate(2024, 1, 1));
    EXPECT_EQ(w->figures[SaleAmount]->text(), QStringLiteral("300"));

    const QStringList lines = printLines(w->figureTexts());
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[0], QStringLiteral("=====进货情况====="));
    EXPECT_EQ(lines[1], QStringLiteral("进货单量：1 进货数量：10 进货金额：500"));
    EXPECT_EQ(lines[5], QStringLiteral("销售单数：1 销售数量：3 销售金额：300"));
    EXPECT_EQ(lines[6], QStringLiteral("退货单量：1 退货数量：1 退货金额：100"));
    EXPECT_EQ(lines[16], QStringLiteral("供应商应付单数：1 客户未收单数：1"));
    // Cost up to the 15th is S1 and S5 over both warehouses, 180+5 = 185; S2 is dated the 20th.
    // Profit is 300-185 = 115, and V1's income of 100 makes 215, as V2 comes later.
    EXPECT_EQ(lines[21], QStringLiteral("销售成本：185 销售总利润：115 销售收支总利润：215"));
    EXPECT_EQ(lines[22], QStringLiteral("=================="));
    // The answer must be queued before the click, which opens the preview.
    prompt.answerExec(0, QStringLiteral("预览"));
    w->FlatButton5Click();
    EXPECT_EQ(w->PrintDBGridEh1->pageHeader(), QStringLiteral("营业分析 开始时间：2024-01-01 -- 2024-01-15"));
    EXPECT_EQ(w->PrintDBGridEh1->pageHeaderFont().family(), QStringLiteral("黑体"));
    EXPECT_EQ(w->PrintDBGridEh1->pageHeaderFont().pointSize(), 18);
    EXPECT_EQ(w->PrintDBGridEh1->textLines(), lines);
}

// The main window's entries light up with the windows and open them; the overview waits for
// the opening balances.
TEST_F(Finance, MainWindowReachesTheLedgerVoucherAndAnalysisWindows) {
    // A name is looked up as a menu item first, then as a button. The enabled checks matter
    // because Qt ignores a trigger or click on a disabled entry. A failed ASSERT leaves only this
    // lambda, so the calling test carries on.
    auto fire = [this](const char* name) {
        const QString n = QString::fromLatin1(name);
        if (QAction* a = f->menuItem(n)) {
            ASSERT_TRUE(a->isEnabled()) << name;
            a->trigger();
        } else {
            QAbstractButton* b = f->button(n);
            ASSERT_TRUE(b) << name;
            ASSERT_TRUE(b->isEnabled()) << name;
            b->click();
        }
    };
    const struct {
        const char* entry;
        const char* window;
    } cases[] = {
        {"FlatButton7", "TMoneyAll_Form"},   {"MenuItem13", "TAdd_shouzhi"}, {"MenuItem14", "TShouZhiManger"},
        {"ToolButton34", "TShouZhiHuizong"}, {"ToolButton31", "TJYForm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        fire(c.entry);
        TForm* w = Forms::byName(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
    EXPECT_FALSE(Forms::get<TShouZhiManger>()->isVisible()) << "新的收支单 opens only the entry";

    // The entry stays enabled while the opening balances are unfinished; the refusal comes as a
    // message on the click. The flag is read at each click, so setting it back lets the same
    // button open the window.
    f->JianzhangDone = false;
    prompt.expectMessage(QStringLiteral("期初建账尚未完成，无法查看财务概况!"));
    fire("FlatButton20");
    EXPECT_FALSE(Forms::get<TCaiWuInFo>()->isVisible());
    f->JianzhangDone = true;
    fire("FlatButton20");
    EXPECT_TRUE(Forms::get<TCaiWuInFo>()->isVisible());
}
