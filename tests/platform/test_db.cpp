// The database layer on an encrypted file: how values are bound and compared, the
// program's SQL functions, transactions, keys and table rebuilds.
#include "platform/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/FilePages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using db::Connection;
using db::Query;
using db::Transaction;

namespace {

// Runs the database layer against a real encrypted file in a temporary directory. SetUp creates
// the file with one product table before each test, and TearDown closes it and resets the clock.
// Rows go in through insert(), which binds by name, and come back through column(), which turns a
// result into text, so stored forms such as "2024-05-01" or "-1" are compared exactly; the typed
// readers of Query are used where the type itself matters. Refusals are mostly checked in two
// halves: the db::Error thrown, then a look at the table to see that nothing changed. Tests share
// the open connection conn and the process-wide Clock.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown, so
        // close() there can meet a connection that was never opened.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("data.mdb"));
        // The third argument asks for the file to be created. Without it a missing file is an
        // error, as FileIsEncryptedAndNeedsItsKey checks.
        conn.open(m_path, key, true);
        // Declared as the schema declares its columns.
        conn.exec(QStringLiteral("CREATE TABLE 商品表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 品名 TEXT COLLATE NOCASE "
                                 "NOT NULL, 单价 REAL, 特价 INTEGER NOT NULL DEFAULT 0, 日期 TEXT, "
                                 "时间 TEXT DEFAULT (now()))"));
    }
    void TearDown() override {
        // Some tests have closed conn by now, so close() has to accept a connection that is
        // already closed.
        conn.close();
        // The clock outlives the fixture object; a time set by one test would otherwise still be
        // in force in the next.
        Clock::reset();
    }

    // Inserts a product row; returns its ID.
    qint64 insert(const QString& name, const QVariant& price = {}, const QVariant& date = {}) {
        // A price or date left out arrives as an invalid QVariant and is still bound by name, so
        // the statement text is the same for each call.
        Query q(&conn);
        q.setSql(QStringLiteral("INSERT INTO 商品表 (品名, 单价, 日期) VALUES (:name, :price, :date)"));
        q.setParam(QStringLiteral(":name"), name);
        q.setParam(QStringLiteral(":price"), price);
        q.setParam(QStringLiteral(":date"), date);
        // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not
        // compile in a function that returns an ID.
        EXPECT_EQ(q.ExecSQL(), 1);
        return q.lastInsertId();
    }
    // Runs a select with positional-style parameters :p1, :p2 ... and returns the
    // first column of every row as text.
    QStringList column(const QString& sql, const QVariantList& params = {}) {
        Query q(&conn);
        q.setSql(sql);
        // Parameters count from 1 and the list from 0: params[0] is bound to :p1, params[1] to
        // :p2.
        for (int i = 0; i < params.size(); ++i)
            q.setParam(QStringLiteral(":p%1").arg(i + 1), params[i]);
        q.Open();
        QStringList out;
        // Eof() has to end the loop, because Next() past the last row leaves that row current. A
        // NULL field comes out as an empty string, so tests that care about NULL ask with IS NULL
        // or isNull().
        for (; !q.Eof(); q.Next())
            out << q.value(q.RecNo(), 0).toString();
        return out;
    }
    int count(const QString& table = QStringLiteral("商品表")) {
        // A table name cannot be bound as a parameter, so it is quoted into the text. value(0)
        // gives an empty string for an empty list, which toInt() reads as 0.
        return column(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteName(table))).value(0).toInt();
    }

    // Declared before conn and so destroyed after it: the database file is closed by the time the
    // directory is removed.
    QTemporaryDir m_dir;
    QString m_path;
    // Holds both kinds of quote and characters outside ASCII, so a key put into SQL text without
    // escaping would fail in SetUp.
    const QString key = QStringLiteral("测试'密钥\"1");
    Connection conn;
};

// The comparisons take their collation from the column, since a bound value has none. SQLite's
// NOCASE folds the ASCII letters alone, so "APPLE" finds "Apple" while 苹果 has to match as it
// stands.
TEST_F(DbTest, TextComparesWithoutRegardToCase) {
    insert(QStringLiteral("Apple 苹果"));
    insert(QStringLiteral("pear"));
    EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表 WHERE 品名 = :p1"), {QStringLiteral("APPLE 苹果")}),
              QStringList{QStringLiteral("Apple 苹果")});
    EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表 ORDER BY 品名"), {}),
              (QStringList{QStringLiteral("Apple 苹果"), QStringLiteral("pear")}));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM 商品表 WHERE 品名 IN (:p1)"), {QStringLiteral("PEAR")}),
              QStringList{QStringLiteral("1")});
}

