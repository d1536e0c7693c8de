/*
 * Lists the stock lots and runs the work done on them: sorting, searching, viewing, deleting,
 * merging and clearing out empty lots. Sorting and searching each build a full SELECT and hand it
 * to loadStatement(), so the latest one replaces the previous selection. The changes to the stock
 * are described as an Operation, a set of callbacks and texts, and carried out by runOperation().
 * ADOQuery1 holds the listed lots and its current row is what the detail view and the deletion
 * work on, while ADOQuery2 serves the search box's suggestions.
 */
#include "inventory/TKuCunForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/GridRoutines.h"
#include "core/ledgers/StockMovement.h"
#include "inventory/StockOperations.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "purchasing/StockLotView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kTitle = QStringLiteral("库存信息");
// Given to the two operations that can touch many lots, the merge and the removal of empty lots.
// The deletion of a single lot sets no such text.
const QString kBackupFailed = QStringLiteral("备份数据库失败，操作已取消。");
// How often the merge's caption may change.
constexpr qint64 kCaptionEveryMs = 250;

GridColumn col(const char* field, int width, bool visible = true,
               GridColumn::Footer footer = GridColumn::Footer::None) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width);
    c.visible = visible;
    c.footer = footer;
    return c;
}

ListWindow::Design stockListDesign() {
    ListWindow::Design d;
    d.table = QStringLiteral("库存表");
    d.title = kTitle;
    d.printTitle = QStringLiteral("库 存 信 息 列 表");
    d.fitWidthOnly = true;
    d.layoutSection = QStringLiteral("Kucun1");
    d.openLogText = QStringLiteral("查看库存信息");
    d.hint = QStringLiteral("提示：背景颜色越深表示数量越少。");
    // The design defines no loads, so there is no index to name here; initialLoad() below issues
    // the first statement itself.
    d.initialLoad = -1;
    d.idColumn = QStringLiteral("ID");
    // Custom goes with the override of deleteCurrent(), which also writes the ledger row.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::StockInfoAdmin;
    const auto hidden = false;
    d.columns = {col("进货单号", 90),
                 col("仓库", 70),
                 col("商品编号", 80),
                 col("商品类别", 70),
                 col("供应商编号", 70, hidden),
                 col("品名", 120),
                 col("助记码", 60, hidden),
                 col("规格", 60),
                 col("单位", 40),
                 col("条码", 90, hidden),
                 col("数量", 60, true, GridColumn::Footer::Sum),
                 col("进价", 60, hidden),
                 col("批发价", 60, hidden),
                 col("单价", 60),
                 col("质保期", 60, hidden),
                 col("品牌", 60),
                 col("备注", 80),
                 col("入库时间", 120, hidden),
                 col("产地", 60, hidden),
                 col("特价", 40, hidden)};
    // Applies to 特价 because it stands last in the list. A column appended after it would take over
    // the check box.
    d.columns.back().checkBox = true;
    return d;
}

} // namespace

