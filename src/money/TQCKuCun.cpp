/*
 * Describes the opening-stock grid to OpeningEditor and supplies what differs for 库存表: the pick
 * lists, the values of new and incomplete rows, the product generation and the checks at closing.
 * afterOpen must have run before rows are filled, because it reads the first warehouse, supplier
 * and category that newRowDefaults and fillIn write into them. The methods share the editor's
 * scratch query, one statement at a time. Generated links the generation button to the closing
 * check, which shows its reminder as long as the flag is false.
 */
#include "money/TQCKuCun.h"

#include "core/LoginState.h"
#include "money/OpeningBalances.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"

namespace {
// The choices can't be given here: the design is built once, while the tables behind the lists can
// change between shows. afterOpen supplies them by column name.
GridColumn::Editor pick(bool fixed = false) {
    return GridColumn::Editor::pickList({}, fixed);
}

// Built at the first call and kept until the program ends, so the reference handed to the base
// constructor stays valid. The values go in by position and must keep the order that
// OpeningEditor::Design expects; an empty {} holds the place of an unused one. 默认折扣 and 提成率 have
// no grid column, yet fillIn writes both into the row.
const OpeningEditor::Design& design() {
    static const OpeningEditor::Design d{
        "QCKuCun",
        "期初建账-期初库存数据录入",
        "库存表",
        // The lists are read at show (afterOpen). A lot sits in one of the warehouses: a name typed
        // beside the list would be a warehouse no sale or transfer offers.
        {{"仓库", 70, true, pick(true)},
         {"商品编号", 80, true},
         {"供应商编号", 70, false, pick()},
         {"商品类别", 70, false, pick()},
         {"助记码", 60},
         {"品名", 120, true, pick()},
         {"规格", 60, false, pick()},
         {"单位", 45, false, pick()},
         {"进价", 60, true},
         {"单价", 60, true},
         {"数量", 60, true},
         {"批发价", 60},
         {"会员价", 60},
         {"质保期", 60, false, pick()},
         {"条码", 100},
         {"备注", 80, false, pick()},
         {"品牌", 60, false, pick()},
         {"产地", 60, false, pick()},
         {"进货单号", 80},
         {"库存上限", 60},
         {"库存下限", 60}},
        {QStringLiteral("默认折扣"), QStringLiteral("提成率")},
        {},
        "商品编号",
        "数量",
        "记录数：",
        false,
        "确定要删除所有的库存数据吗?",
        true,
        "自动生成期初商品",
        {QStringLiteral("仓库"),     QStringLiteral("供应商编号"), QStringLiteral("品名"),
         QStringLiteral("规格"),     QStringLiteral("单位"),       QStringLiteral("条码"),
         QStringLiteral("进价"),     QStringLiteral("单价"),       QStringLiteral("数量"),
         QStringLiteral("质保期"),   QStringLiteral("备注"),       QStringLiteral("商品编号"),
         QStringLiteral("商品类别"), QStringLiteral("品牌"),       QStringLiteral("产地"),
         QStringLiteral("助记码"),   QStringLiteral("批发价"),     QStringLiteral("库存上限"),
         QStringLiteral("库存下限"), QStringLiteral("会员价")},
        {},
        {QStringLiteral("提示："),
         QStringLiteral("  期初库存录入意思是使用软件前，先录入商铺内账面的库存数量，如果不清楚可以先盘点一次，"
                        "可以按照不同进货批次的商品来录入。"),
         QStringLiteral("也可以把同种商品数量重叠一起录入，注意：蓝色的列是必填项，请务必输入。")},
        "注意：蓝色的列为必填项，不能为空!!",
        "您可以直接粘贴EXCEL数据到这里，请先对应好表格的顺序，然后点新增按钮，选中第一列的方格，即可准确粘贴。",
    };
    return d;
}

// The column's values of every row of a statement, in the order they come.
QStringList valuesOf(db::Query& q, const QString& sql, db::Query::Values values = {}) {
    // Only the first column is read, as text, so a COUNT(*) comes back as a list of one number for
    // the caller to convert. A database error is not caught here and reaches the caller.
    q.Open(sql, values);
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.value(q.RecNo(), 0).toString();
    // The query belongs to the caller and is used again for the next statement, so it is closed
    // once the values are copied.
    q.Close();
    return out;
}

// Each name serves twice: as the grid column and as the 类别 under which 属性设置表 keeps its choices, so
// both must be spelled alike.
const char* const kOptionColumns[] = {"规格", "单位", "品牌", "产地", "质保期", "备注"};
} // namespace

