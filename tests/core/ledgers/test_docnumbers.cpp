// Document-number reservation and release on header tables of a created database.
#include "core/database/KeptCounts.h"
#include "core/database/Schema.h"
#include "core/ledgers/DocumentNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Runs number reservation, release and claiming against one real database file that is opened once
// for the suite. A test starts from the emptied header tables, adds filled rows or placeholders
// (rows whose completion column is NULL), then calls Makenewdanhao, ClearEmptyDan or
// DocumentNumbers::claim. It checks the number returned and the rows that rows() reads back in the
// order they were added. The connection is static, so a trigger that a test adds or drops stays in
// force for the next test unless that test puts things back.
const QDate May1(2009, 5, 1);

class DocNumbersTest : public ::testing::Test {
protected:
    // One database for the suite; each test empties the header tables it uses.
    static void SetUpTestSuite() {
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        conn = std::make_unique<db::Connection>();
        // The directory is new and holds no data.mdb, so this open has to create the file before
        // Schema::create can put tables into it.
        conn->open(dir->filePath(QStringLiteral("data.mdb")), QStringLiteral("测试key"), true);
        Schema::create(*conn);
    }
    static void TearDownTestSuite() {
        // The connection goes before the directory: on Windows a file that is still open cannot be
        // deleted, and the temporary directory would be left behind.
        conn.reset();
        dir.reset();
    }
    void SetUp() override {
        // Only tables listed in DocumentTables are emptied, so a test that writes to another table
        // has to clean up after itself.
        for (const DocumentTable& t : DocumentTables)
            conn->exec(QStringLiteral("DELETE FROM %1").arg(db::quoteName(t.header.toString())));
    }

    static void exec(const QString& sql, const QVariantList& params = {}) {
        db::Query q(conn.get());
        q.setSql(sql);
        // Values are bound by position, the first to :p1, so the SQL must number its parameters
        // from p1 without gaps.
        for (int i = 0; i < params.size(); ++i)
            q.setParam(QStringLiteral("p%1").arg(i + 1), params.at(i));
        q.ExecSQL();
    }
    // Filled (仓库 set) or placeholder rows of 销售记录表.
    static void addSale(const QString& number, const QDate& date, const QString& op, const QVariant& warehouse) {
        exec(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库) VALUES (:p1, :p2, :p3, :p4)"),
             {number, date, op, warehouse});
    }
    // Every row of a header table as "单号|date|操作员|completion", in 编号 order.
    static QStringList rows(const DocumentTable& t) {
        db::Query q(conn.get());
        // The placeholders are filled by number and not by where they stand: %1 is the table at
        // the end, %2 its date column and %3 its completion column. COALESCE turns an unfilled
        // completion column into the text NULL, which tells a placeholder from a saved document in
        // the expected strings.
        q.setSql(QStringLiteral("SELECT 单号, %2, 操作员, COALESCE(%3, 'NULL') FROM %1 ORDER BY 编号")
                     .arg(db::quoteName(t.header.toString()), db::quoteName(t.dateColumn.toString()),
                          db::quoteName(t.completionColumn.toString())));
        q.Open();
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << q.value(r, c).toString();
            out << cells.join(u'|');
        }
        return out;
    }
    // withDate decides only whether the date becomes part of the number. The placeholder stores
    // the date either way, which is why 000001 is still expected with 2009-05-01 beside it.
    static DanhaoRequest sale(const QString& op, const QDate& date = May1, bool withDate = false,
                              const QString& length = QStringLiteral("6")) {
        return DanhaoRequest::forTable(*findDocumentTable(u"销售记录表"), op, date, withDate, length);
    }
    // A new query for each reservation keeps SQL and parameters of an earlier one from reaching
    // the next.
    QString reserve(const DanhaoRequest& r) {
        db::Query tempado(conn.get());
        return Makenewdanhao(tempado, r);
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline std::unique_ptr<db::Connection> conn;
    // findDocumentTable gives a null pointer for a name it does not know, so this dereference
    // relies on 销售记录表 being listed in DocumentTables.
    const DocumentTable& sales = *findDocumentTable(u"销售记录表");
};

