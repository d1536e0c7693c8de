// The free condition search: each column must be one of the caller's, each
// comparison one of five, each value a bound value of the column's kind.
#include "core/TForm1.h"
#include "core/TSearchBox.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

#include <QComboBox>

namespace {
// Raised for a refused value and for a refused comparison alike; a refused column gets another
// message, one that names it.
const QString badInput = QStringLiteral("输入格式不正确,请更改查询条件！");
}

// Drives the search box over four purchase rows and reads the outcome from the caller's own query.
// SetUp() leaves that query filtered to JH1, so the tests can tell an untouched list (one row)
// from the fallback to the whole table (four rows). box() opens the window, setRow() fills
// conditions, FlatButton4Click() runs them, and found() walks the same query. The query and the
// caller form belong to the fixture; the window gets only raw pointers to them.
class ConditionSearch : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        // JH4 lies one day before March and JH3 one day after it, JH2 carries a time of day and
        // leading blanks, and JH3's name is text that would act as SQL if it were pasted into a
        // statement.
        const QVariantList rows[] = {
            {QStringLiteral("JH1"), QStringLiteral("2009-03-01"), QStringLiteral("甲"), 10.5, -1},
            {QStringLiteral("JH2"), QStringLiteral("2009-03-15 14:00:00"), QStringLiteral("  甲"), 20, 0},
            {QStringLiteral("JH3"), QStringLiteral("2009-04-01"), QStringLiteral("x' OR '1'='1"), 30, -1},
            {QStringLiteral("JH4"), QStringLiteral("2009-02-28"), QStringLiteral("乙"), 40, 0},
        };
        for (const QVariantList& r : rows)
            execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 日期, 商名, 本次总额, 有效) "
                                   "VALUES (:p1, :p2, :p3, :p4, :p5)"),
                    r);
        list = std::make_unique<db::Query>(&connection());
        list->setSql(QStringLiteral("SELECT * FROM 采购明细表 WHERE 单号 = 'JH1'")); // the list's own filter
        list->Open();
        // Stays hidden here, so its being visible later shows that the search brought it back.
        caller = std::make_unique<TForm>();
    }
    TSearchBox& box(const QStringList& columns = {QStringLiteral("单号"), QStringLiteral("日期"),
                                                  QStringLiteral("商名"), QStringLiteral("本次总额"),
                                                  QStringLiteral("有效")}) {
        TSearchBox* s = Forms::get<TSearchBox>();
        // These four go in before open(), which preselects the column boxes from ColumnList, and
        // on each opening, because closing empties that list.
        s->CallerForm = caller.get();
        s->CallerData = list.get();
        s->TableName = QStringLiteral("采购明细表");
        s->ColumnList = columns;
        s->open();
        // The same window serves call after call, so text left in a value box would count as a
        // further condition.
        for (int r = 0; r < 5; ++r)
            s->valueBox(r)->setEditText(QString());
        return *s;
    }
    // Sets the text directly, without choosing a list entry, so a test can also enter columns and
    // comparisons that are not on offer.
    static void setRow(TSearchBox& s, int row, const QString& column, const QString& cmp, const QString& value) {
        s.columnBox(row)->setEditText(column);
        s.comparisonBox(row)->setEditText(cmp);
        s.valueBox(row)->setEditText(value);
    }
    QStringList found() {
        QStringList codes;
        for (list->First(); !list->Eof(); list->Next())
            codes << list->asString(QStringLiteral("单号"));
        // Sorting frees the expected lists from the row order of the statement; they must
        // therefore be written in sorted order.
        codes.sort();
        return codes;
    }
    // One condition of each kind of column at a time, each finding its rows.
    void expectEachKindCompared() {
        // Each case fails if the wrong kind is compared. As text, all four dates would be below
        // "2009-3-1", since '0' sorts before '3' in the month; as a date only JH4's 2009-02-28 is.
        // Total > 20 leaves out JH2, which is exactly 20. Blanks around a number are dropped,
        // those in a text count.
        const struct {
            const char* column;
            const char* cmp;
            const char* value;
            QStringList codes;
        } cases[] = {
            {"商名", "=", "甲", {QStringLiteral("JH1")}},
            {"商名", "=", "  甲", {QStringLiteral("JH2")}}, // compared with its blanks
            {"单号", ">=", "JH3", {QStringLiteral("JH3"), QStringLiteral("JH4")}},
            {"本次总额", ">", "20", {QStringLiteral("JH3"), QStringLiteral("JH4")}},
            {"本次总额", "=", " 10.5 ", {QStringLiteral("JH1")}},
            {"有效", "=", "-1", {QStringLiteral("JH1"), QStringLiteral("JH3")}},
            {"有效", "=", "1", {}},
            {"日期", "<", "2009-3-1", {QStringLiteral("JH4")}},
        };
        for (const auto& c : cases) {
            // Reopened per case because a successful search closes the window. The list keeps the
            // statement of the case before, so finding JH2 right after JH1 also shows that a
            // search starts from the table and does not narrow the last result.
            TSearchBox& s = box();
            setRow(s, 0, QString::fromUtf8(c.column), QString::fromUtf8(c.cmp), QString::fromUtf8(c.value));
            s.FlatButton4Click();
            EXPECT_EQ(found(), c.codes) << c.column << c.cmp << c.value;
        }
    }
    std::unique_ptr<db::Query> list;
    std::unique_ptr<TForm> caller;
};

