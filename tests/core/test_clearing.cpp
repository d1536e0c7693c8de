// Clearing data: backup first, the chosen tables emptied in one transaction.
#include "core/LocalSettings.h"
#include "core/TClearHistory.h"
#include "core/TForm1.h"
#include "core/database/KeptCounts.h"
#include "platform/Forms.h"
#include "platform/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/FilePages.h"
#include "support/KeptCountsCheck.h"
#include "support/ProgramFixture.h"
#include "support/ProgressRecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <sqlite3.h>

class Clearing : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        openAsLoggedIn();
        w = Forms::get<TClearHistory>();
        w->EndProgram = [this] { ++ended; };
    }
    void tick(std::initializer_list<int> items) {
        for (QCheckBox* b : w->Items)
            b->setChecked(false);
        for (int i : items)
            w->Items[size_t(i)]->setChecked(true);
    }
    // A clear that runs to its end.
    void clear() {
        prompt.answerQuestion(true, QStringLiteral("您确定要清空所有历史数据吗，所有数据将会删除！请确认?"));
        prompt.expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"));
        prompt.expectMessage(QStringLiteral("操作完毕，请重启软件。"));
        w->FlatButton89Click();
    }
    QString key(const QString& table) {
        for (const db::ColumnInfo& c : connection().columns(table))
            if (c.primaryKey)
                return c.name;
        return {};
    }
    int count(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(); }
    QString backupScalar(const QString& sql) {
        db::Connection c;
        c.open(dataFile(QStringLiteral("自动备份.mdb")), LocalSettings::load().databasePassword());
        db::Query q(&c);
        q.setSql(sql);
        q.Open();
        return q.value(0, 0).toString();
    }
    TClearHistory* w = nullptr;
    int ended = 0;
};

TEST_F(Clearing, EachItemEmptiesItsTablesAndRestartsTheirCounters) {
    const QStringList captions = TClearHistory::itemCaptions();
    ASSERT_EQ(captions.size(), 32);
    int runs = 0;
    for (int i = 0; i < 31; ++i) {
        if (i == 23)
            continue;
        SCOPED_TRACE(captions[i].toStdString());
        const QStringList tables = TClearHistory::tablesOf(i);
        ASSERT_FALSE(tables.isEmpty());
        for (const QString& t : tables)
            for (int n = 0; n < 2; ++n)
                execute(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t));
        std::map<QString, int> before;
        for (const QString& t : tables)
            before[t] = count(t);
        execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称) VALUES ('银行')"));
        const int accounts = count(QStringLiteral("现金银行表"));
        tick({i});
        clear();
        ++runs;
        for (const QString& t : tables) {
            EXPECT_EQ(count(t), 0) << t.toStdString();
            execute(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t));
            EXPECT_EQ(scalar(QStringLiteral("SELECT max(\"%1\") FROM \"%2\"").arg(key(t), t)), QStringLiteral("1"))
                << t.toStdString();
            // The copy taken before the clear still holds the rows.
            EXPECT_EQ(backupScalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)), QString::number(before[t]))
                << t.toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("现金银行表")), accounts);
        EXPECT_GT(count(QStringLiteral("缺省值设定表")), 60);
        EXPECT_EQ(ended, runs);
    }
}

