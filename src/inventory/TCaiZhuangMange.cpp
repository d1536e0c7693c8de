/*
 * Describes the list of assembly and disassembly records as data and leaves the work to the base
 * class. design() fills a ListWindow::Design with the table, columns, load buttons, search and
 * deletion settings, and the constructor hands it to DocumentListWindow. The one action coded here
 * opens the view window by its name. 单号 ties the settings together: it is the key column, and the
 * delete question and its log text both end with it.
 */
#include "inventory/TCaiZhuangMange.h"

#include "core/RightsTree.h"
#include "core/frames/ColumnTable.h"

#include <QPushButton>

namespace {

ListWindow::Design design() {
    using C = ColumnRow;
    ListWindow::Design d;
    d.table = QStringLiteral("拆装记录表");
    d.title = QStringLiteral("拆装记录");
    d.printTitle = QStringLiteral("库 存 商 品 拆 装 明 细");
    d.layoutSection = QStringLiteral("CaiZhuang1");
    // The view is filled from this list's row and reads 商品编号 and 单价 from it as well, so the row
    // has to carry them even though C::Hidden keeps them out of sight.
    d.columns = columnTable({{"单号", 90, C::Totals},
                             {"日期", 80},
                             {"拆装类别", 70},
                             {"品名", 120},
                             {"规格", 70},
                             {"单位", 50},
                             {"数量", 60, C::Sum},
                             {"进价", 60},
                             {"存放仓库", 80},
                             {"拆装说明", 120},
                             {"操作员", 70},
                             {"商品类别", 70, C::Hidden},
                             {"商品编号", 90, C::Hidden},
                             {"条码", 90, C::Hidden},
                             {"单价", 60, C::Hidden}});
    d.loads = {
        {QStringLiteral("FlatButton6"), QStringLiteral("本月数据"), ListWindow::Range::Month, QString()},
        {QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, QStringLiteral("单号")}};
    d.initialLoad = 1;
    d.searchColumns = {QStringLiteral("单号"), QStringLiteral("拆装类别"), QStringLiteral("品名"),
                       QStringLiteral("拆装说明")};
    d.hint = QStringLiteral("默认仅显示最近数据，如果要看全部数据请点击[所有数据]");
    d.openLogText = QStringLiteral("查看拆装记录表");
    d.completionColumn = QStringLiteral("存放仓库");
    d.keyColumn = QStringLiteral("单号");
    // The record's lines and any other header row of its number go with it; no stock moves.
    d.deletion = ListWindow::Deletion::WithLines;
    d.dependentTables = {QStringLiteral("拆装记录明细表"), QStringLiteral("拆装记录表")};
    d.deleteRight = RightsTree::AssemblyAdmin;
    // Ends in "单号：" so that the key can follow it, which deleteQuestionNamesKey asks for.
    d.deleteQuestion = QStringLiteral("真的要删除这条记录吗?单号：");
    d.deleteQuestionNamesKey = true;
    d.deleteLogText = QStringLiteral("删除拆装记录,单号:");
    d.newCommand = QStringLiteral("MenuItem15");
    d.fitWidthOnly = true;
    return d;
}

// The view's class name with its leading T; the objectName that window gives itself,
// CaiZhuang_LOOK, is a different string.
const QString kViewWindow = QStringLiteral("TCaiZhuang_LOOK");

} // namespace

TCaiZhuangMange::TCaiZhuangMange() : DocumentListWindow(design(), QStringLiteral("查看拆装详细")) {
    setObjectName(QStringLiteral("CaiZhuangMange"));
    resize(900, 560);
}

void TCaiZhuangMange::FlatButton1Click() {
    showInView(kViewWindow);
}
