#include "core/database/SchemaUpgradeSteps.h"

#include "core/LocalSettings.h"
#include "core/LoginState.h"
#include "core/database/Backup.h"
#include "core/database/KeptCounts.h"
#include "core/database/Schema.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/UpgradePlan.h"
#include "core/update/UpdateFiles.h"
#include "platform/Currency.h"
#include "platform/ProgramFolder.h"
#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace SchemaUpgradeSteps {

namespace {

std::function<void(const QString&)> g_probe;

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// The CREATE TABLE statement of the creation tool for a table; empty when it makes none.
QString schemaCreate(const QString& table) {
    const QString head = QStringLiteral("CREATE TABLE %1 (").arg(db::quoteName(table));
    for (const QString& s : Schema::tableStatements())
        if (s.startsWith(head))
            return s;
    return {};
}

QStringList schemaIndexes(const QString& table) {
    QStringList out;
    const QString on = QStringLiteral(" ON %1 (").arg(db::quoteName(table));
    for (const QString& s : Schema::indexStatements())
        if (s.contains(on))
            out << s;
    return out;
}

// The routines of the upgrade, on the main window's connection and its query TEMPADO. The
// changes of columns and the fills go into the run's plan, which applies them together
// (UpgradePlan); whether a table or column exists is answered as the plan will leave it.
class Upgrade {
public:
    Upgrade(LoginState& form, UpgradePlan& p) : f(form), c(form.connection()), q(*form.TEMPADO), plan(p) {}
    LoginState& f;
    db::Connection& c;
    db::Query& q;
    UpgradePlan& plan;
    QString shown; // the step this one told the dialog last

    // Tells the progress dialog what the upgrade does now: once for a row of changes of one
    // kind, and only where something changes, so that a current file shows its real work.
    void show(const QString& text) {
        if (text == shown)
            return;
        shown = text;
        Progress::step(text);
    }

    void probe(const QString& table) {
        if (g_probe)
            g_probe(table);
    }
    bool hasTable(const QString& t) {
        probe(t);
        return plan.planned(t) || c.hasTable(t);
    }
    bool hasColumn(const QString& t, const QString& col) {
        probe(t);
        if (plan.planned(t))
            return plan.hasColumn(t, col);
        return c.hasTable(t) && c.hasColumn(t, col);
    }
    // The declared type of an existing column.
    QString typeOf(const QString& t, const QString& col) {
        if (plan.planned(t))
            return plan.typeOf(t, col);
        for (const db::ColumnInfo& info : c.columns(t))
            if (info.name.compare(col, Qt::CaseInsensitive) == 0)
                return info.type;
        return {};
    }

    // Runs fn in a savepoint; its failure is ignored and rolled back.
    template <class F> void guarded(F fn) {
        inSavepoint(c, fn);
        q.Close();
    }

    void reset() {
        q.Close();
        q.clearSql();
        q.clearParams();
    }

    // ALTER TABLE ... ADD COLUMN (in the rebuild of a table the plan rebuilds), unless the
    // table is missing or has the column.
    void AddZiduan(const QString& table, const QString& column, const QString& type) {
        guarded([&] {
            if (!hasTable(table) || hasColumn(table, column))
                return;
            show(QStringLiteral("添加字段 ") + table);
            plan.addColumn(table, column, columnType(type));
        });
    }
    void add(const QString& table, std::initializer_list<const char*> columns, const char* type) {
        for (const char* col : columns)
            AddZiduan(table, u8(col), u8(type));
    }

    // Adds the settings row key with its default when no row has the key. Not guarded.
    void AddSysSet(const QString& key, const QString& value) {
        reset();
        q.setSql(QStringLiteral("SELECT * FROM \"缺省值设定表\" WHERE \"类别\" = :str1"));
        q.setParam(QStringLiteral("str1"), key);
        q.Open();
        const bool present = !q.IsEmpty();
        q.Close();
        if (present)
            return;
        show(QStringLiteral("添加设置项"));
        q.setSql(QStringLiteral("INSERT INTO \"缺省值设定表\" (\"类别\", \"默认值\") VALUES (:str1, :str2)"));
        q.setParam(QStringLiteral("str1"), key);
        q.setParam(QStringLiteral("str2"), value);
        q.ExecSQL();
        q.Close();
    }
    void settings(std::initializer_list<std::pair<const char*, const char*>> rows) {
        for (const auto& [key, value] : rows)
            AddSysSet(u8(key), u8(value));
    }