TEST_F(DocNumbersTest, FirstNumberOfAnEmptyTable) {
    // No rows give 0 + 1 = 1, padded to the length "6". The reservation also inserts the
    // placeholder that the next check reads.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QStringLiteral("000001"));
    EXPECT_EQ(rows(sales), QStringList{QStringLiteral("000001|2009-05-01|张三|NULL")});
}

TEST_F(DocNumbersTest, CountPlusOneRaisedPastTakenNumbers) {
    // Nine rows, one of them numbered 000010 after a deletion: 10 is taken, so 11.
    for (const char* n : {"000001", "000002", "000003", "000004", "000005", "000006", "000007", "000008", "000010"})
        addSale(QString::fromLatin1(n), May1, QStringLiteral("李四"), QStringLiteral("主仓库"));
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QStringLiteral("000011"));
    EXPECT_EQ(rows(sales).last(), QStringLiteral("000011|2009-05-01|张三|NULL"));
}

TEST_F(DocNumbersTest, DatePrefixCountsTheDaysRows) {
    const DocumentTable& stocktaking = *findDocumentTable(u"盘点记录表");
    // The date column differs from the 日期 of the sales table, so the count below is right only if
    // the reservation uses the column named by the table's own entry.
    ASSERT_EQ(stocktaking.dateColumn, u"盘点日期");
    // Two of the three rows carry 1 May, so the day's count gives 2 + 1 = 3, written 0003 after
    // the prefix 090501. The 单号 'x' matches no prefix, which shows that rows are counted by date
    // and not by number.
    for (const QDate& d : {May1, May1, May1.addDays(-1)})
        exec(QStringLiteral(
                 "INSERT INTO 盘点记录表 (单号, 盘点日期, 操作员, 盘点仓库) VALUES ('x', :p1, '李四', '主仓库')"),
             {d});
    db::Query tempado(conn.get());
    const QString number = Makenewdanhao(
        tempado, DanhaoRequest::forTable(stocktaking, QStringLiteral("张三"), May1, true, QStringLiteral("4")));
    EXPECT_EQ(number, QStringLiteral("0905010003"));
    EXPECT_EQ(rows(stocktaking).last(), QStringLiteral("0905010003|2009-05-01|张三|NULL"));
}

TEST_F(DocNumbersTest, LongerCountKeepsEveryDigit) {
    // The length is a minimum width: seven digits stay seven when six are asked for, and the date
    // prefix is put in front without shortening them.
    EXPECT_EQ(formatDanhao(1234567, QStringLiteral("6"), false, May1), QStringLiteral("1234567"));
    EXPECT_EQ(formatDanhao(1234567, QStringLiteral("4"), true, May1), QStringLiteral("0905011234567"));
    // Through a reservation: 99 rows with 单号 length "2" give 100, not "00".
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
             "INSERT INTO 销售记录表 (单号, 日期, 操作员, 仓库) SELECT printf('%02d', i), :p1, '李四', '主仓库' "
             "FROM n"),
         {May1});
    // 99 + 1 = 100 needs three digits. Cut to two it would be "00", and later counts would meet
    // the same endings again.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"), May1, false, QStringLiteral("2"))), QStringLiteral("100"));
}

TEST_F(DocNumbersTest, NewReservationReplacesTheOperatorsPlaceholder) {
    // The date box changed from 1 May to 2 May: the placeholder of the old date goes.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"), May1, true, QStringLiteral("4"))), QStringLiteral("0905010001"));
    // No row is dated 2 May, so counting starts at 1 again, and only this one placeholder may be
    // left in the table.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"), May1.addDays(1), true, QStringLiteral("4"))),
              QStringLiteral("0905020001"));
    EXPECT_EQ(rows(sales), QStringList{QStringLiteral("0905020001|2009-05-02|张三|NULL")});
    // Reserving again without the date prefix gives the same number back.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QStringLiteral("000001"));
    // The operator's own placeholder must be out of the way before rows are counted. If it were
    // counted, 1 + 1 would give 000002 and each repeated reservation would move the number on.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QStringLiteral("000001"));
    EXPECT_EQ(rows(sales), QStringList{QStringLiteral("000001|2009-05-01|张三|NULL")});
}