// True is stored as -1, so a condition of "= 1" would miss set flags; "<> 0" and "= 0" are the
// tests that work. The stored number is read back as text to pin the sign.
TEST_F(DbTest, FlagsAreWrittenAsMinusOneAndFoundByNonZero) {
    Query q(&conn);
    q.setSql(QStringLiteral("INSERT INTO 商品表 (品名, 特价) VALUES (:n, :f)"));
    // Named without the colon here and with it in insert(); both forms reach the same parameter.
    q.setParam(QStringLiteral("n"), QStringLiteral("a"));
    q.setFlag(QStringLiteral("f"), true);
    q.ExecSQL();
    // The statement stays in the Query after it has run, so new values and another ExecSQL()
    // insert a second row.
    q.setParam(QStringLiteral("n"), QStringLiteral("b"));
    q.setFlag(QStringLiteral("f"), false);
    q.ExecSQL();
    insert(QStringLiteral("c")); // the column default

    EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表 WHERE 特价 <> 0")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表 WHERE 特价 = 0 ORDER BY 品名")),
              (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(column(QStringLiteral("SELECT 特价 FROM 商品表 WHERE 品名 = 'a'")), QStringList{QStringLiteral("-1")});

    // The quoted columns show that asFlag() goes by the number in a text: '0' is false although
    // the text is not empty. Ordered by name, the first row is "a" with -1 and the second "b" with
    // 0.
    q.setSql(QStringLiteral("SELECT 特价, '-1' AS t, '0' AS f FROM 商品表 ORDER BY 品名"));
    q.Open();
    EXPECT_TRUE(q.asFlag(QStringLiteral("特价")));
    EXPECT_TRUE(q.asFlag(QStringLiteral("T")));
    EXPECT_FALSE(q.asFlag(QStringLiteral("f")));
    q.Next();
    EXPECT_FALSE(q.asFlag(QStringLiteral("特价")));
}