    // Runs a statement with bound values, ignoring its failure.
    void updatesql(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {}) {
        guarded([&] {
            reset();
            q.setSql(sql);
            for (const auto& [name, value] : params)
                q.setParam(name, value);
            q.ExecSQL();
        });
    }

    // Sets column to value (the program's SQL constant) where it is null.
    void fill(const QString& table, const QString& column, const QString& value) {
        guarded([&] {
            if (hasColumn(table, column))
                plan.fill(table, {{column, UpgradePlan::constant(value)}}, column);
        });
    }
    void fillFrom(const QString& table, const QString& column, const QString& source) {
        guarded([&] {
            if (hasColumn(table, source) && hasColumn(table, column))
                plan.fill(table, {{column, UpgradePlan::column(source)}}, column);
        });
    }
    // Sets the stock limits to the defaults of the settings, on every row or where whereNull is null.
    void stockLimits(const QString& table, const QString& whereNull) {
        guarded([&] {
            if (hasColumn(table, QStringLiteral("库存上限")) && hasColumn(table, QStringLiteral("库存下限")))
                plan.fill(table,
                          {{QStringLiteral("库存上限"), UpgradePlan::bound(f.KucunMaxDefault)},
                           {QStringLiteral("库存下限"), UpgradePlan::bound(f.KucunMinDefault)}},
                          whereNull);
        });
    }

    // Renames a column (the new one of the given type) by rebuilding the table; the schema
    // question is not guarded, the rebuild is. A column of the new name that exists already
    // takes the old column's values.
    void changeziduanname(const QString& table, const QString& oldName, const QString& newName, const QString& type) {
        if (!hasColumn(table, oldName))
            return;
        show(QStringLiteral("修改字段名 ") + table);
        guarded([&] { plan.rename(table, oldName, newName, columnType(type)); });
    }

    // Gives a column the type (only Currency here), keeping its values.
    void retype(const QString& table, const QString& column, const QString& type) {
        guarded([&] {
            if (!hasColumn(table, column))
                return;
            const QString declared = columnType(type);
            if (typeOf(table, column).compare(declared, Qt::CaseInsensitive) == 0)
                return;
            show(QStringLiteral("修改字段类型 ") + table);
            plan.retype(table, column, declared);
        });
    }

    void dropColumn(const QString& table, const QString& column) {
        guarded([&] {
            if (!hasColumn(table, column))
                return;
            show(QStringLiteral("删除字段 ") + table);
            plan.drop(table, column);
        });
    }

    // The indexes the creation tool makes on a table, each where its columns exist, with the
    // windows painted between (each is a second or so on a full shop's lots).
    void createIndexes(const QString& table) {
        for (const QString& sql : schemaIndexes(table)) {
            Progress::pass();
            guarded([&] { c.exec(sql); });
        }
    }

    // Creates a missing table in the creation tool's layout, with its indexes.
    void createTable(const QString& table) {
        guarded([&] {
            if (hasTable(table))
                return;
            const QString sql = schemaCreate(table);
            if (sql.isEmpty())
                throw db::Error(QStringLiteral("没有表“%1”的结构。").arg(table));
            show(QStringLiteral("新建 ") + table);
            c.exec(sql);
            createIndexes(table);
        });
    }

    void dropindex(const QString& table, const QString& index) {
        guarded([&] {
            reset();
            q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = :str1 "
                                    "AND tbl_name = :str2 COLLATE NOCASE"));
            q.setParam(QStringLiteral("str1"), index);
            q.setParam(QStringLiteral("str2"), table);
            q.Open();
            const bool present = !q.IsEmpty();
            q.Close();
            if (present)
                c.exec(QStringLiteral("DROP INDEX %1").arg(db::quoteName(index)));
        });
    }

    void setSetting(const QString& key, const QString& value) {
        show(QStringLiteral("修改设置项"));
        reset();
        q.setSql(QStringLiteral("UPDATE \"缺省值设定表\" SET \"默认值\" = :str1 WHERE \"类别\" = :str2"));
        q.setParam(QStringLiteral("str1"), value);
        q.setParam(QStringLiteral("str2"), key);
        q.ExecSQL();
        q.Close();
    }
};