TQCKuCun::TQCKuCun() : OpeningEditor(design()) {}

// Sets each default from the same result as the list beside it, so the two agree. An empty
// supplier or category table clears its default, and nothing is carried over from an earlier show.
void TQCKuCun::afterOpen() {
    LoginState& f = main();
    db::Query& q = scratch();
    const QString options = QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :c ORDER BY 编号");
    const QStringList warehouses = valuesOf(q, options, {{"c", QStringLiteral("仓库")}});
    DBGridEh1->setPickList(columnOf(QStringLiteral("仓库")), warehouses);
    f.PosCangku = warehouses.isEmpty() ? QStringLiteral("本仓库") : warehouses.first();
    const QStringList suppliers = valuesOf(q, QStringLiteral("SELECT 商号 FROM 供应商表 ORDER BY ID"));
    DBGridEh1->setPickList(columnOf(QStringLiteral("供应商编号")), suppliers);
    DefaultSupplier = suppliers.isEmpty() ? QString() : suppliers.first();
    const QStringList categories = valuesOf(q, QStringLiteral("SELECT 类别名 FROM 类别表 ORDER BY ID"));
    DBGridEh1->setPickList(columnOf(QStringLiteral("商品类别")), categories);
    DefaultCategory = categories.isEmpty() ? QString() : categories.first();
    DBGridEh1->setPickList(columnOf(QStringLiteral("品名")),
                           valuesOf(q, QStringLiteral("SELECT 品名 FROM 品名表 ORDER BY ID")));
    for (const char* column : kOptionColumns)
        DBGridEh1->setPickList(columnOf(QString::fromUtf8(column)),
                               valuesOf(q, options, {{"c", QString::fromUtf8(column)}}));
}

// Numbers the row from the greatest ID in 库存表: after 41 it gets 42, padded to BianhaoDigits
// digits. Codes in use are not looked up as they are for products, since several lots may carry
// the same product code.
void TQCKuCun::newRowDefaults(int row) {
    LoginState& f = main();
    const qint64 id = OpeningBalances::greatestId(scratch(), QStringLiteral("库存表"));
    ADOQuery1->put(row, QStringLiteral("商品编号"), OpeningBalances::padded(id + 1, f.BianhaoDigits.toInt()));
    ADOQuery1->put(row, QStringLiteral("仓库"), f.PosCangku);
    ADOQuery1->put(row, QStringLiteral("供应商编号"), DefaultSupplier);
    ADOQuery1->put(row, QStringLiteral("商品类别"), DefaultCategory);
    for (const char* field : {"进价", "单价", "数量"})
        ADOQuery1->put(row, QString::fromUtf8(field), 0);
}

