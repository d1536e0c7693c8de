// The quick entry's lookup in mode 助记码 ("contains") through the warehouse's distinct
// codes kept in memory: the same rows in the same order as reading every lot with LIKE,
// after every kind of change to the lots, another program's write and more matching codes
// than it looks through; and so while the codes are still being read into memory, with
// writes before and during the read, and from the event loop around a transaction.
#include "core/LocalSettings.h"
#include "core/database/KeptCounts.h"
#include "core/frames/CodeLookup.h"
#include "core/frames/GridRoutines.h"
#include "core/frames/PinyinCodes.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace {

class CodeLookupTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
    }
    void lot(const QVariant& warehouse, const QVariant& code, const QString& time) {
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 助记码, 入库时间) VALUES (:p1, 'P', :p2, :p3)"),
                {warehouse, code, time});
    }
    // The lots a lookup lists, by ID in its order.
    QStringList found(const QString& text, const QString& warehouse = QStringLiteral("本仓库"), int firstRows = 0) {
        db::Query q(&connection());
        const CodeLookup l{QStringLiteral("助记码"), text, warehouse, false, true, firstRows};
        EXPECT_TRUE(l.prepare(q));
        q.Open();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.asString(QStringLiteral("ID"));
        return ids;
    }
    // The same read with LIKE over every lot.
    QStringList read(const QString& text, const QString& warehouse = QStringLiteral("本仓库")) {
        return rows(QStringLiteral("SELECT ID FROM 库存表 WHERE 仓库 = '%1' AND 助记码 LIKE '%2' ESCAPE '\\' "
                                   "ORDER BY 入库时间, ID")
                        .arg(warehouse, GridRoutines::containsPattern(text).replace(u'\'', QStringLiteral("''"))));
    }
    // The lookups against full reads, as the codes stand, and again once every warehouse
    // asked for is read (a few codes at a time).
    void compare(const char* when) {
        compareNow(when);
        readAll();
        compareNow(when);
    }
    static void readAll() {
        while (PinyinCodes::instance().readOn(3)) {
        }
    }
    void compareNow(const char* when) {
        for (const char* text : {"PAB", "pab", "%", "_", "S", "Z", "ABC", "A", "中"}) {
            EXPECT_EQ(found(QString::fromUtf8(text)), read(QString::fromUtf8(text))) << when << ": " << text;
            EXPECT_EQ(found(QString::fromUtf8(text), QStringLiteral("二仓")),
                      read(QString::fromUtf8(text), QStringLiteral("二仓")))
                << when << ": " << text;
            // The first rows alone (the cash register reads two): those of a full read.
            for (int n : {1, 2, 3})
                EXPECT_EQ(found(QString::fromUtf8(text), QStringLiteral("本仓库"), n),
                          read(QString::fromUtf8(text)).mid(0, n))
                    << when << ": " << text << ", first " << n;
        }
    }
};

} // namespace