using Steps = std::vector<SchemaUpgrade::Step>;

// 商品表 of an earlier layout: replaced by the stock lots of 库存表 without their
// warehouse, purchase number and quantity, 入库时间 becoming 创建时间.
void rebuildProducts(Upgrade& u) {
    const QString products = QStringLiteral("商品表");
    const QString lots = QStringLiteral("库存表");
    bool needed = false;
    u.guarded([&] {
        needed = !u.hasTable(products) || !u.hasColumn(products, QStringLiteral("商品类别")) ||
                 !u.hasColumn(products, QStringLiteral("创建时间")) ||
                 !u.hasColumn(products, QStringLiteral("库存上限"));
    });
    if (!needed)
        return;
    u.guarded([&] {
        u.probe(lots);
        u.plan.copyOf(products, lots, {QStringLiteral("仓库"), QStringLiteral("进货单号"), QStringLiteral("数量")},
                      {{QStringLiteral("入库时间"), QStringLiteral("创建时间")}});
    });
    u.settings({{"默认单价公式", "1.3"}, {"默认批发价公式", "1.2"}});
    for (const QString& t : {products, lots})
        u.add(t, {"库存上限", "库存下限"}, "money");
    for (const QString& t : {products, lots})
        u.stockLimits(t, {});
    u.add(QStringLiteral("员工资料表"), {"工资"}, "money");
}

// What a run changes in the login state, taken over once its writes are committed: a run rolled
// back leaves the state as the file has it.
struct Taken {
    std::optional<std::pair<QString, QString>> discounts; // MemberDiscount, MinDiscount
};

// Discounts held as whole percentages ("95") become fractions ("0.95").
void convertDiscounts(Upgrade& u, Taken& taken) {
    const QString customers = QStringLiteral("客户表");
    bool needed = false;
    u.guarded([&] { needed = !u.hasColumn(customers, QStringLiteral("会员折扣")); });
    if (!needed)
        return;
    u.add(customers, {"会员折扣"}, "money");
    QString member = u.f.MemberDiscount;
    QString lowest = u.f.MinDiscount;
    if (member.size() > 2)
        member = (member.left(1) + u'.' + member.mid(1, 2)).trimmed();
    if (lowest.size() > 2)
        lowest = lowest.left(1) + u'.' + lowest.mid(1, 2);
    if (member.size() == 2)
        member = QStringLiteral("0.") + member;
    if (lowest.size() == 2)
        lowest = QStringLiteral("0.") + lowest;
    u.guarded([&] {
        const std::optional<Currency> discount = Currency::parse(member);
        if (!discount)
            throw db::Error(QStringLiteral("“%1”不是有效的数值。").arg(member));
        u.plan.fill(customers, {{QStringLiteral("会员折扣"), UpgradePlan::bound(QVariant::fromValue(*discount))}},
                    QStringLiteral("会员折扣"));
    });
    u.setSetting(QStringLiteral("会员打折"), member);
    u.setSetting(QStringLiteral("最低打折"), lowest);
    taken.discounts = {member, lowest};
}

// Every date and time in the canonical text: a stamp an import or an older version wrote in
// another form ("2024-05-01 00:00:00", "2024-05-01T08:00:00", "2024/5/1") becomes the text of
// the same instant, so that ranges compared as text take it where they take the others. Only
// the layout's own date and time columns (Schema::dateColumns), whatever an older file declares;
// only the rows outside the two canonical patterns that canonicalTime() reads as a time are
// written, other texts stay as they are.
void canonicalTimes(Upgrade& u) {
    for (const QString& table : Schema::tables())
        for (const QString& column : Schema::dateColumns(table))
            u.guarded([&] {
                if (u.hasColumn(table, column))
                    u.plan.canonical(table, column);
            });
}