TEST_F(ConditionSearch, ConditionsOfEachKindAreJoinedByAndWithBlankRowsSkipped) {
    TSearchBox& s = box();
    EXPECT_EQ(s.columnBox(0)->currentText(), QStringLiteral("单号"));
    EXPECT_EQ(s.columnBox(4)->currentText(), QStringLiteral("有效"));
    EXPECT_EQ(s.comparisonBox(0)->currentText(), QStringLiteral("="));

    // Rows 0 and 2 are filled and row 1 between them is blank. The two bounds keep JH1 and JH2 and
    // drop JH4 (2009-02-28) and JH3 (2009-04-01).
    setRow(s, 0, QStringLiteral("日期"), QStringLiteral(">="), QStringLiteral("2009-03-01"));
    setRow(s, 2, QStringLiteral("日期"), QStringLiteral("<="), QStringLiteral("2009-03-31"));
    s.FlatButton4Click();
    EXPECT_EQ(found(), (QStringList{QStringLiteral("JH1"), QStringLiteral("JH2")}));
    // Two conditions need exactly one joiner; a skipped row must not add its own.
    EXPECT_EQ(list->sql().count(QStringLiteral(" AND ")), 1);
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(caller->isVisible());
    EXPECT_TRUE(s.ColumnList.isEmpty()); // dropped on close

    expectEachKindCompared();

    // Nothing filled: the whole table.
    box().FlatButton4Click();
    // Four rows also mean that neither SetUp()'s filter nor the last search's condition lingers.
    EXPECT_EQ(found().size(), 4);
    EXPECT_FALSE(list->sql().contains(QStringLiteral("WHERE")));
}

// An older file declares its texts without their collation and its flags without their
// default: each column still compares as the kind the layout gives it, and a flag is explained.
TEST_F(ConditionSearch, AnOlderFilesColumnsCompareByTheKindTheLayoutGivesThem) {
    // Must come after the rows are in; they have to survive the change, as the same codes are
    // expected again.
    oldLayout(QStringLiteral("采购明细表"));
    expectEachKindCompared();
    TSearchBox& s = box();
    s.columnBox(0)->setEditText(QStringLiteral("有效"));
    prompt.expectMessage(QStringLiteral("[ 有效 ]的查询内容只能为-1或0,其中-1表示真,0为假."));
    s.ColumnBoxExit(0);
}

TEST_F(ConditionSearch, AValueIsTakenLiterallyNeverAsSql) {
    TSearchBox& s = box();
    // Pasted between quotes this would read 'x' OR '1'='1' and match all four rows; as a bound
    // value it matches one.
    setRow(s, 0, QStringLiteral("商名"), QStringLiteral("="), QStringLiteral("x' OR '1'='1"));
    s.FlatButton4Click();
    EXPECT_EQ(found(), QStringList{QStringLiteral("JH3")}); // the row holding that very text
    EXPECT_FALSE(list->sql().contains(QStringLiteral("OR")));
}