// A midnight is written as the date alone, and another time as date, space and time. "2024-05-01"
// is a prefix of "2024-05-01 10:30:00" and sorts before it, so plain text comparison gives date
// order. With "00:00:00" written out, "=" against a bound day would miss the midnight row.
TEST_F(DbTest, CanonicalDateTextsCompareAsDates) {
    const QDate day(2024, 5, 1);
    insert(QStringLiteral("midnight"), {}, QDateTime(day, QTime(0, 0)));
    insert(QStringLiteral("later"), {}, QDateTime(day, QTime(10, 30)));
    insert(QStringLiteral("day before"), {}, QDateTime(day.addDays(-1), QTime(23, 59, 59)));
    // A plain QDate is bound in the same form as a midnight QDateTime.
    insert(QStringLiteral("next day"), {}, day.addDays(1));

    EXPECT_EQ(column(QStringLiteral("SELECT 日期 FROM 商品表 ORDER BY ID")),
              (QStringList{QStringLiteral("2024-05-01"), QStringLiteral("2024-05-01 10:30:00"),
                           QStringLiteral("2024-04-30 23:59:59"), QStringLiteral("2024-05-02")}));
    // The bound day stands for its first instant. "<=" therefore takes the midnight row but not
    // the one at 10:30 the same day, which falls under ">".
    struct Case {
        const char* op;
        QStringList names;
    } cases[] = {
        {"=", {QStringLiteral("midnight")}},
        {">=", {QStringLiteral("later"), QStringLiteral("midnight"), QStringLiteral("next day")}},
        {"<=", {QStringLiteral("day before"), QStringLiteral("midnight")}},
        {">", {QStringLiteral("later"), QStringLiteral("next day")}},
        {"<", {QStringLiteral("day before")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表 WHERE 日期 %1 :p1 ORDER BY 品名").arg(c.op), {day}),
                  c.names)
            << c.op;

    Query q(&conn);
    q.setSql(QStringLiteral("SELECT 日期 FROM 商品表 ORDER BY ID"));
    q.Open();
    // A text without a time reads back as midnight, so the shortened form loses nothing.
    EXPECT_EQ(q.asDateTime(QStringLiteral("日期")), QDateTime(day, QTime(0, 0)));
    q.Next();
    EXPECT_EQ(q.asDateTime(QStringLiteral("日期")), QDateTime(day, QTime(10, 30)));
    // asDate() drops the time of the current row, here 10:30.
    EXPECT_EQ(q.asDate(QStringLiteral("日期")), day);
}

TEST_F(DbTest, AmountsAreRoundedHalfToEvenInTheRowWritten) {
    // 0.12345 lies halfway between 0.1234 and 0.1235 and goes to the even digit 4; 0.12355 goes to
    // 0.1236, and a negative amount mirrors the positive one. Currency's raw value counts
    // ten-thousandths, so 25 is 0.0025.
    struct Case {
        QVariant bound;
        double stored;
    } cases[] = {
        {0.12345, 0.1234}, {0.12355, 0.1236}, {-0.12345, -0.1234}, {QVariant::fromValue(Currency::fromRaw(25)), 0.0025},
        {qint64(7), 7.0},
    };
    for (const Case& c : cases) {
        const qint64 id = insert(QStringLiteral("x"), c.bound);
        Query q(&conn);
        q.setSql(QStringLiteral("SELECT 单价, typeof(单价) AS kind FROM 商品表 WHERE ID = :id"));
        q.setParam(QStringLiteral("id"), id);
        q.Open();
        // Exact equality of doubles is meant: the stored value has to be the very double that the
        // four-decimal literal gives, with no remainder from the rounding.
        EXPECT_EQ(q.value(QStringLiteral("单价")).toDouble(), c.stored) << c.bound.toString().toStdString();
        // The column is declared REAL, so the whole number 7 is kept as a real as well.
        EXPECT_EQ(q.asString(QStringLiteral("kind")), QStringLiteral("real"));
    }
    // setMoney parses the exact text and rounds it half to even.
    Query q(&conn);
    q.setSql(QStringLiteral("INSERT INTO 商品表 (品名, 单价) VALUES ('m', :p)"));
    // Blanks around the number are accepted. 2.00005 is a tie and goes to the even 2.0000, shown
    // as "2"; -1.23456 is no tie and goes to the nearer -1.2346.
    q.setMoney(QStringLiteral(":p"), QStringLiteral(" 2.00005 "));
    q.ExecSQL();
    q.setMoney(QStringLiteral(":p"), QStringLiteral("-1.23456"));
    q.ExecSQL();
    EXPECT_EQ(column(QStringLiteral("SELECT 单价 FROM 商品表 WHERE 品名 = 'm' ORDER BY ID")),
              (QStringList{QStringLiteral("2"), QStringLiteral("-1.2346")}));
}

TEST_F(DbTest, NonNumberThroughSetMoneyIsRefusedWithNothingWritten) {
    // An empty text is refused too, not taken as NULL; so are a thousands separator, an exponent
    // and a second decimal point.
    const char* texts[] = {"abc", "", "1,000", "1e3", "12.3.4"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        Query q(&conn);
        q.setSql(QStringLiteral("INSERT INTO 商品表 (品名, 单价) VALUES (:n, :p)"));
        q.setParam(QStringLiteral("n"), QStringLiteral("x"));
        // Nothing is thrown here. The refusal is kept with the parameter and raised when a
        // statement that names it is run.
        q.setMoney(QStringLiteral("p"), text);
        try {
            q.ExecSQL();
            ADD_FAILURE() << "accepted " << t;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("“%1”不是有效的数值。").arg(text));
            // The layer raises this error itself, so it carries no SQLite result code.
            EXPECT_EQ(e.code(), 0);
        }
        // A failed run does not clear the refusal; a second attempt must not slip through with a
        // NULL or an older value.
        EXPECT_THROW(q.ExecSQL(), db::Error) << "refused until set again";
        EXPECT_EQ(count(), 0) << t;

        // A statement that does not name the refused parameter runs.
        q.setSql(QStringLiteral("SELECT count(*) AS n FROM 商品表 WHERE 品名 = :n"));
        // setSql() keeps the parameters already set: :n still holds "x" here, and :p is still
        // refused but not named.
        EXPECT_NO_THROW(q.Open());
        // Set again with a number, the statement runs.
        q.setSql(QStringLiteral("INSERT INTO 商品表 (品名, 单价) VALUES (:n, :p)"));
        q.setMoney(QStringLiteral("p"), QStringLiteral("1.5"));
        EXPECT_EQ(q.ExecSQL(), 1);
        // Empties the table so that the next text's count of 0 means what it says.
        conn.exec(QStringLiteral("DELETE FROM 商品表"));
    }
    // A select is refused the same way.
    Query q(&conn);
    q.setSql(QStringLiteral("SELECT * FROM 商品表 WHERE 单价 = :p"));
    q.setMoney(QStringLiteral("p"), QStringLiteral("abc"));
    EXPECT_THROW(q.Open(), db::Error);
    // The refusal comes before the result is opened, so the query is left inactive.
    EXPECT_FALSE(q.Active());
}

TEST_F(DbTest, FailingStatementInsideATransactionLeavesNothing) {
    // Throws from ExecSQL(), so in both places where it is called the commit after it is not
    // reached; the Transaction's destructor does the undoing while the exception unwinds.
    auto failing = [&] {
        Query q(&conn);
        q.setSql(QStringLiteral("INSERT INTO 商品表 (品名) VALUES (:n)")); // :n unset: NULL, refused by NOT NULL
        q.ExecSQL();
    };
    // Outermost: the whole transaction rolls back.
    try {
        Transaction tx(&conn);
        insert(QStringLiteral("a"));
        failing();
        tx.commit();
        ADD_FAILURE() << "NOT NULL not enforced";
    } catch (const db::Error& e) {
        // The error carries SQLite's primary result code, not the extended one for NOT NULL, so
        // callers can compare with SQLITE_CONSTRAINT.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOT NULL"))) << e.what();
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(conn.transactionDepth(), 0);
    // Asks SQLite itself, so that the layer's depth counter and the engine's real state are known
    // to agree.
    EXPECT_TRUE(sqlite3_get_autocommit(conn.handle()));

    // Nested: only the savepoint's work goes; the outer transaction commits the rest.
    {
        Transaction outer(&conn);
        insert(QStringLiteral("kept"));
        try {
            Transaction inner(&conn);
            EXPECT_EQ(conn.transactionDepth(), 2);
            insert(QStringLiteral("dropped"));
            failing();
            inner.commit();
        } catch (const db::Error&) {
        }
        // The catch stands outside inner's scope, so its destructor has already rolled back to the
        // savepoint, taking "dropped" along, and the depth is back from 2 to 1.
        EXPECT_EQ(conn.transactionDepth(), 1);
        {
            Transaction inner(&conn);
            insert(QStringLiteral("released"));
            inner.commit();
        }
        {
            Transaction inner(&conn);
            insert(QStringLiteral("rolled back"));
            // After an explicit rollback the destructor has nothing left to undo; the outer
            // transaction and "kept" must not be touched by it.
            inner.rollback();
        }
        outer.commit();
    }
    EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表 ORDER BY ID")),
              (QStringList{QStringLiteral("kept"), QStringLiteral("released")}));

    // An inner commit does not survive its outer rollback.
    {
        // Destroyed in reverse order: inner first, already committed, then outer, which was not
        // committed and takes the released savepoint's row back with it.
        Transaction outer(&conn);
        Transaction inner(&conn);
        insert(QStringLiteral("gone"));
        inner.commit();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(conn.transactionDepth(), 0);
}

// Rests on AUTOINCREMENT, which remembers the highest ID given out. With rows 1, 2, 3 and the last
// deleted, "d" gets 4; with the table emptied, "e" still gets 5. A plain INTEGER PRIMARY KEY would
// start from the highest row present and hand out 3 again.
TEST_F(DbTest, IdsAreNeverGivenTwice) {
    insert(QStringLiteral("a"));
    insert(QStringLiteral("b"));
    const qint64 last = insert(QStringLiteral("c"));
    conn.exec(QStringLiteral("DELETE FROM 商品表 WHERE ID = %1").arg(last));
    EXPECT_EQ(insert(QStringLiteral("d")), last + 1);
    conn.exec(QStringLiteral("DELETE FROM 商品表"));
    EXPECT_EQ(insert(QStringLiteral("e")), last + 2);
    EXPECT_EQ(conn.lastInsertId(), last + 2);
}

TEST_F(DbTest, NowAndDateAnswerFromTheProgramClock) {
    Clock::set(QDateTime(QDate(2024, 5, 1), QTime(10, 30, 15)));
    Query q(&conn);
    // Date() without arguments answers from the program's clock, while calls with arguments keep
    // SQLite's meaning, modifiers included: 28 February 2024 plus a day is the 29th, a leap day.
    // The odd capitals show that the name matches in each spelling.
    q.setSql(QStringLiteral("SELECT now() AS n, Date() AS d, date('2024-02-28', '+1 day') AS s, DATE(:p1) AS b"));
    q.setParam(QStringLiteral("p1"), QStringLiteral("2024-03-04 12:00:00"));
    q.Open();
    EXPECT_EQ(q.asString(QStringLiteral("n")), QStringLiteral("2024-05-01 10:30:15"));
    EXPECT_EQ(q.asString(QStringLiteral("d")), QStringLiteral("2024-05-01"));
    EXPECT_EQ(q.asString(QStringLiteral("s")), QStringLiteral("2024-02-29"));
    EXPECT_EQ(q.asString(QStringLiteral("b")), QStringLiteral("2024-03-04"));

    // The insert does not name 时间, so the column's default now() runs inside SQLite and has to see
    // the program's clock.
    insert(QStringLiteral("stamped"));
    Clock::set(QDateTime(QDate(2024, 6, 2), QTime(0, 0)));
    insert(QStringLiteral("at midnight"));
    EXPECT_EQ(column(QStringLiteral("SELECT 时间 FROM 商品表 ORDER BY ID")),
              (QStringList{QStringLiteral("2024-05-01 10:30:15"), QStringLiteral("2024-06-02")}));
    // The clock still stands at midnight, where now() is written as the date alone and so equals
    // Date(). At another time of day the two texts would differ.
    EXPECT_EQ(column(QStringLiteral("SELECT now() = Date()")), QStringList{QStringLiteral("1")});
}

TEST_F(DbTest, MoneyRoundsSqlArithmetic) {
    // A bound amount is rounded to four decimals on the way in, so a longer fraction has to come
    // from arithmetic in SQL, which binding does not see; that is where money() is needed. 0.9876
    // / 8 is 0.12345, a tie that goes to 0.1234, and 0.1 * 1.23456 is 0.123456, which goes to
    // 0.1235.
    insert(QStringLiteral("a"), 0.9876);
    insert(QStringLiteral("b"), 0.1);
    conn.exec(QStringLiteral("UPDATE 商品表 SET 单价 = money(单价 / 8) WHERE 品名 = 'a'"));       // 0.12345
    conn.exec(QStringLiteral("UPDATE 商品表 SET 单价 = money(单价 * 1.23456) WHERE 品名 = 'b'")); // 0.123456
    EXPECT_EQ(column(QStringLiteral("SELECT 单价 FROM 商品表 ORDER BY 品名")),
              (QStringList{QStringLiteral("0.1234"), QStringLiteral("0.1235")}));

    Query q(&conn);
    // NULL stays NULL, a whole number stays an integer, and a text that reads as a number comes
    // back as that number.
    q.setSql(QStringLiteral("SELECT money(0.12355) AS a, money(NULL) AS b, money(7) AS c, money('2.5') AS d"));
    q.Open();
    EXPECT_EQ(q.value(QStringLiteral("a")).toDouble(), 0.1236);
    EXPECT_TRUE(q.isNull(QStringLiteral("b")));
    EXPECT_EQ(q.value(QStringLiteral("c")), QVariant(qint64(7)));
    EXPECT_EQ(q.value(QStringLiteral("d")), QVariant(2.5));

    q.setSql(QStringLiteral("UPDATE 商品表 SET 单价 = money(:p1)"));
    // Bound with setParam(), which does not check for a number, so the refusal comes from money()
    // while the statement runs, with the same wording as setMoney()'s.
    q.setParam(QStringLiteral("p1"), QStringLiteral("abc"));
    try {
        q.ExecSQL();
        ADD_FAILURE() << "money() took a text";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("“abc”不是有效的数值。"));
    }
    // The refused text was not turned into NULL in either row.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM 商品表 WHERE 单价 IS NULL")),
              QStringList{QStringLiteral("0")});
}

