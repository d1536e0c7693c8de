// The query result viewer and the date-range dialog that drives it.
#include "core/TForm1.h"
#include "core/TPubDateSearch.h"
#include "core/TShowSQLTable.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "support/ProgramFixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QStatusBar>

namespace {
// Ends in an open where, so it is a full statement only once the dialog has appended its date
// condition. 总额 is the sixth column, index 5, which the tests name as the sum column.
const QString settlementHead = QStringLiteral("select 时间,结算员,起时,止时,收费次数,总额 FROM 结算表 where  ");
}

// Drives the viewer both directly and through the date dialog. Forms::get hands the tests the same
// viewer that the dialog opens, so sum columns, bound values and the open state carry over from
// one step to the next until something resets them.
class QueryViewer : public ProgramFixture {
protected:
    // Binds :p1 to :p4 in list order and leaves 起时 and 止时 out. The time is passed as text, so a
    // test can mix plain dates with dates that carry a time of day.
    void settle(const QString& time, const QString& who, int times, double total) {
        execute(QStringLiteral("INSERT INTO 结算表 (时间, 结算员, 收费次数, 总额) VALUES (:p1, :p2, :p3, :p4)"),
                {time, who, times, total});
    }
    // Only prepares the viewer; the caller still has to call open(). Old bound values are cleared
    // before the new statement goes in. A sum column of 0 means no sum, as column 0 holds the 合计：
    // label.
    TShowSQLTable& viewer(const QString& sql, int sum1 = 0, int sum2 = 0) {
        TShowSQLTable* v = Forms::get<TShowSQLTable>();
        v->SqlText->clearParams();
        v->SqlText->setSql(sql);
        v->SumCol1 = sum1;
        v->SumCol2 = sum2;
        return *v;
    }
    // Reads what the grid displays, top to bottom, and not the query behind it.
    QStringList column(const TShowSQLTable& v, int c) {
        QStringList out;
        for (int r = 0; r < v.DBGridEh1->rowCount(); ++r)
            out << v.DBGridEh1->cellText(r, c);
        return out;
    }
};

TEST_F(QueryViewer, SumFootersAreExactToFourDecimalsAndClosingDropsThem) {
    openAsLoggedIn();
    settle(QStringLiteral("2009-03-01"), QStringLiteral("甲"), 3, 0.1);
    settle(QStringLiteral("2009-03-02"), QStringLiteral("甲"), 4, 0.2);
    settle(QStringLiteral("2009-03-03"), QStringLiteral("乙"), 5, 0.0003);
    // The large amount makes rounding visible: 0.1 + 0.2 + 0.0003 + 99999999.9999 =
    // 100000000.3002. That takes thirteen significant digits, so a footer with fewer digits or one
    // in exponent form would fail.
    settle(QStringLiteral("2009-03-04"), QStringLiteral("乙"), 6, 99999999.9999);

    // Sum columns count from 0 in the order of the select list: 5 is 总额 and 4 is 收费次数, whose sum
    // is 3 + 4 + 5 + 6 = 18.
    TShowSQLTable& v = viewer(QStringLiteral("select 时间,结算员,起时,止时,收费次数,总额 FROM 结算表"), 5, 4);
    v.open();
    EXPECT_EQ(v.DBGridEh1->columnCount(), 6);
    EXPECT_EQ(v.DBGridEh1->footerValue(0), QStringLiteral("合计："));
    EXPECT_EQ(v.DBGridEh1->footerValue(5), QStringLiteral("100000000.3002"));
    EXPECT_EQ(v.DBGridEh1->footerValue(4), QStringLiteral("18"));
    EXPECT_EQ(v.DBGridEh1->footerValue(1), QString());
    EXPECT_EQ(v.StatusBar1->currentMessage(), QStringLiteral("记录总数：4"));
    EXPECT_TRUE(v.DBGridEh1->titleSort());

    // Closing zeroes the sum columns; the statement and the title stay.
    v.close();
    EXPECT_EQ(v.SumCol1, 0);
    EXPECT_EQ(v.SumCol2, 0);
    // Set while the viewer is closed; the grid comes up without title sorting after the next
    // open().
    v.NoTitleButton = 1;
    v.open();
    EXPECT_EQ(v.DBGridEh1->footerValue(0), QStringLiteral("合计："));
    EXPECT_EQ(v.DBGridEh1->footerValue(5), QString());
    EXPECT_FALSE(v.DBGridEh1->titleSort());

    // The export proposes the title as the file name.
    v.RzPanel1->setText(QStringLiteral("下班结算记录"));
    // The answer is queued before the click, because the export asks for the file name while
    // FlatButton89Click() is still running.
    prompt.answerSaveFileAs(QString(), 1);
    v.FlatButton89Click();
    EXPECT_EQ(prompt.shown().back().text, QStringLiteral("下班结算记录"));
}