Steps makeSteps(const Services& services) {
    Steps s;
    // What the steps change in tables' columns and values, applied together near the end.
    const auto plan = std::make_shared<UpgradePlan>();
    const auto taken = std::make_shared<Taken>();
    // A step that writes the database: within the upgrade's one transaction.
    auto step = [&s, plan](std::function<void(Upgrade&)> fn) {
        s.emplace_back(
            [fn, plan](LoginState& f) {
                Upgrade u(f, *plan);
                fn(u);
            },
            SchemaUpgrade::Step::Dialog::Within, SchemaUpgrade::Step::Writes::InTransaction);
    };
    // A step that shows a message or asks a question: the progress dialog ends before it.
    auto prompting = [&s](std::function<void(LoginState&)> fn) {
        s.emplace_back(std::move(fn), SchemaUpgrade::Step::Dialog::Without);
    };

    // A copy of the database first; without one nothing is changed.
    s.push_back([services, plan, taken](LoginState& f) {
        plan->begin(f.connection());
        *taken = {};
        Progress::step(QStringLiteral("备份数据库"));
        const bool backedUp = Backup::automatic(f, QStringLiteral("自动备份.mdb"));
        if (services.backupsChanged)
            services.backupsChanged();
        if (!backedUp)
            throw std::runtime_error(QStringLiteral("备份数据库失败，没有进行数据库更新调整。").toStdString());
    });

    // Tables of later versions, first, so that the columns added below find them.
    step([](Upgrade& u) {
        for (const char* t : {"类别表", "品名表", "调拨表", "调拨明细表"})
            u.createTable(u8(t));
    });

    step([](Upgrade& u) {
        u.add(u8("库存表"), {"商品类别", "助记码"}, "string");
        for (const char* t : {"采购明细记录表", "销售记录明细表", "退货明细记录表", "库存明细账", "盘点明细记录表"})
            u.add(u8(t), {"商品类别", "助记码"}, "string");
        u.add(u8("结存明细表"), {"商品类别", "助记码", "备注", "质保期"}, "string");
        u.add(u8("盘点明细记录表"), {"仓库"}, "string");
        u.add(u8("库存表"), {"批发价"}, "money");
        u.add(u8("销售记录明细表"), {"利润"}, "money");
        u.add(u8("销售记录明细表"), {"客户编号"}, "string");
        u.add(u8("销售记录表"), {"利润"}, "money");
        u.add(u8("采购明细记录表"), {"商号"}, "string");
        u.add(u8("库存表"), {"产地", "品牌"}, "string");
        u.add(u8("库存表"), {"特价"}, "bit");
        u.add(u8("盘点记录表"), {"盘盈总量"}, "integer");
        u.add(u8("盘点记录表"), {"盘盈总额"}, "money");
        u.add(u8("库存明细账"), {"条码"}, "string");
        u.add(u8("采购明细记录表"), {"品牌", "备注"}, "string");
        u.add(u8("调拨明细表"), {"品牌", "备注"}, "string");
        u.add(u8("库存明细账"), {"商品品牌", "商品备注"}, "string");
        u.add(u8("销售记录明细表"), {"品牌", "备注"}, "string");
        u.add(u8("结存明细表"), {"条码", "品牌"}, "string");
        u.add(u8("盘点明细记录表"), {"品牌", "条码", "盘点备注"}, "string");
        u.add(u8("退货明细记录表"), {"品牌", "备注"}, "string");
    });

    step([](Upgrade& u) {
        u.settings({{"商品叠加", "否"},
                    {"单价过低改为默认", "否"},
                    {"一般方式打印小票", "否"},
                    {"调拨单文件", "调拨单.fr3"},
                    {"销售总额取整", "否"},
                    {"订货单文件", "订货单.fr3"},
                    {"商品标签文件", "商品标签.fr3"},
                    {"采购退货单文件", "采购退货单.fr3"},
                    {"拆装单文件", "拆装单.fr3"},
                    {"收银台文件", "收银小票-小.fr3"},
                    {"收银台可改应收", "否"},
                    {"商品编号位数", "3"},
                    {"收银台查询方式", "商品编号"},
                    {"销售订单使用", "单价"},
                    {"欠款销售使用", "单价"}});
    });

    // The option list of the warehouses under its current name.
    step([](Upgrade& u) {
        u.updatesql(QStringLiteral("UPDATE \"属性设置表\" SET \"类别\" = :str1 WHERE \"类别\" = :str2"),
                    {{QStringLiteral("str1"), u8("仓库")}, {QStringLiteral("str2"), u8("仓库名称设定")}});
    });

    step([](Upgrade& u) {
        u.changeziduanname(u8("销售记录表"), u8("发货仓库"), u8("仓库"), u8("text(50)"));
        u.changeziduanname(u8("销售记录表"), u8("本次总额"), u8("实收总额"), u8("money"));
    });

    // Quantities as Currency.
    step([](Upgrade& u) {
        // Table, then its columns, separated by blanks.
        const char* const columns[] = {
            "库存表 数量",
            "退货明细记录表 数量",
            "结存明细表 数量",
            "盘点明细记录表 帐面数 盘点数 数量差",
            "销售记录明细表 数量",
            "库存明细账 原有数量 操作数量 剩余数量",
            "调拨明细表 数量 调拨数",
            "采购明细记录表 数量",
            "销售记录表 件数",
            "调拨表 件数",
            "退货明细记录 件数",
            "盘点记录表 损失总量 盘盈总量",
            "结存表 商品数",
            "采购明细表 件数",
            "结算表 总额",
        };
        for (const char* entry : columns) {
            const QStringList names = u8(entry).split(u' ');
            for (int i = 1; i < names.size(); ++i)
                u.retype(names.first(), names.at(i), QStringLiteral("Currency"));
        }
    });

    step([](Upgrade& u) {
        u.dropColumn(u8("库存表"), u8("存货提醒下限"));
        u.dropColumn(u8("库存表"), u8("存货提醒上限"));
    });

    step([](Upgrade& u) { rebuildProducts(u); });

    step([](Upgrade& u) {
        u.fillFrom(u8("库存表"), u8("批发价"), u8("单价"));
        u.fillFrom(u8("商品表"), u8("批发价"), u8("单价"));
    });

    step([](Upgrade& u) {
        for (const char* t : {"库存表", "商品表"})
            u.stockLimits(u8(t), u8("库存下限"));
    });

    step([](Upgrade& u) {
        u.settings({{"显示利润", "否"},
                    {"最小化图标", "否"},
                    {"商品编号基数", "1"},
                    {"库存数量过低不显示", "是"},
                    {"更改库存进价", "否"}});
    });

    step([](Upgrade& u) {
        u.add(u8("临时收支表"), {"使用人", "收支单位"}, "string");
        u.add(u8("采购明细记录表"), {"批发价"}, "money");
    });

    step([](Upgrade& u) {
        u.createTable(u8("采购退货表"));
        u.createTable(u8("采购退货明细表"));
    });

    step([](Upgrade& u) {
        u.add(u8("拆装记录表"), {"拆装说明", "存放仓库"}, "string");
        u.add(u8("拆装记录表"), {"日期"}, "datetime");
        u.add(u8("调拨明细表"), {"日期"}, "datetime");
        u.add(u8("销售记录明细表"), {"批发价"}, "money");
        for (const char* t : {"采购明细表", "销售记录表", "退货明细记录"})
            u.add(u8(t), {"运费"}, "money");
    });

    step([](Upgrade& u) {
        for (const char* t : {"采购明细表", "采购退货表", "销售记录表", "退货明细记录"})
            u.fill(u8(t), u8("运费"), QStringLiteral("0"));
        u.fillFrom(u8("销售记录明细表"), u8("批发价"), u8("单价"));
        u.fillFrom(u8("采购明细记录表"), u8("批发价"), u8("单价"));
    });

    step([](Upgrade& u) {
        u.settings({{"品名全部显示", "否"}, {"零单价备注为赠送", "否"}, {"单号加上短日期", "否"}});
    });

    // The operator of income and expense vouchers, formerly 制单.
    step([](Upgrade& u) {
        u.add(u8("临时收支表"), {"操作员"}, "varchar(50)");
        u.fillFrom(u8("临时收支表"), u8("操作员"), u8("制单"));
        u.add(u8("拆装记录表"), {"操作员"}, "varchar(50)");
        u.dropColumn(u8("临时收支表"), u8("制单"));
    });

    step([](Upgrade& u) {
        u.add(u8("盘点记录表"), {"时间", "盘点日期"}, "datetime");
        u.add(u8("积分兑换明细表"), {"时间"}, "datetime");
        u.add(u8("积分兑换明细表"), {"当前积分", "减少积分", "剩余积分"}, "money");
        u.add(u8("调拨明细表"), {"商品ID"}, "integer");
        u.add(u8("客户表"), {"余额"}, "money");
        u.add(u8("供应商表"), {"余额"}, "money");
        u.fill(u8("客户表"), u8("余额"), QStringLiteral("0"));
        u.fill(u8("供应商表"), u8("余额"), QStringLiteral("0"));
    });

    step([](Upgrade& u) {
        for (const char* t : {"商品来源表", "供应商余额调整表", "客户余额调整表"})
            u.createTable(u8(t));
    });

    // The cash register's account: the first account. Not guarded.
    step([](Upgrade& u) {
        u.reset();
        u.q.setSql(QStringLiteral("SELECT * FROM \"现金银行表\" ORDER BY \"编号\" LIMIT 1"));
        u.q.Open();
        const QString account = u.q.IsEmpty() ? QString() : u.q.asString(QStringLiteral("帐号名称"));
        u.q.Close();
        u.AddSysSet(u8("收银台的资金帐号"), account);
        u.AddSysSet(u8("单号长度"), u8("6"));
    });

    step([](Upgrade& u) {
        u.dropColumn(u8("销售记录明细表"), u8("业务员"));
        u.add(u8("销售记录明细表"), {"销售员"}, "varchar(20)");
        for (const char* t : {"库存表", "商品表"}) {
            u.add(u8(t), {"会员价"}, "money");
            u.fillFrom(u8(t), u8("会员价"), u8("单价"));
        }
        u.AddSysSet(u8("收银台使用"), u8("单价"));
    });

    step([](Upgrade& u) {
        u.dropColumn(u8("库存明细账"), u8("剩余数量"));
        u.dropColumn(u8("库存明细账"), u8("原有数量"));
        u.add(u8("库存明细账"), {"摘要"}, "varchar(50)");
    });

    // Assembly records of an earlier layout are replaced by the current one.
    step([](Upgrade& u) {
        const QString records = u8("拆装记录表");
        bool needed = false;
        u.guarded([&] { needed = !u.hasColumn(records, u8("进价")); });
        if (needed)
            u.guarded([&] {
                u.plan.discard(records);
                u.c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(db::quoteName(records)));
                u.createTable(records);
                if (!u.hasTable(records))
                    throw db::Error(QStringLiteral("拆装记录表没有建成。"));
            });
        u.createTable(u8("拆装记录明细表"));
    });

    step([](Upgrade& u) {
        u.add(u8("拆装记录表"), {"单价"}, "money");
        u.add(u8("拆装记录明细表"), {"单价"}, "money");
        for (const char* t : {"采购明细记录表", "采购退货明细表", "销售记录明细表", "退货明细记录表"})
            u.add(u8(t), {"短日期"}, "datetime");
    });

    step([](Upgrade& u) { u.settings({{"默认会员价公式", "1.2"}, {"收银台实价数量直接改", "否"}}); });

    step([](Upgrade& u) {
        for (const char* t : {"库存表", "商品表"}) {
            u.add(u8(t), {"默认折扣"}, "money");
            u.fill(u8(t), u8("默认折扣"), QStringLiteral("1"));
        }
        for (const char* t : {"销售记录表", "销售记录明细表"}) {
            u.add(u8(t), {"折扣"}, "money");
            u.fill(u8(t), u8("折扣"), QStringLiteral("1"));
        }
    });

    step([](Upgrade& u) {
        u.settings({{"显示商品类别", "是"},   {"显示规格", "是"},       {"显示单位", "是"},
                    {"显示助记码", "是"},     {"显示条码", "是"},       {"显示品牌", "是"},
                    {"显示产地", "是"},       {"显示库存上限", "是"},   {"显示库存下限", "是"},
                    {"显示批发价", "是"},     {"显示会员价", "是"},     {"显示默认折扣", "是"},
                    {"显示质保期", "是"},     {"显示提成率", "是"},     {"销售时商品单独折扣", "否"},
                    {"自动更新", "否"},       {"收银台不用打印", "否"}, {"收银台显示单价", "否"},
                    {"收银台显示折扣", "否"}, {"收银台显示条码", "是"}});
    });

    step([](Upgrade& u) {
        u.add(u8("结存明细表"), {"单价", "进价"}, "money");
        u.add(u8("欠款明细记录表"), {"客户编号", "客户名称"}, "varchar(50)");
        u.add(u8("采购挂账记录表"), {"商名", "商号"}, "varchar(50)");
        u.add(u8("盘点明细记录表"), {"进价", "进价差"}, "money");
        u.AddSysSet(u8("收银台自动查询"), u8("否"));
    });

    step([taken](Upgrade& u) { convertDiscounts(u, *taken); });

    step([](Upgrade& u) {
        u.settings({{"会员不同折扣", "否"}, {"相同条码提示", "是"}, {"自动打开钱箱", "否"}, {"销售单自动打印", "否"}});
        u.add(u8("积分兑换明细表"), {"操作员"}, "varchar(20)");
        u.AddSysSet(u8("默认提成率"), u8("0"));
    });

    step([](Upgrade& u) {
        for (const char* t : {"库存表", "商品表", "销售记录明细表"}) {
            u.add(u8(t), {"提成率"}, "money");
            u.fill(u8(t), u8("提成率"), QStringLiteral("0"));
        }
    });

    // In one transaction: the changes gathered above, each table written once; the indexes of
    // the creation tool that an older database lacks (each where its table and columns exist,
    // made after the rows are in place), the indexes the reports and summaries group and filter
    // by, with the narrower ones of earlier versions they replace dropped; and the figures kept
    // by triggers (document rows, low-stock count, pinyin codes), made anew after every table
    // change and counted from the rows. Their triggers go first, so that a stamp rewritten in a
    // lot does not run them for every lot.
    step([](Upgrade& u) {
        // A page cache that holds the file while its tables are copied and indexed, the one of
        // the settings again after.
        const BulkCache cache(u.c);
        u.guarded([&] {
            u.guarded([&] { KeptCounts::dropTriggers(u.c); });
            canonicalTimes(u);
            u.plan.apply();
            const QStringList tables = u.c.tables();
            const QStringList reportIndexes = Schema::reportIndexStatements();
            Progress::step(QStringLiteral("建立索引"), tables.size() + reportIndexes.size());
            qint64 done = 0;
            for (const QString& table : tables) {
                u.createIndexes(table);
                Progress::advance(++done);
            }
            u.dropindex(u8("库存表"), u8("ix_库存表_条码"));
            u.dropindex(u8("库存表"), u8("ix_库存表_进货单号"));
            for (const QString& sql : reportIndexes) {
                u.guarded([&] { u.c.exec(sql); });
                Progress::advance(++done);
            }
            for (const auto& [table, index] : Schema::reportIndexReplaced())
                u.dropindex(table, index);
            u.guarded([&] { KeptCounts::install(u.c); });
        });
    });

    // The writes committed: the login state takes what they changed.
    s.push_back([taken](LoginState& f) {
        if (taken->discounts)
            std::tie(f.MemberDiscount, f.MinDiscount) = *taken->discounts;
    });

    // The purchase-return template, when missing: after the writes, so that no download holds
    // the file from other programs.
    s.push_back([services](LoginState&) {
        if (QFileInfo::exists(ProgramFolder::file(QStringLiteral("data/采购退货单.fr3"))) || !services.downloadFile)
            return;
        Progress::step(QStringLiteral("下载 采购退货单.fr3"));
        services.downloadFile(
            UpdateFiles::serverFile(LocalSettings::load().updateServer, QStringLiteral("采购退货单.fr3")),
            ProgramFolder::file(QStringLiteral("data/采购退货单.fr3")));
    });

    // Templates and the update program: another update program than the current
    // signed one (or none) fetches everything again, after the message, in a dialog of its own.
    prompting([services](LoginState&) {
        const LocalSettings settings = LocalSettings::load();
        const QString hash = UpdateFiles::sha256Hex(UpdateFiles::updaterExecutable());
        if (!hash.isEmpty() && hash.compare(settings.updaterSha256.trimmed(), Qt::CaseInsensitive) == 0)
            return;
        Prompt::current().message(
            QStringLiteral("提示：有新的单据需要更新，确定后开始更新单据报表文件，此过程需要一点时间"));
        if (!services.downloadReports)
            return;
        Progress shown(SchemaUpgrade::title());
        Progress::step(QStringLiteral("更新单据报表文件和升级程序"));
        services.downloadReports();
    });

    prompting([](LoginState&) {
        QApplication::restoreOverrideCursor();
        const QString text =
            QStringLiteral("恭喜，更新调整完毕，是否查看本次更新说明？\n"
                           "如果打印预览报表时有问题，则可能是报表文件需要更新，请执行帮助菜单的[更新打印"
                           "报表格式文件]选项。\n"
                           "如果您升级前的版本是4.3以前版本请执行帮助菜单的[4.3以前版本更新调整]选项;");
        if (Prompt::current().question(text, QStringLiteral("提示"), Prompt::Icon::Information)) {
            QString site = LocalSettings::load().webSite.trimmed();
            while (site.endsWith(u'/'))
                site.chop(1);
            if (!site.isEmpty())
                QDesktopServices::openUrl(QUrl(site + QStringLiteral("/news.asp")));
        }
    });
    return s;
}

} // namespace