// numberText() writes numbers as the grids show them, where SQLite's own text of a real
// keeps a ".0" and float noise.
TEST_F(DbTest, NumberTextWritesNumbersAsTheProgramShowsThem) {
    // A whole amount in a REAL column is the case where SQLite's text and the program's differ:
    // "25.0" against "25".
    insert(QStringLiteral("a"), 25.0);
    EXPECT_EQ(column(QStringLiteral("SELECT CAST(单价 AS TEXT) || '|' || numberText(单价) FROM 商品表")),
              QStringList{QStringLiteral("25.0|25")});
    // 0.1 + 0.2 is 0.30000000000000004 as a double and is shown as 0.3; a text such as '1.50'
    // passes through with its zero. Joining with || gives NULL as soon as one part is NULL, so the
    // NULL case is tested with IS NULL and adds a 1.
    EXPECT_EQ(column(QStringLiteral("SELECT numberText(12.5) || '|' || numberText(0.1 + 0.2) || '|' || "
                                    "numberText(7) || '|' || numberText(-0.5) || '|' || numberText('1.50') || '|' "
                                    "|| (numberText(NULL) IS NULL)")),
              QStringList{QStringLiteral("12.5|0.3|7|-0.5|1.50|1")});
}

// canonicalTime() writes a stamp of another form in the canonical text; what reads as no
// time (a note, a number, NULL) comes back as it was.
TEST_F(DbTest, CanonicalTimeRewritesOnlyTextsThatReadAsATime) {
    // Covers midnight cut to its date, the "T" form, a date with slashes and single digits, and a
    // text already canonical. The stamp with ".5" is kept whole: shortening it to the date would
    // lose the half second.
    EXPECT_EQ(column(QStringLiteral("SELECT canonicalTime('2024-05-01 00:00:00') || '|' || "
                                    "canonicalTime('2024-05-01T08:00:00') || '|' || canonicalTime('2024/5/1') || '|' "
                                    "|| canonicalTime('2024-05-01 08:00:00') || '|' || canonicalTime('见备注') || '|' "
                                    "|| canonicalTime('2024-05-01 00:00:00.5') || '|' || typeof(canonicalTime(7)) || "
                                    "'|' || (canonicalTime(NULL) IS NULL)")),
              QStringList{QStringLiteral("2024-05-01|2024-05-01 08:00:00|2024-05-01|2024-05-01 08:00:00|见备注|"
                                         "2024-05-01 00:00:00.5|integer|1")});
}

