/*
 * Lists the stock snapshots and opens what belongs to them. Most of the behaviour is set as data
 * in design(), which the base class works from; the methods here load the whole list, open the
 * window for a new snapshot and show one snapshot's lines in TShowSQLTable. The day, 结存日期, is what
 * links a snapshot to its lines, for the deletion as well as for the viewing.
 */
#include "inventory/TJieCunForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/TShowSQLTable.h"
#include "core/frames/ColumnTable.h"
#include "platform/Forms.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"

#include <QLabel>
#include <QPushButton>

namespace {

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("结存表");
    d.title = QStringLiteral("结存列表");
    d.printTitle = QStringLiteral("结 存 列 表");
    d.layoutSection = QStringLiteral("JieCun1");
    d.columns = columnTable({{"结存日期", 90, C::Totals},
                             {"结存名称", 160},
                             {"结存金额", 90, C::Plain, "结存总额"},
                             {"商品数", 70, C::Plain, "库存数"}});
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("结存名称"), QStringLiteral("结存日期")};
    // A snapshot's lines are joined to it by its day: they go with it, or they would mix
    // with a new snapshot of that day.
    d.keyColumn = QStringLiteral("结存日期");
    d.deletion = ListWindow::Deletion::WithLines;
    d.dependentTables = {QStringLiteral("结存明细表")};
    // The line table calls the day 日期 where the snapshot table calls it 结存日期. Deleting the
    // snapshot of 2024-01-31 thus takes the lines whose 日期 is 2024-01-31.
    d.dependentKey = QStringLiteral("日期");
    d.deleteRight = RightsTree::SnapshotDetails;
    d.deleteLogText = QStringLiteral("删除结存记录，日期：");
    d.lacks = ListWindow::LacksSearch;
    return d;
}

} // namespace

TJieCunForm::TJieCunForm() : ListWindow(design()) {
    setObjectName(QStringLiteral("JieCunForm"));
    resize(640, 480);
    FlatButton1 = addButton("FlatButton1", QStringLiteral("新建结存"), [this] { FlatButton1Click(); });
    FlatButton2 = addButton("FlatButton2", QStringLiteral("删除记录"), [this] { deleteCurrent(); });
    FlatButton3 = addButton("FlatButton3", QStringLiteral("刷新数据"), [this] { ToolButton14Click(); });
    FlatButton5 = addButton("FlatButton5", QStringLiteral("查看明细"), [this] { FlatButton5Click(); });
}

void TJieCunForm::initialLoad() {
    // Every snapshot, in table order.
    loadRange(Range::All, QString());
}

// Nothing is reloaded after open(): TJieCun_Add refreshes this list itself once a snapshot is
// saved.
void TJieCunForm::FlatButton1Click() {
    if (!Rights::check(main().LoginQuanxian, RightsTree::SnapshotNew))
        return;
    if (TForm* w = Forms::byName(QStringLiteral("TJieCun_Add")))
        w->open();
}

// Right, current row and log entry come before the viewer is touched. If the log can't be written,
// the lines aren't shown, so no viewing goes unrecorded.
void TJieCunForm::FlatButton5Click() {
    LoginState& m = main();
    if (!Rights::check(m.LoginQuanxian, RightsTree::SnapshotDetails) || !hasCurrentRow())
        return;
    const QString day = ADOQuery1->asString(QStringLiteral("结存日期"));
    try {
        m.AddLog(QStringLiteral("查看结存明细，结存日期：") + day);
    } catch (const db::Error& e) {
        db::showError(e);
        return;
    }
    auto* v = Forms::get<TShowSQLTable>();
    v->RzPanel1->setText(QStringLiteral(" 结存日期：") + day);
    // The viewer's query may still hold an earlier statement and its parameters, so it is closed
    // and emptied before the new text is set.
    v->SqlText->Close();
    v->SqlText->clearParams();
    // Purchase price and subtotal are chosen in the SQL itself: without the right they aren't
    // fetched at all, and 单价 stands in their place.
    const bool cost = Rights::grantsExplicitly(m.LoginQuanxian, RightsTree::ProductManagement);
    v->SqlText->setSql(cost ? QStringLiteral("SELECT 仓库, 商品类别, 商品编号, 品名, 规格, 单位, 品牌, 数量, 进价, "
                                             "money(数量 * 进价) AS 小计 FROM 结存明细表 WHERE 日期 = :day")
                            : QStringLiteral("SELECT 仓库, 商品类别, 商品编号, 品名, 规格, 单位, 品牌, 数量, 单价 "
                                             "FROM 结存明细表 WHERE 日期 = :day"));
    v->SqlText->setParam(QStringLiteral("day"), day);
    // Positions in the SELECT lists above, counted from 0: 7 is 数量 in both, 9 is 小计 in the longer
    // one. The shorter ends at 8, so its second total is 0, as are the unused ones. A column added
    // to either list shifts these numbers.
    v->SumCol1 = 7;
    v->SumCol2 = cost ? 9 : 0;
    v->SumCol3 = v->SumCol4 = v->SumCol5 = v->SumCol6 = v->SumCol7 = 0;
    v->open();
}
