// The created database: tables in their current layout, types that behave as the
// original engine did, and the delivered rows.
#include "core/database/Schema.h"
#include "platform/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Given to insertDeliveredRows and expected back unchanged as the first user's 密码.
const QString digest = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");

// All tests share one database, so none may leave rows behind for the next: those that write do so
// inside a db::Transaction that they never commit. The others only read what SetUpTestSuite made.
class SchemaTest : public ::testing::Test {
protected:
    // One database for the whole suite: opening an encrypted file derives a key.
    static void SetUpTestSuite() {
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        conn = std::make_unique<db::Connection>();
        conn->open(dir->filePath(QStringLiteral("data.mdb")), QStringLiteral("测试key"), true);
        // The tables must exist before the delivered rows can go into them. Both run once, so the
        // tests see the database just as it is created.
        Schema::create(*conn);
        Schema::insertDeliveredRows(*conn, digest);
    }
    static void TearDownTestSuite() {
        // The connection goes before the directory; the other way round, the file would be removed
        // under an open connection.
        conn.reset();
        dir.reset();
    }
    // Runs after a failed test too, so a time set by one test never reaches the next.
    void TearDown() override { Clock::reset(); }

    // Gives the first column of the first row, or an invalid QVariant when no row matches. Callers
    // can thus tell no row from an empty value, as the check for duplicate setting names does with
    // isValid().
    static QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        db::Query q(conn.get());
        q.setSql(sql);
        // The list counts from 0 and the names from 1: params.at(0) goes to :p1, params.at(1) to
        // :p2.
        for (int i = 0; i < params.size(); ++i)
            q.setParam(QStringLiteral("p%1").arg(i + 1), params.at(i));
        q.Open();
        return q.IsEmpty() ? QVariant() : q.value(0, 0);
    }
    // Binds its values as scalar does, by position to :p1, :p2 and so on. The key of an inserted
    // row is read afterwards from the shared connection, so it must be fetched before the next
    // insert.
    static void execute(const QString& sql, const QVariantList& params = {}) {
        db::Query q(conn.get());
        q.setSql(sql);
        for (int i = 0; i < params.size(); ++i)
            q.setParam(QStringLiteral("p%1").arg(i + 1), params.at(i));
        q.ExecSQL();
    }
    // Returns a copy of the column's description, or nullopt when the table has no column of
    // exactly this name; callers must test it before reading a field.
    static std::optional<db::ColumnInfo> column(const char* table, const char* name) {
        for (const db::ColumnInfo& c : conn->columns(QString::fromUtf8(table)))
            if (c.name == QString::fromUtf8(name))
                return c;
        return std::nullopt;
    }

    static std::unique_ptr<QTemporaryDir> dir;
    static std::unique_ptr<db::Connection> conn;
};
// Static members need a definition outside the class. Both pointers are empty until SetUpTestSuite
// fills them.
std::unique_ptr<QTemporaryDir> SchemaTest::dir;
std::unique_ptr<db::Connection> SchemaTest::conn;

TEST_F(SchemaTest, EveryTableExistsWithItsAutonumberKeyFirst) {
    // The layout has two names for its autonumber key: the tables of this list call it ID, those
    // of the next 编号. A new table belongs in the list that matches its key.
    const QStringList withId = {"商品表", "库存表",     "客户表",     "供应商表",   "类别表",
                                "品名表", "成本预算表", "固定资产表", "员工资料表", "缺省值设定表"};
    const QStringList withBianhao = {"商品来源表",       "现金银行表",     "采购明细表",     "采购明细记录表",
                                     "采购挂账记录表",   "采购退货表",     "采购退货明细表", "供应商余额调整表",
                                     "销售记录表",       "销售记录明细表", "退货明细记录",   "退货明细记录表",
                                     "欠款明细记录表",   "客户余额调整表", "积分兑换明细表", "上班表",
                                     "结算表",           "盘点记录表",     "盘点明细记录表", "调拨表",
                                     "调拨明细表",       "拆装记录表",     "拆装记录明细表", "结存表",
                                     "结存明细表",       "库存明细账",     "钱流明细账",     "临时收支表",
                                     "临时收支明细记录", "单据扫描记录表", "属性设置表",     "日志表"};
    // The ASSERT guards cols.front(), which must not be called on an empty list. It leaves only
    // the lambda, so one missing table is reported and the remaining ones are still checked.
    auto checkKey = [](const QString& table, const QString& key) {
        const auto cols = conn->columns(table);
        ASSERT_FALSE(cols.empty()) << table.toStdString();
        EXPECT_EQ(cols.front().name, key) << table.toStdString();
        EXPECT_TRUE(cols.front().primaryKey) << table.toStdString();
    };
    for (const QString& t : withId)
        checkKey(t, QStringLiteral("ID"));
    for (const QString& t : withBianhao)
        checkKey(t, QStringLiteral("编号"));

    // An autonumber never gives an ID twice, also after the highest row went.
    db::Transaction t(conn.get());
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号) VALUES (:p1)"), {QStringLiteral("001")});
    const qint64 first = conn->lastInsertId();
    // The row deleted is the one with the highest ID. A plain INTEGER PRIMARY KEY would give that
    // number out again, while AUTOINCREMENT remembers it: after a deleted 1 comes 2.
    execute(QStringLiteral("DELETE FROM 库存表 WHERE ID = :p1"), {first});
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号) VALUES (:p1)"), {QStringLiteral("002")});
    EXPECT_GT(conn->lastInsertId(), first);
}

