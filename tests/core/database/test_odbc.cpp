// The copy of the stock lots through ODBC, against the SQLite ODBC driver.
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/database/OdbcCopy.h"
#include "platform/Progress.h"
#include "support/ProgramFixture.h"
#include "support/ProgressRecorder.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {
// The same path serves as the check for an installed driver in SetUp and as the odbcDriver
// setting. With no file there, the tests of the Odbc fixture skip; OdbcConnectionString needs no
// driver and runs either way.
const char* const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A plain SQLite file for the target, read and written with the C API.
struct Target {
    QString path;
    // Each call opens and closes its own connection, so the test holds no handle on the file while
    // N59Click writes to it through the driver. An ASSERT here leaves only exec; the calling test
    // goes on.
    void exec(const QString& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
        // SQLite allocates the message only on an error; after a success this frees a null, which
        // does nothing.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // Gives the first column of each row as text, joined with ';'. A test that wants several
    // columns concatenates them in the SQL itself.
    QString rows(const QString& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        QStringList out;
        // A statement that does not compile, such as one on a missing table, gives an empty
        // string. That differs from "0", so a count of no rows cannot pass by mistake.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The statement must be finalized first: sqlite3_close refuses a connection that still has
        // one open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out.join(u';');
    }
};
} // namespace

class Odbc : public ProgramFixture {
protected:
    // A skip returns from here at once: main stays null, and the test body does not run.
    void SetUp() override {
        ProgramFixture::SetUp();
        if (!QFileInfo::exists(QString::fromLatin1(kDriver)))
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        target.path = folder() + QStringLiteral("/target.db");
        // Loaded, changed and saved as a whole, so the other settings keep their values, and
        // before the main window opens.
        LocalSettings s = LocalSettings::load();
        s.odbcDriver = QString::fromLatin1(kDriver);
        s.odbcDatabase = target.path;
        s.setOdbcPassword(QStringLiteral("Geheim-42"));
        ASSERT_TRUE(s.save());
        main = &openAsLoggedIn();
        // The second lot has no 进价. A target that allows NULL takes both lots, one that declares
        // the column NOT NULL refuses the second after the first was accepted.
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 品名, 数量, 进价) VALUES "
                               "('本仓库', 'A01', '绿茶', 2.5, 10), ('本仓库', 'B01', '饼干', 7, NULL)"));
    }
    Target target;
    TForm1* main = nullptr;
};

// 导入 copies at once, with no right tested, no question and no message.
TEST_F(Odbc, CopiesEveryLotAtOnceAndSilently) {
    // ID is a plain INTEGER without a key, so SQLite fills in nothing: the 1 and 2 read back below
    // were written by the copy.
    target.exec(
        QStringLiteral("CREATE TABLE 库存表 (ID INTEGER, 仓库 TEXT, 进货单号 TEXT, 商品类别 TEXT, 商品编号 TEXT, "
                       "助记码 TEXT, 品名 TEXT, 规格 TEXT, 单位 TEXT, 条码 TEXT, 品牌 TEXT, 产地 TEXT, 质保期 TEXT, "
                       "备注 TEXT, 供应商编号 TEXT, 数量 REAL, 进价 REAL, 单价 REAL, 批发价 REAL, 会员价 REAL, "
                       "默认折扣 REAL, 提成率 REAL, 特价 INTEGER, 库存上限 REAL, 库存下限 REAL, 入库时间 TEXT)"));
    // A hundred zeros, the opposite of the hundred ones the delivered first user has.
    main->LoginQuanxian = QString(100, u'0');
    main->N59Click();
    EXPECT_TRUE(prompt.shown().empty());
    // COALESCE is needed because || with a NULL makes the whole text NULL. The REAL columns turn
    // the inserted 10 into 10.0 and 7 into 7.0.
    EXPECT_EQ(
        target.rows(QStringLiteral("SELECT ID || '|' || 品名 || '|' || 数量 || '|' || COALESCE(进价, 'NULL') || '|' "
                                   "|| 特价 FROM 库存表 ORDER BY ID")),
        QStringLiteral("1|绿茶|2.5|10.0|0;2|饼干|7.0|NULL|0"));
}

