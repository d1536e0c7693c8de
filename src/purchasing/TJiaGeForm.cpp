/*
 * Lists the products and runs deletions and bulk changes on them through the base window's
 * runOperation. A handler fills an Operation with callbacks: ask puts the question, prepare
 * collects the listed ids, write changes the database and committed reloads the list. The
 * callbacks capture the handler's local variables by reference, so they must have run before the
 * handler returns. The price and cost buttons share recalculate, while renumbering and deletion
 * build their own operations because they can refuse.
 */
#include "purchasing/TJiaGeForm.h"

#include "core/LoginState.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/ProductListTools.h"
#include "purchasing/TJiaGe_Edit.h"

#include <QPushButton>

namespace {

const QString kBackupFailed = QStringLiteral("备份数据库失败，操作已取消。");
const QString kSharedCodes = QStringLiteral("商品编号有重复，无法重新编号。");

GridColumn column(const char* field, int width) {
    return GridColumn::make(QString::fromUtf8(field), width);
}

ListWindow::Design design() {
    ListWindow::Design d;
    d.table = QStringLiteral("商品表");
    d.title = QStringLiteral("商品管理");
    d.printTitle = QStringLiteral("商 品 列 表");
    d.layoutSection = QStringLiteral("Jiage1");
    GridColumn special = column("特价", 40);
    special.checkBox = true;
    d.columns = {column("商品类别", 70), column("商品编号", 80),
                 column("品名", 120),    column("规格", 60),
                 column("条码", 90),     column("单位", 40),
                 column("进价", 60),     column("单价", 60),
                 column("批发价", 60),   special,
                 column("质保期", 60),   column("品牌", 60),
                 column("产地", 60),     column("备注", 80),
                 column("创建时间", 120)};
    d.initialLoad = -1;
    // 助记码 can be searched although the grid has no column for it.
    d.searchColumns = {QStringLiteral("商品编号"), QStringLiteral("品名"),   QStringLiteral("商品类别"),
                       QStringLiteral("规格"),     QStringLiteral("助记码"), QStringLiteral("备注")};
    d.openLogText = QStringLiteral("查看商品管理");
    d.keyColumn = QStringLiteral("商品编号");
    d.idColumn = QStringLiteral("ID");
    // Deletion goes through deleteCurrent below, which has to look at the stock first.
    d.deletion = ListWindow::Deletion::Custom;
    // Products are created in the new-product window.
    d.lacks = ListWindow::LacksNew;
    return d;
}

} // namespace

TJiaGeForm::TJiaGeForm() : ListWindow(design()) {
    setObjectName(QStringLiteral("JiaGeForm"));
    resize(900, 600);
    FlatButton2 = addButton("FlatButton2", QStringLiteral("修改商品资料"), [this] { FlatButton2Click(); });
    FlatButton1 = addButton("FlatButton1", QStringLiteral("全部重新编号"), [this] { FlatButton1Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("列表单价默认计算"), [this] { FlatButton3Click(); });
    FlatButton5 = addButton("FlatButton5", QStringLiteral("列表批发价默认计算"), [this] { FlatButton5Click(); });
    FlatButton6 = addButton("FlatButton6", QStringLiteral("列表会员价默认计算"), [this] { FlatButton6Click(); });
    FlatButton7 = addButton("FlatButton7", QStringLiteral("列表进价改为进货均价"), [this] { FlatButton7Click(); });
    // An empty optional gives the row no colour of its own.
    DBGrideh1->setRowTextColor(
        [this](int row) { return isRedRow(row) ? std::optional<QColor>(Qt::red) : std::nullopt; });
}

void TJiaGeForm::initialLoad() {
    loadStatement(QStringLiteral("SELECT * FROM 商品表 ORDER BY 商品编号"));
}

// Red marks a product whose 单价 lies below 进价 × DanjiaRate. With a rate of 1.3 a cost of 10 gives
// 13, so a price of 12.99 is red and 13 is not. A NULL counts as zero, so at that rate a product
// with a cost of 10 and no price is red. A missing column or a row outside the result is not red.
bool TJiaGeForm::isRedRow(int row) const {
    const db::Query& q = *ADOQuery1;
    const int cost = q.fieldIndex(QStringLiteral("进价"));
    const int price = q.fieldIndex(QStringLiteral("单价"));
    if (cost < 0 || price < 0 || row < 0 || row >= q.RecordCount())
        return false;
    // Exact amounts: 10 × 1.3 is 13, not above it.
    const auto amount = [&](int c) {
        const QVariant v = q.value(row, c);
        return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
    };
    const double rate = LoginState::current()->DanjiaRate;
    // The product can exceed what Currency holds. Then its sign decides: with cost and rate both
    // positive the test is true == true and the row is red, while a negative cost with a positive
    // rate gives false == true and is not.
    try {
        return amount(cost) * Currency::fromDouble(rate) > amount(price);
    } catch (const CurrencyOverflow&) {
        // Beyond any amount: above every selling price when positive.
        return (amount(cost) > Currency()) == (rate > 0);
    }
}

// The ids come from the list and not from the table, so the bulk actions touch just the products
// listed.
std::vector<qint64> TJiaGeForm::listedIds() const {
    std::vector<qint64> ids;
    for (const QVariant& id :
         listedValues(QStringLiteral("ID"), QStringLiteral("读取 列表中的商品"), QStringLiteral("种商品")))
        ids.push_back(id.toLongLong());
    return ids;
}

// The editor keeps the pointer to this window, so that its previous and next buttons can move the
// row here and call this method again.
void TJiaGeForm::FlatButton2Click() {
    Forms::get<TJiaGe_Edit>()->fillFromProduct(*ADOQuery1, this);
}

void TJiaGeForm::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    // Code and id are read before the question, so the product named in it is the one deleted even
    // if the current row changes meanwhile.
    const QString code = currentKey();
    const QVariant id = ADOQuery1->value(QStringLiteral("ID"));
    Operation op;
    op.ask = [&] {
        return Prompt::current().question(QStringLiteral("真的要删除这种商品吗?商品编号：") + code,
                                          QStringLiteral("提示"), Prompt::Icon::Question);
    };
    // Lots are looked up by 商品编号, but the product is deleted by ID, so another product with the
    // same code keeps its row.
    op.write = [&](db::Query& q, QString& refusal) {
        // A lot of any quantity keeps the product.
        q.Open(QStringLiteral("SELECT ID FROM 库存表 WHERE 商品编号 = :code LIMIT 1"), {{"code", code}});
        const bool stocked = !q.IsEmpty();
        q.Close();
        if (stocked) {
            refusal = QStringLiteral("库存中还有这种商品，请先删除库存。");
            return false;
        }
        q.ExecSQL(QStringLiteral("DELETE FROM 商品表 WHERE ID = :id"), {{"id", id}});
        return true;
    };
    op.reload = Reload::KeepRow;
    runOperation(op);
}