TEST_F(DocNumbersTest, AnotherOperatorsPlaceholderIsCountedAndKept) {
    addSale(QStringLiteral("000001"), May1, QStringLiteral("李四"), {});
    addSale(QStringLiteral("000003"), May1, QStringLiteral("张三"), QStringLiteral("主仓库")); // a saved document
    // Both rows stay and count: 2 + 1 = 3, but 000003 is taken, so the result is 4. 张三's row
    // survives because its 仓库 is filled, 李四's because it belongs to another operator.
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QStringLiteral("000004"));
    EXPECT_EQ(rows(sales), (QStringList{QStringLiteral("000001|2009-05-01|李四|NULL"),
                                        QStringLiteral("000003|2009-05-01|张三|主仓库"),
                                        QStringLiteral("000004|2009-05-01|张三|NULL")}));
}

// The rows of the table come from the count the file keeps; with the count not kept (an
// older database) they are counted: the same numbers either way, after gaps, deletions and
// other operators' placeholders.
TEST_F(DocNumbersTest, KeptAndCountedRowsGiveTheSameNumbers) {
    struct Case {
        const char* what;
        std::vector<const char*> filled, deleted, placeholders; // placeholders: 李四's
        const char* number;
    };
    // The number is the row count plus one, raised while it is taken. With 000002 of four deleted,
    // 3 + 1 = 4 is taken and gives 000005; with 000004 deleted, 4 is free and is given out again.
    // With 000003 and 000004 of five deleted, 3 + 1 = 4 is free although 000005 exists.
    const std::vector<Case> cases = {
        {"empty table", {}, {}, {}, "000001"},
        {"count + 1 taken",
         {"000001", "000002", "000003", "000004", "000005", "000006", "000007", "000008", "000010"},
         {},
         {},
         "000011"},
        {"a middle row deleted", {"000001", "000002", "000003", "000004"}, {"000002"}, {}, "000005"},
        {"the last row deleted", {"000001", "000002", "000003", "000004"}, {"000004"}, {}, "000004"},
        {"two rows deleted", {"000001", "000002", "000003", "000004", "000005"}, {"000003", "000004"}, {}, "000004"},
        {"another operator's placeholder", {"000003"}, {}, {"000001"}, "000004"},
    };
    // These two triggers keep the row count of 销售记录表. Once they are dropped, documentRows is
    // expected to return no value and the reservation has to count the table itself.
    const QStringList triggers = {QStringLiteral("计数_销售记录表_增"), QStringLiteral("计数_销售记录表_删")};
    for (const Case& c : cases) {
        for (bool kept : {true, false}) {
            conn->exec(QStringLiteral("DELETE FROM 销售记录表"));
            for (const char* n : c.filled)
                addSale(QString::fromLatin1(n), May1, QStringLiteral("李四"), QStringLiteral("主仓库"));
            for (const char* n : c.placeholders)
                addSale(QString::fromLatin1(n), May1, QStringLiteral("李四"), {});
            for (const char* n : c.deleted)
                exec(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 = :p1"), {QString::fromLatin1(n)});
            // The triggers are dropped only after the rows are in place, so both passes reserve
            // from the same table contents.
            if (!kept)
                for (const QString& t : triggers)
                    conn->exec(QStringLiteral("DROP TRIGGER ") + db::quoteName(t));
            db::Query q(conn.get());
            EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")).has_value(), kept);
            EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QString::fromLatin1(c.number))
                << c.what << (kept ? " (kept)" : " (counted)");
            // The reservation added a placeholder while no trigger was there to count it.
            // Installing again must therefore take the count afresh from the table, which the
            // comparison below checks, and it also readies the triggers for the next case.
            if (!kept)
                KeptCounts::install(*conn);
            // Each value read on its own: documentRows runs its statement on q.
            q.Open(QStringLiteral("SELECT COUNT(*) FROM 销售记录表"), {});
            const qint64 counted = q.value(0, 0).toLongLong();
            const std::optional<qint64> keptRows = KeptCounts::documentRows(q, QStringLiteral("销售记录表"));
            EXPECT_EQ(keptRows, counted) << c.what;
        }
    }
}

