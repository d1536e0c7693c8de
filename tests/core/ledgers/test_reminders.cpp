// The reminder window's lists and counts, the low-stock button, the sales statistics and
// the getting-started window's start-up tick, on a fixture database.
#include "core/LocalSettings.h"
#include "core/TBeginForm.h"
#include "core/TForm1.h"
#include "core/TTiXingorm.h"
#include "core/ledgers/StockReminders.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {
// The moment the fixture sets the clock to. The expected values in this file are worked out from
// it: "this month" is May 2024, "yesterday" is 14 May, and birthdays count their days from the
// 15th.
const QDateTime May15(QDate(2024, 5, 15), QTime(10, 0));

// Appends " red" to a highlighted entry, so one list comparison checks the wording, the count and
// the colour of the entries together.
QStringList entryTexts(const TTiXingorm& w) {
    QStringList l;
    for (int i = 0; i < w.ListView1->count(); ++i)
        l << w.ListView1->item(i)->text() + (w.isHighlighted(i) ? QStringLiteral(" red") : QString());
    return l;
}

// The grid's rows as "cell|cell|...".
QStringList gridRows(const DBGridEh& g) {
    // Joins the text the grid displays, not the stored values, so an empty cell shows up as
    // nothing between two bars, or after the last one.
    QStringList rows;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.columnCount(); ++c)
            cells << g.cellText(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// Gives the field names in column order, so a comparison fails on a swapped column as well as on a
// missing one.
QStringList gridFields(const DBGridEh& g) {
    QStringList f;
    for (int c = 0; c < g.columnCount(); ++c)
        f << g.column(c).fieldName;
    return f;
}
} // namespace

// Fixture for the reminder tests: a logged-in main window over a fixture database at a fixed time,
// with helpers that insert lots and sales. Each test adds the rows it needs.
class Reminders : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Set before the main window is opened, so code that asks Clock for the date during log-in
        // already sees 15 May.
        Clock::set(May15);
        openAsLoggedIn();
    }
    // Adds one lot. Warehouse and specification are fixed and the name follows from the code, so
    // two lots of one code differ at most in quantity, price and limits. The arguments take
    // quantity before price, while the statement binds price first. A default QVariant stands for
    // no limit.
    void addLot(const QString& code, double qty, double price, const QVariant& minimum, const QVariant& maximum = {}) {
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 品名, 规格, 单价, 数量, 库存下限, 库存上限) "
                               "VALUES ('主仓库', :p1, :p2, '标准', :p3, :p4, :p5, :p6)"),
                {code, QStringLiteral("品") + code, price, qty, minimum, maximum});
    }
    // A: 7 of minimum 10; B at two prices, 2 of 10 each (two sets); C: 0.1 + 0.2 meets 0.3;
    // D: 50 above maximum 20; E: no limits.
    void addStock() {
        // Two lots alike in all but quantity, so they form one set: 3 + 4 = 7, below 10. Taken
        // singly they would count as two.
        addLot(QStringLiteral("A"), 3, 5, 10);
        addLot(QStringLiteral("A"), 4, 5, 10);
        addLot(QStringLiteral("B"), 2, 5, 10);
        addLot(QStringLiteral("B"), 2, 6, 10);
        // The sum just reaches the minimum and must not count as low. In binary floating point 0.1
        // + 0.2 does not equal 0.3 exactly, which makes this the delicate case.
        addLot(QStringLiteral("C"), 0.1, 1, 0.3);
        addLot(QStringLiteral("C"), 0.2, 1, 0.3);
        // Has both limits: 50 is well over the minimum of 1 and above the maximum of 20, so D
        // counts as overstock and not as low.
        addLot(QStringLiteral("D"), 50, 9, 1, 20);
        addLot(QStringLiteral("E"), 1, 9, {}, {});
    }
    // Adds one sale. Customer name and code are built from the number, so sale "1" belongs to 客户1
    // with code K1. Total and balance are 10 and 5 in every sale, paid or not, so the paid flag is
    // what sets a settled sale apart.
    void addSale(const QString& number, const QString& date, bool posted, bool paid, const QVariant& warehouse) {
        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 仓库, 客户名称, 客户编号, 实收总额, 欠款余额, "
                               "已过账, 已清款) VALUES (:p1, :p2, :p3, '客户' || :p1, 'K' || :p1, 10, 5, :p4, :p5)"),
                {number, date, warehouse, posted, paid});
    }
};

