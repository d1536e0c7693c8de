#include "purchasing/TJinhuoPayMoney.h"

#include "core/LoginState.h"
#include "core/frames/OneTransaction.h"
#include "core/ledgers/MoneyMovement.h"
#include "platform/Clock.h"
#include "platform/Currency.h"
#include "platform/NumberBox.h"
#include "platform/Prompt.h"
#include "platform/Rights.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/PrintDBGridEh.h"
#include "purchasing/PurchaseDeletion.h"
#include "purchasing/PurchasePayment.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TJinhuoPayMoney::TJinhuoPayMoney() {
    setObjectName(QStringLiteral("JinhuoPayMoney"));
    setWindowTitle(QStringLiteral("进货单付款记录 进货单号："));
    resize(700, 480);

    ADOQuery1 = new db::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    std::vector<GridColumn> columns;
    for (const char* field : {"编号", "支付日期", "支付金额", "欠款余额", "付款账户", "操作员"})
        columns.push_back(GridColumn::make(QString::fromUtf8(field), 90));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setQuery(ADOQuery1);
    PrintDBGridEh1 = new PrintDBGridEh(DBGridEh1, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));

    FlatComboBox1 = new QComboBox(this);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    RzNumericEdit2 = new NumberBox(this);
    RzNumericEdit2->setObjectName(QStringLiteral("RzNumericEdit2"));
    RzNumericEdit2->setToolTip(QStringLiteral("提示：您可以输入负数来进行反冲。"));
    FlatButton3 = addPushButton("FlatButton3", "添加支付记录", [this] { FlatButton3Click(); });
    FlatButton89 = addPushButton("FlatButton89", "刷新数据", [this] { FlatButton89Click(); });
    FlatButton1 = addPushButton("FlatButton1", "打印预览", [this] { FlatButton1Click(); });
    FlatButton2 = addPushButton("FlatButton2", "关  闭", [this] { FlatButton2Click(); });
    connect(RzNumericEdit2, &NumberBox::returnPressed, this, &TJinhuoPayMoney::FlatButton3Click);

    auto* entry = new QFormLayout;
    entry->addRow(QStringLiteral("操作账户："), FlatComboBox1);
    entry->addRow(QStringLiteral("支付日期："), RzDateTimeEdit1);
    entry->addRow(QStringLiteral("付款金额："), RzNumericEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton3);
    buttons->addWidget(FlatButton89);
    buttons->addWidget(FlatButton1);
    buttons->addStretch();
    buttons->addWidget(FlatButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
}

void TJinhuoPayMoney::reload() {
    LoginState& f = *LoginState::current();
    setWindowTitle(QStringLiteral("进货单付款记录 进货单号：") + Danhao);
    RzDateTimeEdit1->setDate(Clock::today());
    ADOQuery1->setConnection(&f.connection());
    try {
        ADOQuery1->Open(QStringLiteral("SELECT * FROM 采购挂账记录表 WHERE 进货单号 = :n ORDER BY 编号"),
                        {{"n", Danhao}});
        FlatComboBox1->clear();
        FlatComboBox1->addItems(Money::accountNames(*f.TEMPADO));
        FlatComboBox1->setCurrentIndex(FlatComboBox1->count() > 0 ? 0 : -1);
    } catch (const db::Error& e) {
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
}

void TJinhuoPayMoney::FormShow() {
    if (ViewOnly)
        FlatButton3->setEnabled(false);
    reload();
}

void TJinhuoPayMoney::FormActivate() {
    reload();
}

void TJinhuoPayMoney::FormClose() {
    ADOQuery1->Close();
}

void TJinhuoPayMoney::FlatButton3Click() {
    if (ViewOnly || !FlatButton3->isEnabled())
        return;
    LoginState& f = *LoginState::current();
    Prompt& p = Prompt::current();
    if (!Rights::check(f.LoginQuanxian, 2))
        return;
    if (RzNumericEdit2->isOutOfRange()) {
        p.message(CurrencyOverflow::message());
        return;
    }
    const std::optional<Currency> amount = RzNumericEdit2->number();
    if (!amount) {
        p.message(QStringLiteral("金额必须是数字!"));
        return;
    }
    const QString account = FlatComboBox1->currentText();
    if (account.trimmed().isEmpty()) {
        p.message(QStringLiteral("操作账户不能为空!"));
        return;
    }
    std::optional<PurchasePayment::Outcome> out; // none when the writes failed (and said so)
    const bool paid = OneTransaction::run([&](db::Query& q) {
        out = PurchasePayment::pay(
            q, {Danhao, *amount, RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd")), account, f.LoginName});
        if (out->result != PurchasePayment::Result::Paid)
            return false;
        f.AddLog(QStringLiteral("添加付款记录，进货单号 ") + Danhao + QStringLiteral("，支付金额：") +
                 RzNumericEdit2->text());
        return true;
    });
    if (!out || (!paid && out->result == PurchasePayment::Result::Paid))
        return;
    switch (out->result) {
    case PurchasePayment::Result::Paid:
        break;
    case PurchasePayment::Result::NotFound:
        p.message(QStringLiteral("该进货单不存在，无法付款！"));
        return;
    case PurchasePayment::Result::NotEffective:
        p.message(QStringLiteral("该订单尚未生效，无法付款！"));
        return;
    case PurchasePayment::Result::PaidOff:
        p.message(QStringLiteral("该进货单已清货款，无需再付款。"));
        return;
    }
    // Nothing owed any more: whether the document counts as fully paid is asked once the
    // payment stands, and written on its own.
    if (!(out->owed > Currency()) && p.question(QStringLiteral("欠款余额小于等于零，是否将该进货单状态改为[已清款]？"),
                                                QStringLiteral("提示"), Prompt::Icon::Information)) {
        try {
            db::Query q(&f.connection());
            PurchaseDeletion::setPaid(q, Danhao, false);
        } catch (const db::Error& e) {
            p.message(e.message(), {}, Prompt::Icon::Error);
        }
    }
    p.message(QStringLiteral("操作完毕，请稍候再刷新，数据缓冲3-5秒才会刷新。"));
    FlatButton3->setEnabled(false);
    reload();
}

void TJinhuoPayMoney::FlatButton89Click() {
    reload();
    FlatButton3->setEnabled(!ViewOnly);
}

void TJinhuoPayMoney::FlatButton1Click() {
    PrintDBGridEh1->setWindowPreviewSettings(windowTitle());
    PrintDBGridEh1->Preview();
}

void TJinhuoPayMoney::FlatButton2Click() {
    close();
}

void TJinhuoPayMoney::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TForm::keyReleaseEvent(event);
}
