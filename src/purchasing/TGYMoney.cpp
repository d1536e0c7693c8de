#include "purchasing/TGYMoney.h"

#include "core/LoginState.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/Forms.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "purchasing/SupplierBalance.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TGYMoney::TGYMoney() {
    setObjectName(QStringLiteral("GYMoney"));
    setWindowTitle(QStringLiteral("供应商余额调整"));

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setQuery(ADOQuery1);
    std::vector<GridColumn> columns;
    for (const char* field : {"编号", "日期", "商号", "操作金额", "余额", "备注", "操作员"})
        columns.push_back(GridColumn::make(QString::fromUtf8(field), 80));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);

    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzNumericEdit1 = new NumberBox(this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzNumericEdit1->setToolTip(QStringLiteral("提示：您可以输入负数来进行反冲。"));
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->setEditable(true);
    // Enter adjusts even while the button is disabled after an earlier adjustment.
    connect(RzNumericEdit1, &NumberBox::returnPressed, this, &TGYMoney::ToolButton4Click);

    auto* toolbar = new QToolBar(this);
    auto tool = [&](const char* name, const char* text, void (TGYMoney::*handler)()) {
        return addToolButton(toolbar, name, text, [this, handler] { (this->*handler)(); });
    };
    ToolButton1 = tool("ToolButton1", "打印预览", &TGYMoney::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", "导出EXCEL", &TGYMoney::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", "刷新数据", &TGYMoney::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", "添加支付记录", &TGYMoney::ToolButton4Click);
    ToolButton5 = tool("ToolButton5", "关  闭", &TGYMoney::ToolButton5Click);
    StatusBar1 =
        new QLabel(QStringLiteral("本操作不会减少当前的资金银行，以后进货时可选择从这里的余额进行冲减。"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* entry = new QFormLayout;
    entry->addRow(QStringLiteral("支付日期："), RzDateTimeEdit1);
    entry->addRow(QStringLiteral("付款金额："), RzNumericEdit1);
    entry->addRow(QStringLiteral("备注："), RzComboBox1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(DBGridEh1);
    layout->addLayout(entry);
    layout->addWidget(StatusBar1);
    resize(700, 480);
}

void TGYMoney::load() {
    LoginState* f = LoginState::current();
    setWindowTitle(QStringLiteral("供应商余额调整 商名：") + Shangming);
    RzDateTimeEdit1->setDate(Clock::today());
    ADOQuery1->setConnection(&f->connection());
    try {
        f->OpenData(ADOQuery1, QStringLiteral("SELECT * FROM 供应商余额调整表 WHERE 商号 = :str1 ORDER BY 编号"),
                    {{QStringLiteral("str1"), Shanghao}});
        RzComboBox1->clear();
        db::Query q(&f->connection());
        q.setSql(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :kind ORDER BY 编号"));
        q.setParam(QStringLiteral("kind"), QStringLiteral("供应商余额调整备注"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            RzComboBox1->addItem(q.asString(QStringLiteral("下拉值")));
        RzComboBox1->setCurrentText(RzComboBox1->count() > 0 ? RzComboBox1->itemText(0) : QString());
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TGYMoney::FormShow() {
    load();
}

void TGYMoney::FormActivate() {
    load();
}

void TGYMoney::FormClose() {
    ToolButton4->setEnabled(true);
    ADOQuery1->Close();
}

void TGYMoney::ToolButton1Click() {
    PrintDBGridEh1->setWindowPreviewSettings(windowTitle());
    PrintDBGridEh1->Preview();
}

void TGYMoney::ToolButton2Click() {
    LoginState::current()->ExportGrid(*DBGridEh1, QStringLiteral("供应商余额调整清单"));
}

void TGYMoney::ToolButton3Click() {
    load();
    ToolButton4->setEnabled(true);
}

void TGYMoney::ToolButton4Click() {
    // No amount, or a text that is no number: nothing is written. A number too large
    // for an amount is refused.
    if (RzNumericEdit1->isOutOfRange()) {
        Prompt::current().message(CurrencyOverflow::message());
        return;
    }
    const std::optional<Currency> amount = RzNumericEdit1->number();
    if (!amount)
        return;
    LoginState* f = LoginState::current();
    try {
        db::Transaction t(&f->connection());
        db::Query q(&f->connection());
        SupplierBalance::adjust(q, {Shanghao, Shangming, *amount,
                                    RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd")),
                                    RzComboBox1->currentText(), f->LoginName});
        f->AddLog(QStringLiteral("供应商余额调整 商号：") + Shanghao + QStringLiteral("，支付金额：") +
                  RzNumericEdit1->text());
        t.commit();
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
        return;
    } catch (const CurrencyOverflow&) {
        // The balance after it does not fit: nothing was written.
        Prompt::current().message(CurrencyOverflow::message());
        return;
    }
    Prompt::current().message(QStringLiteral("操作完毕，请点击刷新数据。"));
    ToolButton4->setEnabled(false);
}

void TGYMoney::ToolButton5Click() {
    close();
}

void TGYMoney::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TForm::keyReleaseEvent(event);
}