TEST_F(Odbc, AFailureKeepsNoRowAndNeverShowsThePassword) {
    // The second lot breaks a constraint of the target: the first is taken back too.
    target.exec(
        QStringLiteral("CREATE TABLE 库存表 (ID INTEGER, 仓库 TEXT, 进货单号 TEXT, 商品类别 TEXT, 商品编号 TEXT, "
                       "助记码 TEXT, 品名 TEXT, 规格 TEXT, 单位 TEXT, 条码 TEXT, 品牌 TEXT, 产地 TEXT, 质保期 TEXT, "
                       "备注 TEXT, 供应商编号 TEXT, 数量 REAL, 进价 REAL NOT NULL, 单价 REAL, 批发价 REAL, "
                       "会员价 REAL, 默认折扣 REAL, 提成率 REAL, 特价 INTEGER, 库存上限 REAL, 库存下限 REAL, "
                       "入库时间 TEXT)"));
    // No text is given, since the wording comes partly from the driver; the checks below look only
    // at what it must not contain.
    prompt.expectMessage();
    main->N59Click();
    EXPECT_EQ(target.rows(QStringLiteral("SELECT count(*) FROM 库存表")), QStringLiteral("0"));
    const QString shown = prompt.messages().last();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QStringLiteral("Geheim-42")));
    // The password is not in the settings file in the clear.
    QFile ini(LocalSettings::filePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Geheim-42"));
    // Together with the search of the raw file this shows that the password is stored in another
    // form, not dropped.
    EXPECT_EQ(LocalSettings::load().odbcPassword(), QStringLiteral("Geheim-42"));
}

// The copy under its dialog "复制库存数据": the lots read, the target reached, the rows copied
// of the lots counted; a failure's message only once the dialog is gone.
TEST_F(Odbc, ShowsTheRowsCopiedOfTheLotsCounted) {
    const struct {
        const char* name;
        const char* cost; // the target's declaration of 进价
        // Also decides whether a message is expected: 0 stands for the refused copy.
        int copied;
    } cases[] = {{"copied", "REAL", 2}, {"refused", "REAL NOT NULL", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same target file, so the table of the first must go before the second
        // declares 进价 differently.
        target.exec(QStringLiteral("DROP TABLE IF EXISTS 库存表"));
        target.exec(
            QStringLiteral("CREATE TABLE 库存表 (ID INTEGER, 仓库 TEXT, 进货单号 TEXT, 商品类别 TEXT, 商品编号 "
                           "TEXT, 助记码 TEXT, 品名 TEXT, 规格 TEXT, 单位 TEXT, 条码 TEXT, 品牌 TEXT, 产地 TEXT, "
                           "质保期 TEXT, 备注 TEXT, 供应商编号 TEXT, 数量 REAL, 进价 %1, 单价 REAL, 批发价 REAL, "
                           "会员价 REAL, 默认折扣 REAL, 提成率 REAL, 特价 INTEGER, 库存上限 REAL, 库存下限 REAL, "
                           "入库时间 TEXT)")
                .arg(QString::fromLatin1(c.cost)));
        prompt.clear();
        if (c.copied == 0)
            prompt.expectMessage();
        // A new recorder for each case, made before the click, so its steps are those of this copy
        // alone.
        ProgressRecorder recorder;
        main->N59Click();
        EXPECT_EQ(recorder.operations(), QStringList{QStringLiteral("复制库存数据")});
        EXPECT_EQ(recorder.stepTexts(), QStringList({"读取 库存表", "连接目标数据库", "复制 库存表"}));
        EXPECT_TRUE(recorder.allShown());
        // The total is the number of lots read, 2 in the refused case as well, where no row stays.
        EXPECT_EQ(recorder.steps.back().total, 2);
        EXPECT_EQ(Progress::dialog(), nullptr);
        EXPECT_EQ(target.rows(QStringLiteral("SELECT count(*) FROM 库存表")), QString::number(c.copied));
        ASSERT_EQ(prompt.shown().size(), c.copied == 0 ? 1u : 0u);
        for (const ScriptedPrompt::Shown& shown : prompt.shown())
            EXPECT_FALSE(shown.duringProgress);
    }
}

// The ';' in a;b}c would end the value, so it is put in braces and its own '}' doubled, giving
// {a;b}}c}. Plain values such as sa stay bare, and the port follows the server after a comma.
TEST(OdbcConnectionString, BracesValuesThatNeedThem) {
    const OdbcCopy::Target t{QStringLiteral("ODBC Driver 18 for SQL Server"),
                             QStringLiteral("10.0.0.5"),
                             1433,
                             QStringLiteral("sa"),
                             QStringLiteral("a;b}c"),
                             QStringLiteral("QIMBARRO")};
    EXPECT_EQ(OdbcCopy::connectionString(t),
              QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER=10.0.0.5,1433;UID=sa;PWD={a;b}}c};"
                             "DATABASE=QIMBARRO;"));
}