int bulkCacheKiB(const db::Connection& c) {
    constexpr qint64 most = 1024 * 1024; // 1 GiB
    const qint64 file = QFileInfo(c.path()).size() / 1024;
    return int(std::max<qint64>(c.cacheSize(), std::min(most, file + file / 2)));
}

BulkCache::BulkCache(db::Connection& c, bool on) : m_c(c), m_own(c.cacheSize()), m_on(on) {
    try {
        if (m_on)
            m_c.setCacheSize(bulkCacheKiB(m_c));
    } catch (const db::Error&) {
        m_on = false;
    }
}

BulkCache::~BulkCache() {
    try {
        if (m_on)
            m_c.setCacheSize(m_own);
    } catch (const db::Error&) {
        // The connection keeps the larger cache until the program ends.
    }
}

QString columnType(const QString& jetType) {
    const QString t = jetType.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("^(varchar|text)\\((\\d+)\\)$"));
    if (const auto m = sized.match(t); m.hasMatch())
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(m.captured(2));
    if (t == QLatin1String("string") || t == QLatin1String("text"))
        return QStringLiteral("TEXT COLLATE NOCASE");
    if (t == QLatin1String("money") || t == QLatin1String("currency"))
        return QStringLiteral("REAL");
    if (t == QLatin1String("integer"))
        return QStringLiteral("INTEGER");
    if (t == QLatin1String("bit"))
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    if (t == QLatin1String("datetime"))
        return QStringLiteral("TEXT");
    throw db::Error(QStringLiteral("未知的字段类型：") + jetType);
}

