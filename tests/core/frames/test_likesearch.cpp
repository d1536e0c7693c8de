// The quick search over several columns: the typed text is one bound value whose
// %, _ and quotes are plain characters.
#include "core/TForm1.h"
#include "core/frames/GridRoutines.h"
#include "platform/db/Query.h"
#include "support/ProgramFixture.h"

// Runs the quick search against a small supplier table and compares the rows it reaches with those
// expected. SetUp logs in and inserts seven rows, one of them all NULL; codes() runs one search
// and reduces its result to a sorted list of 商号. A test's searches share one query object, so each
// new search replaces the result of the one before. The last two tests call the routines directly,
// to see how a failing statement is reported and what happens to leftover parameters.
class LikeSearch : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        // S2 with S5, and S3 with S4, tell a literal match from a wildcard one: as patterns, 50%
        // would also reach "500" and a_b would also reach "aXb".
        const QVariantList rows[] = {
            {QStringLiteral("S1"), QStringLiteral("O'Brien 商行"), QVariant()},
            {QStringLiteral("S2"), QStringLiteral("百分之50%折扣"), QStringLiteral("北区")},
            {QStringLiteral("S3"), QStringLiteral("a_b 公司"), QVariant()},
            {QStringLiteral("S4"), QStringLiteral("aXb 公司"), QStringLiteral("南区")},
            {QStringLiteral("S5"), QStringLiteral("500 元店"), QVariant()},
            {QVariant(), QVariant(), QVariant()}, // every searched column NULL
            {QStringLiteral("S7"), QStringLiteral("back\\slash"), QVariant()},
        };
        for (const QVariantList& r : rows)
            execute(QStringLiteral("INSERT INTO 供应商表 (商号, 商名, 区域) VALUES (:p1, :p2, :p3)"), r);
    }
    // Searches 商名 and 区域 unless told otherwise. Sorting makes the comparison independent of the
    // order the rows come in.
    QStringList codes(const QString& text, const QString& col2 = QStringLiteral("区域"), const QString& col3 = {}) {
        db::Query& q = query();
        EXPECT_TRUE(GridRoutines::likesearch(&q, QStringLiteral("供应商表"), text, QStringLiteral("商名"), col2, col3));
        QStringList out;
        // A row without a 商号 is listed as NULL, so a wrong match on the all-NULL row shows up in
        // the comparison.
        for (q.First(); !q.Eof(); q.Next())
            out << (q.isNull(QStringLiteral("商号")) ? QStringLiteral("NULL") : q.asString(QStringLiteral("商号")));
        out.sort();
        return out;
    }
    db::Query& query() {
        // Made at the first call, which comes after the base SetUp, not when the fixture is
        // constructed.
        if (!m_query)
            m_query = std::make_unique<db::Query>(&connection());
        return *m_query;
    }
    std::unique_ptr<db::Query> m_query;
};

TEST_F(LikeSearch, QuotePercentUnderscoreAndBackslashAreLiteral) {
    EXPECT_EQ(codes(QStringLiteral("O'Brien")), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(codes(QStringLiteral("'")), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(codes(QStringLiteral("50%")), QStringList{QStringLiteral("S2")});
    // As a wildcard, a lone % would match every row with a name; only S2 contains the character.
    EXPECT_EQ(codes(QStringLiteral("%")), QStringList{QStringLiteral("S2")});
    EXPECT_EQ(codes(QStringLiteral("a_b")), QStringList{QStringLiteral("S3")}); // not aXb
    EXPECT_EQ(codes(QStringLiteral("\\")), QStringList{QStringLiteral("S7")});
    // Pasted into the statement, this text would make the condition true for the rows; as a value
    // it is merely a name nobody has.
    EXPECT_EQ(codes(QStringLiteral("x' OR '1'='1")), QStringList{});
    // The text is trimmed of blanks, case is ignored, and any given column may match.
    EXPECT_EQ(codes(QStringLiteral("  AXB\t")), QStringList{QStringLiteral("S4")});
    EXPECT_EQ(codes(QStringLiteral("北区")), QStringList{QStringLiteral("S2")});
    // The ideographic space is no blank to trim.
    EXPECT_EQ(codes(QStringLiteral("\u3000商行")), QStringList{});
}

TEST_F(LikeSearch, BlankTextMatchesRowsWithAnyGivenColumnNotNull) {
    // S6 is absent because its place is taken by the all-NULL row, which even a blank text does
    // not match.
    const QStringList all{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"),
                          QStringLiteral("S4"), QStringLiteral("S5"), QStringLiteral("S7")};
    EXPECT_EQ(codes(QString()), all);
    EXPECT_EQ(codes(QStringLiteral("   ")), all);
    // With only 区域 searched, rows whose 区域 is NULL never match; blank names are skipped.
    db::Query& q = query();
    ASSERT_TRUE(GridRoutines::likesearch(&q, QStringLiteral("供应商表"), QString(), QStringLiteral("区域"),
                                         QStringLiteral(" "), QString()));
    // The two are S2 and S4, the only rows inserted with a 区域.
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(LikeSearch, AColumnTheTableLacksShowsTheErrorAndLeavesTheQueryClosed) {
    db::Query& q = query();
    prompt.expectMessage(QStringLiteral("表“供应商表”中没有字段“没有的列”。"));
    EXPECT_FALSE(GridRoutines::likesearch(&q, QStringLiteral("供应商表"), QStringLiteral("a"), QStringLiteral("商名"),
                                          QStringLiteral("没有的列")));
    EXPECT_FALSE(q.Active());
}

TEST_F(LikeSearch, OpenDataRunsAStatementWithItsBoundValues) {
    db::Query& q = query();
    q.setParam(QStringLiteral("old"), 1); // cleared by OpenData
    GridRoutines::OpenData(&q, QStringLiteral("SELECT 商号 FROM 供应商表 WHERE 商名 = :str1"),
                           {{QStringLiteral("str1"), QStringLiteral("O'Brien 商行")}});
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.asString(QStringLiteral("商号")), QStringLiteral("S1"));
    // Only str1 is left, so a parameter from an earlier statement cannot reach the next one.
    EXPECT_EQ(q.params().size(), 1u);
    // OpenData lets the error reach its caller, whereas likesearch shows a message and returns
    // false.
    EXPECT_THROW(GridRoutines::OpenData(&q, QStringLiteral("SELECT nope FROM 供应商表")), db::Error);
}