TEST_F(DbTest, AmountsBeyondTheRangeAreRefusedWithNothingWritten) {
    // 500000000000000 is itself in range and twice that is not, so doubling one row or adding up
    // the two goes over.
    insert(QStringLiteral("a"), 500000000000000.0);
    insert(QStringLiteral("b"), 500000000000000.0);
    const QString overflow = QStringLiteral("数额超出范围。");
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Each way an amount can enter or leave has its own entry, and they must agree on one message.
    // The lambdas capture conn by reference and run in the loop below.
    const Case cases[] = {
        {"money() of SQL arithmetic", [&] { conn.exec(QStringLiteral("UPDATE 商品表 SET 单价 = money(单价 * 2)")); }},
        {"money() of a whole number",
         [&] { conn.exec(QStringLiteral("UPDATE 商品表 SET 单价 = money(1000000000000000)")); }},
        {"a bound double",
         [&] {
             Query q(&conn);
             // This overload takes the statement and its named values in one call.
             q.ExecSQL(QStringLiteral("UPDATE 商品表 SET 单价 = :p"), {{"p", 1e300}});
         }},
        {"a money text",
         [&] {
             Query q(&conn);
             q.setSql(QStringLiteral("UPDATE 商品表 SET 单价 = :p"));
             q.setMoney(QStringLiteral("p"), QStringLiteral("99999999999999999999"));
             q.ExecSQL();
         }},
        {"a sum read as an amount",
         [&] {
             Query q(&conn);
             // The sum itself is an ordinary real to SQLite, so Open() succeeds; the refusal comes
             // when asCurrency() reads the field.
             q.Open(QStringLiteral("SELECT sum(单价) AS s FROM 商品表"), {});
             q.asCurrency(QStringLiteral("s"));
         }},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << " was taken";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), overflow) << c.name;
        }
    }
    // Both rows still hold their first value, so no refused update was applied to a part of the
    // table.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM 商品表 WHERE 单价 = 500000000000000")),
              QStringList{QStringLiteral("2")});
}