TEST_F(Clearing, EmptiedLotsLeaveTheKeptFiguresRightAndStillKept) {
    const auto lots = [this] {
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 品名, 助记码, 数量, 库存下限, 入库时间) VALUES "
                               "('本仓库', 'A01', '绿茶', 'LC', 1, 2, '2024-05-01'), ('二仓', 'A01', '绿茶', 'LC', 3, "
                               "2, '2024-04-01'), ('本仓库', 'B01', '饼干', 'BG', 0.5, 2, '2024-05-02')"));
    };
    const auto kept = [this] {
        return KeptCounts::kept(connection(), KeptCounts::Figure::LowStock) &&
               KeptCounts::kept(connection(), KeptCounts::Figure::PinyinCodes);
    };
    lots();
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期) VALUES ('XS1', '2024-05-06')"));
    const QString lowStock = QStringLiteral("SELECT 数值 FROM 统计数 WHERE 名称 = '库存不足商品'");
    ASSERT_EQ(scalar(lowStock), QStringLiteral("1"));

    // A step refused after the lots: they and their figures stay as they were.
    execute(QStringLiteral(
        "CREATE TRIGGER no_delete BEFORE DELETE ON 客户表 BEGIN SELECT RAISE(ABORT, '客户表拒绝删除'); END"));
    execute(QStringLiteral("INSERT INTO 客户表 (客户名称) VALUES ('甲')"));
    tick({6, 11});
    prompt.answerQuestion(true);
    prompt.expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"));
    prompt.expectMessage(QStringLiteral("客户表拒绝删除"));
    w->FlatButton89Click();
    EXPECT_EQ(count(QStringLiteral("库存表")), 3);
    EXPECT_TRUE(kept());
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());

    // Emptied: the lots' figures set to no lots, and kept on by the triggers; each code stays,
    // written anew past every 序号 before, so that a reader holding codes reads them again.
    const QString codeRows = QStringLiteral("SELECT COUNT(*) FROM 助记码批次");
    const QString rowsBefore = scalar(codeRows);
    const int serialBefore = scalar(QStringLiteral("SELECT MAX(序号) FROM 助记码批次")).toInt();
    tick({6});
    clear();
    EXPECT_EQ(count(QStringLiteral("库存表")), 0);
    EXPECT_TRUE(kept());
    EXPECT_EQ(scalar(lowStock), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 库存提醒组")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数值 FROM 统计数 WHERE 名称 = '销售记录表'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 助记码批次 WHERE 批次 <> 0")), QStringLiteral("0"));
    EXPECT_EQ(scalar(codeRows), rowsBefore);
    EXPECT_GT(scalar(QStringLiteral("SELECT MIN(序号) FROM 助记码批次")).toInt(), serialBefore);
    lots();
    EXPECT_EQ(scalar(lowStock), QStringLiteral("1"));
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());

    // Emptied headers without the lots: their count 0 and kept on, the other figures as they were.
    execute(QStringLiteral("INSERT INTO 采购明细表 (单号, 日期) VALUES ('JH1', '2024-05-06')"));
    const QString codes = QStringLiteral("SELECT group_concat(助记码 || ':' || 批次 || ':' || 序号) FROM 助记码批次");
    const QString codesBefore = scalar(codes);
    tick({12, 13});
    clear();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数值 FROM 统计数 WHERE 名称 = '销售记录表'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数值 FROM 统计数 WHERE 名称 = '采购明细表'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(lowStock), QStringLiteral("1"));
    EXPECT_EQ(scalar(codes), codesBefore);
    execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 日期) VALUES ('XS2', '2024-05-07')"));
    db::Query q(&connection());
    EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), 1);
    EXPECT_TRUE(kept());
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());

    // A file that keeps no figures is not given them by a clear.
    KeptCounts::dropTriggers(connection());
    tick({6});
    clear();
    EXPECT_EQ(count(QStringLiteral("库存表")), 0);
    EXPECT_FALSE(KeptCounts::kept(connection(), KeptCounts::Figure::LowStock));
    EXPECT_FALSE(KeptCounts::kept(connection(), KeptCounts::Figure::PinyinCodes));
}

TEST_F(Clearing, StaffKeepTheFirstUserAndPointsGoToZero) {
    const QString before = scalar(QStringLiteral("SELECT 姓名 || 密码 || 权限 FROM 员工资料表 WHERE ID = 1"));
    execute(QStringLiteral("INSERT INTO 员工资料表 (ID, 姓名) VALUES (7, '王五')"));
    execute(QStringLiteral("INSERT INTO 客户表 (客户名称, 积分) VALUES ('甲', 120), ('乙', 3)"));
    tick({23, 31});
    w->RzCheckBox6->setChecked(true);
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '是' WHERE ID = 32"));
    clear();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM 员工资料表")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 姓名 || 密码 || 权限 FROM 员工资料表 WHERE ID = 1")), before);
    execute(QStringLiteral("INSERT INTO 员工资料表 (姓名) VALUES ('新人')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM 员工资料表 WHERE 姓名 = '新人'")), QStringLiteral("8"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) || '|' || sum(积分) FROM 客户表")), QStringLiteral("2|0.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 32")), QStringLiteral("否"));
}