TEST_F(CodeLookupTest, ContainedCodesGiveTheRowsOfAFullReadAfterEveryChange) {
    // Codes in two cases, with wildcard characters, non-ASCII, missing; two warehouses,
    // one lot without one; times that do not follow the IDs.
    lot(QStringLiteral("本仓库"), QStringLiteral("SPAB"), QStringLiteral("2024-03-02"));
    lot(QStringLiteral("本仓库"), QStringLiteral("spab"), QStringLiteral("2024-03-01"));
    lot(QStringLiteral("本仓库"), QStringLiteral("XSPABY"), QStringLiteral("2024-03-01"));
    lot(QStringLiteral("本仓库"), QStringLiteral("S%P"), QStringLiteral("2024-01-05"));
    lot(QStringLiteral("本仓库"), QStringLiteral("S_P"), QStringLiteral("2024-01-06"));
    lot(QStringLiteral("本仓库"), QStringLiteral("中ABC"), QStringLiteral("2024-01-07"));
    lot(QStringLiteral("本仓库"), QVariant(), QStringLiteral("2024-01-08"));
    lot(QStringLiteral("二仓"), QStringLiteral("SPAB"), QStringLiteral("2023-12-31"));
    lot(QStringLiteral("二仓"), QStringLiteral("ZZ"), QStringLiteral("2023-12-30"));
    lot(QVariant(), QStringLiteral("SPAB"), QStringLiteral("2023-12-29"));
    // A warehouse first asked for after all the changes.
    lot(QStringLiteral("三仓"), QStringLiteral("SPAB"), QStringLiteral("2023-12-28"));
    lot(QStringLiteral("三仓"), QStringLiteral("PABQ"), QStringLiteral("2023-12-27"));
    ASSERT_EQ(found(QStringLiteral("pab")).size(), 3);
    compare("first");

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a new lot", [&] { lot(QStringLiteral("本仓库"), QStringLiteral("QPABQ"), QStringLiteral("2020-01-01")); }},
        {"a code changed", [&] { execute(QStringLiteral("UPDATE 库存表 SET 助记码 = 'ZPAB' WHERE 助记码 = 'S%P'")); }},
        {"a lot moved to the other warehouse",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 仓库 = '二仓' WHERE 助记码 = 'XSPABY'")); }},
        {"the last lot of a code gone", [&] { execute(QStringLiteral("DELETE FROM 库存表 WHERE 助记码 = 'ZZ'")); }},
        {"a change rolled back",
         [&] {
             db::Transaction t(&connection());
             execute(QStringLiteral("UPDATE 库存表 SET 助记码 = 'PAB' WHERE 助记码 = '中ABC'"));
             EXPECT_EQ(found(QStringLiteral("PAB")), read(QStringLiteral("PAB"))) << "inside the transaction";
         }},
        {"a posting's changes committed together",
         [&] {
             db::Transaction t(&connection());
             lot(QStringLiteral("本仓库"), QStringLiteral("pabx"), QStringLiteral("2019-06-01"));
             execute(QStringLiteral("DELETE FROM 库存表 WHERE 助记码 = 'SPAB' AND 仓库 = '本仓库'"));
             execute(QStringLiteral("UPDATE 库存表 SET 助记码 = 'ABC' WHERE 助记码 = 'ZPAB'"));
             t.commit();
         }},
        {"another program's write",
         [&] {
             db::Connection other;
             other.open(connection().path(), LocalSettings::load().databasePassword());
             db::Query w(&other);
             w.ExecSQL(QStringLiteral("UPDATE 库存表 SET 助记码 = 'SPABC' WHERE 助记码 = 'S_P'"), {});
         }},
        {"more codes than are looked through",
         [&] {
             for (int i = 0; i < 230; ++i)
                 lot(QStringLiteral("本仓库"), QStringLiteral("A%1").arg(i), QStringLiteral("2022-01-01"));
         }},
        {"the same times, told apart by ID",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2021-06-01' WHERE 助记码 LIKE '%A%'")); }},
        {"lots without a time, which come first",
         [&] {
             execute(QStringLiteral(
                 "INSERT INTO 库存表 (仓库, 商品编号, 助记码, 入库时间) VALUES ('本仓库', 'P', 'A300', NULL)"));
             execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = NULL WHERE 助记码 = 'A7'"));
         }},
        {"the codes counted afresh", [&] { KeptCounts::install(connection()); }},
        {"changes to a warehouse not asked for yet",
         [&] {
             execute(QStringLiteral("DELETE FROM 库存表 WHERE 助记码 = 'PABQ'"));
             lot(QStringLiteral("三仓"), QStringLiteral("XPAB"), QStringLiteral("2023-12-26"));
         }},
    };
    for (const auto& [what, apply] : changes) {
        apply();
        compare(what);
    }
    EXPECT_EQ(found(QStringLiteral("PAB"), QStringLiteral("三仓")),
              read(QStringLiteral("PAB"), QStringLiteral("三仓")));
}

TEST_F(CodeLookupTest, LookupsWhileTheCodesAreReadGiveTheRowsOfAFullReadAndSeeEveryWrite) {
    // Thirty codes that contain PAB, in both cases, read seven at a time in the order of
    // NOCASE; their lots' times do not follow the codes.
    for (int i = 0; i < 30; ++i)
        lot(QStringLiteral("本仓库"),
            QStringLiteral("%1PAB%2").arg(QChar(i % 2 ? u's' : u'S')).arg(i, 2, 10, QChar(u'0')),
            QStringLiteral("2024-02-%1").arg(1 + (i * 7) % 28, 2, 10, QChar(u'0')));
    lot(QStringLiteral("本仓库"), QStringLiteral("ZZ"), QStringLiteral("2024-01-01"));
    lot(QStringLiteral("二仓"), QStringLiteral("APAB"), QStringLiteral("2019-01-01"));
    db::Connection other;
    other.open(connection().path(), LocalSettings::load().databasePassword());
    const auto byOther = [&](const QString& sql) {
        db::Query w(&other);
        w.ExecSQL(sql, {});
    };
    // Written by another program before the read begins.
    byOther(QStringLiteral("UPDATE 库存表 SET 助记码 = 'MPABM' WHERE 助记码 = 'SPAB10'"));

    PinyinCodes& codes = PinyinCodes::instance();
    codes.readAhead(QStringLiteral("本仓库"));
    ASSERT_FALSE(codes.held(QStringLiteral("本仓库")));
    // The first lookups, nothing read yet, give what they give once everything is read.
    const QStringList texts = {QStringLiteral("PAB"), QStringLiteral("pab1"), QStringLiteral("S"),
                               QStringLiteral("MPAB"), QStringLiteral("Z")};
    std::vector<QStringList> first, firstTwo;
    for (const QString& t : texts) {
        first.push_back(found(t));
        firstTwo.push_back(found(t, QStringLiteral("本仓库"), 2));
    }
    ASSERT_FALSE(codes.held(QStringLiteral("本仓库")));
    readAll();
    ASSERT_TRUE(codes.held(QStringLiteral("本仓库")));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(first[size_t(i)], found(texts[i])) << texts[i].toStdString();
        EXPECT_EQ(firstTwo[size_t(i)], found(texts[i], QStringLiteral("本仓库"), 2)) << texts[i].toStdString();
        EXPECT_EQ(first[size_t(i)], read(texts[i])) << texts[i].toStdString();
    }
    EXPECT_EQ(found(QStringLiteral("PAB")).size(), 30);

    // Read again from the start on a connection opened anew; between the steps of the read
    // this program and another one write codes behind and ahead of what was read.
    connection().close();
    connection();
    codes.readAhead(QStringLiteral("本仓库"));
    ASSERT_FALSE(codes.held(QStringLiteral("本仓库")));
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"another program's lot, older than every other, of a code not read yet",
         [&] {
             byOther(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 助记码, 入库时间) "
                                    "VALUES ('本仓库', 'P', 'sPAB28', '2020-01-01')"));
         }},
        {"another program took the last lot of a code read",
         [&] { byOther(QStringLiteral("DELETE FROM 库存表 WHERE 助记码 = 'MPABM'")); }},
        {"a new code before every code read", [&] { lot(QStringLiteral("本仓库"), QStringLiteral("APABA"), {}); }},
        {"another program moved a code read to one not read yet",
         [&] { byOther(QStringLiteral("UPDATE 库存表 SET 助记码 = 'YPAB' WHERE 助记码 = 'SPAB00'")); }},
        {"a code not read yet changed to one read",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 助记码 = 'BPAB' WHERE 助记码 = 'SPAB26'")); }},
        {"another program's lot of the other case joined a code read",
         [&] {
             byOther(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 助记码, 入库时间) "
                                    "VALUES ('本仓库', 'P', 'bpab', '2019-06-01')"));
         }},
        {"a lot of a code not read yet moved to the other warehouse",
         [&] { execute(QStringLiteral("UPDATE 库存表 SET 仓库 = '二仓' WHERE 助记码 = 'sPAB25'")); }},
        {"another program counted the codes afresh", [&] { KeptCounts::install(other); }},
        {"a change rolled back",
         [&] {
             db::Transaction t(&connection());
             lot(QStringLiteral("本仓库"), QStringLiteral("PAB"), QStringLiteral("2000-01-01"));
         }},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].second();
        compareNow(changes[i].first);
        // Seven codes a step: the first four changes come while the codes are being read.
        if (i < 4) {
            EXPECT_FALSE(codes.held(QStringLiteral("本仓库"))) << changes[i].first;
        }
        codes.readOn(7);
        compareNow(changes[i].first);
    }
    readAll();
    EXPECT_TRUE(codes.held(QStringLiteral("本仓库")));
    compareNow("all read");
}

