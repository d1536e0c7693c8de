// Stock and money snapshots: the snapshot window's "开始处理", and the main window's
// month-end step that runs it silently.
#include "core/TForm1.h"
#include "core/TShowSQLTable.h"
#include "core/ledgers/MonthEndSnapshot.h"
#include "inventory/TJieCunForm.h"
#include "inventory/TJieCun_Add.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
const QString kMonthEnd = QStringLiteral("提醒：月底库存数据自动保存完毕，您可以在[库存管理]->[结存记录]中查看。");
const QString kSaved = QStringLiteral("结存数据保存完毕!");
const QString kExists = QStringLiteral("结存列表中已存在今天的记录，请先删除今天的结存记录。");
} // namespace

// Starts a test logged in and offers helpers that set the clock, fill the account and stock tables
// and read the saved snapshots back as text. A test seeds its data first, scripts the message it
// expects, and only then runs the month-end step or presses the window's button.
class Snapshot : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
    }
    void setToday(const QDate& d) { Clock::set(QDateTime(d, QTime(8, 30))); }
    QStringList headers() {
        return rows(QStringLiteral("SELECT 结存日期, 结存名称, 结存金额, 商品数 FROM 结存表 ORDER BY 编号"));
    }
    // Removes the accounts already there first, so the total in a snapshot is the sum of the
    // amounts given here and nothing else.
    void setAccounts(const QVariantList& amounts) {
        execute(QStringLiteral("DELETE FROM 现金银行表"));
        for (const QVariant& a : amounts)
            execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES ('账户', :p1)"), {a});
    }
    // No ID is given, so calling this twice with the same values makes two lots of one product.
    // Name and barcode are built from the code: P1 becomes 品P1 and 690P1.
    void addLot(const QString& warehouse, const QString& code, double qty) {
        execute(QStringLiteral(
                    "INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 规格, 单位, 数量, 商品类别, 助记码, "
                    "备注, 质保期, 条码, 品牌, 单价, 进价, 产地) VALUES (:p1, '000001', :p2, '品' || :p2, "
                    "'大号', '个', :p3, '杂货', 'ZH', '备注', '12个月', '690' || :p2, '牌子', 8.5, 6.25, '本地')"),
                {warehouse, code, qty});
    }
    bool runMonthEnd() { return MonthEndSnapshot::run(*Forms::get<TForm1>()->TEMPADO); }
};

TEST_F(Snapshot, MonthEndIsTheLastDayOfItsMonth) {
    // February 28 counts in 2023 but not in the leap year 2024, and the 30th counts in April but
    // not in January or May, so neither a fixed day nor a fixed length of month passes.
    const std::pair<QDate, bool> cases[] = {
        {QDate(2024, 1, 31), true},  {QDate(2024, 2, 29), true},  {QDate(2023, 2, 28), true},
        {QDate(2024, 4, 30), true},  {QDate(2024, 12, 31), true}, {QDate(2024, 2, 28), false},
        {QDate(2024, 1, 30), false}, {QDate(2024, 4, 29), false}, {QDate(2024, 5, 30), false},
        {QDate(2024, 3, 1), false},
    };
    for (const auto& [date, expected] : cases)
        EXPECT_EQ(MonthEndSnapshot::isMonthEnd(date), expected) << date.toString(Qt::ISODate).toStdString();
}

