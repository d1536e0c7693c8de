#include "core/database/Schema.h"

#include "core/database/KeptCounts.h"
#include "core/ledgers/DocumentNumbers.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <vector>

namespace {

// Each table is written as a list of "name kind" entries separated by commas.
// Kinds: key (autonumber key), text, vN (text of up to N characters), money
// (Currency: every amount, price and quantity), flag (yes/no, -1 / 0), int,
// date (date or date-time as canonical ISO text), stamp (creation time, filled
// by the database), date_now (a date-time that falls back to the time of
// insertion when the writer leaves it out), memo. "@product" stands for the
// product columns that lines, lots and ledgers repeat.
struct TableDef {
    const char* name;
    const char* columns;
};

const char* const productColumns =
    "商品类别 text, 商品编号 text, 助记码 text, 品名 text, 规格 text, 单位 text, 条码 text, "
    "品牌 text, 产地 text, 质保期 text, 备注 text";

const TableDef tableDefs[] = {
    // Master data.
    {"商品表", "ID key, @product, 供应商编号 text, 进价 money, 单价 money, 批发价 money, 会员价 money, 默认折扣 money, "
               "提成率 money, 特价 flag, 库存上限 money, 库存下限 money, 创建时间 date_now"},
    {"库存表", "ID key, 仓库 text, 进货单号 text, @product, 供应商编号 text, 数量 money, 进价 money, 单价 money, "
               "批发价 money, 会员价 money, 默认折扣 money, 提成率 money, 特价 flag, 库存上限 money, 库存下限 money, "
               "入库时间 date_now"},
    {"类别表", "ID key, 类别名 v50, 类别码 v5, 时间 stamp"},
    {"品名表", "ID key, 类别名 v50, 品名 v50, 时间 stamp"},
    {"商品来源表",
     "编号 key, 成品编号 v50, 商品编号 v50, 品名 v100, 规格 v100, 单位 v50, 品牌 v50, 备注 v50, 数量 money, "
     "时间 stamp"},
    {"供应商表", "ID key, 商号 text, 商名 text, 区域 text, 联系人 text, 联系方式 text, 公司地址 text, 公司传真 text, "
                 "邮编 text, 银行名称 text, 银行帐号 text, 公司网址 text, 公司邮箱 text, 执照号码 text, 备注信息 text, "
                 "余额 money"},
    {"客户表", "ID key, 客户编号 text, 客户名称 text, 客户类型 text, 客户区域 text, 联系人 text, 联系方式 text, "
               "客户传真 text, 客户地址 text, 客户邮箱 text, 客户备注 text, 其它资料 text, 会员折扣 money, 积分 money, "
               "余额 money, 金额 money, 上次交易时间 date, 时间 stamp"},
    {"员工资料表",
     "ID key, 工号 text, 姓名 text, 部门 text, 职位 text, 性别 text, 出生日期 date, 住址 text, "
     "联系方式 text, 学历 text, 证件号码 text, 工资 money, 可登录 flag, 密码 text, 权限 text, 上线时间 date"},
    {"现金银行表", "编号 key, 帐号名称 text, 金额 money"},

    // Purchasing documents.
    {"采购明细表", "编号 key, 单号 text, 日期 date, 操作员 text, 仓库 text, 商号 text, 商名 text, 采购员 text, "
                   "付款账户 text, 本次总额 money, 欠款余额 money, 件数 money, 运费 money, 摘要 text, 附加说明 text, "
                   "有效 flag, 已清款 flag, 时间 stamp"},
    {"采购明细记录表", "编号 key, 单号 text, 短日期 date, 仓库 text, 商号 text, 商品ID int, @product, 进价 money, "
                       "实价 money, 单价 money, 批发价 money, 数量 money, 有效 flag, 时间 stamp"},
    {"采购挂账记录表", "编号 key, 进货单号 text, 商号 v50, 商名 v50, 支付日期 date, 支付金额 money, 欠款余额 money, "
                       "付款账户 text, 操作员 text"},
    {"采购退货表", "编号 key, 单号 v50, 商名 v50, 商号 v50, 操作账户 v50, 退货仓库 v50, 进货单号 v50, 日期 date, "
                   "附加说明 v50, 摘要 v50, 件数 money, 金额 money, 退款 flag, 采购员 v10, 操作员 v10, 运费 money, "
                   "时间 stamp"},
    {"采购退货明细表", "编号 key, 单号 v50, 供应商编号 v50, 商品类别 v50, 商品编号 v50, 库存ID int, 品名 v50, "
                       "规格 v50, 单位 v10, 条码 v50, 单价 money, 进价 money, 数量 money, 助记码 v50, 质保期 v50, "
                       "品牌 v50, 备注 v50, 仓库 v50, 时间 stamp, 短日期 date"},
    {"供应商余额调整表", "编号 key, 商名 v50, 商号 v50, 日期 date, 操作金额 money, 余额 money, 备注 v100, "
                         "操作员 v10, 时间 stamp"},

    // Sales documents.
    {"销售记录表",
     "编号 key, 单号 text, 日期 date, 操作员 text, 时间 stamp, 仓库 v50, 客户编号 text, 客户名称 text, "
     "客户地址 text, 联系方式 text, 业务员 text, 部门 text, 收款账户 text, 应收总额 money, 实收总额 money, "
     "欠款余额 money, 进价总额 money, 利润 money, 折扣 money, 运费 money, 件数 money, 付款日期 date, "
     "摘要 text, 附加说明 text, 已过账 flag, 已清款 flag"},
    {"销售记录明细表", "编号 key, 单号 text, 短日期 date, 时间 stamp, 商品ID int, 发货仓库 text, 客户编号 text, "
                       "销售员 v20, @product, 进货单号 text, 供应商编号 text, 进价 money, 单价 money, 实价 money, "
                       "批发价 money, 折扣 money, 提成率 money, 利润 money, 数量 money, 已过账 flag"},
    {"退货明细记录",
     "编号 key, 单号 text, 日期 date, 操作员 text, 时间 stamp, 收货仓库 text, 销售单号 text, "
     "客户编号 text, 客户名称 text, 客户地址 text, 联系方式 text, 发货仓库 text, 业务员 text, 部门 text, "
     "金额 money, 件数 money, 运费 money, 退款 flag, 操作账户 text, 摘要 text, 附加说明 text"},
    {"退货明细记录表", "编号 key, 单号 text, 短日期 date, 商品ID int, 收货仓库 text, 客户编号 text, 业务员 text, "
                       "部门 text, @product, 进货单号 text, 供应商编号 text, 单价 money, 进价 money, 数量 money, "
                       "时间 stamp"},
    {"欠款明细记录表", "编号 key, 销售单号 text, 客户编号 v50, 客户名称 v50, 入账日期 date, 回款金额 money, "
                       "欠款余额 money, 操作账户 text, 操作员 text, 时间 stamp"},
    {"客户余额调整表", "编号 key, 客户名称 v50, 客户编号 v50, 日期 date, 操作金额 money, 余额 money, 备注 v100, "
                       "操作员 v10, 时间 stamp"},
    {"积分兑换明细表", "编号 key, 客户编号 text, 会员名称 text, 联系人 text, 当前积分 money, 减少积分 money, "
                       "剩余积分 money, 兑换物品 text, 操作员 v20, 时间 stamp"},
    {"上班表", "编号 key, 操作员 text, 上班时间 date, 下班时间 date"},
    {"结算表", "编号 key, 时间 date, 结算员 text, 起时 date, 止时 date, 收费次数 int, 总额 money"},

    // Inventory documents and snapshots.
    {"盘点记录表", "编号 key, 单号 text, 盘点日期 date, 操作员 text, 盘点仓库 text, 盘点人员 text, 盘点方法 text, "
                   "盘点范围 text, 盘点概况 text, 损失总量 money, 盘盈总量 money, 损失总额 money, 盘盈总额 money, "
                   "时间 stamp"},
    {"盘点明细记录表", "编号 key, 单号 text, 商品ID int, 仓库 text, @product, 帐面数 money, 盘点数 money, "
                       "数量差 money, 进价 money, 进价差 money, 盘点备注 text"},
    {"调拨表", "编号 key, 日期 date, 单号 v50, 目标仓库 v50, 件数 money, 操作员 v20, 调拨原因 v99, 时间 stamp"},
    {"调拨明细表", "编号 key, 单号 v50, 来源仓库 v50, 目标仓库 v50, 商品ID int, 商品类别 v50, 商品编号 v50, "
                   "助记码 v50, 品名 v50, 规格 v50, 单位 v50, 条码 v50, 数量 money, 单价 money, 调拨数 money, "
                   "进货单号 v50, 供应商编号 v50, 时间 stamp, 品牌 text, 备注 text, 日期 date"},
    {"拆装记录表", "编号 key, 拆装类别 v50, 单号 v50, 日期 date, 商品类别 v50, 商品编号 v50, 品名 v50, 规格 v50, "
                   "条码 v50, 单位 v20, 数量 money, 进价 money, 单价 money, 存放仓库 v50, 拆装说明 v100, 操作员 v20, "
                   "时间 stamp"},
    {"拆装记录明细表",
     "编号 key, 拆装类别 v50, 单号 v50, 日期 date, 商品类别 v50, 商品编号 v50, 品名 v50, "
     "规格 v50, 条码 v50, 单位 v20, 数量 money, 进价 money, 仓库 v50, 品牌 v50, 备注 v50, 助记码 v50, "
     "库存ID int, 时间 stamp, 单价 money"},
    {"结存表", "编号 key, 结存日期 date, 结存名称 text, 结存金额 money, 商品数 money"},
    {"结存明细表", "编号 key, 日期 date, 仓库 text, @product, 数量 money, 进价 money, 单价 money"},

    // Ledgers.
    {"库存明细账", "编号 key, 分类 text, 单号 text, 商品ID int, 商品编号 text, 商品类别 text, 助记码 text, 条码 text, "
                   "商品品名 text, 商品规格 text, 商品单位 text, 商品品牌 text, 商品备注 text, 仓库 text, "
                   "操作数量 money, 摘要 v50, 操作员 text, 时间 stamp"},
    {"钱流明细账", "编号 key, 类别 text, 单号 text, 摘要 text, 收入总额 money, 支出总额 money, 账户余额 money, "
                   "操作账户 text, 制单 text, 日期 date, 时间 stamp"},

    // Money.
    {"临时收支表", "编号 key, 单号 text, 日期 date, 操作员 v50, 操作账户 text, 收支类别 text, 收支单位 text, "
                   "使用人 text, 收入总额 money, 支出总额 money, 余额 money, 有效 flag, 摘要 text, 附加说明 text, "
                   "时间 stamp"},
    {"临时收支明细记录", "编号 key, 单号 text, 费用名称 text, 收入金额 money, 支出金额 money, 费用备注 text, "
                         "有效 flag"},
    {"固定资产表", "ID key, 资产编号 text, 资产名称 text, 资产规格 text, 资产单位 text, 资产数量 int, 资产原价 money, "
                   "资产现价 money, 购置日期 date, 保修信息 text, 厂家名称 text, 厂家电话 text, 资产备注 text, "
                   "维修记录 memo, 时间 stamp"},
    {"成本预算表", "ID key, 预算编号 text, 预算名称 text, 支出金额 money, 收入金额 money, 预算备注 text, 时间 stamp"},
    {"单据扫描记录表", "编号 key, 单号 text, 类别 text, 备注 text, 文件名 text, 时间 stamp"},

    // Administration.
    {"缺省值设定表", "ID key, 类别 text, 默认值 text"},
    {"属性设置表", "编号 key, 类别 text, 下拉值 text"},
    {"日志表", "编号 key, 操作员 text, 操作 text, 时间 stamp"},
};

// Lookup and join columns that get a plain index, as "table: column[+column]...".
const char* const indexDefs[] = {
    // Document numbers of headers, lines and ledgers.
    "采购明细表: 单号",
    "采购明细记录表: 单号",
    "采购退货表: 单号",
    "采购退货明细表: 单号",
    "销售记录表: 单号",
    "销售记录明细表: 单号",
    "退货明细记录: 单号",
    "退货明细记录表: 单号",
    "盘点记录表: 单号",
    "盘点明细记录表: 单号",
    "调拨表: 单号",
    "调拨明细表: 单号",
    "拆装记录表: 单号",
    "拆装记录明细表: 单号",
    "临时收支表: 单号",
    "临时收支明细记录: 单号",
    "库存明细账: 单号",
    "钱流明细账: 单号",
    // Products and lots.
    "商品表: 商品编号",
    "商品表: 条码",
    "商品表: 助记码",
    "商品表: 供应商编号",
    "库存表: 条码+仓库",
    "库存表: 助记码",
    // The stock list's order; the quick entry's "contains" lookup of 助记码, which reads
    // this index in place of the table's pages; the sets the low-stock count adds up.
    "库存表: 进货单号+商品编号",
    "库存表: 仓库+助记码",
    "库存表: 商品编号+品名+规格+单价+库存下限+数量",
    // A purchase's lot of a product in a warehouse, the first by ID (read in ID order from
    // this index, without sorting the product's lots there), and the lots of a product that
    // hold other prices than a purchase's (ranges of the second index).
    "库存表: 商品编号+仓库",
    "库存表: 商品编号+单价+批发价+进价",
    "采购明细记录表: 商品编号",
    "退货明细记录表: 商品编号",
    "采购退货明细表: 商品编号",
    "盘点明细记录表: 商品编号",
    "调拨明细表: 商品编号",
    "库存明细账: 商品编号",
    "结存明细表: 日期",
    "商品来源表: 成品编号",
    "商品来源表: 商品编号",
    // Customers.
    "客户表: 客户编号",
    "销售记录表: 客户编号",
    "销售记录明细表: 客户编号",
    "退货明细记录: 客户编号",
    "客户余额调整表: 客户编号",
    "积分兑换明细表: 客户编号",
    // Suppliers.
    "供应商表: 商号",
    "采购明细表: 商号",
    "采购明细记录表: 商号",
    "采购退货表: 商号",
    "供应商余额调整表: 商号",
    // Purchase and sale references.
    "采购挂账记录表: 进货单号",
    "采购退货表: 进货单号",
    "欠款明细记录表: 销售单号",
    "退货明细记录: 销售单号",
    // Accounts.
    "现金银行表: 帐号名称",
    "钱流明细账: 操作账户",
    // Time columns of the headers, the ledgers and the log (list windows order and filter by them).
    "采购明细表: 时间",
    "销售记录表: 时间",
    "库存明细账: 时间",
    "钱流明细账: 时间",
    "钱流明细账: 日期",
    "日志表: 时间",
    // The main window's statistics count the month's, yesterday's and today's documents.
    "临时收支表: 日期+有效",
    // Settings, option lists, staff.
    "缺省值设定表: 类别",
    "属性设置表: 类别",
    "员工资料表: 姓名",
};

// The indexes the reports and summaries group and filter by, in the same form. Three of
// them replace narrower indexes of earlier versions with the same first columns, which they
// serve as well (reportIndexReplaced()).
const char* const reportIndexDefs[] = {
    // Sales lines: grouped per product and per supplier in the index's order without
    // reading the table; chosen by the document's date or the moment written.
    "销售记录明细表: 商品编号+品名+单位+已过账+数量+单价",
    "销售记录明细表: 供应商编号+已过账+数量",
    "销售记录明细表: 短日期",
    "销售记录明细表: 时间",
    "采购明细记录表: 短日期",
    "采购明细记录表: 时间",
    // The daily report lists a range's sales by 日期 and 编号, and sums them (as the main
    // window's statistics count them) from the index alone.
    "销售记录表: 日期",
    "销售记录表: 日期+已过账+仓库+实收总额+欠款余额",
    // The ledger's movements of one kind per product.
    "库存明细账: 分类+商品编号+操作数量",
    // Each product's newest snapshot row, with its day and quantity.
    "结存明细表: 商品编号+日期+数量",
    // The stock summary: each product's batches summed, of every warehouse or one.
    "库存表: 商品编号+仓库+数量+单价",
};

QString declaredType(const QString& kind) {
    if (kind == QLatin1String("key"))
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (kind == QLatin1String("text"))
        return QStringLiteral("TEXT COLLATE NOCASE");
    if (kind.size() > 1 && kind.startsWith(QLatin1Char('v')))
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(kind.mid(1).toInt());
    if (kind == QLatin1String("money"))
        return QStringLiteral("REAL");
    if (kind == QLatin1String("flag"))
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    if (kind == QLatin1String("int"))
        return QStringLiteral("INTEGER");
    if (kind == QLatin1String("date"))
        return QStringLiteral("TEXT");
    // Memo texts compare without regard to case like every other text.
    if (kind == QLatin1String("memo"))
        return QStringLiteral("TEXT COLLATE NOCASE");
    // A creation stamp, and date columns that fall back to the time of insertion.
    if (kind == QLatin1String("stamp") || kind == QLatin1String("date_now"))
        return QStringLiteral("TEXT DEFAULT (now())");
    throw db::Error(QStringLiteral("unknown column kind: ") + kind);
}

// The kind of value a column of a kind word holds.
ColumnTypes::Kind kindOfWord(const QString& kind) {
    using ColumnTypes::Kind;
    if (kind == QLatin1String("flag"))
        return Kind::Flag;
    if (kind == QLatin1String("date") || kind == QLatin1String("stamp") || kind == QLatin1String("date_now"))
        return Kind::Date;
    if (kind == QLatin1String("text") || kind == QLatin1String("memo") || kind.startsWith(QLatin1Char('v')))
        return Kind::Text;
    return Kind::Number; // key, money, int
}

// A table's columns as (name, kind word), in order.
std::vector<std::pair<QString, QString>> columnEntries(const TableDef& t) {
    QString columnList = QString::fromUtf8(t.columns);
    columnList.replace(QStringLiteral("@product"), QString::fromUtf8(productColumns));
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& entry : columnList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            throw db::Error(QStringLiteral("bad column entry in %1: %2").arg(QString::fromUtf8(t.name), entry));
        entries.emplace_back(parts.at(0), parts.at(1));
    }
    return entries;
}