TEST_F(QueryViewer, RunsTheStatementWithItsBoundValuesAndCountsAnEmptyResult) {
    openAsLoggedIn();
    settle(QStringLiteral("2009-03-01"), QStringLiteral("O'Neil"), 1, 1);
    settle(QStringLiteral("2009-03-01"), QStringLiteral("乙"), 1, 2);
    TShowSQLTable& v = viewer(QStringLiteral("SELECT 结算员, 总额 FROM 结算表 WHERE 结算员 = :who"));
    v.SqlText->setParam(QStringLiteral("who"), QStringLiteral("O'Neil"));
    v.open();
    EXPECT_EQ(column(v, 0), QStringList{QStringLiteral("O'Neil")});
    v.close();
    // Pasted into the statement text, this value would make the condition true for both rows.
    // Bound, it is compared as one name and matches none. The statement itself survived close(),
    // so only the value is set again.
    v.SqlText->setParam(QStringLiteral("who"), QStringLiteral("' OR 1=1 --"));
    v.open();
    EXPECT_EQ(v.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(v.StatusBar1->currentMessage(), QStringLiteral("记录总数：0"));
}

TEST_F(QueryViewer, RefusesEveryStatementThatWrites) {
    openAsLoggedIn();
    settle(QStringLiteral("2009-03-01"), QStringLiteral("甲"), 1, 1);
    const QString refused = QStringLiteral("查询结果窗口只能执行查询语句。");
    // The flag tells whether the viewer's own read-only message is expected. The cases include
    // leading blanks, lower case, a comment ahead of the verb, and WITH or INSERT statements that
    // contain a SELECT, so neither the first word nor a search for SELECT is enough to judge by.
    const std::pair<const char*, bool> cases[] = {
        {"DELETE FROM 结算表", true},
        {"  update 结算表 SET 总额 = 0", true},
        {"INSERT INTO 结算表 (结算员) SELECT 结算员 FROM 结算表", true},
        {"WITH t AS (SELECT 1) DELETE FROM 结算表", true},
        {"DROP TABLE 结算表", true},
        {"PRAGMA journal_mode = WAL", true},
        {"/* note */ ATTACH DATABASE 'x.db' AS x", true},
        {"-- a comment\nREPLACE INTO 结算表 (编号, 结算员) VALUES (1, 'x')", true},
        {"SELECT 1; DELETE FROM 结算表", false}, // one statement at a time
    };
    TShowSQLTable& v = viewer(QString());
    for (const auto& [sql, readOnlyRefusal] : cases) {
        // Starting each case from a closed viewer means that an active query afterwards could come
        // only from this statement.
        v.close();
        v.SqlText->setSql(QString::fromUtf8(sql));
        prompt.expectMessage(readOnlyRefusal ? refused : QString());
        v.open();
        EXPECT_FALSE(v.ADOQuery1->Active()) << sql;
    }
    EXPECT_EQ(prompt.messages().size(), std::size(cases));
    // The single row still has 总额 1, so the count and the real sum read 1|1.0. A DELETE, UPDATE,
    // INSERT or REPLACE that got through would change one of them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) || '|' || sum(总额) FROM 结算表")), QStringLiteral("1|1.0"));
    EXPECT_TRUE(connection().hasTable(QStringLiteral("结算表")));
}

TEST_F(QueryViewer, DateRangeBindsMidnightBoundsAndHandsItsSumsToTheViewer) {
    Clock::set(QDateTime(QDate(2009, 3, 15), QTime(9, 30)));
    openAsLoggedIn(QStringLiteral("甲"));
    // The amounts are powers of two, so the footer total tells exactly which rows were selected.
    settle(QStringLiteral("2009-02-28 23:59:59"), QStringLiteral("乙"), 1, 1);
    settle(QStringLiteral("2009-03-01"), QStringLiteral("乙"), 1, 2);
    settle(QStringLiteral("2009-03-15 18:00:00"), QStringLiteral("乙"), 1, 4);
    // A plain date counts as midnight and lies exactly on the upper bound, which is inclusive. The
    // next row, one second later, is already outside.
    settle(QStringLiteral("2009-03-16"), QStringLiteral("乙"), 1, 8);
    settle(QStringLiteral("2009-03-16 00:00:01"), QStringLiteral("乙"), 1, 16);

    TPubDateSearch* d = Forms::get<TPubDateSearch>();
    d->TitleText->setText(QStringLiteral("下班结算记录"));
    d->DateField = QStringLiteral("时间");
    // The search statement is built from the head, the date condition on DateField and the tail,
    // so these must be set before the button is clicked.
    d->SqlHead = settlementHead;
    d->SqlTail = QStringLiteral("  ");
    d->SumCol1 = 5;
    d->open();
    EXPECT_EQ(d->RzDateTimeEdit1->date(), QDate(2009, 3, 1));
    // The range defaults to the first of the month up to the day after today. As the bound is
    // midnight, ending on the 16th is what takes in the row of the 15th at 18:00.
    EXPECT_EQ(d->RzDateTimeEdit2->date(), QDate(2009, 3, 16));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("下班结算记录"));

    d->FlatButton89Click();
    TShowSQLTable* v = Forms::get<TShowSQLTable>();
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->RzPanel1->text(), QStringLiteral("下班结算记录"));
    EXPECT_EQ(v->DBGridEh1->footerValue(5), QStringLiteral("14")); // 2 + 4 + 8
    EXPECT_EQ(scalar(QStringLiteral("SELECT 操作 FROM 日志表")), QStringLiteral("下班结算记录"));
    // The dates are bound values, not text in the statement.
    EXPECT_FALSE(v->SqlText->sql().contains(QStringLiteral("2009")));

    // The end date today: rows stamped during today fall outside.
    v->close();
    // The dialog keeps its head, tail and sum column after a search, so changing the date is
    // enough. Midnight of the 15th now cuts off the 18:00 row, and only amount 2 is left.
    d->RzDateTimeEdit2->setDate(QDate(2009, 3, 15));
    d->FlatButton89Click();
    EXPECT_EQ(v->DBGridEh1->footerValue(5), QStringLiteral("2"));
}

