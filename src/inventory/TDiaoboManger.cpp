/*
 * Describes the list of stock transfers as data and leaves the work to the base class. design()
 * names the table, columns, load buttons, search columns and deletion settings, and the
 * constructor passes them to DocumentListWindow. The only action coded here opens the transfer's
 * view by its window name. 单号 is the key throughout, in the loads as well as in the deletion.
 */
#include "inventory/TDiaoboManger.h"

#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"

#include <QPushButton>

namespace {

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("调拨表");
    d.title = QStringLiteral("调拨明细");
    d.printTitle = QStringLiteral("调 拨 明 细");
    d.layoutSection = QStringLiteral("diaobo1");
    // Only 件数 is summed; C::Totals sits on the first column.
    d.columns = columnTable({{"日期", 80, C::Totals},
                             {"单号", 90},
                             {"目标仓库", 80},
                             {"调拨原因", 140},
                             {"件数", 70, C::Sum},
                             {"操作员", 70},
                             {"时间", 130}});
    d.loads = {{QStringLiteral("FlatButton6"), QStringLiteral("最近数据"), ListWindow::Range::Recent,
                QStringLiteral("单号"), true},
               {QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All,
                QStringLiteral("单号"), true}};
    // Counts from 0, so the window opens with 最近数据, the first entry of loads, which is what the
    // hint tells the user.
    d.initialLoad = 0;
    d.searchColumns = {QStringLiteral("日期"), QStringLiteral("单号"), QStringLiteral("目标仓库"),
                       QStringLiteral("调拨原因"), QStringLiteral("操作员")};
    d.hint = QStringLiteral("默认仅显示最近数据，如果要看全部数据请点击[所有数据]");
    d.openLogText = QStringLiteral("查看调拨明细");
    d.completionColumn = QStringLiteral("目标仓库");
    d.keyColumn = QStringLiteral("单号");
    // The document's lines and any other header row of its number go with it; the stock
    // stays as the posting left it.
    d.deletion = ListWindow::Deletion::WithLines;
    d.dependentTables = {QStringLiteral("调拨明细表"), QStringLiteral("调拨表")};
    d.deleteRight = RightsTree::OrderAdmin;
    d.deleteQuestion = QStringLiteral("确认要删除这条记录吗?只是删除这里的记录，库存不会恢复，单号：");
    d.deleteQuestionNamesKey = true;
    d.deleteLogText = QStringLiteral("删除调拨记录,单号:");
    d.newCommand = QStringLiteral("MenuItem11");
    return d;
}

// Has to be the name the view window is known by, since showInView gets nothing else to find it.
const QString kViewWindow = QStringLiteral("TDiaobo_Look");

} // namespace

TDiaoboManger::TDiaoboManger() : DocumentListWindow(design(), QStringLiteral("查看此单")) {
    setObjectName(QStringLiteral("DiaoboManger"));
    resize(900, 560);
}

void TDiaoboManger::FlatButton1Click() {
    showInView(kViewWindow);
}
