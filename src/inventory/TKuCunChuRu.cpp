/*
 * Describes the stock ledger list to the shared list frame and adds two things to it: a jump from
 * a ledger row to its document, and a show step that can leave a ready-made selection alone.
 * ledgerDesign() supplies the table, columns, loads and deletion, and the base class works from
 * that. When the flow tracing has opened its own statement on ADOQuery1 and set TraceMode,
 * initialLoad() does nothing, and FormClose() ends that state so that the next show loads
 * normally.
 */
#include "inventory/TKuCunChuRu.h"

#include "core/RightsTree.h"
#include "core/ledgers/StockMovement.h"
#include "inventory/StockOperations.h"
#include "platform/db/Query.h"

#include <QPushButton>

namespace {

// Without a title an empty string goes to GridColumn::make; 商品单位 is the one column here that
// passes its own, the shorter "单位".
GridColumn col(const char* field, int width, bool visible = true, GridColumn::Footer footer = GridColumn::Footer::None,
               const char* title = nullptr) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width, title ? QString::fromUtf8(title) : QString());
    c.visible = visible;
    c.footer = footer;
    return c;
}

ListWindow::Design ledgerDesign() {
    ListWindow::Design d;
    d.table = QStringLiteral("库存明细账");
    d.title = QStringLiteral("商品明细账");
    d.printTitle = QStringLiteral("商 品 明 细 账");
    d.layoutSection = QStringLiteral("KucunChuru1");
    d.openLogText = QStringLiteral("查看商品明细账");
    const QString key = QStringLiteral("编号");
    d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, {}},
               {QStringLiteral("FlatButton2"), QStringLiteral("本月数据"), ListWindow::Range::Month, {}},
               {QStringLiteral("FlatButton6"), QStringLiteral("最近数据"), ListWindow::Range::Recent, key}};
    // Index into loads counted from 0, so 2 is "最近数据". Reordering loads means changing this number
    // too.
    d.initialLoad = 2;
    d.searchColumns = {key,
                       QStringLiteral("助记码"),
                       QStringLiteral("商品编号"),
                       QStringLiteral("商品品名"),
                       QStringLiteral("商品类别"),
                       QStringLiteral("单号")};
    d.keyColumn = key;
    d.idColumn = key;
    d.deletion = ListWindow::Deletion::Plain;
    d.deleteRight = RightsTree::StockLedgerAdmin;
    d.deleteLogText = QStringLiteral("删除出入库信息，编号：");
    d.removeRow = Stock::unrecordRow;
    const bool hidden = false;
    d.columns = {col("编号", 60),
                 col("分类", 60),
                 col("摘要", 100),
                 col("商品编号", 80),
                 col("商品品名", 120),
                 col("助记码", 60, hidden),
                 col("商品规格", 60),
                 col("商品单位", 40, true, GridColumn::Footer::None, "单位"),
                 col("操作数量", 60, true, GridColumn::Footer::Sum),
                 col("仓库", 70),
                 col("单号", 90, hidden),
                 col("操作员", 60),
                 col("时间", 130),
                 col("商品品牌", 60, hidden),
                 col("商品备注", 80, hidden)};
    return d;
}

} // namespace

TKuCunChuRu::TKuCunChuRu() : ListWindow(ledgerDesign()) {
    setObjectName(QStringLiteral("KuCunChuRu"));
    resize(900, 600);
    FlatButton1 = addButton("FlatButton1", QStringLiteral("查看该单"), [this] { FlatButton1Click(); });
}

// Skipping the base load is what keeps the traced rows: loading here would put another statement
// on ADOQuery1 in place of the one opened before the window was shown.
void TKuCunChuRu::initialLoad() {
    // After the flow tracing the cursor already holds its selection.
    if (!TraceMode)
        ListWindow::initialLoad();
}

void TKuCunChuRu::FormClose() {
    ListWindow::FormClose();
    // Left at true, the flag would make the next ordinary opening skip its load as well.
    TraceMode = false;
}

// The row's 分类 selects the list window and its 单号 the document in it. A kind that sourceListOf()
// does not know gives an empty optional, and the click then does nothing.
void TKuCunChuRu::FlatButton1Click() {
    if (!hasCurrentRow())
        return;
    // The list window that owns the row's kind of document shows it; the other kinds have none.
    const std::optional<StockOperations::SourceList> source =
        StockOperations::sourceListOf(ADOQuery1->asString(QStringLiteral("分类")));
    if (source)
        ListWindow::openDocument(source->window, ADOQuery1->asString(QStringLiteral("单号")));
}