TEST_F(DbTest, FileIsEncryptedAndNeedsItsKey) {
    insert(QStringLiteral("secret row"));
    // Closed first, so that the file is read at rest, with nothing held back by the open
    // connection.
    conn.close();

    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(16);
    EXPECT_EQ(head.size(), 16);
    // The first 16 bytes are where a plain SQLite file has its signature. The length is given
    // because the signature's last byte is a zero.
    EXPECT_NE(head, QByteArray("SQLite format 3\0", 16));
    // readAll() goes on from byte 16, so the two checks together cover the whole file.
    EXPECT_FALSE(f.readAll().contains(QByteArray("secret row")));
    f.close();

    try {
        conn.open(m_path, QStringLiteral("wrong"));
        ADD_FAILURE() << "opened with a wrong key";
    } catch (const db::Error& e) {
        // With the wrong key the first page does not decipher to a database header, which SQLite
        // reports as "not a database". open() has to read the file to notice this, not just set
        // the key.
        EXPECT_EQ(e.code(), SQLITE_NOTADB);
    }
    // A failed open leaves the connection closed, so the same object can be used for the next
    // attempt.
    EXPECT_FALSE(conn.isOpen());
    EXPECT_THROW(conn.open(m_path, QString()), db::Error);

    // A damaged file fails at open too.
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.mdb"));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(QByteArray(8192, '\x5a'));
    d.close();
    EXPECT_THROW(conn.open(damaged, key), db::Error);
    EXPECT_FALSE(conn.isOpen());

    // A missing file is not created unless asked.
    const QString missing = m_dir.filePath(QStringLiteral("missing.mdb"));
    EXPECT_THROW(conn.open(missing, key), db::Error);
    EXPECT_FALSE(QFile::exists(missing));

    // The right key still opens the file and finds its row: the failed attempts changed nothing in
    // it.
    conn.open(m_path, key);
    EXPECT_EQ(count(), 1);
}

TEST_F(DbTest, RekeyThenReopenWithTheNewKey) {
    insert(QStringLiteral("kept"));
    const QString newKey = QStringLiteral("新'密钥");
    conn.rekey(newKey);
    conn.close();
    // After a rekey the old key is refused at open, just like a wrong one, and the connection
    // stays free for the new key.
    EXPECT_THROW(conn.open(m_path, key), db::Error);
    conn.open(m_path, newKey);
    EXPECT_EQ(column(QStringLiteral("SELECT 品名 FROM 商品表")), QStringList{QStringLiteral("kept")});
    {
        Transaction tx(&conn);
        // A rekey is refused while a transaction is open. The transaction then rolls back at the
        // end of its scope.
        EXPECT_THROW(conn.rekey(key), db::Error);
    }
    EXPECT_THROW(conn.rekey(QString()), db::Error);
}

TEST_F(DbTest, RebuildTableChangesAColumnTypeKeepingRowsIndexesAndIds) {
    conn.exec(QStringLiteral("CREATE TABLE 库存表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 品名 TEXT COLLATE NOCASE, "
                             "数量 INTEGER, 备注 TEXT)"));
    conn.exec(QStringLiteral("CREATE INDEX 库存表_品名 ON 库存表 (品名)"));
    conn.exec(QStringLiteral("CREATE INDEX 库存表_品名数量 ON 库存表 (品名, 数量)"));
    conn.exec(QStringLiteral("CREATE INDEX 库存表_备注 ON 库存表 (备注)"));
    conn.exec(
        QStringLiteral("INSERT INTO 库存表 (品名, 数量, 备注) VALUES ('a', 3, 'x'), ('b', 5, 'y'), ('c', 1, 'z')"));
    conn.exec(QStringLiteral("DELETE FROM 库存表 WHERE 品名 = 'c'")); // ID 3 must not come back
    // The old table's pages are freed without being overwritten; later deletes overwrite again.
    const QStringList secureDelete = column(QStringLiteral("PRAGMA secure_delete"));

    // The second argument defines the new table's columns; the third pairs each new column with
    // the expression over the old table that fills it. 备注 is in neither list and is dropped with
    // its values.
    conn.rebuildTable(QStringLiteral("库存表"),
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       QStringLiteral("品名 TEXT COLLATE NOCASE"), QStringLiteral("数量 REAL")},
                      {{QStringLiteral("ID"), QStringLiteral("ID")},
                       {QStringLiteral("品名"), QStringLiteral("品名")},
                       {QStringLiteral("数量"), QStringLiteral("CAST(数量 AS REAL)")}});

    const auto cols = conn.columns(QStringLiteral("库存表"));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[2].name, QStringLiteral("数量"));
    EXPECT_EQ(cols[2].type, QStringLiteral("REAL"));
    EXPECT_FALSE(conn.hasColumn(QStringLiteral("库存表"), QStringLiteral("备注")));
    EXPECT_EQ(column(QStringLiteral("SELECT ID || ':' || 品名 || ':' || typeof(数量) || ':' || 数量 FROM 库存表 "
                                    "ORDER BY ID")),
              (QStringList{QStringLiteral("1:a:real:3.0"), QStringLiteral("2:b:real:5.0")}));
    // Indexes whose columns survive are made again under their own names, the two-column one
    // included; the one on the dropped 备注 goes with its column.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '库存表' "
                                    "ORDER BY name")),
              (QStringList{QStringLiteral("库存表_品名"), QStringLiteral("库存表_品名数量")}));
    EXPECT_FALSE(conn.hasTable(QStringLiteral("库存表_重建")));
    // The setting that lets pages be freed without overwriting is put back to what it was before
    // the rebuild.
    EXPECT_EQ(column(QStringLiteral("PRAGMA secure_delete")), secureDelete);
    conn.exec(QStringLiteral("INSERT INTO 库存表 (品名, 数量) VALUES ('d', 2)"));
    // The copied rows end at ID 2, so a fresh table would give 3, which the deleted "c" once had.
    // The ID counter has to be carried over for the next row to get 4.
    EXPECT_EQ(conn.lastInsertId(), 4);

    // A rebuild that fails midway leaves the table as it was.
    EXPECT_THROW(conn.rebuildTable(QStringLiteral("库存表"),
                                   {QStringLiteral("ID INTEGER PRIMARY KEY"), QStringLiteral("品名 TEXT")},
                                   {{QStringLiteral("品名"), QStringLiteral("没有这列")}}),
                 db::Error);
    // The failed rebuild named a source column that does not exist. The three columns and the rows
    // a, b and d are still there, and the rebuild's own transaction is closed.
    EXPECT_EQ(conn.columns(QStringLiteral("库存表")).size(), 3u);
    EXPECT_EQ(count(QStringLiteral("库存表")), 3);
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_THROW(conn.rebuildTable(QStringLiteral("没有这表"), {QStringLiteral("a TEXT")}, {}), db::Error);
}

