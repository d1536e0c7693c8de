/*
 * Sets up the generic record list for the cost budget table. One function describes the list,
 * another the dialogs, and the constructor passes both to RecordListWindow before it rewires the
 * buttons that behave differently here. The search builds its own statement and hands it to
 * loadStatement with the typed text as a bound value.
 */
#include "money/TChengBenForm.h"

#include "core/RightsTree.h"
#include "core/frames/GridRoutines.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

ListWindow::Design design() {
    using F = GridColumn::Footer;
    const auto column = [](const char* field, int width, F footer = F::None) {
        return RecordListWindow::column(field, width, footer);
    };
    ListWindow::Design d;
    d.table = QStringLiteral("成本预算表");
    d.title = QStringLiteral("成本预算明细");
    d.printTitle = QStringLiteral("成 本 预 算 明 细");
    d.fitWidthOnly = true;
    d.layoutSection = QStringLiteral("Chengben1");
    d.openLogText = QStringLiteral("查看成本预算明细");
    d.columns = {column("预算编号", 80),         column("预算名称", 140), column("支出金额", 90, F::Sum),
                 column("收入金额", 90, F::Sum), column("预算备注", 160), column("时间", 130)};
    // The order counts: the constructor fetches these buttons by position, 0 for 所有数据 and 1 for
    // 本月数据.
    d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, QString()},
               {QStringLiteral("FlatButton6"), QStringLiteral("本月数据"), ListWindow::Range::Month, QString()}};
    d.initialLoad = -1;
    d.keyColumn = QStringLiteral("预算名称"); // the deletion's log names the item
    d.idColumn = QStringLiteral("ID");
    d.deleteRight = RightsTree::CostBudgetAdmin;
    d.deleteLogText = QStringLiteral("删除成本预算记录,预算名称:");
    return d;
}

// Each entry reads "column=kind". One list serves both dialogs, so a field added here appears when
// entering and when viewing; 时间 is shown in the grid but is not offered in either.
RecordListWindow::Records budgetRecords() {
    const QStringList fields = {QStringLiteral("预算编号=string"), QStringLiteral("预算名称=stringlist"),
                                QStringLiteral("支出金额=float"), QStringLiteral("收入金额=float"),
                                QStringLiteral("预算备注=stringlist")};
    RecordListWindow::Records r;
    r.newRight = RightsTree::StockProductNew;
    r.newCaption = QStringLiteral("新建成本预算");
    r.viewCaption = QStringLiteral("成本预算详细");
    r.newFields = fields;
    r.viewFields = fields;
    return r;
}

} // namespace

TChengBenForm::TChengBenForm() : RecordListWindow(design(), budgetRecords()) {
    setObjectName(QStringLiteral("ChengBenForm"));
    resize(800, 560);
    // 所有数据 stands with the range buttons but reads the selection in force again.
    FlatButton7 = loadButton(0);
    FlatButton6 = loadButton(1);
    // Drops every connection of this clicked signal, as a click would otherwise also run what the
    // base class attached. It must come before the connect below, which it would remove too.
    disconnect(FlatButton7, &QPushButton::clicked, nullptr, nullptr);
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    FlatButton1 = addViewButton("FlatButton1", QStringLiteral("查看预算详细"));
    // The design names no search columns because the search is done in this class, so the button
    // is enabled and wired by hand, with Enter doing the same.
    searchButton()->setEnabled(true);
    connect(searchButton(), &QPushButton::clicked, this, [this] { FlatButton8Click(); });
    connect(searchBox()->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton8Click(); });
}

void TChengBenForm::FlatButton8Click() {
    // The amounts are matched in the program's number text, not SQLite's ("25.0").
    const QString like = QStringLiteral(" LIKE :str1") + GridRoutines::likeEscape();
    // arg() replaces every %1, so one LIKE fragment serves all five columns, and the single
    // binding of :str1 covers its five uses.
    const QString sql = QStringLiteral("SELECT * FROM 成本预算表 WHERE 预算编号%1 OR 预算名称%1 OR "
                                       "numberText(支出金额)%1 OR 预算备注%1 OR numberText(收入金额)%1")
                            .arg(like);
    loadStatement(sql, {{QStringLiteral("str1"),
                         GridRoutines::containsPattern(GridRoutines::trimBlanks(searchBox()->currentText()))}});
}