TEST_F(SchemaTest, ColumnsAreInTheirUpgradedLayout) {
    struct Case {
        const char* table;
        const char* column;
        // False demands that the column is absent. A renamed column is therefore listed twice, as
        // 实收总额 with true and 本次总额 with false, and a layout holding both names fails.
        bool present;
    };
    const Case cases[] = {
        // Added or renamed by the upgrade.
        {"销售记录表", "仓库", true},
        {"销售记录表", "实收总额", true},
        {"销售记录表", "折扣", true},
        {"销售记录明细表", "销售员", true},
        {"销售记录明细表", "提成率", true},
        {"库存表", "会员价", true},
        {"库存表", "库存下限", true},
        {"商品表", "创建时间", true},
        {"库存明细账", "摘要", true},
        {"临时收支表", "操作员", true},
        {"临时收支表", "使用人", true},
        {"客户表", "会员折扣", true},
        {"员工资料表", "工资", true},
        {"采购退货明细表", "短日期", true},
        {"调拨明细表", "日期", true},
        {"拆装记录明细表", "单价", true},
        // Dropped or renamed away.
        {"销售记录表", "发货仓库", false},
        {"销售记录表", "本次总额", false},
        {"库存表", "存货提醒下限", false},
        {"库存表", "存货提醒上限", false},
        {"临时收支表", "制单", false},
        {"销售记录明细表", "业务员", false},
        {"库存明细账", "剩余数量", false},
        {"库存明细账", "原有数量", false},
        {"商品表", "数量", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conn->hasColumn(QString::fromUtf8(c.table), QString::fromUtf8(c.column)), c.present)
            << c.table << "." << c.column;

    // Quantities are Currency, whatever the base layout held; flags default to 0.
    const std::pair<const char*, const char*> quantities[] = {{"库存表", "数量"},
                                                              {"调拨表", "件数"},
                                                              {"盘点记录表", "盘盈总量"},
                                                              {"调拨明细表", "调拨数"},
                                                              {"结算表", "总额"}};
    for (const auto& [table, col] : quantities) {
        const auto info = column(table, col);
        // Stops before info is dereferenced when the column is missing.
        ASSERT_TRUE(info) << table << "." << col;
        // This is the type as declared in the table; what a stored value really is gets tested
        // with typeof in ValuesBehaveAsTheOriginalEngineDid.
        EXPECT_EQ(info->type, QStringLiteral("REAL")) << table << "." << col;
    }
    const auto flag = column("采购明细表", "有效");
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->notNull);
    // The default is reported as the text of its SQL expression, hence "0" and not a number.
    EXPECT_EQ(flag->defaultValue, QStringLiteral("0"));
}

