// The in-place schema upgrade (更新调整数据库) and the repair of 4.3 databases: a
// current database stays as it is, an old layout is brought up to date in one run,
// a failing schema question or backup changes nothing; each shows its work in a progress
// dialog naming its steps, and its prompts with no dialog up.
#include "app/AllForms.h"
#include "core/LocalSettings.h"
#include "core/TForm1.h"
#include "core/TLoginForm.h"
#include "core/database/KeptCounts.h"
#include "core/database/Schema.h"
#include "core/database/SchemaUpgradeSteps.h"
#include "core/ledgers/DocumentNumbers.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Progress.h"
#include "platform/ScriptedPrompt.h"
#include "platform/db/Query.h"
#include "support/FullDisk.h"
#include "support/KeptCountsCheck.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramFixture.h"
#include "support/ProgressRecorder.h"
#include "support/SchemaUpgradeRun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// A scripted prompt in place of the fixture's while it lives; at its end every call matched
// its script.
class PromptBesideProgress : public ScriptedPrompt {
public:
    PromptBesideProgress() : m_replaced(Prompt::install(this)) {}
    ~PromptBesideProgress() override {
        Prompt::install(m_replaced);
        EXPECT_TRUE(unexpected().isEmpty()) << unexpected().join(u'\n').toStdString();
        EXPECT_EQ(remaining(), 0) << "scripted prompt steps left unused";
    }

private:
    Prompt* m_replaced;
};

// Whether want appears in have in this order, other texts between them.
bool inOrder(const QStringList& have, const QStringList& want) {
    qsizetype at = 0;
    for (const QString& w : want) {
        at = have.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

class SchemaUpgradeTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The current update program and the purchase-return template are in place,
        // so a current installation downloads nothing.
        SchemaUpgradeRun::prepare(folder(), server.base());
        f = &openAsLoggedIn();
        f->KucunMaxDefault = 20;
        f->KucunMinDefault = 1;
        f->MemberDiscount = QStringLiteral("0.95");
        f->MinDiscount = QStringLiteral("0.8");
    }
    void TearDown() override {
        SchemaUpgradeSteps::setSchemaProbe({});
        ProgramFixture::TearDown();
    }
    void upgrade() { SchemaUpgradeRun::run(*f, prompt); }
    // The schema, the settings and the option lists.
    QStringList dump() {
        return rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")) +
               rows(QStringLiteral("SELECT * FROM 缺省值设定表 ORDER BY ID")) +
               rows(QStringLiteral("SELECT * FROM 属性设置表 ORDER BY 编号")) +
               rows(QStringLiteral("SELECT * FROM sqlite_sequence ORDER BY name"));
    }
    QStringList columnNames(const QString& table) {
        QStringList names;
        for (const db::ColumnInfo& c : connection().columns(table))
            names << c.name;
        return names;
    }
    QString type(const QString& table, const QString& column) {
        for (const db::ColumnInfo& c : connection().columns(table))
            if (c.name == column)
                return c.type;
        return {};
    }
    QString setting(const QString& key) {
        return scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别 = :p1"), {key});
    }

    // A database of an earlier version, with rows the upgrade converts.
    void makeOldDatabase() {
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 数量, 单价, 入库时间) "
                               "VALUES ('本仓库', 'JH1', 'P1', '铅笔', 5, 2, '2020-01-02')"));
        execute(QStringLiteral("INSERT INTO 库存表 (仓库, 进货单号, 商品编号, 品名, 数量, 单价, 入库时间) "
                               "VALUES ('二仓', 'JH2', 'P1', '铅笔', 3, 2.5, '2020-02-03')"));
        oldLayout(QStringLiteral("库存表"),
                  {QStringLiteral("会员价"), QStringLiteral("库存上限"), QStringLiteral("库存下限")},
                  {{QStringLiteral("存货提醒上限"), QStringLiteral("INTEGER")},
                   {QStringLiteral("存货提醒下限"), QStringLiteral("INTEGER")}},
                  {{QStringLiteral("数量"), QStringLiteral("INTEGER")}});
        connection().exec(QStringLiteral("DROP TABLE 商品表"));
        connection().exec(QStringLiteral("CREATE TABLE 商品表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 品名 TEXT)"));
        execute(QStringLiteral("INSERT INTO 商品表 (品名) VALUES ('旧商品')"));

        execute(QStringLiteral("INSERT INTO 销售记录表 (单号, 仓库, 实收总额) VALUES ('XS1', '本仓库', 12.5)"));
        oldLayout(QStringLiteral("销售记录表"), {QStringLiteral("运费"), QStringLiteral("折扣")});
        renameColumn(QStringLiteral("销售记录表"), QStringLiteral("仓库"), QStringLiteral("发货仓库"));
        renameColumn(QStringLiteral("销售记录表"), QStringLiteral("实收总额"), QStringLiteral("本次总额"));

        execute(QStringLiteral("INSERT INTO 临时收支表 (单号, 操作员) VALUES ('SZ1', '张三')"));
        renameColumn(QStringLiteral("临时收支表"), QStringLiteral("操作员"), QStringLiteral("制单"));
        oldLayout(QStringLiteral("销售记录明细表"), {QStringLiteral("销售员")},
                  {{QStringLiteral("业务员"), QStringLiteral("TEXT")}});
        oldLayout(QStringLiteral("库存明细账"), {QStringLiteral("摘要")},
                  {{QStringLiteral("原有数量"), QStringLiteral("INTEGER")},
                   {QStringLiteral("剩余数量"), QStringLiteral("INTEGER")}});

        execute(QStringLiteral("INSERT INTO 客户表 (客户编号, 客户名称) VALUES ('K1', '老客户')"));
        oldLayout(QStringLiteral("客户表"), {QStringLiteral("会员折扣")});
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '95' WHERE 类别 = '会员打折'"));
        execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '80' WHERE 类别 = '最低打折'"));
        f->MemberDiscount = QStringLiteral("95");
        f->MinDiscount = QStringLiteral("80");

        connection().exec(QStringLiteral("DROP TABLE 拆装记录表"));
        connection().exec(
            QStringLiteral("CREATE TABLE 拆装记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT)"));
        for (const char* t : {"拆装记录明细表", "调拨表", "调拨明细表", "采购退货表", "采购退货明细表", "商品来源表"})
            connection().exec(QStringLiteral("DROP TABLE ") + db::quoteName(QString::fromUtf8(t)));
        execute(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别 IN ('收银台实价数量直接改', '单号长度')"));
        execute(QStringLiteral("UPDATE 属性设置表 SET 类别 = '仓库名称设定' WHERE 类别 = '仓库'"));
    }
    void renameColumn(const QString& table, const QString& from, const QString& to) {
        QStringList defs;
        std::vector<db::Connection::CopyColumn> copy;
        for (const db::ColumnInfo& c : connection().columns(table)) {
            const QString name = c.name == from ? to : c.name;
            defs << db::quoteName(name) + u' ' +
                        (c.primaryKey ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : c.type);
            copy.push_back({name, db::quoteName(c.name)});
        }
        connection().rebuildTable(table, defs, copy);
    }

    LocalHttpServer server;
    TForm1* f = nullptr;
};

