// Digit and date tests, and the next code of a table.
#include "core/routines/NextCode.h"
#include "core/routines/TextChecks.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Routines;

// Only the ASCII digits 0 to 9 count, wherever they stand in the text: Chinese numerals such as
// 一二三 give false, while one digit among other characters, as in "a1", is enough for true.
TEST(TextChecks, HasDigit) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"", false},     {"   ", false}, {"abc", false}, {"一二三", false},
        {"１２", false}, // full-width digits are not 0-9
        {"1.2", true},   {"a1", true},   {" 0 ", true},  {"-5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasDigit(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Spaces around the date are accepted, but the form is strict: four, two and two digits joined by
// hyphens, with no time after them. The day must also exist, so 2024-02-29 passes in a leap year
// and 2023-02-29 fails.
TEST(TextChecks, IsDate) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"2024-01-05", true},  {" 2024-02-29 ", true}, {"2000-12-31", true},  {"2023-02-29", false},
        {"2024-13-01", false}, {"2024-04-31", false},  {"2024/01/05", false}, {"2024-1-5", false},
        {"", false},           {"abc", false},         {"20240105", false},   {"2024-01-05 10:00:00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDate(QString::fromUtf8(c.text)), c.expected) << c.text;
}

class NextCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        conn.open(dir.filePath(QStringLiteral("next.mdb")), QStringLiteral("test-key"), true);
        conn.exec(QStringLiteral("CREATE TABLE 供应商表 (ID INTEGER, 商号 TEXT COLLATE NOCASE)"));
        conn.exec(QStringLiteral("CREATE TABLE 客户表 (ID INTEGER)"));
    }
    void insert(const QString& table, qint64 id) {
        db::Query q(&conn);
        // A table name cannot be a bound parameter, so it goes into the SQL text through
        // quoteName; the value is bound.
        q.setSql(QStringLiteral("INSERT INTO %1 (ID) VALUES (:id)").arg(db::quoteName(table)));
        q.setParam(QStringLiteral("id"), id);
        q.ExecSQL();
    }
    // Declared before conn, so it is destroyed after it: the folder is removed only once the
    // connection object is gone.
    QTemporaryDir dir;
    db::Connection conn;
};

// The result is the highest ID plus one, padded with zeros to three digits. The order of insertion
// does not matter: 3, 7, 2 gives 008. Longer numbers are not cut, so 1500 gives 1501.
TEST_F(NextCodeTest, NextCodeIsAtLeastThreeDigits) {
    db::Query tempado(&conn);
    const QString id = QStringLiteral("ID"), suppliers = QStringLiteral("供应商表");
    EXPECT_EQ(getmaxbianhao(tempado, id, suppliers), QStringLiteral("000")); // empty table
    insert(suppliers, 3);
    insert(suppliers, 7);
    insert(suppliers, 2);
    EXPECT_EQ(getmaxbianhao(tempado, id, suppliers), QStringLiteral("008"));
    insert(suppliers, 1500);
    EXPECT_EQ(getmaxbianhao(tempado, id, suppliers), QStringLiteral("1501"));
    // Each table by itself; the query is left closed.
    insert(QStringLiteral("客户表"), 41);
    EXPECT_EQ(getmaxbianhao(tempado, id, QStringLiteral("客户表")), QStringLiteral("042"));
    EXPECT_FALSE(tempado.Active());
}

// Two names are simply absent from the schema; the other two carry SQL that would end the
// statement early.
TEST_F(NextCodeTest, NamesOutsideTheSchemaAreRefused) {
    db::Query tempado(&conn);
    insert(QStringLiteral("供应商表"), 5);
    const std::pair<const char*, const char*> names[] = {
        {"ID", "没有表"},
        {"编号", "供应商表"},
        {"ID", "供应商表; DROP TABLE 客户表"},
        {"ID) FROM 客户表; --", "供应商表"},
    };
    for (const auto& [column, table] : names)
        EXPECT_THROW(getmaxbianhao(tempado, QString::fromUtf8(column), QString::fromUtf8(table)), db::Error) << table;
    EXPECT_TRUE(conn.hasTable(QStringLiteral("客户表")));
    // The same query object still works after four exceptions, and the table is unchanged: 5 gives
    // 006.
    EXPECT_EQ(getmaxbianhao(tempado, QStringLiteral("ID"), QStringLiteral("供应商表")), QStringLiteral("006"));
}