TEST_F(DocNumbersTest, FailedInsertKeepsTheOldPlaceholder) {
    EXPECT_EQ(reserve(sale(QStringLiteral("张三"))), QStringLiteral("000001"));
    // ABORT backs out only the failing INSERT and leaves an open transaction open. The old
    // placeholder therefore survives only if the reservation itself rolls back its removal.
    conn->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON 销售记录表 BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END"));
    EXPECT_THROW(reserve(sale(QStringLiteral("张三"))), db::Error);
    // The trigger lives as long as the shared connection, so leaving it would refuse the inserts
    // of later tests.
    conn->exec(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(rows(sales), QStringList{QStringLiteral("000001|2009-05-01|张三|NULL")});
    // A transaction left open here would take in whatever later tests write on this connection.
    EXPECT_EQ(conn->transactionDepth(), 0);
}

TEST_F(DocNumbersTest, NamesNotInTheSchemaAreRefused) {
    DanhaoRequest r = sale(QStringLiteral("张三"));
    // The double quote would end a quoted column name, and the rest would become a condition true
    // for every row. The name has to be refused before it becomes part of a statement.
    r.completionColumn = QStringLiteral("仓库\" IS NULL OR 1 = 1 --");
    EXPECT_THROW(reserve(r), db::Error);
    r = sale(QStringLiteral("张三"));
    r.table = QStringLiteral("没有的表");
    EXPECT_THROW(reserve(r), db::Error);
    EXPECT_TRUE(rows(sales).isEmpty());
}

TEST_F(DocNumbersTest, ClearEmptyDanDeletesOnlyTheOperatorsUnfilledRows) {
    addSale(QStringLiteral("000001"), May1, QStringLiteral("张三"), {});
    addSale(QStringLiteral("000002"), May1, QStringLiteral("张三"), QStringLiteral("主仓库"));
    addSale(QStringLiteral("000003"), May1, QStringLiteral("李四"), {});
    const DocumentTable& transfers = *findDocumentTable(u"调拨表");
    // The same operator has an unfilled row in a second header table; releasing the sales
    // placeholder must leave it alone.
    exec(QStringLiteral("INSERT INTO 调拨表 (单号, 日期, 操作员) VALUES ('000001', :p1, '张三')"), {May1});

    db::Query tempado(conn.get());
    ClearEmptyDan(tempado, sale(QStringLiteral("张三")));
    EXPECT_EQ(rows(sales), (QStringList{QStringLiteral("000002|2009-05-01|张三|主仓库"),
                                        QStringLiteral("000003|2009-05-01|李四|NULL")}));
    EXPECT_EQ(rows(transfers), QStringList{QStringLiteral("000001|2009-05-01|张三|NULL")});

    // Errors are swallowed; before the connection is open nothing runs.
    DanhaoRequest bad = sale(QStringLiteral("李四"));
    bad.table = QStringLiteral("没有的表");
    EXPECT_NO_THROW(ClearEmptyDan(tempado, bad));
    db::Connection closed;
    db::Query beforeLogin(&closed);
    EXPECT_NO_THROW(ClearEmptyDan(beforeLogin, sale(QStringLiteral("李四"))));
    EXPECT_EQ(rows(sales).size(), 2);
}

// A save claims exactly the operator's unfilled placeholder of its number; anything else is
// refused with the caller's message and changes nothing.
TEST_F(DocNumbersTest, ClaimFillsOnlyTheOperatorsUnfilledPlaceholder) {
    const QString refusal = QStringLiteral("单号已失效");
    addSale(QStringLiteral("000001"), May1, QStringLiteral("李四"), {});
    // Both operators hold a placeholder numbered 000001, so the number alone does not decide which
    // row is filled.
    addSale(QStringLiteral("000001"), May1, QStringLiteral("张三"), {});
    addSale(QStringLiteral("000002"), May1, QStringLiteral("张三"), QStringLiteral("主仓库"));
    db::Query q(conn.get());
    // The caller supplies the SET list and the values for its named parameters; claim adds the
    // choice of row from table, number and operator.
    const auto claim = [&](const QString& number, const QString& op) {
        DocumentNumbers::claim(
            q, {u"销售记录表", number, op}, QStringLiteral("仓库 = :w, 日期 = :d"),
            {{QStringLiteral("w"), QStringLiteral("二仓")}, {QStringLiteral("d"), QDate(2009, 5, 2)}}, refusal);
    };
    claim(QStringLiteral("000001"), QStringLiteral("张三"));
    const QStringList filled = {QStringLiteral("000001|2009-05-01|李四|NULL"),
                                QStringLiteral("000001|2009-05-02|张三|二仓"),
                                QStringLiteral("000002|2009-05-01|张三|主仓库")};
    EXPECT_EQ(rows(sales), filled);

    const std::pair<const char*, const char*> refused[] = {
        {"000001", "张三"}, // already filled by the claim above
        {"000002", "张三"}, // saved long ago
        {"000003", "张三"}, // no such number
        {"000001", "王五"}, // not this operator's
    };
    for (const auto& [number, op] : refused) {
        try {
            claim(QString::fromUtf8(number), QString::fromUtf8(op));
            ADD_FAILURE() << number << " " << op;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), refusal) << number << " " << op;
        }
        // The rows are compared after each refusal, since an update that reached the wrong row and
        // then threw would pass the message check alone.
        EXPECT_EQ(rows(sales), filled);
    }

    // Two placeholders of one number are not one claim: the caller's transaction takes the
    // change back.
    addSale(QStringLiteral("000004"), May1, QStringLiteral("张三"), {});
    addSale(QStringLiteral("000004"), May1, QStringLiteral("张三"), {});
    const QStringList twice = rows(sales);
    {
        // The transaction is never committed, so leaving the block rolls it back. Without it the
        // rows that claim had already changed when it threw could stay filled.
        db::Transaction t(conn.get());
        EXPECT_THROW(claim(QStringLiteral("000004"), QStringLiteral("张三")), db::Error);
    }
    EXPECT_EQ(rows(sales), twice);
    // Only the header tables of DocumentTables are claimed.
    EXPECT_THROW(DocumentNumbers::claim(q, {u"库存表", QStringLiteral("000001"), QStringLiteral("张三")},
                                        QStringLiteral("仓库 = :w"), {}, refusal),
                 db::Error);
}

TEST_F(DocNumbersTest, TableList) {
    QStringList exitReleased;
    for (const DocumentTable& t : DocumentTables) {
        // Reservation and claiming build SQL from these names, so each entry must match the
        // created schema, including a 单号 column in its lines table.
        EXPECT_NO_THROW(conn->checkName(t.header.toString(), t.dateColumn.toString()))
            << t.header.toString().toStdString();
        EXPECT_NO_THROW(conn->checkName(t.header.toString(), t.completionColumn.toString()));
        EXPECT_NO_THROW(conn->checkName(t.lines.toString(), QStringLiteral("单号")));
        if (t.releasedOnExit)
            exitReleased << t.header.toString();
    }
    // A change to the releasedOnExit flags that alters how many tables are released on exit has to
    // be matched here.
    EXPECT_EQ(exitReleased.size(), 6);
    EXPECT_FALSE(exitReleased.contains(QStringLiteral("拆装记录表")));
    EXPECT_FALSE(exitReleased.contains(QStringLiteral("临时收支表")));
    EXPECT_EQ(findDocumentTable(u"库存表"), nullptr);
}

} // namespace