TKuCunForm::TKuCunForm() : ListWindow(stockListDesign()) {
    setObjectName(QStringLiteral("KuCunForm"));
    resize(900, 600);
    // "新增" opens the new-product window after its own rights test.
    ToolButton3->setEnabled(true);

    FlatButton1 = addButton("FlatButton1", QStringLiteral("按入库时间排序"), [this] { FlatButton1Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("按库存数量排序"), [this] { FlatButton2Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("按商品类别排序"), [this] { FlatButton3Click(); });
    FlatButton6 = addButton("FlatButton6", QStringLiteral("按商品编号排序"), [this] { FlatButton6Click(); });
    FlatButton5 = addButton("FlatButton5", QStringLiteral("查看商品详细"), [this] { FlatButton5Click(); });
    FlatButton7 = addButton("FlatButton7", QStringLiteral("列表库存重叠"), [this] { FlatButton7Click(); });
    FlatButton9 = addButton("FlatButton9", QStringLiteral("删除数量<=零的库存"), [this] { FlatButton9Click(); });

    // The list has its own search over more columns than the standard one.
    searchButton()->setEnabled(true);
    // The button and the Enter key both end in FlatButton8Click(), so the two ways to search
    // cannot differ.
    connect(searchButton(), &QPushButton::clicked, this, [this] { FlatButton8Click(); });
    connect(searchBox()->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton8Click(); });
}

// Refills the suggestions at each show, so warehouses and categories added meanwhile appear. If a
// read fails, the error is shown and the box still gets the items collected up to then.
void TKuCunForm::FormShow() {
    ListWindow::FormShow();
    // The search box offers the warehouses, then the categories.
    QStringList items;
    try {
        db::Query& q = *ADOQuery2;
        q.Open(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"),
               {{"kind", QStringLiteral("仓库")}});
        for (q.First(); !q.Eof(); q.Next())
            items << q.asString(QStringLiteral("下拉值"));
        q.Close();
        // The first statement bound :kind, which the category statement does not have, so the old
        // binding is dropped before the text is changed.
        q.clearParams();
        q.setSql(QStringLiteral("SELECT 类别名 FROM 类别表 ORDER BY ID"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            items << q.asString(QStringLiteral("类别名"));
        q.Close();
    } catch (const db::Error& e) {
        // The error may have skipped the Close() calls above, and the query object outlives this
        // method.
        ADOQuery2->Close();
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    // Clearing and refilling an editable combo box changes its edit text, so the text the user had
    // typed is saved first and put back last.
    const QString text = searchBox()->currentText();
    searchBox()->clear();
    searchBox()->addItems(items);
    searchBox()->setEditText(text);
}

void TKuCunForm::initialLoad() {
    loadStatement(QStringLiteral("SELECT * FROM 库存表 ORDER BY 进货单号, 商品编号"));
}

// Picks the background of one row from its 数量 measured against the user's low limit
// KucunMinDefault. A missing column, or a row outside those the query knows so far, gives no
// colour, which keeps value() from being asked for a cell that is not there.
std::optional<QColor> TKuCunForm::rowColor(int row) const {
    const int c = ADOQuery1->fieldIndex(QStringLiteral("数量"));
    if (c < 0 || row < 0 || row >= ADOQuery1->knownRowCount())
        return std::nullopt;
    // A quantity or low limit beyond the range (it cannot be stored) is drawn plain.
    try {
        const StockOperations::Shade shade = StockOperations::shadeOf(
            ADOQuery1->value(row, c), Currency::fromDouble(LoginState::current()->KucunMinDefault));
        if (shade == StockOperations::Shade::None)
            return std::nullopt;
        return StockOperations::shadeColour(shade);
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

// Reads the whole table again without a WHERE, so sorting after a search brings back all the lots.
// The name becomes part of the SQL text, as an ORDER BY column cannot be a bound value.
void TKuCunForm::sortBy(const QString& column) {
    // Program-chosen column names only.
    loadStatement(QStringLiteral("SELECT * FROM 库存表 ORDER BY ") + db::quoteName(column));
}

void TKuCunForm::FlatButton1Click() {
    sortBy(QStringLiteral("入库时间"));
}

void TKuCunForm::FlatButton2Click() {
    sortBy(QStringLiteral("数量"));
}

void TKuCunForm::FlatButton3Click() {
    sortBy(QStringLiteral("商品类别"));
}

void TKuCunForm::FlatButton6Click() {
    sortBy(QStringLiteral("商品编号"));
}

// Matches the text anywhere in one of eleven columns. The conditions are joined with OR and share
// the single parameter :str1, so the pattern is bound once: 仓库 LIKE :str1 OR 商品类别 LIKE :str1 and
// so on. Column names come from the fixed list, while the user's text travels as a bound value
// with its blanks trimmed.
void TKuCunForm::FlatButton8Click() {
    static const char* const columns[] = {"仓库",   "商品类别", "商品编号", "品名", "规格",  "条码",
                                          "助记码", "品牌",     "产地",     "备注", "质保期"};
    QStringList conditions;
    for (const char* c : columns)
        conditions << db::quoteName(QString::fromUtf8(c)) + QStringLiteral(" LIKE :str1") + GridRoutines::likeEscape();
    loadStatement(QStringLiteral("SELECT * FROM 库存表 WHERE %1 ORDER BY 仓库, 商品编号")
                      .arg(conditions.join(QStringLiteral(" OR "))),
                  {{QStringLiteral("str1"),
                    GridRoutines::containsPattern(GridRoutines::trimBlanks(searchBox()->currentText()))}});
}

// The button is enabled for everyone in the constructor, so this test is what keeps a user without
// the StockProductNew right from the window.
void TKuCunForm::ToolButton3Click() {
    if (!Rights::check(LoginState::current()->LoginQuanxian, RightsTree::StockProductNew))
        return;
    if (TForm* w = Forms::byName(QStringLiteral("TAdd_product_Form")))
        w->open();
}

void TKuCunForm::FlatButton5Click() {
    DBGrideh1DblClick();
}

void TKuCunForm::DBGrideh1DblClick() {
    if (!hasCurrentRow())
        return;
    // The window is looked up by name and used through the StockLotView interface. An unregistered
    // window gives a null pointer, on which dynamic_cast also yields null, so that case and a
    // window of another type both end at the check below.
    TForm* w = Forms::isRegistered(QStringLiteral("TEdit_product_Form"))
                   ? Forms::byName(QStringLiteral("TEdit_product_Form"))
                   : nullptr;
    auto* view = dynamic_cast<StockLotView*>(w);
    if (!view)
        return;
    // The order is fixed: the lot's ID and product code are set before the window opens, and the
    // remaining fields are filled from the current row after open().
    view->setLot(ADOQuery1->asInteger(QStringLiteral("ID")), ADOQuery1->asString(QStringLiteral("商品编号")));
    w->open();
    view->fillFromLot(*ADOQuery1);
}

// The id is taken before the question is asked, so the deletion applies to the lot that was
// current at the click. On an empty list the id is 0 and ask answers no, which stops the operation
// before a lot is removed.
void TKuCunForm::deleteCurrent() {
    // The right is tested before the list is: a refused user hears so on an empty list too.
    const qint64 id = hasCurrentRow() ? ADOQuery1->asInteger(QStringLiteral("ID")) : 0;
    const QString login = LoginState::current()->LoginName;
    // Filled by write and read by log afterwards. The callbacks capture it by reference, which
    // holds because runOperation() is called before this method returns.
    std::optional<Stock::RemovedLot> deleted;
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [this] {
        return hasCurrentRow() && Prompt::current().question(QStringLiteral("真的要删除这条记录吗?"),
                                                             QStringLiteral("提示"), Prompt::Icon::Question);
    };
    // The ledger row, the log row and the deletion together or not at all.
    op.write = [&](db::Query& q, QString&) {
        deleted = Stock::removeLot(q, id, QStringLiteral("删除库存商品"), login);
        return true;
    };
    // The code and warehouse come from what removeLot() returned, since the lot itself is gone by
    // then. With nothing removed the text is empty.
    op.log = [&] {
        return deleted ? QStringLiteral("删除库存商品，商品编号：") + deleted->code + QStringLiteral(" 仓库：") +
                             deleted->warehouse
                       : QString();
    };
    op.reload = Reload::KeepRow;
    runOperation(op);
}

// Merges the lots of the listed products. The codes are collected in prepare and used in write, so
// the merge works on a fixed list and does not depend on the grid while the table is changing. A
// search made beforehand therefore limits which products are merged.
void TKuCunForm::FlatButton7Click() {
    // The listed lots' codes as the list shows them when the merge starts.
    std::vector<QVariant> codes;
    Operation op;
    op.ask = [] {
        return Prompt::current().okCancel(
            QStringLiteral("库存重叠处理会把列表中商品编号相同的数量重叠到一起，重叠过后商品进价为平均进价，"
                           "不同仓库的也会重叠，确定操作吗?"),
            QStringLiteral("提示"), Prompt::Icon::Question);
    };
    op.prepare = [&](QString&) {
        codes = listedValues(QStringLiteral("商品编号"), QStringLiteral("读取 列表中的库存"), QStringLiteral("批"));
        return true;
    };
    op.backupFailed = kBackupFailed;
    op.waitCursor = true;
    op.progress = QStringLiteral("库存重叠处理");
    op.write = [&](db::Query& q, QString&) {
        // The caption tells the listed lot reached: the first, a few times a second, and the
        // last (each change of a caption is drawn again by the desktop).
        const qsizetype count = qsizetype(codes.size());
        QElapsedTimer sinceCaption;
        StockOperations::mergeListedLots(q, codes, [&](qsizetype i) {
            // With 5 codes, i = 0 shows 1/5 and i = 4 shows 5/5 at once, while 2/5 to 4/5 appear
            // only if 250 ms have passed since the last change. Testing i != 0 first also keeps
            // elapsed() from being read before the timer is started.
            if (i != 0 && i + 1 != count && sinceCaption.elapsed() < kCaptionEveryMs)
                return;
            sinceCaption.start();
            setWindowTitle(QStringLiteral("操作进度：") + QString::number(i + 1) + u'/' + QString::number(count));
        });
        return true;
    };
    op.reload = Reload::Refresh;
    op.failed = [this] { ToolButton14Click(); };
    const bool merged = runOperation(op);
    // The closing message depends on the result, so a cancelled or failed merge does not report
    // completion.
    if (merged)
        Prompt::current().message(QStringLiteral("操作完毕!"));
    // The list's own caption again, however the merge ended.
    setWindowTitle(kTitle);
}

// Removes the lots without stock across the whole table: removeEmptyLots() receives no codes, so a
// search shown in the list does not narrow it, unlike the merge.
void TKuCunForm::FlatButton9Click() {
    Operation op;
    op.ask = [] {
        return Prompt::current().okCancel(QStringLiteral("将要删除数量小于等于零的库存商品，确定操作吗?"),
                                          QStringLiteral("提示"), Prompt::Icon::Question);
    };
    op.backupFailed = kBackupFailed;
    op.waitCursor = true;
    op.write = [](db::Query& q, QString&) {
        Stock::removeEmptyLots(q);
        return true;
    };
    op.log = [] { return QStringLiteral("删除数量小于1的库存商品"); };
    // Many rows may be gone, the current one among them, so the list is refreshed instead of
    // keeping its row as the single deletion does.
    op.reload = Reload::Refresh;
    op.done = QStringLiteral("删除操作完毕！");
    runOperation(op);
}