QStringList columnDefinitions(const TableDef& t) {
    QStringList defs;
    for (const auto& [name, kind] : columnEntries(t))
        defs << db::quoteName(name) + QLatin1Char(' ') + declaredType(kind);
    return defs;
}

// Every column of the current layout with its kind, by table; names compare as SQLite
// compares them (without regard to case).
using KindsOfTable = std::vector<std::pair<QString, ColumnTypes::Kind>>;
const QHash<QString, KindsOfTable>& columnKinds() {
    static const QHash<QString, KindsOfTable> kinds = [] {
        QHash<QString, KindsOfTable> out;
        for (const TableDef& t : tableDefs) {
            KindsOfTable& columns = out[QString::fromUtf8(t.name).toCaseFolded()];
            for (const auto& [name, kind] : columnEntries(t))
                columns.emplace_back(name, kindOfWord(kind));
        }
        return out;
    }();
    return kinds;
}

// Inserts one row with every value bound.
void insertRow(db::Connection& c, const QString& table, const std::vector<std::pair<QString, QVariant>>& values) {
    QStringList cols, params;
    db::Query q(&c);
    for (size_t i = 0; i < values.size(); ++i) {
        const QString p = QStringLiteral("p%1").arg(i + 1);
        cols << db::quoteName(values[i].first);
        params << QLatin1Char(':') + p;
        q.setParam(p, values[i].second);
    }
    q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(db::quoteName(table), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    q.ExecSQL();
}

struct SettingRow {
    int id;
    const char* name;
    const char* value;
};

// The delivered account and warehouse; the settings rows below name them.
constexpr char cashAccount[] = "现金";
constexpr char firstWarehouse[] = "本仓库";

// The delivered settings rows. Rows that the program reads by fixed ID carry
// those IDs; the others take the free IDs in the order listed.
const SettingRow settingRows[] = {
    {0, "存货提醒上限", "20"},
    {0, "存货提醒下限", "1"},
    {3, "会员打折", "0.95"},
    {19, "最低打折", "0.8"},
    {32, "建账完成", "否"},
    {4, "单位名称", "我的小店"},
    {17, "公司网址", ""},
    {18, "公司备注信息", ""},
    {0, "默认单价公式", "1.3"},
    {0, "默认批发价公式", "1.2"},
    {0, "默认会员价公式", "1.2"},
    {13, "默认前台仓库", firstWarehouse},
    {20, "启动显示自动提醒", "是"},
    {21, "启动显示如何开始", "是"},
    {31, "自动备份天数", "7"},
    {22, "自动打印小票", "否"},
    {23, "热敏打印机端口", "LPT1"},
    {25, "小票顶一", "欢迎光临"},
    {26, "小票顶二", ""},
    {27, "小票顶三", ""},
    {28, "小票底一", "谢谢惠顾，欢迎再次光临"},
    {29, "小票底二", ""},
    {30, "小票底三", ""},
    {33, "资金过低提醒", "100"},
    {34, "公司电话", ""},
    {0, "销售单文件", "销售单.fr3"},
    {0, "报价单文件", "报价单.fr3"},
    {0, "进货单文件", "进货单.fr3"},
    {0, "进货月报表文件", "进货月报表.fr3"},
    {0, "盘点单文件", "盘点单.fr3"},
    {0, "收支单文件", "收支单.fr3"},
    {0, "条码模板文件", "条码模板.fr3"},
    {0, "退货单文件", "退货单.fr3"},
    {0, "销售日报表文件", "销售日报表.fr3"},
    {0, "客户交易表文件", "客户交易表.fr3"},
    {0, "供应商交易表文件", "供应商交易表.fr3"},
    {0, "调拨单文件", "调拨单.fr3"},
    {0, "一般方式打印小票", "否"},
    {0, "进货实价过高时自动改单价", "否"},
    {0, "商品叠加", "否"},
    {0, "商品编号位数", "3"},
    {0, "销售订单使用", "单价"},
    {0, "欠款销售使用", "单价"},
    {0, "收银台使用", "单价"},
    {0, "销售总额取整", "否"},
    {0, "订货单文件", "订货单.fr3"},
    {0, "商品标签文件", "商品标签.fr3"},
    {0, "采购退货单文件", "采购退货单.fr3"},
    {0, "拆装单文件", "拆装单.fr3"},
    {0, "收银台文件", "收银小票-小.fr3"},
    {0, "收银台可改应收", "否"},
    {0, "显示利润", "否"},
    {0, "最小化图标", "否"},
    {0, "商品编号基数", "1"},
    {0, "库存数量过低不显示", "是"},
    {0, "品名全部显示", "否"},
    {0, "零单价备注为赠送", "否"},
    {0, "单号加上短日期", "否"},
    {0, "收银台实价数量直接改", "否"},
    {0, "收银台的资金帐号", cashAccount},
    {0, "单号长度", "6"},
    {0, "销售时商品单独折扣", "否"},
    {0, "自动更新", "否"},
    {0, "收银台不用打印", "否"},
    {0, "收银台显示单价", "否"},
    {0, "收银台显示折扣", "否"},
    {0, "收银台显示条码", "是"},
    {0, "收银台自动查询", "否"},
    {0, "会员不同折扣", "否"},
    {0, "相同条码提示", "是"},
    {0, "自动打开钱箱", "否"},
    {0, "销售单自动打印", "否"},
    {0, "默认提成率", "0"},
    // Rows the settings loader does not read.
    {0, "收银台查询方式", "商品编号"},
    {0, "显示商品类别", "是"},
    {0, "显示规格", "是"},
    {0, "显示单位", "是"},
    {0, "显示助记码", "是"},
    {0, "显示条码", "是"},
    {0, "显示品牌", "是"},
    {0, "显示产地", "是"},
    {0, "显示库存上限", "是"},
    {0, "显示库存下限", "是"},
    {0, "显示批发价", "是"},
    {0, "显示会员价", "是"},
    {0, "显示默认折扣", "是"},
    {0, "显示质保期", "是"},
    {0, "显示提成率", "是"},
    {0, "单价过低改为默认", "否"},
    {0, "更改库存进价", "否"},
};

// "table: column+column" as the table and its columns.
std::pair<QString, QStringList> indexDef(const char* def) {
    const QString d = QString::fromUtf8(def);
    const int colon = int(d.indexOf(QLatin1Char(':')));
    QStringList cols = d.mid(colon + 1).trimmed().split(QLatin1Char('+'));
    for (QString& col : cols)
        col = col.trimmed();
    return {d.left(colon).trimmed(), cols};
}

QString indexName(const QString& table, const QStringList& cols, bool partial) {
    return QStringLiteral("ix_%1_%2%3")
        .arg(table, cols.join(QLatin1Char('_')), partial ? QStringLiteral("_未完成") : QString());
}

QString indexStatement(const QString& table, const QStringList& cols, const QString& condition) {
    QStringList quoted;
    for (const QString& col : cols)
        quoted << db::quoteName(col);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)%4")
        .arg(db::quoteName(indexName(table, cols, !condition.isEmpty())), db::quoteName(table),
             quoted.join(QStringLiteral(", ")),
             condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
}

} // namespace

