/*
 * Shows the accounts of 现金银行表 in a read-only grid and runs the toolbar's actions on the selected
 * one. Showing the window loads ADOQuery1 through reopen() and closing it closes the query, so
 * selected() finds a row only in between. Adding, renaming and deleting write through the login
 * state's shared TEMPADO query, report success and then reload the grid through ToolButton1Click.
 * Adjusting and transferring write nothing here: they copy the account's name and balance into
 * another form's fields and open that form.
 */
#include "money/TMoneyATMForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "money/TMoneyDiaobo.h"
#include "money/TMoneySetForm.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ShowError.h"
#include "platform/grid/DBGridEh.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// UTF-8 bytes, so the handlers convert it with fromUtf8 before showing it.
const char* const kDone = "操作完毕!";

using db::showError;
} // namespace

TMoneyATMForm::TMoneyATMForm() {
    setObjectName(QStringLiteral("MoneyATMForm"));
    setWindowTitle(QStringLiteral("资金银行"));

    // Created without a connection; reopen() supplies one before each load.
    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    // The footer reads as one line: the label stands under 编号 and the sum of the balances under
    // 金额.
    GridColumn number = GridColumn::make(QStringLiteral("编号"), 60);
    number.footer = GridColumn::Footer::Text;
    number.footerText = QStringLiteral("合计：");
    GridColumn amount = GridColumn::make(QStringLiteral("金额"), 120);
    amount.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({number, GridColumn::make(QStringLiteral("帐号名称"), 200), amount});
    DBGridEh1->setReadOnly(true);

    auto* toolbar = new QToolBar(this);
    // The inner lambda copies the member pointer because it runs on later clicks, long after this
    // constructor's locals are gone.
    auto tool = [&](const char* name, const char* text, void (TMoneyATMForm::*handler)()) {
        return addToolButton(toolbar, name, text, [this, handler] { (this->*handler)(); });
    };
    ToolButton1 = tool("ToolButton1", "刷    新", &TMoneyATMForm::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", "增加帐号", &TMoneyATMForm::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", "修改名称", &TMoneyATMForm::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", "删除帐号", &TMoneyATMForm::ToolButton4Click);
    ToolButton5 = tool("ToolButton5", "资金调整", &TMoneyATMForm::ToolButton5Click);
    ToolButton6 = tool("ToolButton6", "资金调拨", &TMoneyATMForm::ToolButton6Click);
    ToolButton7 = tool("ToolButton7", "关    闭", &TMoneyATMForm::ToolButton7Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(DBGridEh1);
    resize(520, 380);
}

// Takes the connection from the current login state on each load, and has to set it before
// OpenData uses the query. Errors are left to the callers, which catch db::Error and show it.
void TMoneyATMForm::reopen() {
    LoginState* f = LoginState::current();
    ADOQuery1->setConnection(&f->connection());
    f->OpenData(ADOQuery1, QStringLiteral("SELECT 编号, 帐号名称, 金额 FROM 现金银行表 ORDER BY 编号"));
}

// On false the three outputs keep what the caller put in them, so callers must return at once. The
// balance is handed out as text because it goes straight into line edits.
bool TMoneyATMForm::selected(qint64& id, QString& name, QString& amount) const {
    if (!ADOQuery1->Active() || ADOQuery1->IsEmpty())
        return false;
    id = ADOQuery1->asInteger(QStringLiteral("编号"));
    name = ADOQuery1->asString(QStringLiteral("帐号名称"));
    amount = ADOQuery1->asCurrency(QStringLiteral("金额")).toString();
    return true;
}

void TMoneyATMForm::FormShow() {
    try {
        reopen();
        // Reached only once the list has loaded, so a failed load leaves no log entry.
        LoginState::current()->AddLog(QStringLiteral("查看现金银行表"));
    } catch (const db::Error& e) {
        showError(e);
    }
}

void TMoneyATMForm::FormClose() {
    ADOQuery1->Close();
}

// Also the last step of adding, renaming and deleting. It handles its own errors, so those callers
// can call it outside their try blocks.
void TMoneyATMForm::ToolButton1Click() {
    try {
        reopen();
    } catch (const db::Error& e) {
        showError(e);
    }
}

void TMoneyATMForm::ToolButton2Click() {
    const std::optional<QString> name =
        Prompt::current().input(QStringLiteral("提示"), QStringLiteral("输入新的帐号名字"));
    // No value means the prompt gave no answer; a name of blanks alone is dropped in the same way,
    // without a message.
    if (!name || name->trimmed().isEmpty())
        return;
    db::Query& q = *LoginState::current()->TEMPADO;
    try {
        // A new account starts with a zero balance; ToolButton5 is the way to give it another
        // amount.
        q.ExecSQL(QStringLiteral("INSERT INTO 现金银行表 (帐号名称, 金额) VALUES (:str1, :str2)"),
                  {{"str1", *name}, {"str2", QVariant::fromValue(Currency())}});
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    Prompt::current().message(QString::fromUtf8(kDone));
    ToolButton1Click();
}

// The selected row is read first because the prompt quotes the old name. The balance is fetched
// only because selected() fills all three outputs.
void TMoneyATMForm::ToolButton3Click() {
    qint64 id = 0;
    QString old, amount;
    if (!selected(id, old, amount))
        return;
    const std::optional<QString> name =
        Prompt::current().input(QStringLiteral("提示"), QStringLiteral("输入修改后的帐号名字，原来的名称：") + old);
    if (!name || name->trimmed().isEmpty())
        return;
    // Only the account list changes: documents and ledger rows keep the name they were written with.
    db::Query& q = *LoginState::current()->TEMPADO;
    try {
        q.ExecSQL(QStringLiteral("UPDATE 现金银行表 SET 帐号名称 = :str1 WHERE 帐号名称 = :str2"),
                  {{"str1", *name}, {"str2", old}});
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    Prompt::current().message(QString::fromUtf8(kDone));
    ToolButton1Click();
}

void TMoneyATMForm::ToolButton4Click() {
    qint64 id = 0;
    QString name, amount;
    if (!selected(id, name, amount))
        return;
    if (!Prompt::current().question(QStringLiteral("真的要删除所选帐号吗?帐号名称：") + name, QStringLiteral("提示")))
        return;
    LoginState* f = LoginState::current();
    db::Query& q = *f->TEMPADO;
    try {
        // Deletes by 编号, the key read before the question was asked.
        q.ExecSQL(QStringLiteral("DELETE FROM 现金银行表 WHERE 编号 = :str1"), {{"str1", id}});
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    Prompt::current().message(QString::fromUtf8(kDone));
    ToolButton1Click();
    // Logged in a try of its own: the account is already gone, so a failing log is shown as an
    // error without undoing the delete. The reload has moved the grid on by now, and the text
    // relies on the copy in name.
    try {
        f->AddLog(QStringLiteral("删除帐号：") + name);
    } catch (const db::Error& e) {
        showError(e);
    }
}

// The right is checked before the row is read, so a user without it gets no further even on an
// empty list.
void TMoneyATMForm::ToolButton5Click() {
    if (!Rights::check(LoginState::current()->LoginQuanxian, RightsTree::CashAndBankAdmin))
        return;
    qint64 id = 0;
    QString name, amount;
    if (!selected(id, name, amount))
        return;
    auto* w = Forms::get<TMoneySetForm>();
    w->RzEdit1->setText(name);
    w->RzEdit2->setText(amount);
    w->open();
}

// Reads the possible targets before touching the transfer form's fields, so a failed query leaves
// that form as it was and unopened.
void TMoneyATMForm::ToolButton6Click() {
    qint64 id = 0;
    QString name, amount;
    if (!selected(id, name, amount))
        return;
    auto* w = Forms::get<TMoneyDiaobo>();
    db::Query& q = *LoginState::current()->TEMPADO;
    QStringList targets;
    try {
        // The source itself is left out of the targets: with accounts A, B and C and B selected,
        // the list holds A and C.
        q.Open(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 WHERE 帐号名称 <> :str1 ORDER BY 编号"),
               {{"str1", name}});
        for (q.First(); !q.Eof(); q.Next())
            targets << q.asString(QStringLiteral("帐号名称"));
        q.Close();
    } catch (const db::Error& e) {
        showError(e);
        return;
    }
    w->RzEdit1->setText(name);
    // A changed balance text makes the transfer form recompute its remaining balance.
    w->RzEdit2->setText(amount);
    w->RzComboBox1->clear();
    w->RzComboBox1->addItems(targets);
    // With no other account there is nothing to select, and the transfer form refuses an empty
    // target.
    w->RzComboBox1->setCurrentIndex(targets.isEmpty() ? -1 : 0);
    w->open();
}

void TMoneyATMForm::ToolButton7Click() {
    close();
}