// The code is settled before the name, because a blank name takes the code. A row with neither
// ends up with "001" in both.
void TQCKuCun::fillIn(int row) {
    LoginState& f = main();
    fillBlank(row, QStringLiteral("商品编号"), QStringLiteral("001"));
    fillBlank(row, QStringLiteral("品名"), ADOQuery1->get(row, QStringLiteral("商品编号")));
    for (const char* field : {"单价", "进价", "会员价", "批发价"})
        fillBlank(row, QString::fromUtf8(field), 0);
    fillBlank(row, QStringLiteral("默认折扣"), 1);
    fillBlank(row, QStringLiteral("提成率"), QVariant::fromValue(OpeningBalances::defaultsOf(f).commission));
    fillBlank(row, QStringLiteral("库存上限"), f.KucunMaxDefault);
    fillBlank(row, QStringLiteral("库存下限"), f.KucunMinDefault);
    fillBlank(row, QStringLiteral("数量"), 0);
    // Relies on afterOpen having set PosCangku and DefaultSupplier. 商品类别 gets no value in this
    // method; only newRowDefaults proposes one.
    fillBlank(row, QStringLiteral("仓库"), f.PosCangku);
    fillBlank(row, QStringLiteral("供应商编号"), DefaultSupplier);
}

// Counts the lots in the database, not in the grid, so a row that is not saved yet does not count.
// The question about replacing products is asked only when 商品表 holds some; with an empty table the
// generation starts at once.
void TQCKuCun::ToolButton6Click() {
    Prompt& p = Prompt::current();
    db::Query& q = scratch();
    try {
        if (valuesOf(q, QStringLiteral("SELECT COUNT(*) FROM 库存表")).value(0).toLongLong() == 0) {
            p.message(QStringLiteral("这里必须要有数据，才能生成商品！"));
            return;
        }
        if (valuesOf(q, QStringLiteral("SELECT COUNT(*) FROM 商品表")).value(0).toLongLong() > 0 &&
            !p.question(QStringLiteral("自动生成期初商品会删除现有的全部商品资料，再根据期初库存重新生成，确定吗?"),
                        QStringLiteral("提示"), Prompt::Icon::Question))
            return;
        OpeningBalances::productsFromStock(q);
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    // Reached only when productsFromStock has returned without an error, so a failed or declined
    // run does not switch off the reminder at closing.
    Generated = true;
    p.message(QStringLiteral("操作成功！已根据商品编号生成商品，请在[期初商品录入]中查看。"));
}

// The base class decides first and can keep the window open; only then is the table completed, in
// one transaction. A database error also keeps the window open, whereas a missing warehouse or a
// skipped generation only brings up a message.
bool TQCKuCun::FormCloseQuery() {
    if (!OpeningEditor::FormCloseQuery())
        return false;
    LoginState& f = main();
    db::Query& q = scratch();
    bool noWarehouse = false;
    try {
        db::Transaction::run(&f.connection(), [&] {
            OpeningBalances::fillStockLimits(q, Currency::fromDouble(f.KucunMaxDefault),
                                             Currency::fromDouble(f.KucunMinDefault));
            // A column name can't be bound as a parameter, so it comes from this fixed list. arg
            // fills both places, giving for example SET 数量 = 0 WHERE 数量 IS NULL.
            for (const char* field : {"数量", "单价", "进价"})
                q.ExecSQL(QStringLiteral("UPDATE 库存表 SET %1 = 0 WHERE %1 IS NULL").arg(QString::fromUtf8(field)),
                          {});
        });
        // Kept in a flag so that the message waits until the database work is over. A name made
        // only of spaces counts as missing too.
        noWarehouse = valuesOf(q, QStringLiteral("SELECT COUNT(*) FROM 库存表 WHERE 仓库 IS NULL OR trim(仓库) = ''"))
                          .value(0)
                          .toLongLong() > 0;
    } catch (const db::Error& e) {
        db::showError(e);
        return false;
    }
    if (noWarehouse)
        Prompt::current().message(
            QStringLiteral("您录入的库存数据中有部分数据没有填写[仓库]列，销售时将会无法找到该库存商品。"));
    if (!Generated)
        Prompt::current().message(
            QStringLiteral("提醒：您没有使用[自动生成期初商品]功能，如果已录入完库存或新增了库存商品，建议使用该功能，"
                           "这样就不用在期初商品录入里面再手动录入。"));
    return true;
}