// The old table's rows live on in the copy: read from the file's deciphered pages after the
// rebuild, its pages were freed as they are, a dropped column's values with them, and the
// schema's page in use keeps nothing of the old table's row nor of its dropped index's. Its
// triggers go with it as before, none running on its rows.
TEST_F(DbTest, RebuildLeavesTheOldTableOnlyInPagesFreedWhole) {
    conn.exec(QStringLiteral("CREATE TABLE 库存表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 品名 TEXT, 备注 TEXT)"));
    conn.exec(QStringLiteral("CREATE INDEX 库存表_品名 ON 库存表 (品名)"));
    conn.exec(QStringLiteral("CREATE INDEX 库存表_弃列索引 ON 库存表 (备注)"));
    // Filled by the trigger below whenever a row of 库存表 is deleted; a rebuild that removed the old
    // rows with DELETE would leave entries here.
    conn.exec(QStringLiteral("CREATE TABLE 删除记录 (品名 TEXT)"));
    conn.exec(QStringLiteral("CREATE TRIGGER 库存表_删记 AFTER DELETE ON 库存表 BEGIN INSERT INTO 删除记录 VALUES "
                             "(old.品名); END"));
    // Two thousand rows make the table span many pages, so there are whole pages to free.
    conn.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                             "INSERT INTO 库存表 (品名, 备注) SELECT '留存品名' || x, '弃列备注' || x FROM c"));
    // More of the schema after it, so that the page holding its schema rows takes none of the
    // rebuild's new ones.
    for (int i = 0; i < 30; ++i)
        conn.exec(QStringLiteral("CREATE TABLE 其它表%1 (说明 TEXT, 备用一 TEXT, 备用二 TEXT, 备用三 TEXT)").arg(i));

    conn.rebuildTable(QStringLiteral("库存表"),
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("品名 TEXT")},
                      {{QStringLiteral("ID"), QStringLiteral("ID")}, {QStringLiteral("品名"), QStringLiteral("品名")}});
    EXPECT_EQ(count(QStringLiteral("库存表")), 2000);
    EXPECT_EQ(count(QStringLiteral("删除记录")), 0);
    // Filtered by table and not by type, so a trigger that had survived would show up here beside
    // the table and its index.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name = '库存表' ORDER BY name")),
              (QStringList{QStringLiteral("库存表"), QStringLiteral("库存表_品名")}));

    // Built after the rebuild, since it has to see which pages are free and which are in use by
    // then.
    const FilePages pages(conn, m_dir.filePath(QStringLiteral("plain.db")));
    // The second text is a piece of the old CREATE TABLE statement that the new one does not
    // contain, so a hit would be a leftover of the old schema row.
    for (const char* gone : {"库存表_弃列索引", "品名 TEXT, 备注 TEXT"})
        EXPECT_EQ(pages.inUseHolding(QString::fromUtf8(gone)), QList<int>()) << gone;
    // Shows that the search does find text that is there, which gives the empty results above
    // their meaning.
    EXPECT_FALSE(pages.inUseHolding(QStringLiteral("留存品名1")).isEmpty());
    EXPECT_FALSE(pages.freeHolding(QStringLiteral("弃列备注")).isEmpty());
}

