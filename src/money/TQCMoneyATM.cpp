/*
 * Shows 现金银行表 in an editable grid where accounts are added, deleted, saved and reloaded, with the
 * amounts summed in the footer. The constructor only builds the widgets; FormShow binds ADOQuery1
 * to the table and opens it. Editing stands between the cell being typed in and the table, so the
 * handlers that add, delete or reload rows call it before they touch ADOQuery1.
 */
#include "money/TQCMoneyATM.h"

#include "core/LoginState.h"
#include "core/database/ColumnTypes.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableTable.h"
#include "platform/grid/GridEditing.h"

#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TQCMoneyATM::TQCMoneyATM() {
    setObjectName(QStringLiteral("QCMoneyATM"));
    setWindowTitle(QStringLiteral("期初建账-银行资金信息录入"));

    ADOQuery1 = new EditableTable(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(ADOQuery1);
    GridColumn amount = GridColumn::make(QStringLiteral("金额"), 140);
    amount.footer = GridColumn::Footer::Sum;
    amount.editor = GridColumn::Editor::spin(); // the opening balance, with up-down buttons
    DBGridEh1->setColumns({GridColumn::make(QStringLiteral("帐号名称"), 220), amount});
    Editing = new GridEditing(DBGridEh1, ADOQuery1);
    DBGridEh1->view()->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* toolbar = new QToolBar(this);
    // handler is captured by value because the button's callback outlives this call. The inner
    // lambda turns the member pointer into a callback without arguments.
    auto tool = [&](const char* name, const char* text, void (TQCMoneyATM::*handler)()) {
        return addToolButton(toolbar, name, text, [this, handler] { (this->*handler)(); });
    };
    ToolButton1 = tool("ToolButton1", "添加", &TQCMoneyATM::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", "删除", &TQCMoneyATM::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", "保存", &TQCMoneyATM::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", "刷新", &TQCMoneyATM::ToolButton4Click);
    // Takes up the free width and so pushes 关闭 to the far end of the toolbar.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    ToolButton5 = tool("ToolButton5", "关闭", &TQCMoneyATM::ToolButton5Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(DBGridEh1, 1);
    resize(460, 360);
}

// Key, field kinds and the unique name are set before the table is opened. After an error the
// table may not be open, a case that ToolButton2Click tests with isActive.
void TQCMoneyATM::FormShow() {
    try {
        db::Connection& c = LoginState::current()->connection();
        const QString table = QStringLiteral("现金银行表");
        ADOQuery1->setTable(&c, table, QStringLiteral("编号"),
                            ColumnTypes::fieldKinds(c, table, {QStringLiteral("帐号名称"), QStringLiteral("金额")}));
        // The money ledger knows an account by its name.
        ADOQuery1->setUnique({QStringLiteral("帐号名称")});
        ADOQuery1->open();
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

void TQCMoneyATM::ToolButton1Click() {
    Editing->commitEditor();
    // The row count is the index just past the last row: with rows 0 to 2 the new one goes in at
    // 3.
    ADOQuery1->insert(ADOQuery1->rowCount());
    DBGridEh1->view()->setFocus();
}

void TQCMoneyATM::ToolButton2Click() {
    Editing->commitEditor();
    if (!ADOQuery1->isActive() || ADOQuery1->rowCount() == 0)
        return;
    // The key decides, not the position: the account with 编号 1 can't be deleted wherever it stands
    // in the grid. An empty 编号 reads as 0, so such a row passes this test.
    if (ADOQuery1->get(ADOQuery1->currentRow(), QStringLiteral("编号")).toLongLong() == 1) {
        Prompt::current().message(QStringLiteral("第一个帐号不能删除。"));
        return;
    }
    if (Prompt::current().question(QStringLiteral("确定删除所选行的记录吗?"), QStringLiteral("提示"),
                                   Prompt::Icon::Question))
        ADOQuery1->deleteCurrent();
}

void TQCMoneyATM::ToolButton3Click() {
    Editing->post();
}

void TQCMoneyATM::ToolButton4Click() {
    // The open cell editor is finished before the rows beneath it are read again.
    Editing->commitEditor();
    try {
        ADOQuery1->refresh();
    } catch (const db::Error& e) {
        db::showError(e);
    }
}

void TQCMoneyATM::ToolButton5Click() {
    close();
}

// The same call as 保存, which drops the result; here it decides whether the window may close.
bool TQCMoneyATM::FormCloseQuery() {
    return Editing->post();
}