TEST_F(Snapshot, MonthEndTakesOneSilentSnapshotPerDay) {
    setAccounts({100.40, 200.25});
    addLot(QStringLiteral("主仓库"), QStringLiteral("P1"), 5);
    addLot(QStringLiteral("主仓库"), QStringLiteral("P1"), 5);
    addLot(QStringLiteral("二仓"), QStringLiteral("P1"), 5);

    // Not a month end: nothing, silently.
    setToday(QDate(2024, 1, 30));
    EXPECT_FALSE(runMonthEnd());
    EXPECT_TRUE(headers().isEmpty());

    // The third date goes back to 2023. The saved rows are compared in the order of 编号, thus in
    // the order of the runs, not of the dates.
    const QDate ends[] = {QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2023, 2, 28), QDate(2024, 4, 30)};
    QStringList expected;
    for (const QDate& d : ends) {
        setToday(d);
        const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
        prompt.expectMessage(kMonthEnd); // and no "结存数据保存完毕!"
        EXPECT_TRUE(runMonthEnd()) << day.toStdString();
        // 100.40 + 200.25 rounds to 301; 商品数 counts lots, not quantities.
        expected << day + QStringLiteral("|") + day + QStringLiteral("结存|301|3");
        EXPECT_EQ(headers(), expected);
        // The tag makes the snapshot window silent while it is 1; left so, the next start by hand
        // would show no closing message.
        EXPECT_EQ(Forms::get<TJieCun_Add>()->FlatButton6Tag, 0);
        EXPECT_FALSE(Forms::get<TJieCun_Add>()->isVisible());
        // A second start on the same day finds today's snapshot and does nothing.
        EXPECT_FALSE(runMonthEnd());
        EXPECT_EQ(headers(), expected);
    }
    // The two equal 主仓库 lots give two lines: lots are copied one by one, not added up by product
    // or warehouse.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 日期, 仓库, 商品编号, 品名, 规格, 单位, 数量, 商品类别, 助记码, 备注, 质保期, "
                            "条码, 品牌, 单价, 进价 FROM 结存明细表 WHERE 日期 = '2024-02-29' ORDER BY 编号")),
        (QStringList{QStringLiteral("2024-02-29|主仓库|P1|品P1|大号|个|5|杂货|ZH|备注|12个月|690P1|牌子|8.5|6.25"),
                     QStringLiteral("2024-02-29|主仓库|P1|品P1|大号|个|5|杂货|ZH|备注|12个月|690P1|牌子|8.5|6.25"),
                     QStringLiteral("2024-02-29|二仓|P1|品P1|大号|个|5|杂货|ZH|备注|12个月|690P1|牌子|8.5|6.25")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 结存明细表")), QStringLiteral("12"));
}

TEST_F(Snapshot, StartButtonRoundsTheTotalAndRefusesASecondSnapshot) {
    TJieCun_Add& w = *Forms::get<TJieCun_Add>();
    setToday(QDate(2024, 6, 1));
    addLot(QStringLiteral("主仓库"), QStringLiteral("Q"), 2);
    // The account total rounded to a whole number, a half to the even neighbour.
    const std::pair<QVariantList, QString> totals[] = {
        {{100.40, 200.25}, QStringLiteral("301")},
        {{0.50}, QStringLiteral("0")},
        {{1.00, 0.50}, QStringLiteral("2")},
        {{2.50}, QStringLiteral("2")},
        {{-1.5}, QStringLiteral("-2")},
    };
    for (const auto& [amounts, expected] : totals) {
        // Today's header from the pass before would make the button refuse. The lines table is not
        // cleared here, so its count is later compared with itself and not with a fixed number.
        execute(QStringLiteral("DELETE FROM 结存表"));
        // Halves show the rule: 0.50 gives 0 and 2.50 gives 2, where rounding up would give 1 and
        // 3; 1.50 gives 2 either way.
        setAccounts(amounts);
        w.open();
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("2024-06-01结存"));
        w.Edit1->setText(QStringLiteral("六月初"));
        prompt.expectMessage(kSaved);
        EXPECT_TRUE(w.FlatButton6Click());
        EXPECT_EQ(headers(), QStringList{QStringLiteral("2024-06-01|六月初|") + expected + QStringLiteral("|1")});
        EXPECT_EQ(w.ProgressBar1->value(), 100);
        w.close();
    }

    // A second snapshot of the day is refused, also when silent; nothing is written.
    const QString lines = scalar(QStringLiteral("SELECT COUNT(*) FROM 结存明细表"));
    // With tag 1 the refusal is still shown. The month-end step, silent on its second start of a
    // day, therefore has to find the day's snapshot itself before it gets this far.
    for (int tag : {0, 1}) {
        w.open();
        // Set after open and before the click, since closing the window puts the tag back to 0.
        w.FlatButton6Tag = tag;
        prompt.expectMessage(kExists);
        EXPECT_FALSE(w.FlatButton6Click());
        w.close();
        EXPECT_EQ(w.FlatButton6Tag, 0);
    }
    EXPECT_EQ(headers().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 结存明细表")), lines);
}

TEST_F(Snapshot, AFailureMidwayWritesNothing) {
    setToday(QDate(2024, 1, 31));
    addLot(QStringLiteral("主仓库"), QStringLiteral("OK"), 1);
    addLot(QStringLiteral("主仓库"), QStringLiteral("BAD"), 1);
    // ABORT undoes only the statement that met it and leaves the transaction open, so whatever
    // earlier statements wrote disappears only if the program rolls the whole transaction back.
    connection().exec(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON 结存明细表 WHEN NEW.商品编号 = 'BAD' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    prompt.expectMessage(); // the database's message
    EXPECT_FALSE(runMonthEnd());
    EXPECT_TRUE(prompt.messages().last().contains(QStringLiteral("refused")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 结存表")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 结存明细表")), QStringLiteral("0"));
    // The next start tries again.
    connection().exec(QStringLiteral("DROP TRIGGER refuse_bad"));
    // The failed run left no header for the day, which would otherwise count as today's snapshot
    // and stop this one.
    prompt.expectMessage(kMonthEnd);
    EXPECT_TRUE(runMonthEnd());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 结存明细表")), QStringLiteral("2"));
}

// Deleting a snapshot takes its lines with it, so a new snapshot of the same day lists only
// its own; the open list shows it by its refresh, without a second opening log row.
TEST_F(Snapshot, ListDeletesWithLinesAndShowsTheNewSnapshotOfTheSameDay) {
    setToday(QDate(2024, 3, 5));
    addLot(QStringLiteral("主仓库"), QStringLiteral("P1"), 5);
    auto* add = Forms::get<TJieCun_Add>();
    add->FormShow();
    prompt.expectMessage(kSaved);
    ASSERT_TRUE(add->FlatButton6Click());

    auto* list = Forms::get<TJieCunForm>();
    list->open();
    ASSERT_EQ(list->recordCount(), 1);
    prompt.answerQuestion(true, QStringLiteral("真的要删除这条记录吗?"));
    list->FlatButton2->click();
    EXPECT_EQ(list->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("结存明细表"), QStringLiteral("1 = 1")), 0);

    addLot(QStringLiteral("主仓库"), QStringLiteral("P2"), 7);
    prompt.expectMessage(kSaved);
    // The list is still open and the test does not reopen it, so the row it shows next comes from
    // the refresh that saving sets off.
    ASSERT_TRUE(add->FlatButton6Click());
    EXPECT_EQ(list->recordCount(), 1);
    // The P1 lot is still in stock, so the new snapshot holds P1 and P2. A line left from the
    // deleted snapshot would show P1 twice.
    EXPECT_EQ(rows(QStringLiteral("SELECT 日期, 商品编号, 数量 FROM 结存明细表 ORDER BY 编号")),
              (QStringList{QStringLiteral("2024-03-05|P1|5"), QStringLiteral("2024-03-05|P2|7")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 操作 FROM 日志表 WHERE 操作 LIKE '%结存%' ORDER BY 编号")),
              QStringList{QStringLiteral("删除结存记录，日期：2024-03-05")});
    list->close();
}

// New snapshot 61, deletion and lines 62; an empty rights string shows the lines without cost.
TEST_F(Snapshot, ListRightsAndTheLinesViewer) {
    setToday(QDate(2024, 3, 5));
    addLot(QStringLiteral("主仓库"), QStringLiteral("P1"), 5);
    prompt.expectMessage(kSaved);
    Forms::get<TJieCun_Add>()->FormShow();
    ASSERT_TRUE(Forms::get<TJieCun_Add>()->FlatButton6Click());
    auto* list = Forms::get<TJieCunForm>();
    list->open();
    LoginState& m = *LoginState::current();
    m.LoginQuanxian = QString(70, QLatin1Char('1'));
    // Index 61 is the 62nd character, as rights are counted from 1; this one zero blocks both
    // viewing the lines and deleting.
    m.LoginQuanxian[61] = QLatin1Char('0');
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->FlatButton5Click();
    prompt.expectMessage(QStringLiteral("您没有权限!"));
    list->FlatButton2->click();
    EXPECT_EQ(count(QStringLiteral("结存表"), QStringLiteral("1 = 1")), 1);

    m.LoginQuanxian.clear();
    list->FlatButton5Click();
    auto* v = Forms::get<TShowSQLTable>();
    EXPECT_EQ(v->RzPanel1->text(), QStringLiteral(" 结存日期：2024-03-05"));
    EXPECT_TRUE(v->SqlText->sql().contains(QStringLiteral("单价 FROM"))) << v->SqlText->sql().toStdString();
    EXPECT_EQ(v->SumCol1, 7);
    EXPECT_EQ(v->SumCol2, 0);
    m.LoginQuanxian = QString(70, QLatin1Char('1'));
    // The viewer was not closed after the first call, so this call has to replace its statement
    // and its sum columns.
    list->FlatButton5Click();
    EXPECT_TRUE(v->SqlText->sql().contains(QStringLiteral("AS 小计"))) << v->SqlText->sql().toStdString();
    EXPECT_EQ(v->SumCol2, 9);
    v->close();
    list->close();
}