namespace Schema {

QStringList tableStatements() {
    QStringList out;
    for (const TableDef& t : tableDefs)
        out << QStringLiteral("CREATE TABLE %1 (%2)")
                   .arg(db::quoteName(QString::fromUtf8(t.name)), columnDefinitions(t).join(QStringLiteral(", ")));
    return out;
}

QStringList tables() {
    QStringList out;
    for (const TableDef& t : tableDefs)
        out << QString::fromUtf8(t.name);
    return out;
}

ColumnTypes::Kind columnKind(const QString& table, const QString& column) {
    const auto t = columnKinds().constFind(table.toCaseFolded());
    if (t == columnKinds().constEnd())
        return ColumnTypes::Kind::None;
    for (const auto& [name, kind] : *t)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return kind;
    return ColumnTypes::Kind::None;
}

QStringList dateColumns(const QString& table) {
    QStringList out;
    const auto t = columnKinds().constFind(table.toCaseFolded());
    if (t != columnKinds().constEnd())
        for (const auto& [name, kind] : *t)
            if (kind == ColumnTypes::Kind::Date)
                out << name;
    return out;
}

QStringList lacking(const db::Connection& c) {
    QSet<QString> tables;
    for (const QString& t : c.tables())
        tables.insert(t.toCaseFolded());
    QStringList out;
    for (const TableDef& t : tableDefs) {
        const QString table = QString::fromUtf8(t.name);
        if (!tables.contains(table.toCaseFolded())) {
            out << table;
            continue;
        }
        QSet<QString> columns;
        for (const db::ColumnInfo& info : c.columns(table))
            columns.insert(info.name.toCaseFolded());
        for (const auto& [name, kind] : columnEntries(t))
            if (!columns.contains(name.toCaseFolded()))
                out << table + u'.' + name;
    }
    return out;
}

QStringList reportIndexStatements() {
    QStringList out;
    for (const char* def : reportIndexDefs) {
        const auto [table, cols] = indexDef(def);
        out << indexStatement(table, cols, {});
    }
    return out;
}

std::vector<std::pair<QString, QString>> reportIndexReplaced() {
    std::vector<std::pair<QString, QString>> out;
    for (const char* def : {"销售记录明细表: 商品编号", "结存明细表: 商品编号", "销售记录表: 日期+已过账"}) {
        const auto [table, cols] = indexDef(def);
        out.emplace_back(table, indexName(table, cols, false));
    }
    return out;
}

QStringList indexStatements() {
    QStringList out;
    QStringList dated; // tables whose date column leads an index
    const auto addAll = [&](const char* const* first, const char* const* last) {
        for (const char* const* def = first; def != last; ++def) {
            const auto [table, cols] = indexDef(*def);
            out << indexStatement(table, cols, {});
            dated << table + u':' + cols.first();
        }
    };
    addAll(std::begin(indexDefs), std::end(indexDefs));
    addAll(std::begin(reportIndexDefs), std::end(reportIndexDefs));
    // Document headers: the operator's placeholders (reserving a number deletes them
    // first), and the count of a day's documents behind numbers with the date.
    for (const DocumentTable& t : DocumentTables) {
        const QString table = t.header.toString(), date = t.dateColumn.toString();
        out << indexStatement(table, {QStringLiteral("操作员")},
                              db::quoteName(t.completionColumn.toString()) + QStringLiteral(" IS NULL"));
        if (!dated.contains(table + u':' + date))
            out << indexStatement(table, {date}, {});
    }
    return out;
}

void create(db::Connection& c) {
    db::Transaction t(&c);
    for (const QString& s : tableStatements())
        c.exec(s);
    for (const QString& s : indexStatements())
        c.exec(s);
    KeptCounts::install(c);
    t.commit();
}

void insertDeliveredRows(db::Connection& c, const QString& firstUserPasswordMd5) {
    db::Transaction t(&c);

    // Settings: fixed IDs first, so that the free IDs are known; then the rest
    // in order, each taking the lowest ID not yet used.
    std::vector<bool> used(1, true);
    auto markUsed = [&used](int id) {
        if (id >= int(used.size()))
            used.resize(id + 1, false);
        used[id] = true;
    };
    for (const SettingRow& r : settingRows)
        if (r.id > 0)
            markUsed(r.id);
    int next = 1;
    for (const SettingRow& r : settingRows) {
        int id = r.id;
        if (id == 0) {
            while (next < int(used.size()) && used[next])
                ++next;
            id = next;
            markUsed(id);
        }
        insertRow(c, QStringLiteral("缺省值设定表"),
                  {{QStringLiteral("ID"), id},
                   {QStringLiteral("类别"), QString::fromUtf8(r.name)},
                   {QStringLiteral("默认值"), QString::fromUtf8(r.value)}});
    }

    insertRow(c, QStringLiteral("属性设置表"),
              {{QStringLiteral("类别"), QStringLiteral("仓库")},
               {QStringLiteral("下拉值"), QString::fromUtf8(firstWarehouse)}});

    insertRow(c, QStringLiteral("现金银行表"),
              {{QStringLiteral("帐号名称"), QString::fromUtf8(cashAccount)},
               {QStringLiteral("金额"), QVariant::fromValue(Currency())}});

    insertRow(c, QStringLiteral("员工资料表"),
              {{QStringLiteral("ID"), 1},
               {QStringLiteral("姓名"), QStringLiteral("管理员")},
               {QStringLiteral("部门"), QStringLiteral("管理部")},
               {QStringLiteral("职位"), QStringLiteral("店长")},
               {QStringLiteral("可登录"), true},
               {QStringLiteral("密码"), firstUserPasswordMd5},
               {QStringLiteral("权限"), QString(100, QLatin1Char('1'))}});

    t.commit();
}

} // namespace Schema