TEST_F(ConditionSearch, ValuesThatDoNotFitTheColumnOrAComparisonNotOfTheFiveTakeTheErrorPath) {
    const struct {
        const char* column;
        const char* cmp;
        const char* value;
    } cases[] = {
        {"本次总额", "=", "abc"},
        {"本次总额", "=", "1 OR 1=1"},
        {"有效", "=", "真"},
        {"日期", ">=", "2009-13-01"},
        {"日期", ">=", "2009-03-01' OR '1'='1"},
        {"商名", "= '' OR 1=1 --", "甲"},
        {"商名", "LIKE", "%"},
        {"商名", "<>", "甲"},
    };
    // The first five cases fail on the value, the last three on the comparison alone, as their
    // column and value are acceptable. "1 OR 1=1" shows that a leading number is not enough, and
    // <> is refused although SQL knows it.
    for (const auto& c : cases) {
        TSearchBox& s = box();
        setRow(s, 0, QString::fromUtf8(c.column), QString::fromUtf8(c.cmp), QString::fromUtf8(c.value));
        prompt.expectMessage(badInput);
        s.FlatButton4Click();
        // The list shows its whole table again; the search box stays open for correction.
        EXPECT_EQ(found().size(), 4) << c.column << c.cmp << c.value;
        EXPECT_EQ(list->sql(), QStringLiteral("SELECT * FROM \"采购明细表\""));
        EXPECT_TRUE(s.isVisible());
        EXPECT_FALSE(caller->isVisible());
        // A refused search leaves the window open, so it is closed by hand for the next box() to
        // open it afresh.
        s.close();
    }
}

TEST_F(ConditionSearch, AColumnOutsideTheCallersListStopsBeforeTheQueryIsTouched) {
    const QString columns[] = {
        QStringLiteral("商名\" = '' OR 1=1 --"), QStringLiteral("1=1 OR 商名"),
        QStringLiteral("操作员"), // a column of the table, but not of the caller's grid
    };
    // The first name carries a double quote that would end a quoted column name early; the second
    // puts a condition in front of a real column.
    for (const QString& column : columns) {
        TSearchBox& s = box();
        setRow(s, 0, column, QStringLiteral("="), QStringLiteral("甲"));
        prompt.expectMessage(QStringLiteral("找不到字段“%1”。").arg(column));
        s.FlatButton4Click();
        EXPECT_EQ(found(), QStringList{QStringLiteral("JH1")}); // the list's own statement, untouched
        EXPECT_TRUE(list->sql().endsWith(QStringLiteral("'JH1'")));
        s.close();
    }
    // A name of the caller's grid that is not a column of the table is refused as well.
    TSearchBox& s = box({QStringLiteral("单号"), QStringLiteral("合计")});
    // 合计 passes the check against the caller's list, so only a check against the table's columns
    // can refuse it.
    setRow(s, 0, QStringLiteral("合计"), QStringLiteral("="), QStringLiteral("1"));
    prompt.expectMessage(QStringLiteral("找不到字段“合计”。"));
    s.FlatButton4Click();
    EXPECT_EQ(found(), QStringList{QStringLiteral("JH1")});
}

TEST_F(ConditionSearch, ShowPreselectsColumnsFlagColumnsAreExplainedAndValuesOfferTheOptionList) {
    TSearchBox& s = box();
    // Leaves a text in the fourth row for the reopened window to keep.
    s.columnBox(3)->setEditText(QStringLiteral("本次总额"));
    s.close();
    // Three columns: rows 4 and 5 keep what they showed.
    TSearchBox& t = box({QStringLiteral("商名"), QStringLiteral("有效"), QStringLiteral("日期")});
    EXPECT_EQ(t.columnBox(0)->currentText(), QStringLiteral("商名"));
    EXPECT_EQ(t.columnBox(2)->currentText(), QStringLiteral("日期"));
    EXPECT_EQ(t.columnBox(3)->currentText(), QStringLiteral("本次总额"));
    // The drop-down is refilled with the new columns even in a row that gets no preselection.
    EXPECT_EQ(t.columnBox(3)->count(), 3);

    prompt.expectMessage(QStringLiteral("[ 有效 ]的查询内容只能为-1或0,其中-1表示真,0为假."));
    t.ColumnBoxExit(1);
    t.ColumnBoxExit(0); // a text column: nothing

    // Two options belong to 商名 and one to another 类别, which must not be offered in row 0.
    execute(
        QStringLiteral("INSERT INTO 属性设置表 (类别, 下拉值) VALUES ('商名', '乙'), ('商名', '甲'), ('其它', 'x')"));
    t.valueBox(0)->setEditText(QStringLiteral("typed"));
    t.ValueBoxEnter(0);
    QStringList items;
    for (int i = 0; i < t.valueBox(0)->count(); ++i)
        items << t.valueBox(0)->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    EXPECT_EQ(t.valueBox(0)->currentText(), QStringLiteral("typed"));
    // Row 2 shows 日期, for which no option is stored, so its list stays empty.
    t.ValueBoxEnter(2);
    EXPECT_EQ(t.valueBox(2)->count(), 0);
}