TEST_F(QueryViewer, DateRangeKeepsTheCallersFilterValuesAndTail) {
    Clock::set(QDateTime(QDate(2009, 3, 15), QTime(9, 30)));
    openAsLoggedIn();
    settle(QStringLiteral("2009-03-02"), QStringLiteral("甲"), 1, 1);
    settle(QStringLiteral("2009-03-05 10:00:00"), QStringLiteral("甲"), 2, 3);
    // Lies inside the date range, so only the caller's :who condition keeps its 9 out of the
    // result.
    settle(QStringLiteral("2009-03-05"), QStringLiteral("乙"), 9, 9);

    TPubDateSearch* d = Forms::get<TPubDateSearch>();
    d->TitleText->setText(QStringLiteral("结算员汇总"));
    d->DateField = QStringLiteral("时间");
    // The head brings its own condition and ends in and, so the date condition joins it. The
    // grouping has to wait for the tail, because group by must follow the whole where clause.
    d->SqlHead = QStringLiteral("select 结算员, sum(总额) as 合计 FROM 结算表 where 结算员 = :who and ");
    d->SqlTail = QStringLiteral(" group by 结算员 order by 结算员 ");
    d->SqlParams->setParam(QStringLiteral("who"), QStringLiteral("甲"));
    d->SumCol1 = 1;
    d->open();
    d->FlatButton89Click();
    TShowSQLTable* v = Forms::get<TShowSQLTable>();
    // Asserted rather than expected, since the cell reads below need a row to exist.
    ASSERT_EQ(v->DBGridEh1->rowCount(), 1);
    EXPECT_EQ(v->DBGridEh1->cellText(0, 0), QStringLiteral("甲"));
    // The two rows of 甲 give 1 + 3 = 4, summed by the statement into the one group the viewer
    // shows.
    EXPECT_EQ(v->DBGridEh1->footerValue(1), QStringLiteral("4"));
}