// The statements of the cash register's cycle, the lists and the quick entry read an
// index range, not the table (no ANALYZE: the plans are those of a shop's database).
TEST_F(SchemaTest, StatementsOfTheCycleAndTheListsReadTheirIndexes) {
    struct Case {
        const char* sql;
        // COVERING INDEX means that the query is answered from the index alone, without reading
        // the table's rows. A part such as (仓库=? AND 助记码=?) also demands that both columns narrow
        // the range.
        const char* plan;          // part of the plan's text
        // True for the queries that pick lots by code or barcode and order them by 入库时间, ID, an
        // order their index does not give. Left false, the plan must show no separate sort for its
        // ORDER BY, as with the list by 进货单号, 商品编号, whose index already has that order.
        bool sortsMatches = false; // sorts the rows it found, not the table
    };
    const Case cases[] = {
        {"DELETE FROM 销售记录表 WHERE 仓库 IS NULL AND 操作员 = :p1", "INDEX ix_销售记录表_操作员_未完成"},
        {"SELECT COUNT(*) FROM 销售记录表 WHERE 日期 >= :p1 AND 已过账 <> 0",
         "COVERING INDEX ix_销售记录表_日期_已过账"},
        {"SELECT COUNT(*) FROM 销售记录表 WHERE 日期 = :p1 AND 已过账 <> 0",
         "COVERING INDEX ix_销售记录表_日期_已过账"},
        {"SELECT COUNT(*) FROM 临时收支表 WHERE 日期 >= :p1 AND 有效 <> 0", "COVERING INDEX ix_临时收支表_日期_有效"},
        {"SELECT COUNT(*) FROM 盘点记录表 WHERE 盘点日期 = :p1", "COVERING INDEX ix_盘点记录表_盘点日期"},
        {"SELECT * FROM 库存表 WHERE 仓库 = :p1 AND 助记码 LIKE :p2 ESCAPE '\\' ORDER BY 入库时间, ID",
         "INDEX ix_库存表_仓库_助记码", true},
        {"SELECT * FROM 库存表 WHERE 仓库 = :p1 AND 助记码 COLLATE NOCASE IN (:p2, :p3) ORDER BY 入库时间, ID",
         "INDEX ix_库存表_仓库_助记码 (仓库=? AND 助记码=?)", true},
        {"SELECT 助记码, COUNT(*) AS 批次 FROM 库存表 WHERE 仓库 = :p1 AND 助记码 IS NOT NULL GROUP BY 助记码",
         "COVERING INDEX ix_库存表_仓库_助记码 (仓库=?)"},
        {"SELECT * FROM 库存表 WHERE 仓库 = :p1 AND 条码 = :p2 ORDER BY 入库时间, ID", "INDEX ix_库存表_条码_仓库",
         true},
        {"SELECT * FROM 库存表 WHERE 仓库 = :p1 AND 商品编号 = :p2 ORDER BY 入库时间, ID",
         "INDEX ix_库存表_商品编号_仓库", true},
        {"SELECT ID FROM 库存表 ORDER BY 进货单号, 商品编号", "COVERING INDEX ix_库存表_进货单号_商品编号"},
        {"SELECT 商品编号, COUNT(*) FROM 库存表 GROUP BY 商品编号, 品名, 规格, 单价, 库存下限 "
         "HAVING money(SUM(数量)) < 库存下限",
         "COVERING INDEX ix_库存表_商品编号_品名_规格_单价_库存下限_数量"},
    };
    for (const Case& c : cases) {
        db::Query q(conn.get());
        // EXPLAIN QUERY PLAN only describes how the statement would run and deletes nothing, so
        // even the DELETE can be tested on the shared database. The parameters can stay unbound.
        q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromUtf8(c.sql));
        q.Open();
        QStringList plan;
        // The plan comes as one row per step; all steps are joined, because the index and the sort
        // stand in different rows.
        for (; !q.Eof(); q.Next())
            plan << q.asString(QStringLiteral("detail"));
        const QString text = plan.join(u'\n');
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.plan))) << c.sql << "\n" << text.toStdString();
        // Compared in both directions: a sort that appears fails, and so does one marked as
        // expected that is no longer there.
        EXPECT_EQ(text.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")), c.sortsMatches) << c.sql;
    }
}

