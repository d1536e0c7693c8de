/*
 * Sets up the generic record list for the fixed assets and adds a button for the repair history.
 * The list's description and the dialogs' fields are built by two functions and passed to
 * RecordListWindow. The repair text is not a grid column: it is read from the current row of the
 * list's query and opened in the shared memo form, which is told the table, column and row it
 * belongs to.
 */
#include "money/TGudingForm.h"

#include "core/RightsTree.h"
#include "core/TLookMemoForm.h"
#include "platform/Forms.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Used by the list and by the memo editor, so that both always address the same table.
const QString kTable = QStringLiteral("固定资产表");

ListWindow::Design design() {
    using F = GridColumn::Footer;
    const auto column = [](const char* field, int width, F footer = F::None) {
        return RecordListWindow::column(field, width, footer);
    };
    ListWindow::Design d;
    d.table = kTable;
    d.title = QStringLiteral("固定资产管理");
    d.printTitle = QStringLiteral("固 定 资 产 资 料");
    d.layoutSection = QStringLiteral("Guding1");
    d.openLogText = QStringLiteral("查看固定资产明细");
    d.columns = {column("资产编号", 80),         column("资产名称", 120),        column("资产规格", 80),
                 column("资产单位", 60),         column("资产数量", 60, F::Sum), column("资产原价", 80, F::Sum),
                 column("资产现价", 80, F::Sum), column("购置日期", 80),         column("保修信息", 100),
                 column("厂家名称", 120),        column("厂家电话", 90),         column("资产备注", 120)};
    // The constructor picks these buttons by position, so a new entry put in front would shift 0
    // and 1 there.
    d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, QString()},
               {QStringLiteral("FlatButton6"), QStringLiteral("本月数据"), ListWindow::Range::Month, QString()}};
    d.initialLoad = -1;
    d.searchColumns = {QStringLiteral("资产编号"), QStringLiteral("资产名称"), QStringLiteral("厂家名称"),
                       QStringLiteral("资产单位"), QStringLiteral("资产规格"), QStringLiteral("资产备注")};
    d.keyColumn = QStringLiteral("资产编号");
    d.idColumn = QStringLiteral("ID");
    d.deleteRight = RightsTree::FixedAssetAdmin;
    d.deleteLogText = QStringLiteral("删除固定资产，资产编号：");
    return d;
}

RecordListWindow::Records assetRecords() {
    QStringList fields = {QStringLiteral("资产编号=string"),     QStringLiteral("资产名称=stringlist"),
                          QStringLiteral("资产规格=stringlist"), QStringLiteral("资产数量=integer"),
                          QStringLiteral("资产单位=stringlist"), QStringLiteral("资产原价=float"),
                          QStringLiteral("资产现价=float"),      QStringLiteral("购置日期=date"),
                          QStringLiteral("保修信息=stringlist"), QStringLiteral("厂家名称=stringlist"),
                          QStringLiteral("厂家电话=string"),     QStringLiteral("资产备注=stringlist")};
    RecordListWindow::Records r;
    r.newRight = RightsTree::SalesUnnamed50;
    r.newCaption = QStringLiteral("新建固定资产");
    r.viewCaption = QStringLiteral("固定资产信息");
    // Assigned before the replacement below, so the entry dialog keeps 厂家电话 as a plain string
    // while the view gets the changed list. Moving this line down would give both the option list.
    r.newFields = fields;
    // The view offers the telephone numbers of an option list too.
    fields.replaceInStrings(QStringLiteral("厂家电话=string"), QStringLiteral("厂家电话=stringlist"));
    r.viewFields = fields;
    return r;
}

} // namespace

TGudingForm::TGudingForm() : RecordListWindow(design(), assetRecords()) {
    setObjectName(QStringLiteral("GudingForm"));
    resize(900, 600);
    FlatButton7 = loadButton(0);
    FlatButton6 = loadButton(1);
    FlatButton1 = addViewButton("FlatButton1", QStringLiteral("查看资产详细"));
    FlatButton2 = addButton("FlatButton2", QStringLiteral("查看维修记录"), [this] { FlatButton2Click(); });
    // Several rows can be selected with Ctrl or Shift; the repair history still works on the
    // current row alone.
    DBGrideh1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TGudingForm::FlatButton2Click() {
    // Without a current row there is neither an ID nor a text to hand to the editor.
    if (!hasCurrentRow())
        return;
    auto* memo = Forms::get<TLookMemoForm>();
    memo->setWindowTitle(QStringLiteral("维修记录"));
    // Table, column and ID together say where the text belongs, and all are set before open()
    // along with the text itself. The list's query must therefore deliver ID and 维修记录, although
    // the grid shows neither.
    memo->TableName = kTable;
    memo->FieldName = QStringLiteral("维修记录");
    memo->RecId = ADOQuery1->asString(QStringLiteral("ID"));
    memo->FlatDBMemo1->setPlainText(ADOQuery1->asString(QStringLiteral("维修记录")));
    memo->open();
}