TEST_F(Reminders, LowAndOverStockCountSetsOfEqualLots) {
    addStock();
    db::Query& q = *Forms::get<TForm1>()->TEMPADO;
    // The three low sets are A, B at price 5 and B at price 6. The one overstocked set is D.
    EXPECT_EQ(StockReminders::lowStockCount(q), 3);
    EXPECT_EQ(StockReminders::overStockCount(q), 1);

    // Starts with a count of 00 in the default colour, so both the number and the red checked
    // below must come from showLowStock.
    QPushButton button(QStringLiteral("库存不足商品[00]"));
    ASSERT_TRUE(StockReminders::showLowStock(q, &button));
    EXPECT_EQ(button.text(), QStringLiteral("库存不足商品[3]"));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::red));

    // Leaves C, D and E, none of them low. The button must then go back to black as well as to 0,
    // since it was red a moment ago.
    execute(QStringLiteral("DELETE FROM 库存表 WHERE 商品编号 IN ('A', 'B')"));
    ASSERT_TRUE(StockReminders::showLowStock(q, &button));
    EXPECT_EQ(button.text(), QStringLiteral("库存不足商品[0]"));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::black));
}

// The main window's count, kept per product, against the full count after every kind of
// change a lot can undergo.
TEST_F(Reminders, TheKeptLowStockCountIsTheFullCountAfterEveryChange) {
    addStock();
    db::Connection& c = connection();
    db::Query q(&c);
    // One tally lives through the whole test, as it keeps its counts between calls. A new one for
    // each change would have nothing old to bring up to date.
    StockReminders::LowStockTally tally;
    EXPECT_EQ(tally.count(q), 3);
    // One step of the test: a label for the failure message and the statements to run.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other, so their order matters. From 3, the first takes A to 18 and
    // leaves B's two sets (2), F makes it 3, and merging B's prices gives one set of 4 against 10,
    // so 2 again.
    const std::vector<Change> changes = {
        {"A above its minimum", [&] { execute(QStringLiteral("UPDATE 库存表 SET 数量 = 9 WHERE 商品编号 = 'A'")); }},
        {"a new low product", [&] { addLot(QStringLiteral("F"), 1, 3, 5); }},
        {"B's two prices made one",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 单价 = 5 WHERE 商品编号 = 'B'")); }},
        {"a code in another case joins its sets",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = 'f', 品名 = '品F' WHERE 商品编号 = 'F'")); }},
        {"C's lot moved to a new code",
         [&] {
             // Moves the lot of 0.1 and leaves 0.2 under C. Both are now below 0.3, so one update
             // turns a set that was not low into two that are: the old code has to be counted
             // again as well as the new one.
             execute(QStringLiteral("UPDATE 库存表 SET 商品编号 = 'X' WHERE ID = (SELECT MIN(ID) FROM 库存表 "
                                    "WHERE 商品编号 = 'C')"));
         }},
        {"a lot without a code", [&] { addLot(QString(), 1, 1, 2); }},
        {"D's limit raised", [&] { execute(QStringLiteral("UPDATE 库存表 SET 库存下限 = 60 WHERE 商品编号 = 'D'")); }},
        {"every lot of B deleted", [&] { execute(QStringLiteral("DELETE FROM 库存表 WHERE 商品编号 = 'B'")); }},
        {"a change rolled back",
         [&] {
             // Goes out of scope without commit, so both updates are undone at the end of the
             // step.
             db::Transaction t(&c);
             execute(QStringLiteral("UPDATE 库存表 SET 数量 = 0 WHERE 商品编号 = 'E'"));
             execute(QStringLiteral("UPDATE 库存表 SET 库存下限 = 5 WHERE 商品编号 = 'E'"));
             // E has no minimum until the second update, then stands at 0 of 5 and is low. Asking
             // the tally here makes it take in a state that is about to vanish; the comparison
             // after the step shows whether it lets go of it again.
             EXPECT_EQ(tally.count(q), StockReminders::lowStockCount(q)) << "inside the transaction";
         }},
        {"another program's write",
         [&] {
             // A second connection to the same file, so the write does not pass through the
             // connection the tally reads with.
             db::Connection other;
             other.open(c.path(), LocalSettings::load().databasePassword());
             db::Query w(&other);
             w.ExecSQL(QStringLiteral("UPDATE 库存表 SET 数量 = 100 WHERE 商品编号 = 'A'"), {});
         }},
        {"the notes gone with a rebuilt table",
         [&] {
             std::vector<db::Connection::CopyColumn> copy;
             QStringList defs;
             // Builds the new table from the present columns, keeping name, type and primary key,
             // and copies each column from itself. The rows stay the same while the table under
             // the tally is replaced.
             for (const db::ColumnInfo& col : c.columns(QStringLiteral("库存表"))) {
                 defs << db::quoteName(col.name) + u' ' + col.type +
                             (col.primaryKey ? QStringLiteral(" PRIMARY KEY") : QString());
                 copy.push_back({col.name, db::quoteName(col.name)});
             }
             c.rebuildTable(QStringLiteral("库存表"), defs, copy);
             // A stood at 200 after the other connection's write, far above its 10. Dropping it to
             // 0 makes it low again, so a tally that missed changes after the rebuild would be one
             // short.
             execute(QStringLiteral("UPDATE 库存表 SET 数量 = 0 WHERE 商品编号 = 'A'"));
         }},
        {"every lot deleted at once", [&] { execute(QStringLiteral("DELETE FROM 库存表")); }},
    };
    // Compares with the full count instead of fixed numbers, so a step can be added without
    // working out the later ones anew. The tally is asked after each step, so an error shows at
    // the change that caused it.
    for (const Change& change : changes) {
        change.apply();
        EXPECT_EQ(tally.count(q), StockReminders::lowStockCount(q)) << change.what;
    }

    // The main window's button follows a posting with the same count.
    addLot(QStringLiteral("G"), 1, 1, 5);
    // The last step emptied 库存表, so G, at 1 of 5, is the one low set. Raising it to 10 brings the
    // button back to 0.
    TForm1* f = Forms::get<TForm1>();
    f->UpdateKucunTixing();
    EXPECT_EQ(f->SpeedButton1->text(), QStringLiteral("库存不足商品[1]"));
    execute(QStringLiteral("UPDATE 库存表 SET 数量 = 10 WHERE 商品编号 = 'G'"));
    f->UpdateKucunTixing();
    EXPECT_EQ(f->SpeedButton1->text(), QStringLiteral("库存不足商品[0]"));
}

TEST_F(Reminders, SalesLabelsCountPostedSalesByDay) {
    // Today's sale carries a time of day and still counts as today's, unlike yesterday's sale 3
    // below.
    addSale(QStringLiteral("1"), QStringLiteral("2024-05-15 09:00:00"), true, true, QStringLiteral("主仓库"));
    addSale(QStringLiteral("2"), QStringLiteral("2024-05-14"), true, true, QStringLiteral("主仓库"));
    // Yesterday with a time of day: this month, but not "yesterday" (equality with midnight).
    addSale(QStringLiteral("3"), QStringLiteral("2024-05-14 23:00:00"), true, true, QStringLiteral("主仓库"));
    // Sales 4 and 5 are the last and first day of April and must both count for the previous
    // month. Sale 6, at noon on 31 March, lies just outside it.
    addSale(QStringLiteral("4"), QStringLiteral("2024-04-30"), true, true, QStringLiteral("主仓库"));
    addSale(QStringLiteral("5"), QStringLiteral("2024-04-01"), true, true, QStringLiteral("主仓库"));
    addSale(QStringLiteral("6"), QStringLiteral("2024-03-31 12:00:00"), true, true, QStringLiteral("主仓库"));
    // Dated today but not posted, so no label may count it. Otherwise today would show 2 and the
    // month 4.
    addSale(QStringLiteral("7"), QStringLiteral("2024-05-15"), false, true, QStringLiteral("主仓库"));
    const QString voucher =
        QStringLiteral("INSERT INTO 临时收支表 (单号, 日期, 操作账户, 有效) VALUES ('S', :p1, '现金', :p2)");
    // Of the three vouchers the first alone is both valid and from May. The second fails on the
    // flag, the third on the month.
    execute(voucher, {QStringLiteral("2024-05-02"), true});
    execute(voucher, {QStringLiteral("2024-05-03"), false});
    execute(voucher, {QStringLiteral("2024-04-29"), true});

    QLabel l1, l5, l2, l6, l4;
    db::Query& q = *Forms::get<TForm1>()->TEMPADO;
    ASSERT_TRUE(StockReminders::showSalesLabels(q, Clock::today(), &l1, &l5, &l2, &l6, &l4));
    EXPECT_EQ(l1.text(), QStringLiteral("本月有效订单共：3 张"));
    EXPECT_EQ(l5.text(), QStringLiteral("上月有效订单共：2 张"));
    EXPECT_EQ(l2.text(), QStringLiteral("今天有效订单共：1 张"));
    EXPECT_EQ(l6.text(), QStringLiteral("昨天有效订单共：1 张"));
    EXPECT_EQ(l4.text(), QStringLiteral("本月收支科目共：1 张"));

    // In January the previous month is December of the year before.
    addSale(QStringLiteral("8"), QStringLiteral("2023-12-31 18:00:00"), true, true, QStringLiteral("主仓库"));
    addSale(QStringLiteral("9"), QStringLiteral("2023-11-30"), true, true, QStringLiteral("主仓库"));
    // Asks for the texts directly, with a date of its own in place of the clock's. Sale 8 counts
    // for December, but its time of 18:00 keeps it out of "yesterday", hence 1 and 0. Sale 9, from
    // November, is in neither.
    const StockReminders::SalesLabels jan = StockReminders::salesLabels(q, QDate(2024, 1, 1));
    EXPECT_EQ(jan.label5, QStringLiteral("上月有效订单共：1 张"));
    EXPECT_EQ(jan.label6, QStringLiteral("昨天有效订单共：0 张"));
}

TEST_F(Reminders, WindowShowsCountsAndOpensTheLowStockList) {
    addStock();
    // Sales 1 and 2 are posted and unpaid, so the unpaid entry shows 2. Sale 3 is paid and sale 4
    // is not posted.
    addSale(QStringLiteral("1"), QStringLiteral("2024-05-01"), true, false, QStringLiteral("主仓库"));
    addSale(QStringLiteral("2"), QStringLiteral("2024-05-02"), true, false, QStringLiteral("主仓库"));
    addSale(QStringLiteral("3"), QStringLiteral("2024-05-03"), true, true, QStringLiteral("主仓库"));
    addSale(QStringLiteral("4"), QStringLiteral("2024-05-04"), false, false, QVariant()); // a number placeholder
    // The delivered cash account holds 0, below the limit; the bank account is not.
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('银行', 500)"));
    Forms::get<TForm1>()->MoneyLowLimit = 100;

    TTiXingorm& w = *Forms::get<TTiXingorm>();
    w.open();
    // Opening the window fills in the counts. The birthday entry has no count and is not
    // highlighted.
    EXPECT_EQ(entryTexts(w), (QStringList{QStringLiteral("库存不足商品[3] red"), QStringLiteral("库存过多商品[1] red"),
                                          QStringLiteral("资金过低提醒[1] red"), QStringLiteral("欠款客户提醒[2] red"),
                                          QStringLiteral("最近生日员工")}));
    EXPECT_EQ(gridFields(*w.DBGridEh1),
              (QStringList{QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                           QStringLiteral("单价"), QStringLiteral("库存下限"), QStringLiteral("库存数")}));
    // The low-stock list is in the grid right after opening, with no click. Each row is a set, not
    // a lot: A shows 7 from its lots of 3 and 4.
    EXPECT_EQ(gridRows(*w.DBGridEh1),
              (QStringList{QStringLiteral("A|品A|标准|5|10|7"), QStringLiteral("B|品B|标准|5|10|2"),
                           QStringLiteral("B|品B|标准|6|10|2")}));
    for (int c = 0; c < w.DBGridEh1->columnCount(); ++c)
        EXPECT_EQ(w.DBGridEh1->columnWidth(c), 55);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM 日志表 WHERE 操作 = '显示自动提醒列表' AND 操作员 = '管理员'")),
        QStringLiteral("1"));

    w.ListView1->setCurrentRow(TTiXingorm::Unpaid);
    w.ListView1Click();
    EXPECT_EQ(gridRows(*w.DBGridEh1), (QStringList{QStringLiteral("2024-05-01|1|客户1|K1|10|5|"),
                                                   QStringLiteral("2024-05-02|2|客户2|K2|10|5|")}));
    EXPECT_TRUE(w.isHighlighted(TTiXingorm::Unpaid));

    // From the keyboard: the arrow to an entry, then Enter, as a click.
    w.ListView1->setCurrentRow(TTiXingorm::LowMoney - 1);
    // The selection starts one entry above LowMoney, so the arrow key lands on it. Enter must then
    // load the list just as ListView1Click does.
    QTest::keyClick(w.ListView1, Qt::Key_Down);
    QTest::keyClick(w.ListView1, Qt::Key_Return);
    EXPECT_EQ(gridRows(*w.DBGridEh1), QStringList{QStringLiteral("1|现金|0")});

    w.ListView1->setCurrentRow(TTiXingorm::OverStock);
    w.ListView1Click();
    EXPECT_EQ(gridRows(*w.DBGridEh1), QStringList{QStringLiteral("D|品D|标准|9|20|50")});

    // A list that became empty keeps its old count but turns plain when clicked; the next
    // show renews only counts above 0.
    execute(QStringLiteral("UPDATE 销售记录表 SET 已清款 = -1"));
    // The stored -1 counts as paid just as the bound true does, so the unpaid list is now empty.
    w.ListView1->setCurrentRow(TTiXingorm::Unpaid);
    w.ListView1Click();
    EXPECT_EQ(w.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(w.ListView1->item(TTiXingorm::Unpaid)->text(), QStringLiteral("欠款客户提醒[2]"));
    EXPECT_FALSE(w.isHighlighted(TTiXingorm::Unpaid));
    // F, at 1 of 5, raises the low sets from 3 to 4. This shows that reopening does renew a count,
    // while the emptied unpaid entry keeps its old 2 and stays plain.
    addLot(QStringLiteral("F"), 1, 1, 5);
    w.close();
    w.open();
    EXPECT_EQ(entryTexts(w), (QStringList{QStringLiteral("库存不足商品[4] red"), QStringLiteral("库存过多商品[1] red"),
                                          QStringLiteral("资金过低提醒[1] red"), QStringLiteral("欠款客户提醒[2]"),
                                          QStringLiteral("最近生日员工")}));
    w.close();
}

TEST_F(Reminders, BirthdaysAreDaysFromTodayToThisYearsDate) {
    const QString staff = QStringLiteral("INSERT INTO 员工资料表 (工号, 姓名, 部门, 职位, 出生日期) "
                                         "VALUES (:p1, :p2, '前台', '收银员', :p3)");
    // Entered out of birthday order, so the order in the grid must come from the computed days.
    // The four dates cover one past, one ahead, one today and one on 29 February.
    execute(staff, {QStringLiteral("02"), QStringLiteral("张三"), QStringLiteral("1990-01-01")});
    execute(staff, {QStringLiteral("03"), QStringLiteral("李四"), QStringLiteral("1985-05-20")});
    execute(staff, {QStringLiteral("04"), QStringLiteral("王五"), QStringLiteral("1992-05-15")});
    execute(staff, {QStringLiteral("05"), QStringLiteral("赵六"), QStringLiteral("2000-02-29")});

    TTiXingorm& w = *Forms::get<TTiXingorm>();
    w.open();
    w.ListView1->setCurrentRow(TTiXingorm::Birthdays);
    // 2024 is a leap year, so 29 February exists and lies 76 days back. From 1 January it is 121
    // days to 1 May and 14 more to the 15th, hence -135.
    w.ListView1Click();
    // Born on 1 January: negative on any later day, listed before those still to come;
    // the first user has no birth date and comes last without a value.
    EXPECT_EQ(gridRows(*w.DBGridEh1), (QStringList{QStringLiteral("02|张三|前台|收银员|1990-01-01|-135"),
                                                   QStringLiteral("05|赵六|前台|收银员|2000-02-29|-76"),
                                                   QStringLiteral("04|王五|前台|收银员|1992-05-15|0"),
                                                   QStringLiteral("03|李四|前台|收银员|1985-05-20|5"),
                                                   QStringLiteral("|管理员|管理部|店长||")}));
    EXPECT_EQ(w.ListView1->item(TTiXingorm::Birthdays)->text(), QStringLiteral("最近生日员工"));
    w.close();

    // 29 February in a year without it falls on 1 March.
    db::Query q(&connection());
    StockReminders::openBirthdays(q, QDate(2023, 3, 10));
    // Records count from 0 here: 张三, at -68 days, is record 0 and 赵六 is record 1. From 1 March to
    // 10 March is 9 days, hence -9.
    q.setRecNo(1);
    EXPECT_EQ(q.asString(QStringLiteral("姓名")), QStringLiteral("赵六"));
    EXPECT_EQ(q.asInteger(QStringLiteral("距离生日")), -9);
}

TEST_F(Reminders, GettingStartedTickWritesTheStartUpSetting) {
    TBeginForm& w = *Forms::get<TBeginForm>();
    w.open();
    ASSERT_TRUE(w.RzCheckBox5->isChecked());
    const QString setting = QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 21");
    // The setting is read while the window is still open, so the click itself must write it, not
    // the closing. Reopening then shows that the box is filled from the stored value.
    w.RzCheckBox5->click();
    EXPECT_EQ(scalar(setting), QStringLiteral("否"));
    w.close();
    w.open();
    EXPECT_FALSE(w.RzCheckBox5->isChecked());
    w.RzCheckBox5->click();
    EXPECT_EQ(scalar(setting), QStringLiteral("是"));
    w.close();
}