TEST_F(DbTest, IntrospectionAndNameChecks) {
    conn.exec(QStringLiteral("CREATE TABLE \"a\"\"b\" (x TEXT)"));
    // AUTOINCREMENT makes SQLite keep a sqlite_sequence table, which tables() leaves out.
    EXPECT_EQ(conn.tables(), (QStringList{QStringLiteral("a\"b"), QStringLiteral("商品表")}));
    EXPECT_TRUE(conn.hasTable(QStringLiteral("a\"B")));
    EXPECT_TRUE(conn.hasColumn(QStringLiteral("a\"b"), QStringLiteral("X")));

    const auto cols = conn.columns(QStringLiteral("商品表"));
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[0].name, QStringLiteral("ID"));
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_EQ(cols[1].type, QStringLiteral("TEXT"));
    EXPECT_TRUE(cols[1].notNull);
    // A default is reported as the text of its SQL expression, not as a value: "0" here, and the
    // call now() unevaluated for the last column.
    EXPECT_EQ(cols[3].defaultValue, QStringLiteral("0"));
    EXPECT_EQ(cols[5].defaultValue, QStringLiteral("now()"));
    EXPECT_FALSE(cols[2].notNull);
    // The whole text is taken as one table name. No such table exists, so the list is empty,
    // without an error and without the rest being run.
    EXPECT_TRUE(conn.columns(QStringLiteral("x\"); DROP TABLE 商品表; --")).empty());
    EXPECT_TRUE(conn.hasTable(QStringLiteral("商品表")));

    EXPECT_NO_THROW(conn.checkName(QStringLiteral("商品表"), QStringLiteral("单价")));
    // A name passes when it is in the schema as it stands, so a real column name with more text
    // behind it is refused.
    EXPECT_THROW(conn.checkName(QStringLiteral("商品表"), QStringLiteral("单价; DROP TABLE 商品表")), db::Error);
    EXPECT_THROW(conn.checkName(QStringLiteral("没有")), db::Error);
    EXPECT_EQ(db::quoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST_F(DbTest, QueryBindsByNameAndReadsTypedFields) {
    insert(QStringLiteral("a"), 1.5, QDate(2024, 1, 2));
    Query q(&conn);
    // :unset was never set (NULL); :extra is not in the statement (ignored); names
    // of parameters and fields compare without regard to case.
    q.setSql(QStringLiteral("SELECT ID, 品名 AS Name, 单价, :unset AS u, :Num + 1 AS n, X'00FF' AS b FROM 商品表 "
                            "WHERE 品名 = :NAME"));
    q.setParam(QStringLiteral(":name"), QStringLiteral("A"));
    q.setParam(QStringLiteral("num"), 41);
    q.setParam(QStringLiteral("extra"), QStringLiteral("x"));
    // The underscore keeps the name apart from Qt's macro "signals".
    int signals_ = 0;
    QObject::connect(&q, &Query::changed, [&] { ++signals_; });
    q.Open();
    EXPECT_EQ(signals_, 1);
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("单价"),
                                           QStringLiteral("u"), QStringLiteral("n"), QStringLiteral("b")}));
    // Integers come back as 64-bit values, whatever their size.
    EXPECT_EQ(q.value(QStringLiteral("id")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(q.value(QStringLiteral("NAME")), QVariant(QStringLiteral("a")));
    EXPECT_EQ(q.value(QStringLiteral("单价")), QVariant(1.5));
    EXPECT_EQ(q.asCurrency(QStringLiteral("单价")), Currency::fromRaw(15000));
    EXPECT_TRUE(q.isNull(QStringLiteral("U")));
    EXPECT_EQ(q.asString(QStringLiteral("u")), QString());
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 42);
    // The length is given because the first byte is a zero, which would end the literal at once.
    EXPECT_EQ(q.value(QStringLiteral("b")), QVariant(QByteArray("\x00\xff", 2)));
    EXPECT_THROW(q.value(QStringLiteral("nope")), db::Error);

    // Cursor: Next past the last row is Eof with the last row still current.
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.asString(QStringLiteral("name")), QStringLiteral("a"));
    q.Close();
    EXPECT_TRUE(q.Eof());
    EXPECT_FALSE(q.Active());
    // One signal each for Open(), Next() and Close().
    EXPECT_EQ(signals_, 3);

    // Statement errors carry SQLite's message and code; only one statement runs.
    q.setSql(QStringLiteral("SELECT * FROM 没有这表"));
    try {
        q.Open();
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), SQLITE_ERROR);
        EXPECT_EQ(e.message(), QStringLiteral("no such table: 没有这表"));
    }
    q.setSql(QStringLiteral("DELETE FROM 商品表; DELETE FROM 商品表"));
    EXPECT_THROW(q.ExecSQL(), db::Error);
    // The text with two statements was refused before the first of them ran, so the row is still
    // there.
    EXPECT_EQ(count(), 1);
    q.clearSql();
    q.addSql(QStringLiteral("UPDATE 商品表 SET 单价 = :p"));
    // Added pieces must end up separated, or ":p" and "WHERE" would run together. A semicolon
    // followed by just a comment does not count as a second statement.
    q.addSql(QStringLiteral("WHERE ID > 0;  -- all"));
    q.clearParams();
    q.setParam(QStringLiteral("p"), QVariant::fromValue(Currency::fromInt(2)));
    EXPECT_EQ(q.ExecSQL(), 1);
    q.setSql(QStringLiteral("CREATE TABLE t (x)"));
    // SQLite's own change count is left alone by CREATE TABLE and would still say 1 from the
    // update, so the 0 has to come from the layer.
    EXPECT_EQ(q.ExecSQL(), 0);
}

TEST_F(DbTest, SharedConnectionIsTheFirstOpened) {
    EXPECT_EQ(Connection::shared(), &conn);
    Connection second;
    // A second connection to the same file may be open at the same time; it does not take the
    // shared place from the first.
    second.open(m_path, key);
    EXPECT_EQ(Connection::shared(), &conn);
    Query q; // no connection given: the shared one
    q.setSql(QStringLiteral("SELECT count(*) AS n FROM 商品表"));
    q.Open();
    EXPECT_EQ(q.asInteger(QStringLiteral("n")), 0);
    conn.close();
    // The place is not handed on: closing the first connection leaves no shared one, although
    // second is still open.
    EXPECT_EQ(Connection::shared(), nullptr);
    // The query was given no connection of its own, so it fails now and does not move over to
    // second.
    EXPECT_THROW(q.Open(), db::Error);
    second.close();
}

} // namespace