TEST_F(CodeLookupTest, TheEventLoopReadsTheCodesButNotInsideATransactionNorWaitingForAnotherProgram) {
    for (int i = 0; i < 40; ++i)
        lot(QStringLiteral("本仓库"), QStringLiteral("PAB%1").arg(i), QStringLiteral("2024-03-01"));
    PinyinCodes& codes = PinyinCodes::instance();
    const auto runEventLoop = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (!codes.held(QStringLiteral("本仓库")) && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    {
        // A posting's lot, the oldest, not committed: a read now would hold a code that the
        // rollback takes back.
        db::Transaction t(&connection());
        lot(QStringLiteral("本仓库"), QStringLiteral("XPABX"), QStringLiteral("2019-01-01"));
        codes.readAhead(QStringLiteral("本仓库"));
        EXPECT_FALSE(codes.held(QStringLiteral("本仓库")));
        t.rollback();
    }
    codes.readAhead(QStringLiteral("本仓库"));
    {
        db::Transaction t(&connection());
        lot(QStringLiteral("本仓库"), QStringLiteral("XPABX"), QStringLiteral("2019-01-01"));
        runEventLoop(200);
        EXPECT_FALSE(codes.held(QStringLiteral("本仓库")));
        t.rollback();
    }
    {
        // Another program holds the file: a slice does not wait for it (the lookups would,
        // up to the busy limit), and comes back once it is free.
        db::Connection other;
        other.open(connection().path(), LocalSettings::load().databasePassword());
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        connection().setBusyLimit(8000);
        QElapsedTimer t;
        t.start();
        runEventLoop(300);
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_FALSE(codes.held(QStringLiteral("本仓库")));
        EXPECT_EQ(connection().busyLimit(), 8000);
        other.exec(QStringLiteral("ROLLBACK"));
    }
    runEventLoop(10000);
    ASSERT_TRUE(codes.held(QStringLiteral("本仓库")));
    EXPECT_EQ(found(QStringLiteral("PAB"), QStringLiteral("本仓库"), 1), read(QStringLiteral("PAB")).mid(0, 1));
    compareNow("read from the event loop");
}