TEST_F(SchemaTest, ValuesBehaveAsTheOriginalEngineDid) {
    db::Transaction t(conn.get());
    // Set before the inserts, because the times they leave out are filled in when the row is
    // written.
    Clock::set(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The quantity has five decimals, so that rounding to four shows: 1.23456 must come back as
    // 1.2346. 入库时间 is left out on purpose.
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 数量) VALUES (:p1, :p2)"),
            {QStringLiteral("Ab-01"), 1.23456});
    // Kept now, since the insert into 日志表 further down changes what lastInsertId gives.
    const qint64 id = conn->lastInsertId();

    // A Currency column keeps four decimals and holds a number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE ID = :p1"), {id}).toDouble(), 1.2346);
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(数量) FROM 库存表 WHERE ID = :p1"), {id}).toString(),
              QStringLiteral("real"));
    // Text compares without regard to case.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ID FROM 库存表 WHERE 商品编号 = :p1"), {QStringLiteral("aB-01")}).toLongLong(),
        id);
    // A lot left without 入库时间 and a log row without 时间 take the current time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 入库时间 FROM 库存表 WHERE ID = :p1"), {id}).toString(),
              QStringLiteral("2024-05-06 07:08:09"));
    execute(QStringLiteral("INSERT INTO 日志表 (操作员, 操作) VALUES (:p1, :p2)"),
            {QStringLiteral("管理员"), QStringLiteral("登录系统")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT 时间 FROM 日志表 WHERE 编号 = :p1"), {conn->lastInsertId()}).toString(),
              QStringLiteral("2024-05-06 07:08:09"));
}

TEST_F(SchemaTest, SettingsRowsHoldTheirFixedIds) {
    struct Case {
        int id;
        const char* name;
    };
    // The numbers have gaps, and a row not listed here, such as 24, is not checked. Rows are also
    // read by number, as the next test does with 13, so a moved ID would hand the reader another
    // setting's value.
    const Case cases[] = {
        {3, "会员打折"},      {4, "单位名称"},        {13, "默认前台仓库"},     {17, "公司网址"},
        {18, "公司备注信息"}, {19, "最低打折"},       {20, "启动显示自动提醒"}, {21, "启动显示如何开始"},
        {22, "自动打印小票"}, {23, "热敏打印机端口"}, {25, "小票顶一"},         {26, "小票顶二"},
        {27, "小票顶三"},     {28, "小票底一"},       {29, "小票底二"},         {30, "小票底三"},
        {31, "自动备份天数"}, {32, "建账完成"},       {33, "资金过低提醒"},     {34, "公司电话"}};
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QStringLiteral("SELECT 类别 FROM 缺省值设定表 WHERE ID = :p1"), {c.id}).toString(),
                  QString::fromUtf8(c.name))
            << c.id;

    // Looks a setting up by its name instead of its ID. A missing row gives an empty string, which
    // matches none of the values expected below.
    auto setting = [](const char* name) {
        return scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = :p1"), {QString::fromUtf8(name)})
            .toString();
    };
    EXPECT_EQ(setting("建账完成"), QStringLiteral("否"));
    EXPECT_EQ(setting("收银台查询方式"), QStringLiteral("商品编号"));
    EXPECT_EQ(setting("显示提成率"), QStringLiteral("是"));
    EXPECT_EQ(setting("单号长度"), QStringLiteral("6"));
    // The cash-register account setting names the delivered account.
    EXPECT_EQ(setting("收银台的资金帐号"),
              scalar(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号 LIMIT 1")).toString());
    // A row addressed by its name must be the only one of that name.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 类别 FROM 缺省值设定表 GROUP BY 类别 HAVING COUNT(*) > 1")).isValid());
}

TEST_F(SchemaTest, CashRegisterWarehouseIsInTheWarehouseList) {
    // Row 13 is 默认前台仓库, as the test of the fixed IDs checks.
    const QString warehouse = scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE ID = 13")).toString();
    EXPECT_FALSE(warehouse.isEmpty());
    // Exactly one: 0 would mean that the default warehouse is not among the values offered, 2 that
    // it is listed twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 属性设置表 WHERE 类别 = :p1 AND 下拉值 = :p2"),
                     {QStringLiteral("仓库"), warehouse})
                  .toInt(),
              1);
}

TEST_F(SchemaTest, FirstUserMayLogInWithAllRights) {
    db::Query q(conn.get());
    q.setSql(QStringLiteral("SELECT ID, 姓名, 密码, 权限 FROM 员工资料表 WHERE 可登录 <> 0"));
    q.Open();
    // An ASSERT, because the fields below are read from the current row, and there must be one. It
    // also shows that no second delivered employee may log in.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.asInteger(QStringLiteral("ID")), 1);
    EXPECT_EQ(q.asString(QStringLiteral("姓名")), QStringLiteral("管理员"));
    EXPECT_EQ(q.asString(QStringLiteral("密码")), digest);
    // The rights are a string of 100 characters, here all '1'; the ODBC test uses the same length
    // filled with '0' for a user without rights.
    EXPECT_EQ(q.asString(QStringLiteral("权限")), QString(100, QLatin1Char('1')));
}

} // namespace
