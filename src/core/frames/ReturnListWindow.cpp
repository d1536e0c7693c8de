/*
 * Fills in the shared list window for posted returns and adds viewing and deleting to it. The
 * side's design is first turned into a ListWindow design, with the table and completion column
 * taken from the posting design, so the list and the deletion work on the same returns. Showing
 * the window loads the full range and then logs the key of the row it stands on. Viewing and
 * deleting both act on the current row, and deletion is handed to runOperation as a set of steps.
 */
#include "core/frames/ReturnListWindow.h"

#include "core/LoginState.h"
#include "core/ledgers/ReturnPosting.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"

#include <QPushButton>
#include <QToolButton>

// Static because it runs while the base is being constructed, before this class has members. It
// dereferences design.posting, so a design without a posting can't be used.
ListWindow::Design ReturnListWindow::fullDesign(const Design& design) {
    ListWindow::Design d;
    d.table = design.posting->header.table;
    d.title = design.title;
    d.printTitle = design.printTitle;
    // The two lists share their grid layout.
    d.layoutSection = QStringLiteral("Tuihuodan1");
    d.columns = design.columns;
    d.loads = design.loads;
    // No index into loads: the opening range comes from initialLoad().
    d.initialLoad = -1;
    d.searchColumns = design.searchColumns;
    d.hint = design.hint;
    d.completionColumn = design.posting->header.warehouseColumn;
    d.keyColumn = QStringLiteral("单号");
    // Custom goes with the deleteCurrent() override, since removing a return must also put stock
    // and refund back.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = design.deleteRight;
    d.newWindow = design.newWindow;
    return d;
}

// m_posting is a reference to the posting design, not a copy, so that design has to outlive the
// window. The texts are copied.
ReturnListWindow::ReturnListWindow(const Design& design)
    : ListWindow(fullDesign(design)), m_posting(*design.posting), m_viewWindow(design.viewWindow),
      m_openLogText(design.openLogText) {
    setObjectName(design.objectName);
    resize(900, 600);
    FlatComboBox4 = searchBox();
    FlatButton8 = searchButton();
    FlatButton6 = addButton("FlatButton6", QStringLiteral("查看退货详细"), [this] { FlatButton6Click(); });
}

GridColumn ReturnListWindow::column(const char* field, int width, bool visible, GridColumn::Footer footer) {
    GridColumn c = GridColumn::make(QString::fromUtf8(field), width);
    c.visible = visible;
    c.footer = footer;
    return c;
}

void ReturnListWindow::initialLoad() {
    loadRange(Range::All, QStringLiteral("单号"), true);
}

// The base must run first: currentKey() can name the first listed return once the rows are loaded.
void ReturnListWindow::FormShow() {
    ListWindow::FormShow();
    main().AddLog(m_openLogText + currentKey());
}

void ReturnListWindow::FlatButton6Click() {
    showInView(m_viewWindow);
}

void ReturnListWindow::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    // Number and login are read once, so the question and the deletion name the same return. The
    // lambdas below hold references to these locals and are valid until this method returns.
    const QString number = currentKey();
    const QString login = main().LoginName;
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [&] {
        return Prompt::current().question(QStringLiteral("真的要删除这张退货单吗?库存和资金将会恢复，单号：") + number,
                                          QStringLiteral("提示"), Prompt::Icon::Question);
    };
    op.backupFailed = QStringLiteral("备份数据库失败，删除已取消。");
    op.busy = ToolButton5;
    // The deletion writes its own log row in the same transaction.
    op.write = [&](db::Query& q, QString&) {
        return ReturnPosting::remove(q, m_posting, number, login,
                                     Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    };
    op.reload = Reload::KeepRow;
    op.done = QStringLiteral("操作完成!");
    op.remindStock = true;
    runOperation(op);
}