// An empty column means that 进价 itself is set from the average purchase price, and rate is then
// not used. Otherwise the named price column is recalculated with rate. The log text also serves
// as the progress text.
void TJiaGeForm::recalculate(const QString& column, const char* question, const char* log, double rate) {
    std::vector<qint64> ids;
    Operation op;
    op.ask = [&] {
        return Prompt::current().okCancel(QString::fromUtf8(question), QStringLiteral("提示"), Prompt::Icon::Question);
    };
    // Fills the ids that write uses later, so it has to run before it.
    op.prepare = [&](QString&) {
        ids = listedIds();
        return true;
    };
    op.backupFailed = kBackupFailed;
    op.busy = this;
    op.waitCursor = true;
    op.progress = QString::fromUtf8(log);
    op.write = [&](db::Query& q, QString&) {
        if (column.isEmpty())
            ProductListTools::costToAveragePurchase(q, ids);
        else
            ProductListTools::recalculatePrices(q, ids, column, rate);
        return true;
    };
    op.log = [&] { return QString::fromUtf8(log); };
    // The list shows the new prices, from its first row.
    op.reload = Reload::Refresh;
    op.committed = [this] { ToolButton1Click(); };
    op.done = QStringLiteral("操作完毕,请稍候3-5秒再刷新。");
    runOperation(op);
}

// The three sale price buttons differ only in the column, the texts and the rate taken from the
// login state.
void TJiaGeForm::FlatButton3Click() {
    recalculate(QStringLiteral("单价"), "是否把列表中显示商品的单价按照默认单价计算方法来计算?",
                "列表商品的单价按照默认计算方式计算", LoginState::current()->DanjiaRate);
}

void TJiaGeForm::FlatButton5Click() {
    recalculate(QStringLiteral("批发价"), "是否把列表中显示商品的批发价按照默认批发价计算方法来计算?",
                "列表商品的批发价按照默认计算方式计算", LoginState::current()->PifajiaRate);
}

void TJiaGeForm::FlatButton6Click() {
    recalculate(QStringLiteral("会员价"), "是否把列表中显示商品的会员价按照默认会员价计算方法来计算?",
                "列表商品的会员价按照默认计算方式计算", LoginState::current()->HuiyuanjiaRate);
}

void TJiaGeForm::FlatButton7Click() {
    recalculate(QString(), "是否把列表中显示商品的进价按照进货均价进行更改?", "列表商品的进价按照进货均价进行更改", 0);
}

// Shared codes are looked for twice: in prepare, and again by renumber inside write, since
// products may change in between, for instance while the backup runs. Both refusals give the same
// text.
void TJiaGeForm::FlatButton1Click() {
    std::vector<qint64> ids;
    Operation op;
    op.ask = [&] {
        return Prompt::current().okCancel(
            QStringLiteral("软件按将按照序号给现在列表显示的全部商品赋予一个新的编号，库存商品编号会同步改变，"
                           "强烈建议先备份数据库，确定重新编号吗?"),
            QStringLiteral("提示"), Prompt::Icon::Question);
    };
    op.prepare = [&](QString& refusal) {
        ids = listedIds();
        // Products sharing a code have lots that cannot be told apart: refused before the backup.
        db::Query q(&LoginState::current()->connection());
        if (ProductListTools::hasSharedCodes(q, ids)) {
            refusal = kSharedCodes;
            return false;
        }
        return true;
    };
    op.backupFailed = kBackupFailed;
    op.busy = this;
    op.waitCursor = true;
    op.progress = QStringLiteral("全部重新编号");
    op.write = [&](db::Query& q, QString& refusal) {
        // The setting is text. Blanks around it are dropped, so " 6 " gives 6, while an empty or
        // non-numeric text makes toInt return 0, and renumber receives that 0.
        const int digits = LoginState::current()->BianhaoDigits.trimmed().toInt();
        if (!ProductListTools::renumber(q, ids, digits)) {
            refusal = kSharedCodes;
            return false;
        }
        return true;
    };
    op.log = [] { return QStringLiteral("商品全部重新编号"); };
    // The list keeps showing the old codes until 刷新.
    op.committed = [this] { ToolButton1Click(); };
    op.done = QStringLiteral("操作完毕!");
    runOperation(op);
}