void install(const Services& services) {
    SchemaUpgrade::steps() = makeSteps(services);
}

void setSchemaProbe(std::function<void(const QString&)> probe) {
    g_probe = std::move(probe);
}

void N401Click(LoginState& f) {
    if (!Prompt::current().question(QStringLiteral("本功能仅适用于4.3及以下版本的升级修复，是否执行？"),
                                    QStringLiteral("提示")))
        return;
    try {
        // The dialog ends with this block, before either message.
        Progress shown(QStringLiteral("4.3以前版本更新调整"));
        // Every change or none: a failure of the file rolls the repair back whole.
        db::Transaction writes(&f.connection());
        UpgradePlan plan;
        plan.begin(f.connection());
        Upgrade u(f, plan);
        u.settings({{"存货提醒上限", "20"}, {"存货提醒下限", "1"}});
        for (const char* t : {"库存明细账", "盘点明细记录表", "退货明细记录表", "采购明细记录表", "销售记录明细表"})
            u.add(u8(t), {"商品ID"}, "integer");
        u.add(u8("客户表"), {"客户传真", "其它资料"}, "string");
        for (const char* t : {"退货明细记录", "销售记录表"})
            u.add(u8(t), {"客户地址", "联系方式"}, "string");
        for (const char* t : {"销售记录明细表", "库存表", "退货明细记录表"})
            u.add(u8(t), {"进货单号"}, "string");
        u.add(u8("退货明细记录表"), {"进价"}, "money");
        u.add(u8("采购明细记录表"), {"单价"}, "money");
        u.fillFrom(u8("库存表"), u8("批发价"), u8("单价"));
        u.guarded([&] { plan.apply(); });
        u.dropindex(u8("供应商表"), u8("商号"));
        u.dropindex(u8("员工资料表"), u8("工号"));
        u.dropindex(u8("客户表"), u8("客户编号"));
        u.dropindex(u8("固定资产表"), u8("资产编号"));
        writes.commit();
    } catch (const std::exception& e) {
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
        return;
    }
    Prompt::current().message(QStringLiteral("更新完毕！"));
}

} // namespace SchemaUpgradeSteps