TEST_F(Clearing, AFailingStepLeavesEverythingAsItWas) {
    execute(QStringLiteral("INSERT INTO 供应商表 (商名) VALUES ('甲供应商')"));
    execute(QStringLiteral("INSERT INTO 客户表 (客户名称) VALUES ('甲')"));
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '是' WHERE ID = 32"));
    execute(QStringLiteral(
        "CREATE TRIGGER no_delete BEFORE DELETE ON 客户表 BEGIN SELECT RAISE(ABORT, '客户表拒绝删除'); END"));
    tick({0, 11, 24});
    w->RzCheckBox6->setChecked(true);
    prompt.answerQuestion(true);
    prompt.expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"));
    prompt.expectMessage();
    w->FlatButton89Click();
    EXPECT_TRUE(prompt.messages().last().contains(QStringLiteral("客户表拒绝删除")));
    EXPECT_EQ(count(QStringLiteral("供应商表")), 1);
    EXPECT_EQ(count(QStringLiteral("客户表")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 32")), QStringLiteral("是"));
    execute(QStringLiteral("INSERT INTO 供应商表 (商名) VALUES ('乙')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT max(ID) FROM 供应商表")), QStringLiteral("2"));
    EXPECT_EQ(ended, 0);
}

// The clearing under its dialog "清空部分数据", one step per table in the items' order (the
// backup before it is an operation of its own); every message comes while no dialog is up.
TEST_F(Clearing, ShowsEachTableAsItIsEmptiedAndNoMessageOverTheDialog) {
    const auto clearingSteps = [](const ProgressRecorder& r) {
        QStringList out;
        for (const ProgressRecorder::Step& s : r.steps)
            if (s.operation == QStringLiteral("清空部分数据") && !s.step.isEmpty())
                out << s.step;
        return out;
    };
    execute(QStringLiteral("INSERT INTO 供应商表 (商名) VALUES ('甲供应商')"));
    execute(QStringLiteral("INSERT INTO 客户表 (客户名称, 积分) VALUES ('甲', 120)"));
    execute(QStringLiteral("INSERT INTO 销售记录明细表 DEFAULT VALUES"));
    tick({31, 0, 23, 12});
    {
        ProgressRecorder recorder;
        clear();
        EXPECT_EQ(clearingSteps(recorder), QStringList({"清空 供应商表", "清空 销售记录表", "清空 销售记录明细表",
                                                        "清空 员工资料表", "所有客户积分清零"}));
        EXPECT_TRUE(recorder.operations().contains(QStringLiteral("清空部分数据")));
        EXPECT_TRUE(recorder.allShown());
        for (const ProgressRecorder::Step& s : recorder.steps) {
            if (s.operation == QStringLiteral("清空部分数据")) {
                EXPECT_EQ(s.title, QStringLiteral("清空部分数据"));
            }
        }
    }
    EXPECT_EQ(count(QStringLiteral("供应商表")) + count(QStringLiteral("销售记录明细表")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 客户表 WHERE 积分 = 0")), QStringLiteral("1"));

    // Refused at its second table: the message after the dialog, nothing emptied.
    execute(QStringLiteral("INSERT INTO 供应商表 (商名) VALUES ('乙供应商')"));
    execute(QStringLiteral(
        "CREATE TRIGGER no_delete BEFORE DELETE ON 客户表 BEGIN SELECT RAISE(ABORT, '客户表拒绝删除'); END"));
    tick({0, 11, 24});
    {
        ProgressRecorder recorder;
        prompt.answerQuestion(true);
        prompt.expectMessage(QStringLiteral("已备份数据库,确定后开始操作。"));
        prompt.expectMessage(QStringLiteral("客户表拒绝删除"));
        w->FlatButton89Click();
        // The dialog says that the file is put back as it was while the transaction rolls back.
        EXPECT_EQ(clearingSteps(recorder), QStringList({"清空 供应商表", "清空 客户表", Progress::undoingStep()}));
        EXPECT_TRUE(recorder.allShown());
    }
    EXPECT_EQ(count(QStringLiteral("供应商表")), 1);
    EXPECT_EQ(Progress::dialog(), nullptr);
    ASSERT_FALSE(prompt.shown().empty());
    for (const ScriptedPrompt::Shown& shown : prompt.shown())
        EXPECT_FALSE(shown.duringProgress) << shown.text.toStdString();
    EXPECT_EQ(ended, 1);
}

// A ledger is emptied whole, its pages and its indexes' freed without visiting its rows (SQLite's
// truncation of a table without triggers), however long it is: no statement of the clearing
// steps through more rows with longer ledgers, and the indexes stay. A DELETE row by row, or
// a statement reading every row, would grow with the ledger. What is then one long step
// answers the desktop from within SQLite (InsideSqlite, the long-write tests).
TEST_F(Clearing, EachLedgerIsFreedWholeInStepsThatDoNotGrowWithIt) {
    struct Work {
        qint64 rowsStepped = 0; // the most VM steps of one statement
    };
    const auto clearingOf = [&](int rows) {
        execute(
            QStringLiteral(
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                "INSERT INTO 库存明细账 (分类, 单号, 商品编号, 操作数量, 时间) SELECT CASE x % 2 WHEN 0 THEN "
                "'采购入库' "
                "ELSE '销售出库' END, 'X' || x, 'P' || (x * 7919 % 997), x % 20, printf('2024-01-01 %02d:%02d:%02d', "
                "x / 3600 % 24, x / 60 % 60, x % 60) FROM c")
                .arg(rows));
        execute(
            QStringLiteral(
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                "INSERT INTO 销售记录明细表 (单号, 商品编号, 品名, 单位, 已过账, 数量, 单价, 供应商编号, 客户编号, "
                "短日期, "
                "时间) SELECT 'X' || (x / 5), 'P' || (x * 7919 % 997), '品名' || (x * 7919 % 997), '瓶', -1, x % 9, "
                "x % 97, 'G' || (x % 50), 'K' || (x * 31 % 2000), '2024-01-01', printf('2024-01-01 %02d:%02d:%02d', "
                "x / 3600 % 24, x / 60 % 60, x % 60) FROM c")
                .arg(rows));
        tick({7, 12});
        Work most;
        struct Steps {
            static int profiled(unsigned, void* most, void* stmt, void*) {
                auto* w = static_cast<Work*>(most);
                // A statement kept for reuse counts on from run to run unless reset.
                w->rowsStepped = std::max<qint64>(w->rowsStepped, sqlite3_stmt_status(static_cast<sqlite3_stmt*>(stmt),
                                                                                      SQLITE_STMTSTATUS_VM_STEP, 1));
                return 0;
            }
        };
        sqlite3_trace_v2(connection().handle(), SQLITE_TRACE_PROFILE, &Steps::profiled, &most);
        {
            ProgressRecorder recorder;
            clear();
        }
        sqlite3_trace_v2(connection().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(count(QStringLiteral("库存明细账")) + count(QStringLiteral("销售记录明细表")), 0);
        return most;
    };
    const QString indexes =
        QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                       "type = 'index' AND tbl_name IN ('库存明细账', '销售记录明细表') ORDER BY name)");
    const QString indexesBefore = scalar(indexes);
    const Work small = clearingOf(4000), large = clearingOf(16000);
    EXPECT_LT(large.rowsStepped, small.rowsStepped * 3 / 2)
        << "one statement stepped " << small.rowsStepped << " times with 4,000 rows a ledger, " << large.rowsStepped
        << " with 16,000";
    EXPECT_EQ(scalar(indexes), indexesBefore);
}

// What the file still holds after a clear, read from its deciphered pages. The pages of an
// emptied table that are freed whole are left as they are (the backup holds the rows); no page
// that stays in use keeps the rows it held: not the roots of the emptied tables and of their
// indexes (a short table is its root alone; a ledger's index root holds keys), nor the staff
// table's page shared with the row kept, nor the low-stock sets emptied with the lots.
TEST_F(Clearing, ClearedRowsStayOnlyInPagesFreedWhole) {
    execute(QStringLiteral("INSERT INTO 库存表 (仓库, 商品编号, 品名, 规格, 数量, 库存下限) VALUES "
                           "('本仓库', 'DD01', '冻顶乌龙样品', '罐装样规格', 1, 5), "
                           "('二仓', 'DD01', '冻顶乌龙样品', '罐装样规格', 2, 5)"));
    execute(QStringLiteral("INSERT INTO 商品表 (商品编号, 品名) VALUES ('DD01', '冻顶乌龙样品')"));
    execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                           "INSERT INTO 库存明细账 (分类, 单号, 商品编号, 操作数量) "
                           "SELECT '采购入库', '铁观音样单' || x, 'TG' || x, x % 20 FROM c"));
    execute(QStringLiteral("INSERT INTO 员工资料表 (ID, 姓名) VALUES (7, '王五样员')"));
    execute(QStringLiteral("INSERT INTO 现金银行表 (帐号名称) VALUES ('留存账户样')"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 库存提醒组 WHERE 品名 = '冻顶乌龙样品'")),
              QStringLiteral("1"));
    tick({5, 6, 7, 23});
    clear();
    ASSERT_EQ(count(QStringLiteral("库存表")) + count(QStringLiteral("库存明细账")), 0);

    const FilePages pages(connection(), folder() + QStringLiteral("/plain.db"));
    // Rows held by pages that were never freed: no page in use holds them.
    for (const char* cleared : {"冻顶乌龙样品", "罐装样规格", "王五样员"})
        EXPECT_EQ(pages.inUseHolding(QString::fromUtf8(cleared)), QList<int>()) << cleared;
    // The ledger's roots hold none of its rows; its other pages were freed as they are.
    db::Query q(&connection());
    q.Open(QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE tbl_name = '库存明细账' AND rootpage > 0"),
           {});
    ASSERT_GT(q.RecordCount(), 1);
    for (q.First(); !q.Eof(); q.Next())
        EXPECT_FALSE(pages.holds(q.value(q.RecNo(), 1).toInt(), QStringLiteral("铁观音样单")))
            << q.value(q.RecNo(), 0).toString().toStdString();
    q.Close();
    EXPECT_FALSE(pages.freeHolding(QStringLiteral("铁观音样单")).isEmpty());
    // What the file keeps is found where it is.
    EXPECT_FALSE(pages.inUseHolding(QStringLiteral("留存账户样")).isEmpty());
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}

TEST_F(Clearing, NoBackupNoClear) {
    execute(QStringLiteral("INSERT INTO 供应商表 (商名) VALUES ('甲供应商')"));
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb")))); // a folder where the copy should go
    tick({0});
    prompt.answerQuestion(true);
    prompt.expectMessage(QStringLiteral("备份数据库失败，清空操作已取消。"));
    w->FlatButton89Click();
    EXPECT_EQ(count(QStringLiteral("供应商表")), 1);
    EXPECT_EQ(ended, 0);
}

TEST_F(Clearing, NothingTickedStillBacksUpAndEndsAndSelectAllTicksEveryItem) {
    tick({});
    clear();
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("自动备份.mdb"))).isFile());
    EXPECT_EQ(ended, 1);
    prompt.answerQuestion(false);
    w->FlatButton89Click();
    EXPECT_EQ(ended, 1);

    w->RzCheckBox1->setChecked(true);
    w->RzCheckBox1Click();
    for (QCheckBox* b : w->Items)
        EXPECT_TRUE(b->isChecked());
    w->RzCheckBox1->setChecked(false);
    w->RzCheckBox1Click();
    for (QCheckBox* b : w->Items)
        EXPECT_FALSE(b->isChecked());
}