TEST_F(SchemaUpgradeTest, CurrentDatabaseStaysAsItIs) {
    const QStringList before = dump();
    upgrade();
    EXPECT_EQ(dump(), before);
    upgrade();
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(server.requests().isEmpty()) << server.requests().join(u',').toStdString();
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("自动备份.mdb"))));
}

TEST_F(SchemaUpgradeTest, OldLayoutIsCompleteAfterOneRun) {
    QStringList currentTables = connection().tables();
    std::map<QString, QStringList> current;
    for (const QString& t : currentTables)
        current[t] = columnNames(t);
    makeOldDatabase();

    upgrade();

    // Every table and column of the current layout (the columns in any order).
    EXPECT_EQ(connection().tables(), currentTables);
    for (const auto& [table, cols] : current) {
        QStringList have = columnNames(table), want = cols;
        have.sort();
        want.sort();
        EXPECT_EQ(have, want) << table.toStdString();
    }
    // Renamed and retyped columns keep their data.
    EXPECT_EQ(rows(QStringLiteral("SELECT 单号, 仓库, 实收总额, 运费, 折扣 FROM 销售记录表")),
              QStringList({QStringLiteral("XS1|本仓库|12.5|0|1")}));
    EXPECT_EQ(type(QStringLiteral("库存表"), QStringLiteral("数量")), QStringLiteral("REAL"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 会员价, 库存上限, 库存下限 FROM 库存表 ORDER BY ID")),
              QStringList({QStringLiteral("5|2|20|1"), QStringLiteral("3|2.5|20|1")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单号, 操作员 FROM 临时收支表")), QStringList({QStringLiteral("SZ1|张三")}));
    // 商品表 rebuilt from the stock lots: one row per lot, 入库时间 as 创建时间.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 商品编号, 品名, 单价, 批发价, 创建时间, 库存上限, 库存下限 FROM 商品表 "
                                  "ORDER BY ID")),
              QStringList({QStringLiteral("1|P1|铅笔|2|2|2020-01-02|20|1"),
                           QStringLiteral("2|P1|铅笔|2.5|2.5|2020-02-03|20|1")}));
    // Discounts as fractions.
    EXPECT_EQ(setting(QStringLiteral("会员打折")), QStringLiteral("0.95"));
    EXPECT_EQ(setting(QStringLiteral("最低打折")), QStringLiteral("0.80"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 会员折扣 FROM 客户表 WHERE 客户编号 = 'K1'")), QStringLiteral("0.95"));
    // Settings rows and the warehouse list.
    EXPECT_EQ(setting(QStringLiteral("收银台实价数量直接改")), QStringLiteral("否"));
    EXPECT_EQ(setting(QStringLiteral("单号长度")), QStringLiteral("6"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 属性设置表 WHERE 类别 = '仓库'")), QStringLiteral("1"));
    // Created tables have autonumber keys.
    execute(QStringLiteral("INSERT INTO 调拨明细表 (单号) VALUES ('DB1')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 编号 FROM 调拨明细表")), QStringLiteral("1"));

    // A second run changes nothing.
    const QStringList after = dump();
    upgrade();
    EXPECT_EQ(dump(), after);
}

// A database of a version without the kept figures (and tables the upgrade rebuilds,
// which loses their triggers) keeps them all after one run, counted from its rows.
TEST_F(SchemaUpgradeTest, AnOlderDatabaseKeepsItsFiguresAfterOneRun) {
    makeOldDatabase();
    for (const char* t : {"统计数", "库存提醒组", "助记码批次"})
        connection().exec(QStringLiteral("DROP TABLE IF EXISTS ") + db::quoteName(QString::fromUtf8(t)));
    for (const QString& name : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
        connection().exec(QStringLiteral("DROP TRIGGER ") + db::quoteName(name));
    execute(QStringLiteral("UPDATE 库存表 SET 助记码 = 'QB' WHERE 进货单号 = 'JH1'"));

    upgrade();

    db::Query q(&connection());
    EXPECT_TRUE(KeptCounts::kept(connection(), KeptCounts::Figure::LowStock));
    EXPECT_TRUE(KeptCounts::kept(connection(), KeptCounts::Figure::PinyinCodes));
    for (const DocumentTable& t : DocumentTables)
        EXPECT_TRUE(KeptCounts::documentRows(q, t.header.toString())) << t.header.toString().toStdString();
    EXPECT_EQ(KeptCounts::documentRows(q, QStringLiteral("销售记录表")), 1);
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库, 助记码, 批次 FROM 助记码批次")),
              QStringList{QStringLiteral("本仓库|QB|1")});
}

// Every date and time column of the file, whatever its table: a stamp of another form that an
// import or an older version left takes the canonical text of the same instant; a canonical
// stamp, one with a fraction of a second, a day that does not exist and a note stay as they
// are; a second run changes nothing.
TEST_F(SchemaUpgradeTest, EveryStampTakesTheCanonicalTextOfItsInstant) {
    const struct {
        const char* stored;
        const char* canonical;
    } forms[] = {
        {"2024-05-01 00:00:00", "2024-05-01"},
        {"2024-05-31T00:00:00.000", "2024-05-31"},
        {"2024/5/1 8:30", "2024-05-01 08:30:00"},
        {"2024-05-01T08:30:15", "2024-05-01 08:30:15"},
        {"2024-05-01", "2024-05-01"},
        {"2024-05-01 00:00:01", "2024-05-01 00:00:01"},
        {"2024-05-01 00:00:00.5", "2024-05-01 00:00:00.5"},
        {"2024-02-30 00:00:00", "2024-02-30 00:00:00"},
        {"见备注", "见备注"},
    };
    QStringList canonical;
    for (const auto& f : forms)
        canonical << QString::fromUtf8(f.canonical);
    // The columns named as dates and times, in every table but the figures counted from the rows.
    const QStringList counted = {QStringLiteral("统计数"), QStringLiteral("库存提醒组"), QStringLiteral("助记码批次")};
    static const QRegularExpression named(QStringLiteral("(日期|时间|^起时|^止时)$"));
    struct Column {
        QString table, name;
        QString firstNew; // the rowid of the first row written here
    };
    std::vector<Column> columns;
    for (const QString& table : connection().tables()) {
        QStringList names, marks;
        for (const db::ColumnInfo& c : connection().columns(table))
            if (!counted.contains(table) && named.match(c.name).hasMatch()) {
                names << db::quoteName(c.name);
                marks << QStringLiteral(":p%1").arg(names.size());
                columns.push_back({table, c.name, {}});
            }
        if (names.isEmpty())
            continue;
        const QString first =
            scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) + 1 FROM %1").arg(db::quoteName(table)));
        for (auto c = columns.end() - names.size(); c != columns.end(); ++c)
            c->firstNew = first;
        for (const auto& f : forms)
            execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(db::quoteName(table), names.join(u','), marks.join(u',')),
                    QVariantList(names.size(), QString::fromUtf8(f.stored)));
    }
    ASSERT_GE(columns.size(), size_t(50));
    const auto stamps = [&] {
        QStringList out;
        for (const Column& c : columns)
            out << c.table + u'.' + c.name + QStringLiteral(": ") +
                       scalar(QStringLiteral("SELECT group_concat(v, ',') FROM (SELECT %1 AS v FROM %2 WHERE rowid >= "
                                             ":p1 ORDER BY rowid)")
                                  .arg(db::quoteName(c.name), db::quoteName(c.table)),
                              {c.firstNew});
        return out;
    };
    QStringList expected;
    for (const Column& c : columns)
        expected << c.table + u'.' + c.name + QStringLiteral(": ") + canonical.join(u',');

    upgrade();
    EXPECT_EQ(stamps(), expected);
    // The lots' stamps rewritten, their figures still kept and right.
    EXPECT_TRUE(KeptCounts::kept(connection(), KeptCounts::Figure::LowStock));
    EXPECT_TRUE(KeptCounts::kept(connection(), KeptCounts::Figure::PinyinCodes));
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
    upgrade();
    EXPECT_EQ(stamps(), expected);
}

// The copies the upgrade makes of an older layout (库存表 retyped, 商品表 made from the lots)
// hold canonical stamps, and each pinyin code's oldest lot is read from them.
TEST_F(SchemaUpgradeTest, TheCopiesOfAnOlderLayoutHoldCanonicalStamps) {
    makeOldDatabase();
    execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2020-01-02 00:00:00', 助记码 = 'QB' WHERE 进货单号 = 'JH1'"));
    execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2020-02-03T09:15:00', 助记码 = 'QB' WHERE 进货单号 = 'JH2'"));
    upgrade();
    const QStringList stamps = {QStringLiteral("2020-01-02"), QStringLiteral("2020-02-03 09:15:00")};
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库时间 FROM 库存表 ORDER BY ID")), stamps);
    EXPECT_EQ(rows(QStringLiteral("SELECT 创建时间 FROM 商品表 ORDER BY ID")), stamps);
    EXPECT_EQ(rows(QStringLiteral("SELECT 最早时间 FROM 助记码批次 ORDER BY 最早ID")), stamps);
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}

// An older file declares its texts without the collation the layout gives them: a text there
// that looks like a date (a name, a 规格, a barcode, a note) stays as it was typed,
// in the lots, in the products made from them and in the customers; the date and time
// columns of the layout still take the canonical text.
TEST_F(SchemaUpgradeTest, TextsOfAnOlderFileThatLookLikeDatesStayAsTheyAre) {
    makeOldDatabase();
    execute(QStringLiteral("UPDATE 库存表 SET 品名 = '2024.5.1', 规格 = '2024/5/1', 条码 = '2024-5-1', "
                           "备注 = '2024-05-01 00:00:00', 入库时间 = '2020-01-02 00:00:00' WHERE 进货单号 = 'JH1'"));
    execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2020/2/3 9:15' WHERE 进货单号 = 'JH2'"));
    execute(QStringLiteral("UPDATE 客户表 SET 客户名称 = '2024.5.1', 客户备注 = '2024-05-01T00:00:00', "
                           "上次交易时间 = '2024-05-01T08:30:00' WHERE 客户编号 = 'K1'"));
    ASSERT_EQ(type(QStringLiteral("库存表"), QStringLiteral("品名")), QStringLiteral("TEXT"));

    upgrade();
    const QStringList typed = {QStringLiteral("2024.5.1|2024/5/1|2024-5-1|2024-05-01 00:00:00|2020-01-02"),
                               QStringLiteral("铅笔||||2020-02-03 09:15:00")};
    EXPECT_EQ(rows(QStringLiteral("SELECT 品名, 规格, 条码, 备注, 入库时间 FROM 库存表 ORDER BY ID")), typed);
    EXPECT_EQ(rows(QStringLiteral("SELECT 品名, 规格, 条码, 备注, 创建时间 FROM 商品表 ORDER BY ID")), typed);
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称, 客户备注, 上次交易时间 FROM 客户表")),
              QStringList{QStringLiteral("2024.5.1|2024-05-01T00:00:00|2024-05-01 08:30:00")});
    const QStringList after = dump();
    upgrade();
    EXPECT_EQ(dump(), after);
    EXPECT_EQ(rows(QStringLiteral("SELECT 品名, 规格, 条码, 备注, 入库时间 FROM 库存表 ORDER BY ID")), typed);
}

// The changes of one table are made together, in one rebuild; when the database refuses one of
// them (an older 库存表 whose check names the reminder column the upgrade drops), the others are
// still made, each alone, as when they ran one by one, and the figures are kept.
TEST_F(SchemaUpgradeTest, AChangeTheDatabaseRefusesLeavesTheOtherChangesOfItsTableMade) {
    makeOldDatabase();
    oldLayout(QStringLiteral("库存表"), {}, {}, {},
              {QStringLiteral("CHECK (存货提醒上限 IS NULL OR 存货提醒上限 >= 0)")});
    execute(QStringLiteral("UPDATE 库存表 SET 入库时间 = '2020-01-02 00:00:00' WHERE 进货单号 = 'JH1'"));

    upgrade();
    EXPECT_TRUE(connection().hasColumn(QStringLiteral("库存表"), QStringLiteral("存货提醒上限")));
    EXPECT_FALSE(connection().hasColumn(QStringLiteral("库存表"), QStringLiteral("存货提醒下限")));
    EXPECT_EQ(type(QStringLiteral("库存表"), QStringLiteral("数量")), QStringLiteral("REAL"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 会员价, 库存上限, 库存下限, 批发价, 入库时间 FROM 库存表 ORDER BY ID")),
              QStringList({QStringLiteral("5|2|20|1|2|2020-01-02"), QStringLiteral("3|2.5|20|1|2.5|2020-02-03")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 会员价, 库存上限, 创建时间 FROM 商品表 ORDER BY ID")),
              QStringList({QStringLiteral("P1|2|20|2020-01-02"), QStringLiteral("P1|2.5|20|2020-02-03")}));
    EXPECT_TRUE(KeptCounts::kept(connection(), KeptCounts::Figure::LowStock));
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}

TEST_F(SchemaUpgradeTest, IndexesAnOlderDatabaseLacksAreAddedOnce) {
    const QString list = QStringLiteral("SELECT name || '|' || tbl_name || '|' || sql FROM sqlite_master "
                                        "WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    const QStringList indexes = rows(list);
    ASSERT_TRUE(indexes.filter(QStringLiteral("ix_销售记录表_操作员_未完成|")).size() == 1);
    ASSERT_TRUE(indexes.filter(QStringLiteral("ix_库存表_仓库_助记码|")).size() == 1);
    // A database of an earlier version: none of the newer indexes, and a stocktaking header
    // without the columns they index.
    for (const QString& row : indexes) {
        const QString name = row.section(u'|', 0, 0);
        if (name.contains(QStringLiteral("未完成")) || name.contains(QStringLiteral("日期")) ||
            name.contains(QStringLiteral("库存表")))
            connection().exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    }
    // Indexes of that version which newer ones replace.
    connection().exec(QStringLiteral("CREATE INDEX ix_库存表_条码 ON 库存表 (条码)"));
    connection().exec(QStringLiteral("CREATE INDEX ix_库存表_进货单号 ON 库存表 (进货单号)"));
    connection().rebuildTable(QStringLiteral("盘点记录表"),
                              {QStringLiteral("编号 INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("单号 TEXT"),
                               QStringLiteral("操作员 TEXT")},
                              {{QStringLiteral("编号"), QStringLiteral("编号")}});
    ASSERT_LT(rows(list).size(), indexes.size());

    upgrade();
    EXPECT_EQ(rows(list), indexes) << "the same indexes as the creation tool makes, the replaced ones gone";
    const QStringList after = dump();
    upgrade();
    EXPECT_EQ(dump(), after);
}

TEST_F(SchemaUpgradeTest, TheReportIndexesReplaceTheNarrowerOnesOfAnOlderDatabase) {
    const QString list = QStringLiteral("SELECT name || '|' || tbl_name || '|' || sql FROM sqlite_master "
                                        "WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    const QStringList indexes = rows(list);
    ASSERT_EQ(indexes.filter(QStringLiteral("ix_销售记录明细表_商品编号_品名_单位_已过账_数量_单价|")).size(), 1);
    ASSERT_EQ(indexes.filter(QStringLiteral("ix_结存明细表_商品编号_日期_数量|")).size(), 1);
    // A database of the version before: none of the report indexes, the narrower indexes
    // that three of them replace.
    for (const QString& sql : Schema::reportIndexStatements())
        connection().exec(QStringLiteral("DROP INDEX %1").arg(sql.section(u' ', 5, 5)));
    connection().exec(QStringLiteral("CREATE INDEX ix_销售记录明细表_商品编号 ON 销售记录明细表 (商品编号)"));
    connection().exec(QStringLiteral("CREATE INDEX ix_结存明细表_商品编号 ON 结存明细表 (商品编号)"));
    connection().exec(QStringLiteral("CREATE INDEX ix_销售记录表_日期_已过账 ON 销售记录表 (日期, 已过账)"));
    ASSERT_EQ(rows(list).size(), indexes.size() - 11 + 3);

    upgrade();
    EXPECT_EQ(rows(list), indexes) << "the creation tool's indexes, the replaced ones gone";
    upgrade();
    EXPECT_EQ(rows(list), indexes);
}

TEST_F(SchemaUpgradeTest, ConvertedDiscountsOfThreeDigits) {
    oldLayout(QStringLiteral("客户表"), {QStringLiteral("会员折扣")});
    f->MemberDiscount = QStringLiteral("100");
    f->MinDiscount = QStringLiteral("5");
    upgrade();
    EXPECT_EQ(setting(QStringLiteral("会员打折")), QStringLiteral("1.00"));
    EXPECT_EQ(setting(QStringLiteral("最低打折")), QStringLiteral("5"));
    EXPECT_EQ(f->MemberDiscount, QStringLiteral("1.00"));

    // With 会员折扣 in place the settings are left alone.
    execute(QStringLiteral("UPDATE 缺省值设定表 SET 默认值 = '95' WHERE 类别 = '会员打折'"));
    f->MemberDiscount = QStringLiteral("95");
    upgrade();
    EXPECT_EQ(setting(QStringLiteral("会员打折")), QStringLiteral("95"));
}

TEST_F(SchemaUpgradeTest, BusySchemaQuestionLeavesTheProductTable) {
    makeOldDatabase();
    const QStringList products = rows(QStringLiteral("SELECT * FROM 商品表"));
    const QStringList productColumns = columnNames(QStringLiteral("商品表"));
    SchemaUpgradeSteps::setSchemaProbe([](const QString& table) {
        if (table == u"商品表")
            throw db::Error(QStringLiteral("database is locked"), SQLITE_BUSY);
    });
    upgrade();
    EXPECT_EQ(columnNames(QStringLiteral("商品表")), productColumns);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 商品表")), products);
    // The other steps ran.
    EXPECT_FALSE(connection().hasColumn(QStringLiteral("库存表"), QStringLiteral("存货提醒上限")));
    EXPECT_TRUE(connection().hasTable(QStringLiteral("调拨明细表")));

    // Once the database answers, the next run replaces it.
    SchemaUpgradeSteps::setSchemaProbe({});
    upgrade();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 商品表")), QStringLiteral("2"));
    EXPECT_TRUE(connection().hasColumn(QStringLiteral("商品表"), QStringLiteral("库存上限")));
}

TEST_F(SchemaUpgradeTest, NoUpgradeWithoutABackup) {
    oldLayout(QStringLiteral("客户表"), {QStringLiteral("会员折扣")});
    QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb"))); // a folder in the backup's place
    const QStringList before = dump();
    prompt.expectMessage(QStringLiteral("备份数据库失败，没有进行数据库更新调整。"));
    f->N41Click();
    EXPECT_EQ(dump(), before);
}

TEST_F(SchemaUpgradeTest, UpdateProgramOfAnotherVersionFetchesTheTemplates) {
    LocalSettings s = LocalSettings::load();
    s.updaterSha256 = QStringLiteral("0000");
    s.save();
    prompt.expectMessage(QStringLiteral("提示：有新的单据需要更新，确定后开始更新单据报表文件，此过程需要一点时间"));
    upgrade();
    const QStringList gets = server.gets();
    EXPECT_EQ(gets.size(), 22);
    EXPECT_EQ(gets.first(), QStringLiteral("/soft/qimbarro/diaobo.free"));
    EXPECT_EQ(gets.last(), QStringLiteral("/soft/qimbarro/update.free"));
}

TEST_F(SchemaUpgradeTest, RepairOfOldVersions) {
    connection().exec(QStringLiteral("CREATE INDEX 商号 ON 供应商表 (商号)"));
    oldLayout(QStringLiteral("客户表"), {QStringLiteral("客户传真")});
    const QStringList before = dump();
    prompt.answerQuestion(false, QStringLiteral("本功能仅适用于4.3及以下版本的升级修复，是否执行？"));
    SchemaUpgradeSteps::N401Click(*f);
    EXPECT_EQ(dump(), before);

    prompt.answerQuestion(true, QStringLiteral("本功能仅适用于4.3及以下版本的升级修复，是否执行？"));
    prompt.expectMessage(QStringLiteral("更新完毕！"));
    SchemaUpgradeSteps::N401Click(*f);
    EXPECT_TRUE(connection().hasColumn(QStringLiteral("客户表"), QStringLiteral("客户传真")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '商号'")), QStringLiteral("0"));
}

// Each way the upgrade starts runs it through N41Click: its work is shown in a modal dialog
// named after it, the steps in the order of the work; its prompts come with no dialog up, the
// templates fetched after their message in a dialog of their own; the dialog is gone after.
TEST_F(SchemaUpgradeTest, AnOlderDatabaseIsUpgradedInADialogNamingEachStep) {
    makeOldDatabase();
    LocalSettings s = LocalSettings::load();
    s.updaterSha256 = QStringLiteral("0000");
    s.save();
    PromptBesideProgress watched;
    watched.expectMessage(QStringLiteral("提示：有新的单据需要更新，确定后开始更新单据报表文件，此过程需要一点时间"));
    ProgressRecorder recorder;
    SchemaUpgradeRun::run(*f, watched);

    // The templates' message and the closing question, both with no dialog up.
    EXPECT_EQ(watched.shown().size(), 2u);
    EXPECT_EQ(watched.shownDuringProgress(), QStringList());
    EXPECT_FALSE(Progress::running());
    EXPECT_EQ(Progress::dialog(), nullptr);

    EXPECT_TRUE(recorder.allShown());
    EXPECT_EQ(recorder.operations(),
              (QStringList{QStringLiteral("更新调整数据库"), QStringLiteral("更新调整数据库 — 备份数据库")}));
    for (const ProgressRecorder::Step& step : recorder.steps)
        EXPECT_EQ(step.title, QStringLiteral("更新调整数据库")) << step.step.toStdString();
    const QStringList steps = recorder.stepTexts();
    // The copy of the lots before the lots are rebuilt.
    EXPECT_TRUE(inOrder(
        steps, {QStringLiteral("备份数据库"), QStringLiteral("新建 调拨表"), QStringLiteral("修改字段名 销售记录表"),
                QStringLiteral("修改字段类型 库存表"), QStringLiteral("删除字段 库存表"),
                QStringLiteral("添加字段 库存表"), QStringLiteral("删除字段 临时收支表"), QStringLiteral("添加设置项"),
                QStringLiteral("修改设置项"), QStringLiteral("重建 商品表"), QStringLiteral("重建 库存表"),
                QStringLiteral("建立索引"), QStringLiteral("重新统计单据数"), QStringLiteral("重新统计库存不足商品"),
                QStringLiteral("重新统计助记码"), QStringLiteral("更新单据报表文件和升级程序")}))
        << steps.join(u',').toStdString();
    // The templates after their message: the upgrade's dialog had ended, another one came.
    int starts = 0;
    for (const ProgressRecorder::Step& step : recorder.steps)
        starts += step.step.isEmpty() && !step.operation.contains(QStringLiteral(" — ")); // a part starts none
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(steps.last(), QStringLiteral("更新单据报表文件和升级程序"));
    EXPECT_EQ(server.gets().size(), 22);

    // The upgrade's work is done as without a dialog.
    EXPECT_EQ(type(QStringLiteral("库存表"), QStringLiteral("数量")), QStringLiteral("REAL"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 商品表")), QStringLiteral("2"));
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}

// A current file under the dialog: nothing changes, and the dialog names the work it does
// (the backup, the stamps looked through, the indexes, the figures) and no change it does not make.
TEST_F(SchemaUpgradeTest, ACurrentDatabaseShowsItsWorkAndStaysAsItIs) {
    const QStringList before = dump();
    ProgressRecorder recorder;
    upgrade();
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(recorder.allShown());
    // Its backup is a part of it.
    EXPECT_EQ(recorder.operations(),
              (QStringList{QStringLiteral("更新调整数据库"), QStringLiteral("更新调整数据库 — 备份数据库")}));
    const QStringList steps = recorder.stepTexts();
    EXPECT_TRUE(inOrder(steps, {QStringLiteral("备份数据库"), QStringLiteral("复制数据库"),
                                QStringLiteral("更新 库存表"), QStringLiteral("建立索引"),
                                QStringLiteral("重新统计单据数"), QStringLiteral("重新统计助记码")}))
        << steps.join(u',').toStdString();
    for (const char* change : {"新建 ", "重建 ", "添加字段 ", "修改字段", "删除字段 ", "添加设置项", "修改设置项"})
        EXPECT_TRUE(steps.filter(QString::fromUtf8(change)).isEmpty())
            << change << ": " << steps.join(u',').toStdString();
    EXPECT_FALSE(Progress::running());
}

// The repair of 4.3 databases: its own dialog after the question, ended before its message.
TEST_F(SchemaUpgradeTest, RepairOfOldVersionsShowsItsStepsBetweenItsPrompts) {
    oldLayout(QStringLiteral("客户表"), {QStringLiteral("客户传真")});
    execute(QStringLiteral("UPDATE 库存表 SET 批发价 = NULL"));
    execute(QStringLiteral("INSERT INTO 库存表 (商品编号, 单价) VALUES ('P1', 3)"));
    PromptBesideProgress watched;
    watched.answerQuestion(true, QStringLiteral("本功能仅适用于4.3及以下版本的升级修复，是否执行？"));
    watched.expectMessage(QStringLiteral("更新完毕！"));
    ProgressRecorder recorder;
    SchemaUpgradeSteps::N401Click(*f);

    EXPECT_EQ(watched.shown().size(), 2u);
    EXPECT_EQ(watched.shownDuringProgress(), QStringList());
    EXPECT_TRUE(recorder.allShown());
    EXPECT_EQ(recorder.operations(), QStringList{QStringLiteral("4.3以前版本更新调整")});
    EXPECT_EQ(recorder.stepTexts(), QStringList({QStringLiteral("添加字段 客户表"), QStringLiteral("更新 库存表")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 批发价 FROM 库存表 WHERE 商品编号 = 'P1'")), QStringLiteral("3"));
    EXPECT_FALSE(Progress::running());
}

// A failed backup ends the upgrade: its message comes after the dialog that showed the backup.
TEST_F(SchemaUpgradeTest, TheMessageOfAFailedBackupComesAfterTheDialog) {
    QDir().mkpath(dataFile(QStringLiteral("自动备份.mdb"))); // a folder in the backup's place
    PromptBesideProgress watched;
    watched.expectMessage(QStringLiteral("备份数据库失败，没有进行数据库更新调整。"));
    ProgressRecorder recorder;
    f->N41Click();
    EXPECT_EQ(watched.shown().size(), 1u);
    EXPECT_EQ(watched.shownDuringProgress(), QStringList());
    EXPECT_TRUE(recorder.allShown());
    EXPECT_EQ(recorder.stepTexts(), QStringList{QStringLiteral("备份数据库")});
    EXPECT_FALSE(Progress::running());
}

// Which files count as older: those that lack a table or column the upgrade makes (itself, by
// a rename or by rebuilding a table); a column it drops or retypes is read by nothing. After one
// run each is current.
TEST_F(SchemaUpgradeTest, AFileLackingWhatTheUpgradeMakesIsOfAnOlderLayout) {
    EXPECT_EQ(Schema::lacking(connection()), QStringList()) << "the delivered file";
    QStringList assembly; // what an assembly table of the earlier layout lacks
    for (const db::ColumnInfo& c : connection().columns(QStringLiteral("拆装记录表")))
        if (c.name != u"编号" && c.name != u"单号")
            assembly << QStringLiteral("拆装记录表.") + c.name;
    const struct {
        const char* what;
        std::function<void()> make;
        QStringList lacking;
    } cases[] = {
        {"a table the upgrade makes",
         [this] { connection().exec(QStringLiteral("DROP TABLE 调拨明细表")); },
         {QStringLiteral("调拨明细表")}},
        {"a column it adds",
         [this] { oldLayout(QStringLiteral("临时收支表"), {QStringLiteral("使用人")}); },
         {QStringLiteral("临时收支表.使用人")}},
        {"a column it renames",
         [this] { renameColumn(QStringLiteral("销售记录表"), QStringLiteral("实收总额"), QStringLiteral("本次总额")); },
         {QStringLiteral("销售记录表.实收总额")}},
        {"a table of the layout it rebuilds",
         [this] {
             connection().exec(QStringLiteral("DROP TABLE 拆装记录表"));
             connection().exec(
                 QStringLiteral("CREATE TABLE 拆装记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT)"));
         },
         assembly},
        {"a column it drops, one it retypes",
         [this] {
             oldLayout(QStringLiteral("库存表"), {}, {{QStringLiteral("存货提醒上限"), QStringLiteral("INTEGER")}},
                       {{QStringLiteral("数量"), QStringLiteral("INTEGER")}});
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(Schema::lacking(connection()), c.lacking);
        upgrade();
        EXPECT_EQ(Schema::lacking(connection()), QStringList());
    }
}

// A login on a file of an older layout says so once, in place of every read of the main
// window's start that the layout breaks (the low-stock count, the reminders, the month-end
// snapshot), and leaves the main window to run the upgrade from its menu; logging in again
// after it says nothing of the kind.
TEST_F(SchemaUpgradeTest, ALoginOnAnOlderFileSaysSoOnceAndItsMenuUpgradesIt) {
    const QString older =
        QStringLiteral("数据文件是旧版本的格式，请先在“帮助信息”菜单中运行“更新调整数据库”，升级后再使用。");
    const QString monthEnd = QStringLiteral("提醒：月底库存数据自动保存完毕，您可以在[库存管理]->[结存记录]中查看。");
    makeOldDatabase();
    ASSERT_EQ(setting(QStringLiteral("启动显示自动提醒")), QStringLiteral("是")); // the reminder window at start
    Clock::set(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));                      // a month's last day: the snapshot
    // Logs in through the login window and runs the start's timers.
    auto logIn = [this]() -> TForm1& {
        TLoginForm* login = Forms::get<TLoginForm>();
        login->open();
        login->ComboBox1->setCurrentText(firstUser());
        login->Edit2->setText(defaultPassword());
        login->FlatButton1Click();
        TForm1& main = *Forms::get<TForm1>();
        EXPECT_TRUE(main.isVisible());
        main.TixingTimerTimer();
        main.Timer1Timer();
        main.Timer3Timer();
        return main;
    };

    execute(QStringLiteral("UPDATE 库存表 SET 数量 = 0 WHERE 进货单号 = 'JH2'")); // below its limit once it has one
    prompt.expectMessage(older);
    TForm1& main = logIn();
    EXPECT_EQ(prompt.messages(), QStringList{older});
    EXPECT_TRUE(main.olderLayout());
    EXPECT_EQ(count(QStringLiteral("结存表")), 0);
    QAction* upgradeEntry = main.menuItem(QStringLiteral("N41"));
    ASSERT_TRUE(upgradeEntry && upgradeEntry->isEnabled());
    EXPECT_EQ(upgradeEntry->text(), QStringLiteral("更新调整数据库"));
    prompt.answerQuestion(false, SchemaUpgradeRun::closingQuestion());
    prompt.expectMessage(monthEnd);
    upgradeEntry->trigger();
    EXPECT_FALSE(main.olderLayout());
    EXPECT_EQ(Schema::lacking(connection()), QStringList());
    // What the start left out runs after the upgrade: the low-stock count of the lot below its
    // limit, on the button, and the month end's snapshot.
    EXPECT_EQ(main.SpeedButton1->text(), QStringLiteral("库存不足商品[1]"));
    EXPECT_EQ(count(QStringLiteral("结存表")), 1);

    // The next run says nothing.
    Forms::destroyAll();
    Forms::reset();
    registerAllForms();
    TForm1& again = logIn();
    EXPECT_FALSE(again.olderLayout());
    EXPECT_EQ(again.SpeedButton1->text(), QStringLiteral("库存不足商品[1]"));
    EXPECT_EQ(prompt.messages(), (QStringList{older, monthEnd}));
    EXPECT_EQ(count(QStringLiteral("结存表")), 1);
}

// The upgrade and the repair on a data file that cannot grow or cannot be written.
class SchemaUpgradeOnAFailingFile : public SchemaUpgradeTest {
protected:
    void SetUp() override {
        FullDisk::install(); // before the connection opens
        SchemaUpgradeTest::SetUp();
    }
    void TearDown() override {
        FullDisk::setFull(false);
        FullDisk::setReadOnly(false);
        SchemaUpgradeTest::TearDown();
    }
    // The schema, the settings and every row of every table.
    QStringList everything() { return dump() + KeptCountsCheck::everyRow(connection()); }
    void reopen() { connection().open(dataFile(QStringLiteral("data.mdb")), LocalSettings::load().databasePassword()); }
};

// A file that cannot grow (a full disk, or room for a few pages only, which the run meets midway)
// or cannot be written (a read-only file or connection) ends the upgrade with the file's message
// and no congratulation: rolled back whole, the file exactly as before (no table, column, index or
// settings row of the run committed, no step committing on its own after the failure), the login
// state as the file has it. So does the repair, with no "更新完毕！" (its changes fit in the pages
// the file has: only a disk that takes no journal and a read-only file stop it). Once the cause is
// gone the same file is upgraded.
TEST_F(SchemaUpgradeOnAFailingFile, AFileThatCannotBeWrittenEndsTheRunWithNothingChanged) {
    makeOldDatabase();
    connection().exec(QStringLiteral("DROP INDEX \"ix_库存表_仓库_助记码\""));
    connection().exec(QStringLiteral("CREATE INDEX 商号 ON 供应商表 (商号)"));
    oldLayout(QStringLiteral("客户表"), {QStringLiteral("客户传真")}); // work for the repair
    connection().exec(QStringLiteral("VACUUM")); // no free page: every page the run needs makes the file longer
    const QStringList before = everything();
    const int pages = scalar(QStringLiteral("PRAGMA page_count")).toInt();
    const QString most = scalar(QStringLiteral("PRAGMA max_page_count"));

    const QString folder = QDir::toNativeSeparators(QFileInfo(dataFile(QStringLiteral("data.mdb"))).absolutePath());
    const QString full =
        QStringLiteral("数据文件无法写入（磁盘已满）：") + folder + QStringLiteral(" [database or disk is full]");
    const QString readOnly = QStringLiteral("数据文件无法写入（只读）：") + folder +
                             QStringLiteral(" [attempt to write a readonly database]");
    const auto roomFor = [this, pages, most](int more) {
        return [this, pages, most, more](bool on) {
            connection().exec(QStringLiteral("PRAGMA max_page_count = ") + (on ? QString::number(pages + more) : most));
        };
    };
    struct Case {
        const char* what;
        std::function<void(bool)> cause;
        QString message;
        bool repair = true; // the repair meets it too
    };
    const Case cases[] = {
        // The disk fills up once the backup is made: not even the journal can be written.
        {"full disk",
         [](bool on) {
             FullDisk::setFull(false);
             SchemaUpgradeSteps::setSchemaProbe(on ? [](const QString&) { FullDisk::setFull(true); }
                                                   : std::function<void(const QString&)>());
         },
         full},
        {"room for no page", roomFor(0), full, false},
        {"room for a few pages", roomFor(3), full, false},
        {"room for more pages", roomFor(12), full, false},
        {"read-only connection",
         [this](bool on) { connection().exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0)); }, readOnly},
        // The program run by a user who may not write the file (the folder takes the backup).
        {"read-only file",
         [this](bool on) {
             FullDisk::setReadOnly(on);
             reopen();
             FullDisk::setReadOnly(false);
         },
         readOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cause(true);
        prompt.expectMessage(c.message);
        f->N41Click();
        c.cause(false);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(f->MemberDiscount, QStringLiteral("95"));
        EXPECT_EQ(f->MinDiscount, QStringLiteral("80"));
        if (!c.repair)
            continue;

        c.cause(true);
        prompt.answerQuestion(true, QStringLiteral("本功能仅适用于4.3及以下版本的升级修复，是否执行？"));
        prompt.expectMessage(c.message);
        SchemaUpgradeSteps::N401Click(*f);
        c.cause(false);
        EXPECT_EQ(everything(), before);
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join(u'\n').toStdString();
    EXPECT_EQ(prompt.remaining(), 0);

    upgrade();
    prompt.answerQuestion(true, QStringLiteral("本功能仅适用于4.3及以下版本的升级修复，是否执行？"));
    prompt.expectMessage(QStringLiteral("更新完毕！"));
    SchemaUpgradeSteps::N401Click(*f);
    EXPECT_EQ(Schema::lacking(connection()), QStringList());
    EXPECT_EQ(setting(QStringLiteral("会员打折")), QStringLiteral("0.95"));
    EXPECT_EQ(f->MemberDiscount, QStringLiteral("0.95"));
    EXPECT_EQ(f->MinDiscount, QStringLiteral("0.80"));
    EXPECT_EQ(KeptCountsCheck::differences(connection()), QStringList());
}
