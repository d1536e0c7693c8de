/*
 * Lists the saved stocktakings of 盘点记录表 and starts what can be done with them. design() hands the
 * base window its table, columns and delete right, and the constructor adds three buttons and a
 * hidden grid. Viewing and deleting take the current row of ADOQuery1, the list itself. The count
 * sheet runs apart from it: openCountSheet() fills ADOQuery2, PrintDBGridEh2 previews the hidden
 * grid over that query, and the query is closed again afterwards.
 */
#include "inventory/TPandianManger.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"
#include "inventory/TLook_Pandian.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"

#include <QPushButton>
#include <QToolButton>

namespace {

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("盘点记录表");
    d.title = QStringLiteral("库存盘点记录");
    d.printTitle = QStringLiteral("盘 点 记 录");
    d.layoutSection = QStringLiteral("Pandian1");
    d.openLogText = QStringLiteral("查看库存盘点记录");
    d.columns = columnTable({{"盘点日期", 90, C::Totals},
                             {"单号", 90},
                             {"盘点范围", 90},
                             {"盘点人员", 70},
                             {"盘点方法", 90},
                             {"盘点概况", 120},
                             {"损失总量", 70, C::Sum},
                             {"损失总额", 70, C::Sum},
                             {"盘盈总量", 70, C::Sum},
                             {"盘盈总额", 70, C::Sum},
                             {"操作员", 70, C::Hidden}});
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("编号"),     QStringLiteral("盘点范围"), QStringLiteral("盘点人员"),
                       QStringLiteral("盘点方法"), QStringLiteral("盘点概况"), QStringLiteral("操作员")};
    d.completionColumn = QStringLiteral("盘点仓库");
    d.keyColumn = QStringLiteral("单号");
    // Custom goes with the deleteCurrent() override below, which has a second table to clear: the
    // detail lines as well as the header row.
    d.deletion = ListWindow::Deletion::Custom;
    // deleteCurrent() names the same right for its operation, so the two have to be changed
    // together.
    d.deleteRight = RightsTree::StockSummary;
    return d;
}

} // namespace

TPandianManger::TPandianManger() : ListWindow(design()) {
    setObjectName(QStringLiteral("PandianManger"));
    resize(900, 600);
    ToolButton3->setEnabled(true);
    FlatButton1 = addButton("FlatButton1", QStringLiteral("新建盘点单"), [this] { ToolButton3Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("查看盘点详情"), [this] { FlatButton2Click(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("预览盘点表"), [this] { FlatButton3Click(); });

    // The count sheet: 盘点数 and 盘点备注 are no columns of 库存表 and print empty.
    DBGridEh2 = new DBGridEh(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setVisible(false);
    DBGridEh2->setQuery(ADOQuery2);
    DBGridEh2->setReadOnly(true);
    // The field name doubles as the heading, so each entry must match a column that the statement
    // in openCountSheet() returns, the two NULL aliases included.
    const std::pair<const char*, int> sheet[] = {{"商品编号", 90},  {"仓库", 70}, {"品名", 120}, {"规格", 70},
                                                 {"条码", 90},      {"单位", 50}, {"数量", 60},  {"盘点数", 60},
                                                 {"盘点备注", 100}, {"品牌", 70}, {"备注", 100}};
    for (const auto& [field, width] : sheet)
        DBGridEh2->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    DBGridEh2->setFooterSum(DBGridEh2->columnByField(QStringLiteral("数量")));
    PrintDBGridEh2 = new PrintDBGridEh(DBGridEh2, this);
    PrintDBGridEh2->setObjectName(QStringLiteral("PrintDBGridEh2"));
}

void TPandianManger::initialLoad() {
    // Every stocktaking, the newest first.
    loadRange(Range::All, QStringLiteral("编号"), true);
}

void TPandianManger::ToolButton3Click() {
    if (!Rights::check(main().LoginQuanxian, RightsTree::SalesUnnamed39))
        return;
    // The entry window is found by its name, so this file needs no header of it; when nothing is
    // found the press has no effect.
    if (TForm* w = Forms::byName(QStringLiteral("Tpandian_add")))
        w->open();
}

void TPandianManger::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    // Read before anything is deleted.
    const QVariant id = ADOQuery1->value(QStringLiteral("编号"));
    // The detail lines hang on 单号 while the header row is deleted by 编号, so both values are
    // needed.
    const QString number = ADOQuery1->asString(QStringLiteral("单号"));
    const QString day = ADOQuery1->asString(QStringLiteral("盘点日期"));
    Operation op;
    op.right = RightsTree::StockSummary;
    op.ask = [] {
        return Prompt::current().question(QStringLiteral("真的要删除这条记录吗?如果要调整数据请新建盘点。"),
                                          QStringLiteral("提示"), Prompt::Icon::Question);
    };
    // The stock keeps what was counted: neither 库存表 nor the ledger changes.
    op.write = [&](db::Query& q, QString&) {
        q.ExecSQL(QStringLiteral("DELETE FROM 盘点记录表 WHERE 编号 = :id"), {{"id", id}});
        q.ExecSQL(QStringLiteral("DELETE FROM 盘点明细记录表 WHERE 单号 = :n"), {{"n", number}});
        return true;
    };
    op.log = [&] {
        return QStringLiteral("删除库存盘点记录，编号：") + id.toString() + QStringLiteral(" 盘点日期：") + day;
    };
    op.reload = Reload::KeepRow;
    // The lambdas hold id, number and day by reference, so the operation has to run to its end
    // before this method returns.
    runOperation(op);
}

void TPandianManger::FlatButton2Click() {
    if (!hasCurrentRow())
        return;
    // Every press fills the view from the current row, also while it is open.
    if (auto* view = Forms::get<TLook_Pandian>())
        view->showFrom(*this);
}

void TPandianManger::openCountSheet() {
    db::Query& q = *ADOQuery2;
    q.setConnection(&main().connection());
    // ID settles the order within a warehouse, so that repeated sheets list its lots alike.
    q.Open(QStringLiteral("SELECT *, NULL AS 盘点数, NULL AS 盘点备注 FROM 库存表 ORDER BY 仓库 DESC, ID"), {});
}

void TPandianManger::FlatButton3Click() {
    try {
        openCountSheet();
    } catch (const db::Error& e) {
        // A failed read is reported and leaves before the preview, so no sheet without rows comes
        // up because of it.
        db::showError(e);
        ADOQuery2->Close();
        return;
    }
    PrintDBGridEh2->setListPreviewSettings(QStringLiteral("库 存 盘 点 表"));
    PrintDBGridEh2->setFitGridToPageWidth(true);
    PrintDBGridEh2->Preview();
    // The rows are needed only for the preview; the next press reads the stock afresh.
    ADOQuery2->Close();
}
