#include "core/TClearHistory.h"

#include "core/TForm1.h"
#include "core/database/Backup.h"
#include "core/database/KeptCounts.h"
#include "core/database/SchemaUpgradeSteps.h"
#include "platform/Forms.h"
#include "platform/Progress.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct Item {
    const char* caption;
    std::vector<const char*> tables; // header before lines
};

constexpr int kStaff = 23;
constexpr int kPoints = 31;

const std::vector<Item>& items() {
    static const std::vector<Item> list = {
        {"供应商资料", {"供应商表"}},
        {"进货明细", {"采购明细表", "采购明细记录表"}},
        {"进货挂账记录", {"采购挂账记录表"}},
        {"类别资料", {"类别表"}},
        {"品名资料", {"品名表"}},
        {"商品资料", {"商品表"}},
        {"库存资料", {"库存表"}},
        {"库存明细账", {"库存明细账"}},
        {"盘点记录", {"盘点记录表", "盘点明细记录表"}},
        {"调拨记录", {"调拨表", "调拨明细表"}},
        {"结存记录", {"结存表", "结存明细表"}},
        {"客户资料", {"客户表"}},
        {"销售明细", {"销售记录表", "销售记录明细表"}},
        {"销售挂账记录", {"欠款明细记录表"}},
        {"退货记录", {"退货明细记录", "退货明细记录表"}},
        {"其它收支", {"临时收支表", "临时收支明细记录"}},
        {"钱流明细账", {"钱流明细账"}},
        {"成本预算", {"成本预算表"}},
        {"固定资产", {"固定资产表"}},
        {"单据扫描记录", {"单据扫描记录表"}},
        {"积分操作记录", {"积分兑换明细表"}},
        {"上下班记录", {"上班表"}},
        {"交班结算记录", {"结算表"}},
        {"员工资料", {}},
        {"操作日志", {"日志表"}},
        {"自定义下拉选项", {"属性设置表"}},
        {"采购退货资料", {"采购退货表", "采购退货明细表"}},
        {"拆装记录", {"拆装记录表", "拆装记录明细表"}},
        {"供应商余额记录", {"供应商余额调整表"}},
        {"客户余额记录", {"客户余额调整表"}},
        {"商品来源(材料)资料", {"商品来源表"}},
        {"所有客户积分清零", {}},
    };
    return list;
}

// Deletes every row of a table and restarts its autonumber at 1. One statement without a
// WHERE: SQLite frees the table's and its indexes' pages whole (a table without triggers),
// without visiting its rows one by one nor searching the indexes for each, and leaves them in
// the file as they are (the backup just made holds every row cleared); the dialog answers
// from within it (db::InsideSqlite), a ledger's taking seconds.
void EmptyTable(db::Query* q, const QString& table) {
    Progress::step(QStringLiteral("清空 ") + table);
    q->connection()->emptyWhole(table);
    q->ExecSQL(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :str1"), {{"str1", table}});
}
} // namespace

TClearHistory::TClearHistory() {
    setObjectName(QStringLiteral("ClearHistory"));
    setWindowTitle(QStringLiteral("清空部分数据"));
    EndProgram = [] { Forms::get<TForm1>()->close(); };

    TitlePanel = new QLabel(QStringLiteral(" 请选中要清空的项目"), this);
    RzCheckGroup1 = new QGroupBox(QStringLiteral("请选择"), this);
    auto* grid = new QGridLayout(RzCheckGroup1);
    int i = 0;
    for (const Item& item : items()) {
        auto* box = new QCheckBox(QString::fromUtf8(item.caption), RzCheckGroup1);
        grid->addWidget(box, i / 4, i % 4);
        Items.push_back(box);
        ++i;
    }
    RzCheckBox1 = new QCheckBox(QStringLiteral("全选"), this);
    RzCheckBox6 = new QCheckBox(QStringLiteral("设置为期初建账未完成状态。"), this);
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 清 空"), this);
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzCheckBox1Click(); });
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzCheckBox1);
    bottom->addWidget(RzCheckBox6);
    bottom->addStretch();
    bottom->addWidget(FlatButton89);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitlePanel);
    layout->addWidget(RzCheckGroup1, 1);
    layout->addLayout(bottom);
}

QStringList TClearHistory::tablesOf(int item) {
    QStringList out;
    for (const char* t : items().at(size_t(item)).tables)
        out << QString::fromUtf8(t);
    return out;
}

QStringList TClearHistory::itemCaptions() {
    QStringList out;
    for (const Item& item : items())
        out << QString::fromUtf8(item.caption);
    return out;
}

void TClearHistory::RzCheckBox1Click() {
    for (QCheckBox* box : Items)
        box->setChecked(RzCheckBox1->isChecked());
}

void TClearHistory::FlatButton89Click() {
    if (!Prompt::current().question(QStringLiteral("您确定要清空所有历史数据吗，所有数据将会删除！请确认?"),
                                    QStringLiteral("提示")))
        return;
    if (!Backup::beforeChange()) {
        Prompt::current().message(QStringLiteral("备份数据库失败，清空操作已取消。"), {}, Prompt::Icon::Error);
        return;
    }
    Prompt::current().message(QStringLiteral("已备份数据库,确定后开始操作。"));

    TForm1* f = Forms::get<TForm1>();
    db::Query* q = f->TEMPADO;
    // A page cache that holds the file while the clearing writes: what goes row by row (the
    // staff but the first, a table with triggers of its own, the points set to 0) and the
    // figures set again reach pages all over the tables and their indexes.
    const SchemaUpgradeSteps::BulkCache cache(f->connection());
    QStringList emptied;
    for (int i = 0; i < int(Items.size()); ++i)
        if (Items[size_t(i)]->isChecked())
            emptied += tablesOf(i);
    try {
        // The dialog lives in this block only: a refusal's message comes after it.
        Progress progress(QStringLiteral("清空部分数据"));
        // Every step or none: a refused statement leaves the database as it was.
        db::Transaction::run(&f->connection(), [&] {
            // The triggers that keep the figures of the emptied tables' rows (KeptCounts) would
            // run for every row, and keep SQLite from freeing the tables whole: they go first,
            // and the figures are set after, in this transaction, to what no rows give.
            const KeptCounts::Emptying kept = KeptCounts::beforeEmptying(f->connection(), emptied);
            if (RzCheckBox6->isChecked())
                q->ExecSQL(QStringLiteral("UPDATE \"缺省值设定表\" SET \"默认值\" = :str1 WHERE \"ID\" = 32"),
                           {{"str1", QStringLiteral("否")}});
            for (int i = 0; i < int(Items.size()); ++i) {
                if (!Items[size_t(i)]->isChecked())
                    continue;
                if (i == kStaff) {
                    Progress::step(QStringLiteral("清空 员工资料表"));
                    q->ExecSQL(QStringLiteral("DELETE FROM \"员工资料表\" WHERE \"ID\" <> 1"), {});
                } else if (i == kPoints) {
                    Progress::step(QStringLiteral("所有客户积分清零"));
                    q->ExecSQL(QStringLiteral("UPDATE \"客户表\" SET \"积分\" = 0"), {});
                } else {
                    for (const QString& table : tablesOf(i))
                        EmptyTable(q, table);
                }
            }
            q->Close();
            KeptCounts::emptied(f->connection(), kept);
        });
    } catch (const db::Error& e) {
        q->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    }
    Prompt::current().message(QStringLiteral("操作完毕，请重启软件。"));
    if (EndProgram)
        EndProgram();
}
